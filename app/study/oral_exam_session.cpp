/*
 * Runs the exam as a set of phases: setup, then thinking and waiting in turn, with listening and
 * transcribing as the detour a spoken answer takes, until a reply with a report ends it. The first
 * request, typed and spoken answers, a skip and an early end go through send(), which records the
 * turn, asks the examiner and either stores the reply or takes the turn back. The phase decides
 * which calls are accepted, so a call that comes at the wrong time does nothing. The coroutines
 * are static and hold a QPointer because the session may be destroyed while they are suspended;
 * the services they still need by then are held in locals.
 */
#include "app/study/oral_exam_session.h"

#include "app/ai/ai_providers.h"
#include "app/ai/source_bundle.h"
#include "app/ai/speech_service.h"
#include "app/ai/study_run.h"
#include "app/base/error_reporting.h"
#include "app/core/json_text.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/study/study_selection.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace brivane {

namespace {

// loadSettings and saveSettings share this key; changing it leaves choices already stored unread.
constexpr char kOralSettingsKey[] = "oral.settings";
// The numbers setQuestions accepts. oralChoiceFromStored spells out the same three, so the two
// places have to change together.
constexpr std::array<int, 3> kQuestionCounts{3, 5, 10};

} // namespace

// Fills a copy, so an exception halfway returns `current` untouched. A missing style also gives
// `sources`, not the current style. With 5 current questions, {"questions":7,"voice":false} gives
// `sources`, 5 questions and no voice.
OralExamChoice oralChoiceFromStored(const QString& text, OralExamChoice current)
{
    try {
        const nlohmann::ordered_json value = nlohmann::ordered_json::parse(text.toStdString());
        // Text such as [] parses without an error; without this check it would reset the style and
        // turn the voice on instead of leaving `current` alone.
        if (!value.is_object())
            return current;
        OralExamChoice next = current;
        next.style = OralExamStyle::sources;
        if (const auto style = value.find("style"); style != value.end() && style->is_string())
            next.style = enumMember(oralExamStyleNames, QString::fromStdString(style->get<std::string>()))
                             .value_or(OralExamStyle::sources);
        // A number written as 5.0 is parsed as floating point and is ignored, as is a string such
        // as "5".
        if (const auto count = value.find("questions");
            count != value.end() && count->is_number_integer() && !count->is_number_float()) {
            // Compared in 64 bits before it is narrowed: 4294967301 cast straight to a 32-bit int
            // would pass for 5.
            const auto n = count->get<long long>();
            if (n == 3 || n == 5 || n == 10)
                next.questions = static_cast<int>(n);
        }
        const auto voice = value.find("voice");
        // A missing value, or one that is no boolean such as 0, turns the voice on even if it is
        // off in `current`.
        next.voice = !(voice != value.end() && voice->is_boolean() && !voice->get<bool>());
        return next;
    } catch (...) {
        return current;
    }
}

// Writes the three keys oralChoiceFromStored reads. The style is stored by its name, so renaming
// an entry of oralExamStyleNames makes choices stored under the old name fall back to `sources`.
QString oralChoiceText(const OralExamChoice& choice)
{
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["style"] = enumName(oralExamStyleNames, choice.style).toStdString();
    value["questions"] = choice.questions;
    value["voice"] = choice.voice;
    return QString::fromStdString(value.dump());
}

OralExamSession::OralExamSession(ProviderContainer& scope, std::optional<QString> docId, OralConsentCheck consent,
                                 std::function<QString()> language, QObject* parent)
    : QObject(parent)
    , scope_(scope)
    , docId_(std::move(docId))
    , consent_(std::move(consent))
    , language_(std::move(language))
{
    speech_ = scope_.read(speechServiceProvider);
    recorder_ = scope_.read(oralAnswerRecorderProvider);
    // Asked once here; replayOffered and speak go by this value for as long as the session lives.
    voiceAvailable_ = speech_ && speech_->isAvailable();
    // The examiner keeps the prepared sources between turns while the exam is open.
    keepWhileAlive(this, scope_.listen(oralExaminerProvider, [](const auto&, const auto&) {}));

    answerTimer_ = new QTimer(this);
    answerTimer_->setObjectName(QStringLiteral("oralAnswerTimer"));
    answerTimer_->setSingleShot(true);
    // The interval is in milliseconds: 180 s become 180000.
    answerTimer_->setInterval(kOralAnswerSeconds * 1000);
    QPointer<OralExamSession> self(this);
    // Running out of time takes the same path as finishing by hand. If the student was quicker,
    // the phase is no longer listening and finishSpokenAnswer returns at once.
    connect(answerTimer_, &QTimer::timeout, this, [self] { runDetached(finishSpokenAnswer(self)); });
}

