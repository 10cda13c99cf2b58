#pragma once

// The screen of one saved material at "/study/:docId": the body that suits the material (a deck
// to practise, or the reading view with its review card), the actions every material offers and
// the writes of what the student does in the body. Every write goes into the study_docs row and
// comes back through the row's stream; a failed write is reported and told, never shown as done.

#include "app/ai/study_run.h"
#include "app/base/app_clock.h"
#include "app/study/study_review.h"
#include "app/ui/translated_screen.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class PushedPageBar;

// The clock of the study tools is the app's clock.
inline const Provider<AppClock>& todayClockProvider = appClockProvider;

// The random source of the quiz; a test supplies a seeded one.
extern const Provider<std::shared_ptr<QRandomGenerator>> quizRandomProvider;

// Asks for confirmation; on yes, while the screen is shown, leaves it through `leave` and then
// deletes the row, so the screen never shows a deleted material.
QCoro::Task<> confirmAndDeleteStudyDoc(QWidget* screen, ProviderContainer& scope, StudyDoc doc,
                                       std::function<void()> leave);
// The material's plain text on the clipboard, then the copied note while the screen is shown.
void copyStudyDocText(QWidget* screen, ProviderContainer& scope, const StudyDoc& doc);
// The name prompt with the current title; a text that comes back becomes the title.
QCoro::Task<> renameStudyDocFromDialog(QWidget* screen, ProviderContainer& scope, StudyDoc doc);

class StudyDocScreen : public TranslatedScreen {
    Q_OBJECT
public:
    enum class Body { none, quiz, deck, map, text };

    StudyDocScreen(ProviderContainer& scope, QString docId, std::function<void()> leave, QWidget* parent = nullptr);

    const std::optional<StudyDoc>& doc() const { return doc_; }
    Body bodyKind() const { return bodyKind_; }
    QWidget* body() const { return body_; }
    PushedPageBar* bar() const { return bar_; }
    QToolButton* reviewButton() const { return review_; }
    QToolButton* copyButton() const { return copy_; }
    QToolButton* menuButton() const { return more_; }

    // The menu of rename and delete, each action carrying its value as data.
    QMenu* buildMenu();
    void runMenuValue(const QString& value);

    // The writes of the body; none waits for the database.
    void saveMaterial(StudyMaterial material);
    void applyReview(ReviewAnswer answer);
    void finishQuiz(QuizScore score);
    void openSourceRef(const SourceRef& ref);
    void openReviewSheet();

protected:
    void retranslate() override;

private:
    void showDoc(std::optional<StudyDoc> doc);
    void rebuildBody();
    QWidget* buildHeader();
    int reviewDays(ReviewAnswer answer) const;

    ProviderContainer& scope_;
    QString docId_;
    std::function<void()> leave_;
    std::optional<StudyDoc> doc_;
    Body bodyKind_ = Body::none;
    PushedPageBar* bar_ = nullptr;
    QToolButton* review_ = nullptr;
    QToolButton* ask_ = nullptr;
    QToolButton* oral_ = nullptr;
    QToolButton* copy_ = nullptr;
    QToolButton* more_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> body_;
};

} // namespace brivane
