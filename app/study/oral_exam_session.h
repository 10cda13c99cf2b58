#pragma once

// The oral exam's state and its decisions, without widgets: the sources and setup choices (kept
// under "oral.settings"), the phases of the exam, its turns and the examiner's replies, the voice
// that reads them out, the microphone, the speech model's download and what the window's coming
// back does. The screen renders it and forwards what the student does; it listens to `changed`
// (everything may differ), `answerBarChanged` (only the answer bar's state), `choicesChanged`
// (the setup choices to rebuild) and the requests below.
//
// Every asynchronous step runs detached and re-checks a QPointer of the session after each
// co_await; destroying the session stops the voice and drops the recording.

#include "app/ai/ai_generation.h"
#include "app/ai/oral_examiner.h"
#include "app/study/oral_answer_recorder.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace brivane {

class ProviderContainer;
class SpeechService;

enum class OralExamPhase { setup, thinking, waiting, listening, transcribing, report };

inline constexpr int kOralAnswerSeconds = 180;

// The setup choices kept under "oral.settings".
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

// A note the screen shows the student; the screen picks its text.
struct OralExamNote {
    enum class Kind { sourcesHaveNoText, cloudFailure, somethingWentWrong, micBusy, noMicPermission, nothingHeard };
    Kind kind = Kind::somethingWentWrong;
    // Only for `cloudFailure`.
    CloudAiFailure failure = CloudAiFailure::offline;
    friend bool operator==(const OralExamNote&, const OralExamNote&) = default;
};

// Asks whether online AI may be used now; false starts nothing.
using OralConsentCheck = std::function<QCoro::Task<bool>()>;

class OralExamSession : public QObject {
    Q_OBJECT
public:
    // `language` answers the language of the app's texts (as "en") when an exam starts.
    OralExamSession(ProviderContainer& scope, std::optional<QString> docId, OralConsentCheck consent,
                    std::function<QString()> language, QObject* parent = nullptr);
    // Reads the stored choices and starts watching the material's sources; called once the view
    // listens, as either may answer at once.
    void open();
    // Stops the voice and the microphone: nothing may go on speaking or recording without it.
    ~OralExamSession() override;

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
    qint64 answerModelDownloadSize() const;
    // The 180 s a spoken answer may last; its end sends what was said.
    QTimer* answerTimer() const { return answerTimer_; }

    // What is shown when.
    // While an exam runs, leaving asks first.
    bool examInProgress() const;
    bool canStart() const { return !selected_.isEmpty(); }
    // Ending is offered once a question was answered, while the student may answer.
    bool endOffered() const;
    bool answerBarShown() const;
    // The reply being answered, or the last one, shown after the turns.
    bool currentReplyShown() const;
    // The current question may be read out again on request.
    bool replayOffered() const;
    // The number of questions the conversation counts to.
    int questionCount() const { return settings_ ? settings_->questions : choice_.questions; }
    // True while the first question is being prepared, false while an answer is checked.
    bool preparingFirstQuestion() const { return !reply_.has_value(); }

    bool isSourceSelected(const StudySource& source) const;
    void toggleSource(const StudySource& source);
    void toggleSourceGroup(const QList<StudySource>& sources);
    void setStyle(OralExamStyle style);
    void setQuestions(int questions);
    void setVoice(bool on);

    // Asks for consent (no check given: allowed), saves the choices and asks for the first
    // question.
    static QCoro::Task<> start(QPointer<OralExamSession> session);
    // Whether `answer` sends the text: not blank, and a question waits for it.
    bool acceptsAnswer(const QString& text) const;
    // Sends a typed answer, trimmed; what acceptsAnswer refuses sends nothing and answers false.
    bool answer(const QString& text);
    void skip();
    void setTyping(bool on);
    static QCoro::Task<> startSpokenAnswer(QPointer<OralExamSession> session);
    static QCoro::Task<> finishSpokenAnswer(QPointer<OralExamSession> session);
    static QCoro::Task<> downloadAnswerModel(QPointer<OralExamSession> session);
    // Reads the texts out when the voice is on, or when `force`d by the replay button.
    static QCoro::Task<> speak(QPointer<OralExamSession> session, QStringList texts, bool force = false);
    void stopSpeaking();
    // Ends the exam early; its report follows.
    void finish();
    void restart();
    // The student left mid-exam: nothing is in progress any more.
    void abandon();
    // A new window to watch, with its visibility now.
    void setWindowVisibility(QWindow::Visibility visibility);
    // Leaving Minimized or Hidden pauses the exam.
    void windowVisibilityChanged(QWindow::Visibility visibility);
    // The app came back after being minimised or hidden: the voice stops, a recording is dropped.
    void pause();

signals:
    void changed();
    void answerBarChanged();
    void choicesChanged();
    // The voice was switched; the setup page shows it without a rebuild.
    void voiceChanged(bool on);
    // The conversation grew: the view scrolls to its end.
    void conversationGrew();
    // A question waits for a typed answer.
    void typedAnswerAwaited();
    // The student switched between typing and speaking.
    void typingChanged(bool on);
    // A typed answer that could not be sent goes back into the field.
    void answerReturned(const QString& text);
    void noteRequested(const OralExamNote& note);

private:
    static QCoro::Task<> loadSettings(QPointer<OralExamSession> session);
    static QCoro::Task<> send(QPointer<OralExamSession> session, std::optional<QString> answer, bool stop = false);
    void saveSettings();
    void applyPreselection(const std::optional<StudyDoc>& doc);
    void undoTurn(bool madeTurn, const std::optional<QString>& answer);
    void endListening();
    void releaseAudio();

    ProviderContainer& scope_;
    std::optional<QString> docId_;
    OralConsentCheck consent_;
    std::function<QString()> language_;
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
    QWindow::Visibility lastVisibility_ = QWindow::Windowed;

    std::shared_ptr<SpeechService> speech_;
    std::shared_ptr<OralAnswerRecorder> recorder_;
};

} // namespace brivane