OralExamSession::~OralExamSession()
{
    // The steps the voice's stop resumes find the session still there; nobody may hear of them.
    blockSignals(true);
    if (speaking_ && speech_)
        speech_->stop();
    answerTimer_->stop();
    levels_.cancel();
    if (recorder_)
        runDetached(recorder_->releaseOralAudio(), [](std::exception_ptr) {});
}

void OralExamSession::open()
{
    if (!docId_) {
        // Without a document there are no sources to wait for, so the preselection counts as done.
        preselected_ = true;
    } else {
        keepWhileAlive(this,
                       scope_.listen(
                           studyDocProvider(*docId_),
                           [this](const auto&, const AsyncValue<std::optional<StudyDoc>>& next) {
                               // An update without a value is passed over; a later one that has a
                               // value can still preselect.
                               if (next.hasValue())
                                   applyPreselection(next.value());
                           },
                           true));
    }
    runDetached(loadSettings(QPointer<OralExamSession>(this)));
}

// Only the first document that arrives is applied; a later update must not bring back sources the
// student has since deselected. Its sources join what is already selected: with A selected and a
// document holding A and B, the result is A and B. An empty `doc` does not use up the one chance.
void OralExamSession::applyPreselection(const std::optional<StudyDoc>& doc)
{
    if (preselected_ || !doc)
        return;
    preselected_ = true;
    for (const StudySource& source : doc->sources)
        if (!isStudySourceSelected(selected_, source))
            selected_.append(source);
    emit changed();
}

qint64 OralExamSession::answerModelDownloadSize() const
{
    return recorder_ ? recorder_->answerModelDownloadSize() : 0;
}

// While the first question is being prepared there is no reply yet, so leaving then does not count
// as leaving an exam. abandon() relies on this too: dropping the reply is enough to make this
// false.
bool OralExamSession::examInProgress() const
{
    return reply_.has_value() && phase_ != OralExamPhase::setup && phase_ != OralExamPhase::report;
}

// The same condition guards finish(); keep the two in step. A skipped question leaves a turn as
// well, so it counts here.
bool OralExamSession::endOffered() const
{
    return !turns_.isEmpty() && (phase_ == OralExamPhase::waiting || phase_ == OralExamPhase::listening);
}

bool OralExamSession::answerBarShown() const
{
    return phase_ == OralExamPhase::waiting || phase_ == OralExamPhase::listening ||
        phase_ == OralExamPhase::transcribing;
}

// While the examiner is thinking, the reply is already part of the last turn, and showing it here
// too would show it twice. If the request fails, undoTurn removes that turn and the reply appears
// here again.
bool OralExamSession::currentReplyShown() const
{
    return reply_ && phase_ != OralExamPhase::thinking && (!reply_->feedback.isEmpty() || !reply_->question.isEmpty());
}

// The voice switch is not consulted, so a question can be heard even with the voice turned off.
bool OralExamSession::replayOffered() const
{
    return voiceAvailable_ && phase_ == OralExamPhase::waiting && reply_ && !reply_->question.isEmpty();
}

QCoro::Task<> OralExamSession::loadSettings(QPointer<OralExamSession> session)
{
    if (!session)
        co_return;
    const std::shared_ptr<PreferenceStore> store = session->scope_.read(preferenceStoreProvider);
    std::optional<QString> stored;
    try {
        auto reading = store->readPreference(QString::fromLatin1(kOralSettingsKey));
        stored = co_await std::move(reading);
    } catch (...) {
        // A failed read is treated like nothing stored: the choices stay as they are and no note
        // is shown.
        co_return;
    }
    if (!session || !stored)
        co_return;
    session->choice_ = oralChoiceFromStored(*stored, session->choice_);
    emit session->choicesChanged();
    emit session->changed();
}

