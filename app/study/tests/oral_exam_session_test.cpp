/*
 * Runs an OralExamSession inside a real provider container whose examiner, speech, recorder,
 * preferences and error reporter are fakes held by the fixture. A test sets up the fakes, calls
 * open() to build the container and session, then drives the session through direct calls and its
 * static coroutines. Results are read back from the session's state, from the signals collected in
 * the fixture and from the counters in the fakes. Since open() hands over the fakes as they are at
 * that moment, a fake must be replaced before open(), while its fields can still be changed
 * afterwards.
 */
#include "app/ai/ai_generation.h"
#include "app/ai/ai_providers.h"
#include "app/ai/source_bundle.h"
#include "app/ai/speech_service.h"
#include "app/ai/study_run.h"
#include "app/base/error_reporting.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/study/oral_answer_recorder.h"
#include "app/study/oral_exam_session.h"
#include "app/study/tests/oral_exam_fakes.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brivane;
using namespace brivane::testing;
using namespace brivane::oral_testing;

namespace brivane {
// GoogleTest finds this through argument-dependent lookup, so it has to sit in the namespace of
// OralExamNote. Both enums print as plain numbers, in the form "note kind/failure".
void PrintTo(const OralExamNote& note, std::ostream* out)
{
    *out << "note " << static_cast<int>(note.kind) << '/' << static_cast<int>(note.failure);
}
} // namespace brivane

namespace {

// The session alone, without a widget: what the student does goes in as calls, what the screen
// would show comes out as its state and its requests.
class OralExamSessionTest : public ::testing::Test {
public:
    void TearDown() override { close(); }

    // The session was built with a reference to the container, so it goes first and the container
    // last. Events are drained in between, while the providers still exist for work that is
    // finishing. Before the first open() both pointers are null and the resets do nothing, so
    // open() can call this unconditionally.
    void close()
    {
        speech->hold = false;
        speech->stop();
        session.reset();
        drainEvents();
        scope.reset();
    }

    // May be called repeatedly in one test; the previous session is closed first. The fakes,
    // notes, returned texts and counters are not reset here, so a test that opens twice clears
    // them itself or counts on from the old values. Without a recorder the provider yields a null
    // pointer, which the session treats as voice answers being unavailable.
    void open(bool withRecorder = true)
    {
        close();
        // The container receives copies of the shared pointers and of the adult flag. Assigning a
        // new fake or flipping the flag after this point does not reach the open session.
        std::vector<Override> overrides{
            adultFlagProvider.overrideWithValue(adult),
            studyDocProvider.overrideWith(
                [](Ref&, const QString&) { return Stream<std::optional<StudyDoc>>::value(std::nullopt); }),
            oralExaminerProvider.overrideWithValue(std::shared_ptr<OralExaminer>(examiner)),
            speechServiceProvider.overrideWithValue(std::shared_ptr<SpeechService>(speech)),
            oralAnswerRecorderProvider.overrideWithValue(withRecorder ? std::shared_ptr<OralAnswerRecorder>(recorder)
                                                                      : std::shared_ptr<OralAnswerRecorder>()),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
        };
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
        // The consent callback reads accept when it is called, unlike adult, which is fixed when
        // the overrides are built. The language callback's "it" is what later shows up in
        // settings()->language.
        session = std::make_unique<OralExamSession>(
            *scope, std::nullopt,
            [this]() -> QCoro::Task<bool> {
                ++consents;
                co_return accept;
            },
            [] { return QStringLiteral("it"); });
        // Connected before session->open(), so signals sent while opening are caught too. The
        // connections end with the session, so reopening does not count a signal twice.
        QObject::connect(session.get(), &OralExamSession::noteRequested,
                         [this](const OralExamNote& note) { notes.append(note); });
        QObject::connect(session.get(), &OralExamSession::answerReturned,
                         [this](const QString& text) { returned.append(text); });
        QObject::connect(session.get(), &OralExamSession::choicesChanged, [this] { ++choiceRebuilds; });
        session->open();
        drainEvents();
    }

    // The static coroutines take a QPointer, which becomes null when the session is destroyed,
    // instead of a raw pointer that would dangle across a suspension.
    QPointer<OralExamSession> state() const { return session.get(); }

