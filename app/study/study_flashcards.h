#pragma once

// Practising a deck: the flip card with its two faces, the answer row of the review ladder, the
// session over the cards due today, and the review card of a whole material. The views write
// nothing: each answer hands the whole updated deck (or the answer) to the host.

#include "app/base/app_clock.h"
#include "app/study/practice_view.h"
#include "app/study/study_review.h"
#include "app/ui/translated_screen.h"

#include <QPixmap>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class QVariantAnimation;

namespace brivane {

class ThemedButton;

// A rotation about the vertical axis seen from `distance` away: the perspective entry that
// turns a flat rotation into a card turning in depth.
QTransform yAxisTurn(double radians, double distance = 1000);

// Three equal columns: easy, unsure, hard, each with the wait it would give below it.
class ReviewAnswerRow : public TranslatedScreen {
    Q_OBJECT
public:
    ReviewAnswerRow(std::function<int(ReviewAnswer)> daysFor, std::function<void(ReviewAnswer)> onAnswer,
                    QWidget* parent = nullptr);
    ThemedButton* button(ReviewAnswer answer) const { return buttons_[static_cast<int>(answer)]; }
    QLabel* daysLabel(ReviewAnswer answer) const { return days_[static_cast<int>(answer)]; }

protected:
    void retranslate() override;

private:
    std::function<int(ReviewAnswer)> daysFor_;
    ThemedButton* buttons_[3] = {};
    QLabel* days_[3] = {};
};

// One face of a card: caption, text, an optional hint and an optional element last.
class FlashcardFace : public QWidget {
    Q_OBJECT
public:
    FlashcardFace(const QString& caption, const QString& text, const QString& hint, QWidget* extra,
                  QWidget* parent = nullptr);
    QLabel* text() const { return text_; }

private:
    QLabel* text_ = nullptr;
};

// The card turns by half a turn to show its back; while it turns it draws the face it shows as
// a picture through the turning transform, at rest the face itself takes clicks.
class FlashcardFlipCard : public QWidget {
    Q_OBJECT
public:
    FlashcardFlipCard(bool flipped, std::function<void()> onTap, FlashcardFace* front, FlashcardFace* back,
                      QWidget* parent = nullptr);
    ~FlashcardFlipCard() override;
    void setFlipped(bool flipped);
    double angle() const { return angle_; }
    bool showsBack() const;
    // What the card draws at its angle: the face's transform inside the card's rectangle.
    QTransform faceTransform() const;
    QVariantAnimation* animation() const { return turn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setAngle(double angle);

    std::function<void()> onTap_;
    QStackedLayout* stack_ = nullptr;
    FlashcardFace* front_ = nullptr;
    FlashcardFace* back_ = nullptr;
    QVariantAnimation* turn_ = nullptr;
    QPixmap picture_;
    bool pictureOfBack_ = false;
    double angle_ = 0;
    bool flipped_ = false;
};

// The review of a deck: the cards due today, one at a time, then the end view; or the
// nothing-due view. It keeps its own copy of the deck while it is shown.
class FlashcardSession : public PracticeView {
    Q_OBJECT
public:
    FlashcardSession(QList<Flashcard> cards, QWidget* header, std::function<void(const SourceRef&)> onOpenSource,
                     std::function<void(QList<Flashcard>)> onCardsChanged, AppClock clock, QWidget* parent = nullptr);

    const QList<Flashcard>& deck() const { return deck_; }
    const QList<int>& order() const { return order_; }
    const QList<int>& hard() const { return hard_; }
    int position() const { return position_; }
    bool isFlipped() const { return flipped_; }

    void flip();
    void answerFlashcard(ReviewAnswer answer);
    void restartFlashcardSession(QList<int> indexes);

    // The current view's pieces, for tests: none while another view is shown.
    FlashcardFlipCard* card() const { return card_; }
    ThemedButton* showAnswerButton() const { return showAnswer_; }
    ReviewAnswerRow* answerRow() const { return answers_; }
    ThemedButton* repeatHardButton() const { return repeatHard_; }
    ThemedButton* startOverButton() const { return startOver_; }
    QLabel* statusText() const { return status_; }

protected:
    void retranslate() override;
    // Space or Enter turns the card; once it shows its answer 1, 2 and 3 answer easy, unsure
    // and hard, as the row of buttons reads.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void fillBelowCard();
    QList<int> allIndexes() const;

    std::function<void(const SourceRef&)> onOpenSource_;
    std::function<void(QList<Flashcard>)> onCardsChanged_;
    AppClock clock_;
    QList<Flashcard> deck_;
    QList<int> order_;
    QList<int> hard_;
    int position_ = 0;
    bool flipped_ = false;
    FlashcardFlipCard* card_ = nullptr;
    QWidget* below_ = nullptr;
    ThemedButton* showAnswer_ = nullptr;
    ReviewAnswerRow* answers_ = nullptr;
    ThemedButton* repeatHard_ = nullptr;
    ThemedButton* startOver_ = nullptr;
    QLabel* status_ = nullptr;
};

// The review card of a whole material: its dates when it has a schedule, the question and the
// answer row.
class MaterialReviewCard : public TranslatedScreen {
    Q_OBJECT
public:
    MaterialReviewCard(std::optional<ReviewSchedule> review, std::function<int(ReviewAnswer)> daysFor,
                       std::function<void(ReviewAnswer)> onAnswer, QWidget* parent = nullptr);
    QLabel* datesLine() const { return dates_; }
    ReviewAnswerRow* answerRow() const { return row_; }

protected:
    void retranslate() override;

private:
    std::optional<ReviewSchedule> review_;
    QLabel* title_ = nullptr;
    QLabel* dates_ = nullptr;
    QLabel* question_ = nullptr;
    ReviewAnswerRow* row_ = nullptr;
};

} // namespace brivane