// The setters store nothing themselves; start() calls this once consent is given, so choices made
// without starting an exam are not kept.
void OralExamSession::saveSettings()
{
    const QString text = oralChoiceText(choice_);
    // The store and the text are passed as parameters because a coroutine keeps its parameters in
    // its own frame. Captures would live in the temporary lambda, which is gone by the time a
    // suspended write resumes.
    runDetached(
        [](std::shared_ptr<PreferenceStore> store, QString value) -> QCoro::Task<> {
            auto writing = store->writePreference(QString::fromLatin1(kOralSettingsKey), value);
            co_await std::move(writing);
        }(scope_.read(preferenceStoreProvider), text),
        [](std::exception_ptr) {});
}

bool OralExamSession::isSourceSelected(const StudySource& source) const
{
    return isStudySourceSelected(selected_, source);
}

void OralExamSession::toggleSource(const StudySource& source)
{
    selected_ = toggleStudySource(selected_, source);
    emit changed();
}

void OralExamSession::toggleSourceGroup(const QList<StudySource>& sources)
{
    selected_ = toggleStudySourceGroup(selected_, sources);
    emit changed();
}

void OralExamSession::setStyle(OralExamStyle style)
{
    choice_.style = style;
    emit choicesChanged();
}

// Any other number is ignored without a signal, so the previous choice stands.
void OralExamSession::setQuestions(int questions)
{
    if (std::find(kQuestionCounts.begin(), kQuestionCounts.end(), questions) == kQuestionCounts.end())
        return;
    choice_.questions = questions;
    emit choicesChanged();
}

void OralExamSession::setVoice(bool on)
{
    choice_.voice = on;
    emit voiceChanged(on);
}

QCoro::Task<> OralExamSession::start(QPointer<OralExamSession> session)
{
    if (!session || session->selected_.isEmpty() || session->phase_ != OralExamPhase::setup)
        co_return;
    if (!session->scope_.read(adultFlagProvider))
        co_return;
    // A copy, so that the check and whatever it captured outlive the session if that is destroyed
    // while the question is open.
    const OralConsentCheck consent = session->consent_;
    bool accepted = true;
    if (consent) {
        auto asking = consent();
        accepted = co_await std::move(asking);
    }
    // The student may have left, deselected everything or started the exam another way while the
    // consent was pending, so the conditions are tested again.
    if (!accepted || !session || session->phase_ != OralExamPhase::setup || session->selected_.isEmpty())
        co_return;
    session->saveSettings();
    VoiceAnswerReadiness readiness = VoiceAnswerReadiness::unavailable;
    if (const std::shared_ptr<OralAnswerRecorder> recorder = session->recorder_) {
        try {
            auto asking = recorder->oralAnswerReadiness();
            readiness = co_await std::move(asking);
        } catch (...) {
            // If the readiness cannot be found out, the exam still starts, with typed answers.
            readiness = VoiceAnswerReadiness::unavailable;
        }
        if (!session)
            co_return;
    }
    const QString language = session->language_ ? session->language_() : QString();
    // The settings and sources are fixed here for the whole exam; send() reads these copies, so
    // later changes to the choices or the selection do not reach a running exam.
    session->settings_ = OralExamSettings{session->choice_.style, session->choice_.questions, language};
    session->examSources_ = session->selected_;
    session->turns_.clear();
    session->reply_.reset();
    session->readiness_ = readiness;
    // Only `unavailable` starts in typing mode. With `busy` or `needsModel` the student still
    // begins in speaking mode, and startSpokenAnswer deals with it when it is tried.
    session->typing_ = readiness == VoiceAnswerReadiness::unavailable;
    auto sending = send(session, std::nullopt);
    co_await std::move(sending);
}