    // Meant for a session fresh from open(), because the source is toggled rather than set. It
    // does not assert that the exam began, since the failing and declined starts go through it as
    // well.
    void begin(int questions = 3)
    {
        session->toggleSource(kLecture);
        session->setQuestions(questions);
        await(OralExamSession::start(state()));
        drainEvents();
    }

    // For answers the session accepts; a rejected one has to be tested on session->answer()
    // directly. Returning means only that thinking is over: the phase may be waiting for the next
    // question, waiting again after a failure, or report. A failed ASSERT leaves this helper, not
    // the calling test.
    void answer(const QString& text)
    {
        ASSERT_TRUE(session->answer(text));
        ASSERT_TRUE(spinUntil([&] { return session->phase() != OralExamPhase::thinking; }));
    }

    // Shared with the container, so the test can inspect a fake while the session uses it, and
    // still after the session is gone.
    std::shared_ptr<FakeExaminer> examiner = std::make_shared<FakeExaminer>();
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    // Declared before session, so that even plain member destruction, which runs in reverse order,
    // removes the session first.
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<OralExamSession> session;
    bool accept = true;
    bool adult = true;
    int consents = 0;
    int choiceRebuilds = 0;
    QList<OralExamNote> notes;
    QStringList returned;
};

using Note = OralExamNote::Kind;

} // namespace

