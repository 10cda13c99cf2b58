#pragma once

// The oral exam at "/study/oral": the student picks sources, a style, a number of questions and
// whether to hear the examiner; then the examiner asks one question at a time, the student
// answers aloud (transcribed on the device) or by typing, and each answer is corrected until the
// report with its score. Everything lives as long as the screen.

#include "app/ai/oral_examiner.h"
#include "app/study/oral_answer_recorder.h"
#include "app/study/study_views.h"
#include "app/ui/translated_screen.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWindow>

#include <array>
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
class SpeechService;
class ThemedButton;

enum class OralExamPhase { setup, thinking, waiting, listening, transcribing, report };

inline constexpr int kOralAnswerSeconds = 180;

// The setup choices the screen keeps under "oral.settings".
struct OralExamChoice {
    OralExamStyle style = OralExamStyle::sources;
    int questions = 5;
    bool voice = true;
    friend bool operator==(const OralExamChoice&, const OralExamChoice&) = default;
};

// Reads a stored choice over `current`: an unknown style gives the first one, a number of
// questions other than 3, 5 or 10 keeps the current one, and only `false` turns the voice off.
// Unreadable text leaves `current` as it was.
OralExamChoice oralChoiceFromStored(const QString& text, OralExamChoice current);
QString oralChoiceText(const OralExamChoice& choice);

// Asks whether online AI may be used now; the screen's default is the app's cloud notice.
using OralNoticeCheck = std::function<QCoro::Task<bool>(QWidget* screen)>;

class OralExamScreen : public TranslatedScreen {
    Q_OBJECT
public:
    OralExamScreen(ProviderContainer& scope, std::optional<QString> docId, std::function<void()> leave,
                   OralNoticeCheck notice = {}, QWidget* parent = nullptr);
    // Stops the voice and the microphone: nothing may go on speaking or recording without it.
    ~OralExamScreen() override;

    OralExamPhase phase() const { return phase_; }
    const QList<StudySource>& selectedSources() const { return selected_; }
    const OralExamChoice& choice() const { return choice_; }
    bool voiceAvailable() const { return voiceAvailable_; }
    bool preselected() const { return preselected_; }
    const std::optional<OralExamSettings>& settings() const { return settings_; }
    const QList<StudySource>& examSources() const { return examSources_; }
    const QList<OralTurn>& turns() const { return turns_; }
    const std::optional<OralExaminerReply>& reply() const { return reply_; }
    bool speaking() const { return speaking_; }
    bool typing() const { return typing_; }
    VoiceAnswerReadiness readiness() const { return readiness_; }
    std::optional<double> downloadProgress() const { return downloadProgress_; }
    bool downloadFailed() const { return downloadFailed_; }
    double level() const { return level_; }
    // While an exam runs, leaving asks first.
    bool examInProgress() const;

    static QCoro::Task<> loadOralSettings(QPointer<OralExamScreen> screen);
    void saveOralSettings();
    bool isOralSourceSelected(const StudySource& source) const;
    void toggleOralSource(const StudySource& source);
    void toggleOralSourceGroup(const QList<StudySource>& sources);
    void setStyle(OralExamStyle style);
    void setQuestions(int questions);
    void setVoice(bool on);

    static QCoro::Task<> startOralExam(QPointer<OralExamScreen> screen);
    static QCoro::Task<> sendOralAnswer(QPointer<OralExamScreen> screen, std::optional<QString> answer,
                                        bool stop = false);
    void sendTypedOralAnswer();
    void setOralTypingMode(bool on);
    void skipOralQuestion();
    static QCoro::Task<> startSpokenAnswer(QPointer<OralExamScreen> screen);
    static QCoro::Task<> finishSpokenAnswer(QPointer<OralExamScreen> screen);
    static QCoro::Task<> downloadAnswerModel(QPointer<OralExamScreen> screen);
    static QCoro::Task<> speakOralTexts(QPointer<OralExamScreen> screen, QStringList texts, bool force = false);
    static QCoro::Task<> stopOralSpeaking(QPointer<OralExamScreen> screen);
    void stopOralExam();
    void restartOralExam();
    // The app came back after being minimised or hidden.
    void pauseOralExam();
    // The main window's visibility; leaving Minimized or Hidden pauses the exam.
    void windowVisibilityChanged(QWindow::Visibility visibility);
    static QCoro::Task<bool> confirmLeaveOralExam(QPointer<OralExamScreen> screen);
    // The back button, Escape and the router's other back requests.
    void requestBack();
    void reportOralReply(const OralExaminerReply& reply);
    void openOralSourceRef(const SourceRef& ref);
    void showOralNote(const QString& text);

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
    QTimer* answerTimer() const { return answerTimer_; }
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
    void endListening();
    void undoTurn(bool madeTurn, const std::optional<QString>& answer);
    void focusFieldSoon();
    void applyPreselection(const std::optional<StudyDoc>& doc);

    ProviderContainer& scope_;
    std::function<void()> leave_;
    OralNoticeCheck notice_;
    std::optional<QString> docId_;
    bool preselected_ = false;
    QList<StudySource> selected_;
    OralExamChoice choice_;
    bool voiceAvailable_ = false;
    OralExamPhase phase_ = OralExamPhase::setup;
    std::optional<OralExamSettings> settings_;
    QList<StudySource> examSources_;
    QList<OralTurn> turns_;
    std::optional<OralExaminerReply> reply_;
    bool speaking_ = false;
    bool typing_ = false;
    VoiceAnswerReadiness readiness_ = VoiceAnswerReadiness::unavailable;
    std::optional<double> downloadProgress_;
    bool downloadFailed_ = false;
    double level_ = 0;
    StreamSubscription levels_;
    QTimer* answerTimer_ = nullptr;

    std::shared_ptr<SpeechService> speech_;
    std::shared_ptr<OralAnswerRecorder> recorder_;
    QPointer<QWindow> watchedWindow_;
    QWindow::Visibility lastVisibility_ = QWindow::Windowed;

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