// What is sent depends on the arguments. No answer and no stop asks for the first question and
// makes no turn; an empty answer is a skipped question; `stop` makes a turn marked as stopped,
// with an empty answer. A turn pairs the current reply with the answer to it, so without a reply
// none is made.
QCoro::Task<> OralExamSession::send(QPointer<OralExamSession> session, std::optional<QString> answer, bool stop)
{
    if (!session || !session->settings_)
        co_return;
    std::optional<OralTurn> turn;
    if (session->reply_ && stop)
        turn = OralTurn{true, *session->reply_, QString()};
    else if (session->reply_ && answer)
        turn = OralTurn{false, *session->reply_, *answer};
    session->stopSpeaking();
    if (turn)
        session->turns_.append(*turn);
    session->phase_ = OralExamPhase::thinking;
    emit session->changed();
    emit session->conversationGrew();

    // Taken before the co_await, since the handlers below may run when the session no longer
    // exists.
    ProviderContainer* scope = &session->scope_;
    const std::shared_ptr<OralExaminer> examiner = scope->read(oralExaminerProvider);
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    const QList<OralTurn> turns = session->turns_;
    const OralExamSettings settings = *session->settings_;
    const QList<StudySource> sources = session->examSources_;
    OralExamNote note;
    try {
        auto asking = examiner->nextExaminerTurn(stop, turns, settings, sources);
        OralExaminerReply reply = co_await std::move(asking);
        if (!session)
            co_return;
        session->reply_ = reply;
        session->phase_ = reply.report ? OralExamPhase::report : OralExamPhase::waiting;
        emit session->changed();
        emit session->conversationGrew();
        if (session->typing_ && session->phase_ == OralExamPhase::waiting)
            emit session->typedAnswerAwaited();
        // The phase is already waiting, so the student can answer while this is still being read
        // out. speak() handles the speech service's errors itself, so a failing voice does not
        // undo the turn. A final reply has its report's summary read in place of a question.
        auto speaking = speak(session, {reply.feedback, reply.report ? reply.report->summary : reply.question});
        co_await std::move(speaking);
        co_return;
    } catch (const NoSourceTextException&) {
        note.kind = OralExamNote::Kind::sourcesHaveNoText;
    } catch (const CloudAiException& error) {
        // Being offline is an ordinary condition: the student gets a note, but no error is
        // reported.
        if (error.failure() != CloudAiFailure::offline && reporter)
            reporter->reportError(std::current_exception(), QString());
        note.kind = OralExamNote::Kind::cloudFailure;
        note.failure = error.failure();
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
        note.kind = OralExamNote::Kind::somethingWentWrong;
    }
    // The handlers above fill in only the note and leave the session alone, so this one check
    // covers them all.
    if (!session)
        co_return;
    session->undoTurn(turn.has_value(), answer);
    emit session->noteRequested(note);
}

// Puts the exam back to before a failed send(). If the fourth answer fails, the turns go from 4
// back to 3, the text returns to the field and the same question waits again. If the first
// question fails, there is neither a turn nor a reply, and the exam returns to setup.
void OralExamSession::undoTurn(bool madeTurn, const std::optional<QString>& answer)
{
    if (madeTurn && !turns_.isEmpty())
        turns_.removeLast();
    // A skip or an early end has no text to give back. A transcribed answer is returned like a
    // typed one, and typing mode is turned on so that it can be edited and sent again.
    if (answer && !answer->isEmpty()) {
        emit answerReturned(*answer);
        typing_ = true;
    }
    phase_ = reply_ ? OralExamPhase::waiting : OralExamPhase::setup;
    emit changed();
}

bool OralExamSession::acceptsAnswer(const QString& text) const
{
    return phase_ == OralExamPhase::waiting && !text.trimmed().isEmpty();
}

bool OralExamSession::answer(const QString& text)
{
    if (!acceptsAnswer(text))
        return false;
    runDetached(send(QPointer<OralExamSession>(this), text.trimmed()));
    return true;
}

void OralExamSession::skip()
{
    if (phase_ != OralExamPhase::waiting)
        return;
    // The empty string differs from no answer at all: it still makes a turn. Typed and spoken
    // answers are refused when blank, so an empty answer in a turn not marked as stopped means a
    // skip.
    runDetached(send(QPointer<OralExamSession>(this), QString()));
}

void OralExamSession::setTyping(bool on)
{
    typing_ = on;
    emit answerBarChanged();
    emit typingChanged(on);
}

// Stops the timer and the level updates but keeps the recording, which finishSpokenAnswer still
// has to transcribe. A caller that wants to discard the recording calls releaseAudio() as well.
void OralExamSession::endListening()
{
    answerTimer_->stop();
    levels_.cancel();
}

void OralExamSession::releaseAudio()
{
    if (recorder_)
        runDetached(recorder_->releaseOralAudio(), [](std::exception_ptr) {});
}