TEST_F(OralExamSessionTest, TheFlowFromStartToReportAndItsFailures)
{
    // failAt is the zero-based index of the examiner call that fails: 0 hits the first question, 1
    // the first answer or skip after it. The error and index are captured by value because the
    // returned closure outlives this call.
    const auto failWith = [](std::exception_ptr error, int at) {
        return [error, at](OralExamSessionTest& t) {
            t.examiner->failure = error;
            t.examiner->failAt = at;
        };
    };
    const auto offline = std::make_exception_ptr(CloudAiException(CloudAiFailure::offline, QStringLiteral("x")));
    const auto quota = std::make_exception_ptr(CloudAiException(CloudAiFailure::quota, QStringLiteral("x")));
    const auto noText = std::make_exception_ptr(NoSourceTextException());
    const auto broken = std::make_exception_ptr(std::runtime_error("broken"));
    const std::function<void(OralExamSessionTest&)> none = [](OralExamSessionTest&) {};
    struct Case {
        const char* name;
        std::function<void(OralExamSessionTest&)> arrange;
        std::function<void(OralExamSessionTest&)> act;
        OralExamPhase phase;
        // Counts failed calls too: with failAt 1, the first question and the failed answer make 2.
        qsizetype requests;
        qsizetype turns;
        QList<OralExamNote> notes;
        QStringList returned;
        // Errors passed to the error reporter, which is separate from the note the student gets.
        // Offline and sources without text give a note but 0 reports; quota and an unexpected
        // exception give a note and 1 report.
        int reports;
    };
    const Case cases[] = {
        {"start asks the first question", none, [](auto& t) { t.begin(); }, OralExamPhase::waiting, 1, 0, {}, {}, 0},
        {"an answer makes a turn",
         none,
         [](auto& t) {
             t.begin();
             t.answer(QStringLiteral(" First "));
             EXPECT_EQ(t.session->turns()[0].answer, QStringLiteral("First"));
         },
         OralExamPhase::waiting,
         2,
         1,
         {},
         {},
         0},
        {"a blank answer sends nothing",
         none,
         [](auto& t) {
             t.begin();
             // Whitespace, line breaks included, counts as blank: the call returns false and the
             // request count stays at the 1 for the first question.
             EXPECT_FALSE(t.session->answer(QStringLiteral("  \n")));
         },
         OralExamPhase::waiting,
         1,
         0,
         {},
         {},
         0},
        {"a skip is a turn without an answer",
         none,
         [](auto& t) {
             t.begin();
             t.session->skip();
             // The phase was also waiting before the skip, so this relies on skip() having left
             // that phase by the time the condition is first checked.
             ASSERT_TRUE(spinUntil([&] { return t.session->phase() == OralExamPhase::waiting; }));
             EXPECT_TRUE(t.session->turns()[0].answer.isEmpty());
             EXPECT_FALSE(t.session->turns()[0].stopped);
         },
         OralExamPhase::waiting,
         2,
         1,
         {},
         {},
         0},
        {"the last answer brings the report",
         none,
         [](auto& t) {
             // One request for the first question plus one for each of three answers makes 4; the
             // fourth returns the report instead of another question.
             t.begin(3);
             for (const char* text : {"One", "Two", "Three"})
                 t.answer(QString::fromLatin1(text));
         },
         OralExamPhase::report,
         4,
         3,
         {},
         {},
         0},
        {"ending after an answer sends a stopped turn",
         none,
         [](auto& t) {
             // Five questions, so that a single answer cannot bring the report by itself. The
             // requests are the first question, the answer and the ending, 3 in all; the turns are
             // the answer and the stopped one, 2 in all.
             t.begin(5);
             t.answer(QStringLiteral("One"));
             t.session->finish();
             ASSERT_TRUE(spinUntil([&] { return t.session->phase() == OralExamPhase::report; }));
             EXPECT_TRUE(t.session->turns().last().stopped);
             EXPECT_TRUE(t.examiner->calls.last().finish);
         },
         OralExamPhase::report,
         3,
         2,
         {},
         {},
         0},
        {"ending before any answer is not offered",
         none,
         [](auto& t) {
             t.begin(5);
             EXPECT_FALSE(t.session->endOffered());
             t.session->finish();
             // Gives a wrongly sent request the chance to arrive before the calls are counted.
             drainEvents();
         },
         OralExamPhase::waiting,
         1,
         0,
         {},
         {},
         0},
        {"offline at the first question goes back to the setup",
         failWith(offline, 0),
         [](auto& t) { t.begin(); },
         OralExamPhase::setup,
         1,
         0,
         {{Note::cloudFailure, CloudAiFailure::offline}},
         {},
         0},
        {"another service failure is reported too",
         failWith(quota, 0),
         [](auto& t) { t.begin(); },
         OralExamPhase::setup,
         1,
         0,
         {{Note::cloudFailure, CloudAiFailure::quota}},
         {},
         1},
        {"a failed answer is undone and given back",
         failWith(noText, 1),
         [](auto& t) {
             t.begin();
             // Switched off first, so that the check below shows the failure turning typing back
             // on, where the returned text can be edited. The failed turn is removed again, hence
             // 0 turns after 2 requests.
             t.session->setTyping(false);
             t.answer(QStringLiteral("abc"));
             EXPECT_TRUE(t.session->typing());
         },
         OralExamPhase::waiting,
         2,
         0,
         {{Note::sourcesHaveNoText}},
         {QStringLiteral("abc")},
         0},
        {"a failed skip gives nothing back",
         failWith(broken, 1),
         [](auto& t) {
             t.begin();
             t.session->skip();
             // Waits for the note, not the phase, because waiting is the phase both before the
             // skip and after its failure.
             ASSERT_TRUE(spinUntil([&] { return !t.notes.isEmpty(); }));
         },
         OralExamPhase::waiting,
         2,
         0,
         {{Note::somethingWentWrong}},
         {},
         1},
        {"a declined notice starts nothing",
         [](auto& t) { t.accept = false; },
         [](auto& t) {
             t.begin();
             EXPECT_EQ(t.consents, 1);
             // The choices are saved only once the start goes ahead, so declining leaves the
             // preferences untouched.
             EXPECT_FALSE(t.preferences->values.contains(QStringLiteral("oral.settings")));
         },
         OralExamPhase::setup,
         0,
         0,
         {},
         {},
         0},
        {"a minor is not even asked",
         [](auto& t) { t.adult = false; },
         [](auto& t) {
             t.begin();
             EXPECT_EQ(t.consents, 0);
         },
         OralExamPhase::setup,
         0,
         0,
         {},
         {},
         0},
        {"without sources nothing starts",
         none,
         [](auto& t) {
             EXPECT_FALSE(t.session->canStart());
             // Calls start() directly because begin() would select a source.
             await(OralExamSession::start(t.state()));
             EXPECT_EQ(t.consents, 0);
         },
         OralExamPhase::setup,
         0,
         0,
         {},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced before arrange, which configures the new examiner, and before open(), which
        // hands it to the container. The previous session keeps its old fakes alive through its
        // own container until open() closes it.
        examiner = std::make_shared<FakeExaminer>();
        reporter = std::make_shared<RecordingErrorReporter>();
        preferences = std::make_shared<MemoryPreferences>();
        accept = true;
        adult = true;
        consents = 0;
        notes.clear();
        returned.clear();
        c.arrange(*this);
        open(false);
        c.act(*this);
        // An ASSERT that fails inside act leaves only that lambda, so these checks still run and
        // the trace names the case.
        EXPECT_EQ(session->phase(), c.phase);
        EXPECT_EQ(examiner->calls.size(), c.requests);
        EXPECT_EQ(session->turns().size(), c.turns);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(reporter->reports->size(), c.reports);
    }
}

TEST_F(OralExamSessionTest, WhatIsShownInEachPhase)
{
    open(false);
    struct Seen {
        bool replyShown, preparingFirst, endOffered, barShown;
    };
    QList<Seen> whileThinking;
    // Called from within the examiner request, which makes this a snapshot of what the screen
    // would show while the session is thinking. Three questions produce four snapshots: the first
    // question and the three answers.
    examiner->onCall = [&] {
        whileThinking.append({session->currentReplyShown(), session->preparingFirstQuestion(), session->endOffered(),
                              session->answerBarShown()});
    };
    EXPECT_FALSE(session->examInProgress());
    EXPECT_FALSE(session->answerBarShown());
    begin(3);
    // No microphone: the answer is typed from the start.
    EXPECT_TRUE(session->typing());
    EXPECT_EQ(session->readiness(), VoiceAnswerReadiness::unavailable);
    EXPECT_TRUE(session->examInProgress());
    EXPECT_TRUE(session->currentReplyShown());
    EXPECT_TRUE(session->replayOffered());
    EXPECT_TRUE(session->answerBarShown());
    EXPECT_EQ(session->questionCount(), 3);
    ASSERT_TRUE(session->settings());
    EXPECT_EQ(session->settings()->language, QStringLiteral("it"));
    // The stored JSON holds style, question count and voice, but not the language, which comes
    // from the callback given to the session.
    EXPECT_EQ(preferences->values.value(QStringLiteral("oral.settings")),
              QStringLiteral(R"({"style":"sources","questions":3,"voice":true})"));
    // The choices after the start do not change the exam under way.
    session->setQuestions(10);
    EXPECT_EQ(session->questionCount(), 3);

    answer(QStringLiteral("One"));
    // Ending is offered between questions once an answer exists; the snapshots below show it
    // withdrawn while a request is running.
    EXPECT_TRUE(session->endOffered());
    answer(QStringLiteral("Two"));
    answer(QStringLiteral("Three"));
    ASSERT_EQ(whileThinking.size(), 4);
    EXPECT_TRUE(whileThinking[0].preparingFirst);
    EXPECT_FALSE(whileThinking[1].preparingFirst);
    for (const Seen& seen : whileThinking) {
        EXPECT_FALSE(seen.replyShown);
        EXPECT_FALSE(seen.endOffered);
        EXPECT_FALSE(seen.barShown);
    }
    EXPECT_EQ(session->phase(), OralExamPhase::report);
    EXPECT_FALSE(session->examInProgress());
    EXPECT_FALSE(session->answerBarShown());
    EXPECT_FALSE(session->replayOffered());

    // Clears the turns and the reply but keeps the selected source, so another exam can be started
    // from the same setup.
    session->restart();
    EXPECT_EQ(session->phase(), OralExamPhase::setup);
    EXPECT_TRUE(session->turns().isEmpty());
    EXPECT_FALSE(session->reply());
    EXPECT_EQ(session->selectedSources(), QList<StudySource>{kLecture});
}

TEST_F(OralExamSessionTest, TheMicrophonesAnswersDecideHowTheStudentAnswers)
{
    struct Case {
        VoiceAnswerReadiness readiness;
        bool opens;
        OralExamPhase phase;
        bool typing;
        QList<OralExamNote> notes;
        int starts;
    };
    // A refused microphone and a busy one switch to typing with a note, an unavailable one
    // switches without a note. needsModel leaves typing off, as the model can still be downloaded.
    // The recorder is started only when it is ready.
    const Case cases[] = {
        {VoiceAnswerReadiness::ready, true, OralExamPhase::listening, false, {}, 1},
        {VoiceAnswerReadiness::ready, false, OralExamPhase::waiting, true, {{Note::noMicPermission}}, 1},
        {VoiceAnswerReadiness::busy, true, OralExamPhase::waiting, true, {{Note::micBusy}}, 0},
        {VoiceAnswerReadiness::unavailable, true, OralExamPhase::waiting, true, {}, 0},
        {VoiceAnswerReadiness::needsModel, true, OralExamPhase::waiting, false, {}, 0},
    };
    for (const Case& c : cases) {
        // Tells apart the two rows that share a readiness: their traces differ by 1 through the
        // opens flag.
        SCOPED_TRACE(static_cast<int>(c.readiness) * 10 + c.opens);
        recorder = std::make_shared<FakeRecorder>();
        notes.clear();
        open(true);
        begin(3);
        ASSERT_FALSE(session->typing());
        // Changed after begin(), so the session has to ask the recorder again in
        // startSpokenAnswer() instead of relying on what it learned earlier.
        recorder->readiness = c.readiness;
        recorder->startResult = c.opens;
        await(OralExamSession::startSpokenAnswer(state()));
        EXPECT_EQ(session->phase(), c.phase);
        EXPECT_EQ(session->typing(), c.typing);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(recorder->starts, c.starts);
        EXPECT_EQ(session->answerTimer()->isActive(), c.phase == OralExamPhase::listening);
        if (c.readiness == VoiceAnswerReadiness::needsModel) {
            EXPECT_EQ(session->readiness(), VoiceAnswerReadiness::needsModel);
        }
        // Listening, an answer is not ended yet.
        EXPECT_FALSE(session->endOffered());
    }
}

TEST_F(OralExamSessionTest, SpokenAnswersThatSayNothingAreNotSent)
{
    open(true);
    begin(3);
    // The first pass yields a blank transcript, the second an exception while transcribing. Both
    // end in the same note and send nothing, so the examiner stays at 1 call.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        notes.clear();
        recorder->transcript = QStringLiteral("   ");
        recorder->onTranscribe = [throws] {
            if (throws)
                throw std::runtime_error("decoder");
        };
        await(OralExamSession::startSpokenAnswer(state()));
        ASSERT_EQ(session->phase(), OralExamPhase::listening);
        await(OralExamSession::finishSpokenAnswer(state()));
        EXPECT_EQ(session->phase(), OralExamPhase::waiting);
        EXPECT_EQ(notes, QList<OralExamNote>{{Note::nothingHeard}});
        EXPECT_EQ(examiner->calls.size(), 1);
        EXPECT_FALSE(session->answerTimer()->isActive());
    }
    // Only the pass that throws is reported; silence is not an error. The level teardowns count
    // both recordings.
    EXPECT_EQ(reporter->reports->size(), 1);
    EXPECT_EQ(recorder->levelTeardowns, 2);

    // What was said is sent when the time is up.
    recorder->onTranscribe = {};
    recorder->transcript = QStringLiteral(" Mitosis ");
    await(OralExamSession::startSpokenAnswer(state()));
    // Firing the timer has to finish the spoken answer with no call to finishSpokenAnswer() from
    // the test. Nothing here awaits that work, so the next line spins until the second request
    // arrives.
    ASSERT_TRUE(fireTimer(*session->answerTimer()));
    ASSERT_TRUE(spinUntil([&] { return examiner->calls.size() == 2; }));
    EXPECT_EQ(examiner->calls[1].turns.last().answer, QStringLiteral("Mitosis"));
}

