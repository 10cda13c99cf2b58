#pragma once

// A multiple-choice run over a quiz material: one question at a time with its options shuffled,
// the answer marked at once, then the result with a retry of the mistakes and a full retake. A
// run over every question hands its score to the host; the view writes nothing itself.

#include "app/ai/study_material.h"
#include "app/study/practice_view.h"

#include <QHash>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brivane {

class ThemedButton;

enum class QuizOptionState { open, correct, wrong, other };

QList<int> quizQuestionIndexes(int count);

// The standard unbiased shuffle: for k from the length down to 2, j uniform in 0..k-1, swap.
void shuffleWith(QList<int>& list, QRandomGenerator& random);

class QuizView : public PracticeView {
    Q_OBJECT
public:
    QuizView(QList<QuizQuestion> questions, QWidget* header, std::function<void(const SourceRef&)> onOpenSource,
             std::function<void(QuizScore)> onScore, std::optional<QuizScore> lastScore,
             std::shared_ptr<QRandomGenerator> random, QWidget* parent = nullptr);

    // The host's new questions: the run goes on when the shape is the same, else restarts.
    void setQuestions(QList<QuizQuestion> questions, std::optional<QuizScore> lastScore);

    const QList<int>& order() const { return order_; }
    const QHash<int, QList<int>>& optionOrders() const { return optionOrders_; }
    int position() const { return position_; }
    const QList<int>& wrong() const { return wrong_; }
    bool isFinished() const { return finished_; }

    QList<int> shuffleQuizOrder(const QList<int>& indexes);
    void chooseQuizOption(int option);
    void advanceQuiz();
    void restartQuiz(const QList<int>& indexes);

    // The current view's pieces, for tests.
    QList<ThemedButton*> optionTiles() const { return tiles_; }
    ThemedButton* advanceButton() const { return advance_; }
    ThemedButton* retryButton() const { return retry_; }
    ThemedButton* retakeButton() const { return retake_; }
    QLabel* resultIcon() const { return resultIcon_; }

protected:
    void retranslate() override;
    // The letter of an option shown (A, B, ...) or its number (1, 2, ...) chooses it; once
    // answered, Enter or Space goes on.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    QList<QuizQuestion> questions_;
    std::function<void(const SourceRef&)> onOpenSource_;
    std::function<void(QuizScore)> onScore_;
    std::optional<QuizScore> lastScore_;
    std::shared_ptr<QRandomGenerator> random_;
    QList<int> order_;
    QHash<int, QList<int>> optionOrders_;
    int position_ = 0;
    std::optional<int> chosen_;
    QList<int> wrong_;
    bool finished_ = false;
    QList<ThemedButton*> tiles_;
    ThemedButton* advance_ = nullptr;
    ThemedButton* retry_ = nullptr;
    ThemedButton* retake_ = nullptr;
    QLabel* resultIcon_ = nullptr;
};

} // namespace brivane