// Asks for the readiness again because it may have changed since the exam started. Whatever
// prevents recording leaves the phase at waiting, so the question stays open.
QCoro::Task<> OralExamSession::startSpokenAnswer(QPointer<OralExamSession> session)
{
    if (!session || !session->recorder_ || session->phase_ != OralExamPhase::waiting)
        co_return;
    const std::shared_ptr<OralAnswerRecorder> recorder = session->recorder_;
    const std::shared_ptr<const ErrorReporter> reporter = session->scope_.read(errorReporterProvider);
    VoiceAnswerReadiness readiness = VoiceAnswerReadiness::unavailable;
    try {
        auto asking = recorder->oralAnswerReadiness();
        readiness = co_await std::move(asking);
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!session || session->phase_ != OralExamPhase::waiting)
        co_return;
    switch (readiness) {
    case VoiceAnswerReadiness::unavailable:
        session->setTyping(true);
        co_return;
    case VoiceAnswerReadiness::busy:
        session->setTyping(true);
        emit session->noteRequested({OralExamNote::Kind::micBusy});
        co_return;
    // Typing mode is not forced here: the answer bar learns that the model is missing, and
    // downloadAnswerModel can fetch it.
    case VoiceAnswerReadiness::needsModel:
        session->readiness_ = readiness;
        emit session->answerBarChanged();
        co_return;
    case VoiceAnswerReadiness::ready:
        break;
    }
    session->readiness_ = readiness;
    // The examiner's voice has to stop before the microphone opens, or it could end up in the
    // recording.
    session->stopSpeaking();
    bool started = false;
    try {
        auto starting = recorder->startOralAnswerRecording();
        started = co_await std::move(starting);
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!session || session->phase_ != OralExamPhase::waiting) {
        // Gone, or moved on, while the microphone opened: nobody would ever stop it.
        if (started)
            runDetached(recorder->releaseOralAudio(), [](std::exception_ptr) {});
        co_return;
    }
    if (!started) {
        session->setTyping(true);
        emit session->noteRequested({OralExamNote::Kind::noMicPermission});
        co_return;
    }
    QPointer<OralExamSession> self = session;
    // Levels that arrive before the phase becomes listening, or after it has ended, are ignored.
    session->levels_ = recorder->answerLevels().listen([self](const double& value) {
        if (!self || self->phase_ != OralExamPhase::listening)
            return;
        self->level_ = value;
        emit self->answerBarChanged();
    });
    // Nothing suspends between here and the change of phase, so the timer cannot run out while the
    // phase is still waiting.
    session->answerTimer_->start();
    session->level_ = 0;
    session->phase_ = OralExamPhase::listening;
    emit session->changed();
}

QCoro::Task<> OralExamSession::finishSpokenAnswer(QPointer<OralExamSession> session)
{
    if (!session || !session->recorder_ || session->phase_ != OralExamPhase::listening)
        co_return;
    const std::shared_ptr<OralAnswerRecorder> recorder = session->recorder_;
    const std::shared_ptr<const ErrorReporter> reporter = session->scope_.read(errorReporterProvider);
    session->endListening();
    // Set before the first co_await, so that a second call, by hand or from the timer, finds the
    // phase changed and does not transcribe twice.
    session->phase_ = OralExamPhase::transcribing;
    emit session->changed();
    QString text;
    try {
        auto transcribing = recorder->transcribeOralAnswer();
        text = co_await std::move(transcribing);
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
        // A failed transcription ends like silence: the question waits again and the student is
        // told that nothing was heard.
        text.clear();
    }
    // A restart during the transcription has moved the phase on; the text then belongs to no open
    // question and is dropped.
    if (!session || session->phase_ != OralExamPhase::transcribing)
        co_return;
    text = text.trimmed();
    if (!text.isEmpty()) {
        auto sending = send(session, text);
        co_await std::move(sending);
        co_return;
    }
    session->phase_ = OralExamPhase::waiting;
    emit session->changed();
    emit session->noteRequested({OralExamNote::Kind::nothingHeard});
}