TEST_F(OralExamSessionTest, AFailedModelDownloadCanBeTriedAgain)
{
    open(true);
    recorder->readiness = VoiceAnswerReadiness::needsModel;
    begin(3);
    EXPECT_EQ(session->readiness(), VoiceAnswerReadiness::needsModel);
    EXPECT_EQ(session->answerModelDownloadSize(), 160'600'000);
    // Takes one entry per answerBarChanged, so the exact comparison below also fails on a surplus
    // signal. The closing nullopt shows that a failed download clears its progress.
    QList<std::optional<double>> progress;
    QObject::connect(session.get(), &OralExamSession::answerBarChanged,
                     [&] { progress.append(session->downloadProgress()); });
    recorder->downloadFails = true;
    await(OralExamSession::downloadAnswerModel(state()));
    EXPECT_EQ(progress, (QList<std::optional<double>>{0.0, 0.999, std::nullopt}));
    EXPECT_TRUE(session->downloadFailed());
    EXPECT_EQ(session->readiness(), VoiceAnswerReadiness::needsModel);
    EXPECT_EQ(reporter->reports->size(), 1);

    recorder->downloadFails = false;
    await(OralExamSession::downloadAnswerModel(state()));
    EXPECT_FALSE(session->downloadFailed());
    EXPECT_FALSE(session->downloadProgress());
    EXPECT_EQ(session->readiness(), VoiceAnswerReadiness::ready);
    // startSpokenAnswer() asks the recorder again, so the fake must now report ready as well; with
    // needsModel the phase would stay at waiting.
    recorder->readiness = VoiceAnswerReadiness::ready;
    await(OralExamSession::startSpokenAnswer(state()));
    EXPECT_EQ(session->phase(), OralExamPhase::listening);
}

