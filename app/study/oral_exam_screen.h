#pragma once

// The oral exam at "/study/oral": the student picks sources, a style, a number of questions and
// whether to hear the examiner; then the examiner asks one question at a time, the student
// answers aloud (transcribed on the device) or by typing, and each answer is corrected until the
// report with its score. The exam's state and decisions live in its OralExamSession, which lives
// as long as the screen; the screen builds the widgets, renders the session and forwards input.

#include "app/study/oral_exam_session.h"
#include "app/study/study_views.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace brivane {

class OptionSwitchRow;
class OralAnswerBar;
class OralStyleCard;
class ProviderContainer;
class PushedPageBar;
class SegmentedButtons;
class SourceGroupCard;
class ThemedButton;

// Asks whether online AI may be used now; the screen's default is the app's cloud notice.
using OralNoticeCheck = std::function<QCoro::Task<bool>(QWidget* screen)>;

class OralExamScreen : public TranslatedScreen {
    Q_OBJECT
public:
    OralExamScreen(ProviderContainer& scope, std::optional<QString> docId, std::function<void()> leave,
                   OralNoticeCheck notice = {}, QWidget* parent = nullptr);
    // Its session stops the voice and the microphone with it.
    ~OralExamScreen() override;

    // The exam's state; the screen renders it and forwards what the student does to it.
    OralExamSession& session() const { return *session_; }

    // Sends what the answer field holds.
    void sendTypedOralAnswer();
    // Switches between typing and speaking, and moves the focus with it.
    void setOralTypingMode(bool on);
    void restartOralExam();
    // The main window's visibility; leaving Minimized or Hidden pauses the exam.
    void windowVisibilityChanged(QWindow::Visibility visibility);
    static QCoro::Task<bool> confirmLeaveOralExam(QPointer<OralExamScreen> screen);
    // The back button, Escape and the router's other back requests.
    void requestBack();
    void reportOralReply(const OralExaminerReply& reply);
    void openOralSourceRef(const SourceRef& ref);

    PushedPageBar* pageBar() const { return bar_; }
    QToolButton* endExamButton() const { return endExam_; }
    QWidget* setupPage() const { return setupScroll_; }
    QWidget* conversationPage() const { return chatScroll_; }
    QWidget* conversation() const { return list_; }
    ThemedButton* startButton() const { return start_; }
    SegmentedButtons* questionChoice() const { return questionChoice_; }
    OptionSwitchRow* voiceSwitch() const { return voiceRow_; }
    QList<OralStyleCard*> styleCards() const;
    SourceGroupCard* group(int index) const { return sources_->group(index); }
    OralAnswerBar* answerBar() const { return answerBar_; }
    QTimer* answerTimer() const { return session_->answerTimer(); }
    QLabel* noSources() const { return sources_->noSources(); }

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildSetupChoices();
    void rebuildConversation();
    void refreshAnswerBar();
    void scrollChatToEnd();
    void focusFieldSoon();
    void returnAnswer(const QString& text);
    void showOralNote(const OralExamNote& note);

    ProviderContainer& scope_;
    std::function<void()> leave_;
    std::unique_ptr<OralExamSession> session_;
    QPointer<QWindow> watchedWindow_;

    PushedPageBar* bar_ = nullptr;
    QToolButton* endExam_ = nullptr;
    QScrollArea* setupScroll_ = nullptr;
    QLabel* sourcesHeading_ = nullptr;
    StudySourceList* sources_ = nullptr;
    QLabel* styleHeading_ = nullptr;
    QVBoxLayout* styleSlot_ = nullptr;
    QLabel* questionsHeading_ = nullptr;
    SegmentedButtons* questionChoice_ = nullptr;
    QVBoxLayout* voiceSlot_ = nullptr;
    OptionSwitchRow* voiceRow_ = nullptr;
    ThemedButton* start_ = nullptr;
    QWidget* introSlotHolder_ = nullptr;
    QVBoxLayout* introSlot_ = nullptr;
    QScrollArea* chatScroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    OralAnswerBar* answerBar_ = nullptr;
    QVariantAnimation* scrollAnimation_ = nullptr;
};

} // namespace brivane