// The progress doubles as the mark of a running download: holding a value, even 0.0, it turns away
// a second call. It is cleared on success and on failure, so a failed download can be tried again.
// The exam's phase plays no part.
QCoro::Task<> OralExamSession::downloadAnswerModel(QPointer<OralExamSession> session)
{
    if (!session || !session->recorder_ || session->downloadProgress_)
        co_return;
    const std::shared_ptr<OralAnswerRecorder> recorder = session->recorder_;
    const std::shared_ptr<const ErrorReporter> reporter = session->scope_.read(errorReporterProvider);
    session->downloadProgress_ = 0.0;
    session->downloadFailed_ = false;
    emit session->answerBarChanged();
    QPointer<OralExamSession> self = session;
    bool ok = false;
    try {
        auto downloading = recorder->downloadAnswerSpeechModel([self](double progress) {
            if (!self)
                return;
            self->downloadProgress_ = progress;
            emit self->answerBarChanged();
        });
        co_await std::move(downloading);
        ok = true;
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!session)
        co_return;
    if (ok)
        session->readiness_ = VoiceAnswerReadiness::ready;
    else
        session->downloadFailed_ = true;
    session->downloadProgress_.reset();
    emit session->answerBarChanged();
}

QCoro::Task<> OralExamSession::speak(QPointer<OralExamSession> session, QStringList texts, bool force)
{
    if (!session || !session->settings_ || !session->voiceAvailable_ || !session->speech_)
        co_return;
    if (!session->choice_.voice && !force)
        co_return;
    // Blank texts are left out so that they add no empty lines: an empty feedback with the
    // question "Why?" is read as just "Why?".
    QStringList kept;
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            kept.append(text);
    const QString joined = kept.join(QLatin1Char('\n'));
    if (joined.isEmpty())
        co_return;
    const std::shared_ptr<SpeechService> speech = session->speech_;
    const std::shared_ptr<const ErrorReporter> reporter = session->scope_.read(errorReporterProvider);
    const QString language = session->settings_->language;
    session->speaking_ = true;
    emit session->answerBarChanged();
    try {
        auto speaking = speech->speak(joined, language);
        co_await std::move(speaking);
    } catch (...) {
        // A failing voice is only reported; the exam goes on in writing.
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!session)
        co_return;
    session->speaking_ = false;
    emit session->answerBarChanged();
}

void OralExamSession::stopSpeaking()
{
    if (!speaking_)
        return;
    // Cleared before stop(), which may resume the suspended speak(); by then the session already
    // counts as silent.
    speaking_ = false;
    emit answerBarChanged();
    if (speech_)
        speech_->stop();
}

void OralExamSession::finish()
{
    if (turns_.isEmpty() || (phase_ != OralExamPhase::waiting && phase_ != OralExamPhase::listening))
        return;
    // An answer still being recorded is discarded, not transcribed; the open question goes into
    // the last turn with an empty answer.
    if (phase_ == OralExamPhase::listening) {
        endListening();
        releaseAudio();
    }
    runDetached(send(QPointer<OralExamSession>(this), std::nullopt, true));
}

// The selected sources and the setup choices stay, so the next exam can start from them.
void OralExamSession::restart()
{
    stopSpeaking();
    phase_ = OralExamPhase::setup;
    turns_.clear();
    reply_.reset();
    emit changed();
}

// Emits nothing and leaves the phase as it is; its effect is that examInProgress() turns false, so
// leaving does not ask again.
void OralExamSession::abandon()
{
    reply_.reset();
}

// Only records the value. Going through windowVisibilityChanged instead could take a change of
// window for a return from Hidden and pause the exam.
void OralExamSession::setWindowVisibility(QWindow::Visibility visibility)
{
    lastVisibility_ = visibility;
}

void OralExamSession::windowVisibilityChanged(QWindow::Visibility visibility)
{
    // Judged by the state before this change: Windowed to Minimized does nothing, Minimized to
    // Windowed pauses, and Hidden to Minimized still counts as away.
    const bool wasAway = lastVisibility_ == QWindow::Minimized || lastVisibility_ == QWindow::Hidden;
    lastVisibility_ = visibility;
    if (wasAway && visibility != QWindow::Minimized && visibility != QWindow::Hidden)
        pause();
}

// Outside listening only the voice is affected. A recording is dropped without making a turn, and
// the same question waits for a new answer.
void OralExamSession::pause()
{
    stopSpeaking();
    if (phase_ != OralExamPhase::listening)
        return;
    endListening();
    releaseAudio();
    phase_ = OralExamPhase::waiting;
    emit changed();
}

} // namespace brivane