TEST_F(OralExamSessionTest, LeavingOrGoingAwayMidExamLeavesNothingRunning)
{
    // Back from minimised while listening: the recording goes, the question stays.
    open(true);
    begin(3);
    await(OralExamSession::startSpokenAnswer(state()));
    ASSERT_EQ(session->phase(), OralExamPhase::listening);
    session->setWindowVisibility(QWindow::Minimized);
    // Going from minimised to hidden leaves the recording running; it is the return to a visible
    // window that drops it. No transcription follows, so the half-spoken answer is discarded, not
    // sent.
    session->windowVisibilityChanged(QWindow::Hidden);
    EXPECT_EQ(session->phase(), OralExamPhase::listening);
    session->windowVisibilityChanged(QWindow::FullScreen);
    EXPECT_EQ(session->phase(), OralExamPhase::waiting);
    EXPECT_EQ(recorder->releases, 1);
    EXPECT_EQ(recorder->levelTeardowns, 1);
    EXPECT_EQ(recorder->transcribes, 0);

    // Confirmed leaving: no exam in progress any more.
    ASSERT_TRUE(session->examInProgress());
    session->abandon();
    EXPECT_FALSE(session->examInProgress());

    // Gone while listening: the microphone is let go.
    open(true);
    begin(3);
    await(OralExamSession::startSpokenAnswer(state()));
    // The same recorder serves both sessions in this test, so its counters carry on. The releases
    // are compared with this starting value, while the 2 level teardowns below cover both
    // recordings.
    const int releases = recorder->releases;
    // Resets the session directly instead of through close(), so that its own destruction has to
    // let go of the microphone while the container is still alive.
    session.reset();
    drainEvents();
    EXPECT_EQ(recorder->releases, releases + 1);
    EXPECT_EQ(recorder->levelTeardowns, 2);

    // Gone while the examiner is read out: the voice stops, and nobody hears of the session again.
    open(true);
    // Must come after open(), because the close() inside it sets hold back to false.
    speech->hold = true;
    int barChanges = 0;
    session->toggleSource(kLecture);
    // Run detached instead of through begin(), which would wait for start() while the speech is
    // being held.
    runDetached(OralExamSession::start(state()));
    ASSERT_TRUE(spinUntil([&] { return session->speaking(); }));
    QObject::connect(session.get(), &OralExamSession::answerBarChanged, [&] { ++barChanges; });
    // Taken while the session is speaking, and checked right after the reset without draining
    // events: the destruction itself has to stop the voice, exactly once.
    const int stops = speech->stops;
    session.reset();
    EXPECT_EQ(speech->stops, stops + 1);
    EXPECT_TRUE(speech->gates.isEmpty());
    EXPECT_EQ(barChanges, 0);
}

TEST_F(OralExamSessionTest, StoredChoicesArriveOnceTheViewListens)
{
    // Stored before open(), so the session finds choices from an earlier use. They arrive
    // asynchronously, which is why the test waits for the choicesChanged signal before comparing.
    preferences->values.insert(QStringLiteral("oral.settings"),
                               QStringLiteral(R"({"style":"brief","questions":10,"voice":false})"));
    open(false);
    ASSERT_TRUE(spinUntil([&] { return choiceRebuilds == 1; }));
    EXPECT_EQ(session->choice(), (OralExamChoice{OralExamStyle::brief, 10, false}));
    // With the voice off only the replay speaks.
    begin(10);
    EXPECT_TRUE(speech->spoken.isEmpty());
    // The final true marks a replay, which is spoken although the stored choice has the voice off;
    // the question asked by begin() stayed silent.
    await(OralExamSession::speak(state(), {QStringLiteral("Question 1?")}, true));
    EXPECT_EQ(speech->spoken, QStringList{QStringLiteral("Question 1?")});
}
