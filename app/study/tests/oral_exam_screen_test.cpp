/*
 * Takes the oral exam from stored settings and single widgets up to whole exams on a real
 * OralExamScreen with faked services. The fixture overrides the providers, builds the screen in
 * start(), and the tests then act through the session or the visible controls. An exam moves from
 * setup through thinking and waiting, with listening in between for a spoken answer, to the
 * report. The checks compare that phase with the requests the fake examiner recorded. Overrides
 * are read when start() runs, so a test sets values such as the document id or the adult flag
 * before calling it.
 */
#include "app/ai/ai_generation.h"
#include "app/ai/ai_providers.h"
#include "app/ai/source_bundle.h"
#include "app/ai/speech_service.h"
#include "app/ai/study_run.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/study/oral_answer_recorder.h"
#include "app/study/oral_exam_screen.h"
#include "app/study/oral_exam_views.h"
#include "app/study/study_views.h"
#include "app/study/tests/oral_exam_fakes.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brivane;
using namespace brivane::testing;
using namespace brivane::oral_testing;

namespace {

using brivane::testing::MemoryPreferences;

class OralExamScreenTest : public ::testing::Test {
protected:
    // The order matters. A held utterance is released first so that its coroutine can end, then
    // the window goes and takes the screen with it, and the event queue is run for what that
    // leaves behind. The container comes last because the screen was built on a reference to it.
    void TearDown() override
    {
        speech->hold = false;
        speech->stop();
        window.reset();
        drainEvents();
        scope.reset();
    }

    // May be called again within a test to get a new screen and session; the fakes, their counters
    // and the preferences carry over. Without a recorder the exam gets a null one, and answers are
    // then typed.
    void start(bool withRecorder = false)
    {
        std::vector<Override> overrides{
            adultFlagProvider.overrideWithValue(adult),
            studyDocProvider.overrideWith([docSink = docSink](Ref&, const QString&) {
                // Instead of sending a document, the stream leaves its sink in the fixture, so the
                // test decides when the material loads and when it changes.
                return Stream<std::optional<StudyDoc>>([docSink](StreamSink<std::optional<StudyDoc>> sink) {
                    *docSink = sink;
                    return std::function<void()>();
                });
            }),
            oralExaminerProvider.overrideWithValue(std::shared_ptr<OralExaminer>(examiner)),
            speechServiceProvider.overrideWithValue(std::shared_ptr<SpeechService>(speech)),
            oralAnswerRecorderProvider.overrideWithValue(withRecorder ? std::shared_ptr<OralAnswerRecorder>(recorder)
                                                                      : std::shared_ptr<OralAnswerRecorder>()),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            transcriptSourceOptionsProvider.overrideWith([](Ref&) {
                return Stream<QList<StudySourceOption>>::value({StudySourceOption{kLecture, {}, {}, {}}});
            }),
            pdfSourceOptionsProvider.overrideWith([](Ref&) { return Stream<QList<StudySourceOption>>::value({}); }),
            noteSourceOptionsProvider.overrideWith([](Ref&) { return Stream<QList<StudySourceOption>>::value({}); }),
        };
        // On a second call the old screen has to go before its container is replaced, as it still
        // refers to it.
        window.reset();
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
        host = new SnackBarHost(window.get());
        // The two callbacks stand for leaving the page and for the notice shown before an exam.
        // Both just count, and the notice answers with whatever acceptNotice says at that moment.
        screen = new OralExamScreen(
            *scope, docId, [this] { ++leaves; },
            [this](QWidget*) -> QCoro::Task<bool> {
                ++notices;
                co_return acceptNotice;
            },
            window.get());
        window->resize(800, 900);
        screen->resize(800, 900);
        window->show();
        drainEvents();
    }

    // Chooses the lecture and runs the first request.
    void begin(int questions = 3)
    {
        // This flips the choice, so calling begin() twice on one session would take the lecture
        // out again. Tests that start a second exam on the same session call
        // OralExamSession::start() directly.
        session()->toggleSource(kLecture);
        session()->setQuestions(questions);
        await(OralExamSession::start(session()));
        drainEvents();
    }

    // Returns once the examiner's reply, or its failure, has been handled. A failed assertion ends
    // this helper but not the test that called it.
    void typeAnswer(const QString& text)
    {
        screen->answerBar()->field()->setPlainText(text);
        screen->sendTypedOralAnswer();
        ASSERT_TRUE(spinUntil([&] { return session()->phase() != OralExamPhase::thinking; }));
        drainEvents();
    }

    // isHidden() reflects the button's own flag, whether or not its parents are on screen.
    bool endExamShown() const { return !screen->endExamButton()->isHidden(); }
    // The session belongs to the screen, so the pointer is good until the screen is deleted or
    // start() runs again.
    OralExamSession* session() const { return &screen->session(); }

    std::shared_ptr<FakeExaminer> examiner = std::make_shared<FakeExaminer>();
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<QWidget> window;
    SnackBarHost* host = nullptr;
    // Turns null by itself when the screen is deleted, either by a test or along with its window.
    QPointer<OralExamScreen> screen;
    bool acceptNotice = true;
    bool adult = true;
    std::optional<QString> docId;
    // The outer optional tells whether the screen has begun to watch the document. The inner one
    // is the value sent, where an empty value means there is no document yet.
    std::shared_ptr<std::optional<StreamSink<std::optional<StudyDoc>>>> docSink =
        std::make_shared<std::optional<StreamSink<std::optional<StudyDoc>>>>();
    int notices = 0;
    int leaves = 0;
};

} // namespace

// Each field is judged alone, so one bad value does not spoil the others. In the first case the
// style deep is taken, while 7 questions and the text "no" fall back to 5 and true. The type
// counts as well: "3" as text and 3.0 are both refused as a number of questions.
TEST(OralExamChoice, StoredSettingsAreReadLeniently)
{
    const OralExamChoice defaults;
    struct Case {
        const char* stored;
        OralExamChoice expected;
    };
    const Case cases[] = {
        {R"({"style":"deep","questions":7,"voice":"no"})", {OralExamStyle::deep, 5, true}},
        {R"({"style":"brief","questions":10,"voice":false})", {OralExamStyle::brief, 10, false}},
        {R"({"style":"loud","questions":3})", {OralExamStyle::sources, 3, true}},
        {R"({"questions":"3","voice":0})", {OralExamStyle::sources, 5, true}},
        {R"({"questions":3.0})", {OralExamStyle::sources, 5, true}},
        {"not json", defaults},
        {"[1,2]", defaults},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oralChoiceFromStored(QString::fromLatin1(c.stored), defaults), c.expected) << c.stored;
    // A bad text keeps what the student had, not the defaults.
    const OralExamChoice chosen{OralExamStyle::brief, 10, false};
    EXPECT_EQ(oralChoiceFromStored(QStringLiteral("{"), chosen), chosen);
    // The text that gets stored is compact, with its keys in this fixed order; the exam test below
    // compares it letter by letter.
    EXPECT_EQ(oralChoiceText({OralExamStyle::sources, 3, true}),
              QStringLiteral(R"({"style":"sources","questions":3,"voice":true})"));
}

// Sizes are rounded to whole decimal megabytes, 160.6 up to 161 and 160.4 down to 160. Percentages
// are cut off instead, so 0.999 gives 99 and 100 appears when the download is really complete. The
// scores on both sides of each tint's border, 5 and 6, 7 and 8, are covered.
TEST(OralExamViews, SizesPercentagesAndScoreTints)
{
    EXPECT_EQ(oralModelSizeText(160'600'000), QStringLiteral("161 MB"));
    EXPECT_EQ(oralModelSizeText(160'400'000), QStringLiteral("160 MB"));
    EXPECT_EQ(oralDownloadPercent(0.999), 99);
    EXPECT_EQ(oralDownloadPercent(1.0), 100);
    const std::pair<int, AppTint> tints[] = {{1, AppTint::peach}, {5, AppTint::peach}, {6, AppTint::sky},
                                             {7, AppTint::sky},   {8, AppTint::mint},  {10, AppTint::mint}};
    for (const auto& [score, tint] : tints)
        EXPECT_EQ(oralScoreTint(score), tint) << score;

    QWidget parent;
    installAppTexts(&parent, lookupAppTexts(u"en"));
    for (const auto& [score, tint] : {std::pair{5, AppTint::peach}, {6, AppTint::sky}, {8, AppTint::mint}}) {
        OralReportCard card(OralExamReport{score, QStringLiteral("Summary"), {}, {}}, {}, {}, {}, &parent);
        const TintSwatch& swatch = lightAppPalette().tint(tint);
        // Looks for the tint's chip colour in the circle's style sheet, which ties the card to the
        // same rule that oralScoreTint() follows.
        EXPECT_TRUE(card.scoreCircle()->styleSheet().contains(swatch.chip.name())) << score;
        EXPECT_EQ(card.scoreText()->text(), QString::number(score) + QStringLiteral("/10"));
    }
}

// The parts of a bubble follow from the reply. A question alone brings a heading, and feedback
// alone brings a verdict without one; the divider is missing in both, as there are not two parts
// to separate. The listen button depends on whether a callback was given.
TEST(OralExamViews, BubblesShowOnlyWhatTheReplyHas)
{
    QWidget parent;
    installAppTexts(&parent, lookupAppTexts(u"en"));
    OralExaminerReply first;
    first.question = QStringLiteral("What is mitosis?");
    OralExaminerBubble opening(
        first, 1, 5, {}, {}, [] {}, &parent);
    EXPECT_EQ(opening.verdictChip(), nullptr);
    EXPECT_EQ(opening.divider(), nullptr);
    ASSERT_NE(opening.heading(), nullptr);
    EXPECT_EQ(opening.heading()->text(), QStringLiteral("Question 1 of 5"));
    EXPECT_NE(opening.listenButton(), nullptr);

    OralExaminerReply last;
    last.feedback = QStringLiteral("Close.");
    last.verdict = OralVerdict::partial;
    // Two references but one chip: the first has a time, 65 seconds in, and the second has no
    // place to jump to.
    last.refs = {SourceRef{QStringLiteral("cell"), 0, std::chrono::milliseconds(65'000), {}},
                 SourceRef{QStringLiteral("none"), 0, {}, {}}};
    OralExaminerBubble closing(last, 5, 5, {}, {}, {}, &parent);
    ASSERT_NE(closing.verdictChip(), nullptr);
    EXPECT_EQ(closing.verdictChip()->text(), QStringLiteral("Almost"));
    EXPECT_EQ(closing.divider(), nullptr);
    EXPECT_EQ(closing.heading(), nullptr);
    EXPECT_EQ(closing.listenButton(), nullptr);
    EXPECT_EQ(closing.referenceChips().size(), 1);

    // An answer of nothing but blanks is shown like a skipped one, with the words "No answer" in
    // italics.
    OralAnswerBubble blank(QStringLiteral("   "), &parent);
    EXPECT_EQ(blank.label()->text(), QStringLiteral("No answer"));
    EXPECT_TRUE(blank.label()->font().italic());
}

// One bar is taken through its states by setState(), so this also checks that widgets of the state
// before are gone. Some accessors are expected to be null and others non-null in each state, which
// is why the pointers are fetched anew after every change.
TEST(OralExamViews, AnswerBarOffersTheModelAndItsProgress)
{
    QWidget parent;
    installAppTexts(&parent, lookupAppTexts(u"en"));
    OralAnswerBar bar({}, &parent);
    OralAnswerBarState state;
    // With no way to speak, the text field is the sole input and there is no toggle to switch back
    // to the voice.
    state.readiness = VoiceAnswerReadiness::unavailable;
    bar.setState(state);
    EXPECT_TRUE(bar.field()->isVisibleTo(&parent));
    EXPECT_EQ(bar.voiceToggle(), nullptr);

    state.readiness = VoiceAnswerReadiness::needsModel;
    state.downloadSize = 160'600'000;
    bar.setState(state);
    ASSERT_NE(bar.message(), nullptr);
    EXPECT_TRUE(bar.message()->text().contains(QStringLiteral("161 MB"))) << bar.message()->text().toStdString();
    EXPECT_NE(bar.downloadButton(), nullptr);
    EXPECT_NE(bar.typeButton(), nullptr);
    EXPECT_EQ(bar.voiceButton(), nullptr);

    // A running download replaces the button with the bar, so the download cannot be started
    // twice.
    state.downloadProgress = 0.999;
    bar.setState(state);
    EXPECT_EQ(bar.downloadButton(), nullptr);
    ASSERT_NE(bar.downloadBar(), nullptr);
    const QLabel* percent = bar.findChild<QLabel*>(QStringLiteral("oralDownloadPercent"));
    ASSERT_NE(percent, nullptr);
    EXPECT_TRUE(percent->text().contains(QStringLiteral("99%"))) << percent->text().toStdString();

    // Progress is emptied as the failure is set, which is the same pair of values the session
    // holds after a failed download.
    state.downloadProgress.reset();
    state.downloadFailed = true;
    bar.setState(state);
    EXPECT_EQ(bar.message()->text(), QStringLiteral("Download failed. Try again with a stable connection."));

    state = OralAnswerBarState{};
    state.readiness = VoiceAnswerReadiness::ready;
    bar.setState(state);
    EXPECT_NE(bar.voiceButton(), nullptr);
    EXPECT_NE(bar.skipButton(), nullptr);
    EXPECT_NE(bar.typeButton(), nullptr);
    EXPECT_FALSE(bar.field()->isVisibleTo(&parent));
}

// Shift with Return breaks the line and plain Return sends. The typed "two" becomes "Two" because
// the field capitalises the first letter of a new line.
TEST(OralExamViews, AnswerFieldSendsOnEnterAndStopsAtTheLimit)
{
    OralAnswerField field;
    int sent = 0;
    field.onSubmit = [&] { ++sent; };
    field.show();
    QTest::keyClicks(&field, QStringLiteral("One"));
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&field, QStringLiteral("two"));
    EXPECT_EQ(field.toPlainText(), QStringLiteral("One\nTwo"));
    EXPECT_EQ(sent, 0);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(sent, 1);

    const int oneLine = field.height();
    field.setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    EXPECT_GT(field.height(), oneLine);
    // Seven lines already reach the greatest height, so nine lines must give the same one; beyond
    // that point the text no longer makes the field taller.
    const int fiveLines = field.height();
    field.setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni"));
    EXPECT_EQ(field.height(), fiveLines);

    field.setPlainText(QString(kOralAnswerLimit, QLatin1Char('x')));
    field.moveCursor(QTextCursor::End);
    // The field is full to the last character, so the key must be swallowed. Checking the ending
    // as well as the length rules out that the new letter pushed an old one out.
    QTest::keyClick(&field, Qt::Key_Y);
    EXPECT_EQ(field.toPlainText().size(), kOralAnswerLimit);
    EXPECT_FALSE(field.toPlainText().endsWith(QLatin1Char('y')));
    field.paste();
    EXPECT_EQ(field.toPlainText().size(), kOralAnswerLimit);
}

TEST_F(OralExamScreenTest, ThreeQuestionsMakeFourRequestsAndEndInTheReport)
{
    start();
    EXPECT_FALSE(screen->startButton()->isEnabled());
    EXPECT_FALSE(screen->setupPage()->isHidden());
    QList<bool> endShownWhileThinking;
    // The hook runs inside each request, so it catches the button's state while the exam is
    // thinking, which a check after the reply would miss.
    examiner->onCall = [&] { endShownWhileThinking.append(endExamShown()); };

    begin(3);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(session()->phase(), OralExamPhase::waiting);
    EXPECT_TRUE(session()->typing());
    EXPECT_FALSE(endExamShown()); // nothing answered yet
    // The choice is stored when the exam starts, not when a setting is touched; the declined
    // notice further down stores nothing.
    EXPECT_EQ(preferences->values.value(QStringLiteral("oral.settings")),
              QStringLiteral(R"({"style":"sources","questions":3,"voice":true})"));
    EXPECT_EQ(speech->spoken, QStringList{QStringLiteral("Question 1?")});

    typeAnswer(QStringLiteral("First"));
    EXPECT_TRUE(endExamShown());
    typeAnswer(QStringLiteral("Second"));
    typeAnswer(QStringLiteral("Third"));

    // One request opens the exam and each of the three answers brings one more, so the fourth
    // carries all turns and is answered with the report.
    ASSERT_EQ(examiner->calls.size(), 4);
    EXPECT_EQ(examiner->calls[3].turns.size(), 3);
    EXPECT_EQ(examiner->calls[3].turns[2].answer, QStringLiteral("Third"));
    EXPECT_EQ(examiner->calls[0].sources, QList<StudySource>{kLecture});
    EXPECT_EQ(examiner->calls[0].settings.questions, 3);
    EXPECT_EQ(session()->phase(), OralExamPhase::report);
    EXPECT_FALSE(endExamShown());
    EXPECT_EQ(endShownWhileThinking, QList<bool>(4, false));
    EXPECT_TRUE(screen->answerBar()->isHidden());
    auto* card = screen->conversation()->findChild<OralReportCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->scoreText()->text(), QStringLiteral("7/10"));
    // The last reply has no question, so its feedback and the report's summary are read out as one
    // utterance, joined by a line break.
    EXPECT_EQ(speech->spoken.last(), QStringLiteral("Feedback 3\nSolid work."));
    // Three answered turns, each an examiner bubble with an answer after it; the last reply,
    // which carries the report, shows its feedback too.
    EXPECT_EQ(screen->conversation()->findChildren<OralAnswerBubble*>().size(), 3);

    // Starting over empties the turns but keeps lecture and settings, so the next exam can begin
    // without choosing again.
    card->restartButton()->click();
    ASSERT_TRUE(spinUntil([&] { return session()->phase() == OralExamPhase::setup; }));
    EXPECT_TRUE(session()->turns().isEmpty());
    EXPECT_EQ(session()->selectedSources(), QList<StudySource>{kLecture});
    EXPECT_EQ(session()->choice().questions, 3);
}

// The requests are the opening, the one answer and the end. The question that was open when the
// student stopped still goes along as a second turn, marked as stopped, so the examiner learns
// that it was left unanswered.
TEST_F(OralExamScreenTest, EndingAfterOneAnswerMakesThreeRequestsWithAStoppedTurn)
{
    start();
    begin(5);
    typeAnswer(QStringLiteral("Only one"));
    ASSERT_TRUE(endExamShown());
    screen->endExamButton()->click();
    ASSERT_TRUE(spinUntil([&] { return session()->phase() == OralExamPhase::report; }));
    ASSERT_EQ(examiner->calls.size(), 3);
    EXPECT_TRUE(examiner->calls[2].finish);
    ASSERT_EQ(examiner->calls[2].turns.size(), 2);
    EXPECT_TRUE(examiner->calls[2].turns[1].stopped);
    EXPECT_EQ(examiner->calls[2].turns[1].reply.question, QStringLiteral("Question 2?"));
    drainEvents();
    // The stopped question has its bubble but no answer; the empty final reply has none.
    EXPECT_EQ(screen->conversation()->findChildren<OralExaminerBubble*>().size(), 2);
    EXPECT_EQ(screen->conversation()->findChildren<OralAnswerBubble*>().size(), 1);
}

// `failAt` counts over the whole test: call 0 is the failed start, 1 the second start, 2 the typed
// answer and 3 the skip.
TEST_F(OralExamScreenTest, FailedTurnsAreUndone)
{
    start();
    session()->setStyle(OralExamStyle::deep);
    examiner->failAt = 0;
    begin(10);
    // The first request failed: back to setup, the choices as they were.
    EXPECT_EQ(session()->phase(), OralExamPhase::setup);
    EXPECT_EQ(session()->selectedSources(), QList<StudySource>{kLecture});
    EXPECT_EQ(session()->choice().style, OralExamStyle::deep);
    EXPECT_EQ(session()->choice().questions, 10);
    EXPECT_EQ(host->currentMessage(), cloudAiFailureMessage(appTextsOf(screen), CloudAiFailure::offline));

    examiner->failAt = 2;
    // The lecture is still selected after the failure, so the session is started directly instead
    // of through begin(), which would deselect it.
    await(OralExamSession::start(session()));
    ASSERT_EQ(session()->phase(), OralExamPhase::waiting);
    // Typing mode is switched off beforehand so that finding it on afterwards shows that the
    // failure put the student back at the text field, along with the words just typed.
    screen->setOralTypingMode(false);
    typeAnswer(QStringLiteral("abc"));
    EXPECT_EQ(session()->phase(), OralExamPhase::waiting);
    EXPECT_TRUE(session()->turns().isEmpty());
    EXPECT_TRUE(session()->typing());
    EXPECT_EQ(screen->answerBar()->field()->toPlainText(), QStringLiteral("abc"));

    // A failing skip puts nothing back.
    screen->answerBar()->field()->clear();
    examiner->failAt = 3;
    session()->skip();
    // Both conditions are needed: the phase is waiting before the skip too, so the number of calls
    // shows that the request was really made and has come back.
    ASSERT_TRUE(spinUntil([&] { return examiner->calls.size() == 4 && session()->phase() == OralExamPhase::waiting; }));
    EXPECT_TRUE(screen->answerBar()->field()->toPlainText().isEmpty());
    EXPECT_TRUE(session()->turns().isEmpty());
}

// A refusal comes before the first request and before the settings are stored, so neither must
// have happened. For a minor the exam stops even earlier, and the notice count stays at 1.
TEST_F(OralExamScreenTest, ADeclinedNoticeOrAMinorStartsNothing)
{
    start();
    acceptNotice = false;
    begin();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(session()->phase(), OralExamPhase::setup);
    EXPECT_TRUE(examiner->calls.isEmpty());
    EXPECT_FALSE(preferences->values.contains(QStringLiteral("oral.settings")));

    adult = false;
    acceptNotice = true;
    // The flag is copied into the overrides, so changing it has no effect until the screen is
    // built anew.
    start();
    begin();
    EXPECT_EQ(notices, 1); // not even asked
    EXPECT_EQ(session()->phase(), OralExamPhase::setup);
    EXPECT_TRUE(examiner->calls.isEmpty());
}

// The preselection waits for the first real document. An empty value must not use it up, or the
// sources arriving later would be ignored.
TEST_F(OralExamScreenTest, AMaterialsSourcesArePreselectedOnce)
{
    const StudySource pdf{QStringLiteral("nb-2"), AiSourceKind::pdf, QStringLiteral("Atlas")};
    docId = QStringLiteral("doc-1");
    start();
    EXPECT_FALSE(session()->preselected());
    EXPECT_FALSE(screen->startButton()->isEnabled());
    ASSERT_TRUE(docSink->has_value());
    (*docSink)->add(std::nullopt); // not loaded yet: nothing added, still watching
    EXPECT_FALSE(session()->preselected());
    StudyDoc doc;
    doc.id = *docId;
    doc.sources = {kLecture, pdf};
    (*docSink)->add(doc);
    EXPECT_TRUE(session()->preselected());
    EXPECT_EQ(session()->selectedSources(), (QList<StudySource>{kLecture, pdf}));
    EXPECT_TRUE(screen->startButton()->isEnabled());
    // The student's later choice stands when the material is written again.
    session()->toggleSource(kLecture);
    (*docSink)->add(doc);
    // The same document comes a second time with both sources. If the preselection ran again, the
    // lecture the student had just removed would return.
    EXPECT_EQ(session()->selectedSources(), QList<StudySource>{pdf});
}

// With the setting off nothing is read out unasked, but a click on the button still speaks. It
// reads the question alone, without the feedback shown in the same bubble.
TEST_F(OralExamScreenTest, WithTheVoiceOffOnlyTheReplayButtonSpeaks)
{
    start();
    session()->setVoice(false);
    begin(3);
    EXPECT_TRUE(speech->spoken.isEmpty());
    typeAnswer(QStringLiteral("First"));
    EXPECT_TRUE(speech->spoken.isEmpty());
    // Only the newest bubble offers it.
    QList<ThemedButton*> listens;
    for (OralExaminerBubble* bubble : screen->conversation()->findChildren<OralExaminerBubble*>())
        if (bubble->listenButton())
            listens.append(bubble->listenButton());
    // Two bubbles exist by now, one per question, and the older one must have lost its button.
    ASSERT_EQ(listens.size(), 1);
    EXPECT_EQ(listens[0]->parentWidget()->parentWidget()->objectName(), QStringLiteral("oralCurrentBubble"));
    listens[0]->click();
    ASSERT_TRUE(spinUntil([&] { return !speech->spoken.isEmpty(); }));
    EXPECT_EQ(speech->spoken, QStringList{QStringLiteral("Question 2?")});
}

TEST_F(OralExamScreenTest, StoredSettingsAreShownOnTheSetupPage)
{
    // Has to be in place before start(), since the new session loads its settings from these
    // preferences.
    preferences->values.insert(QStringLiteral("oral.settings"),
                               QStringLiteral(R"({"style":"deep","questions":7,"voice":"no"})"));
    start();
    // The store is read asynchronously, so the page may open with the defaults and change shortly
    // after.
    ASSERT_TRUE(spinUntil([&] { return session()->choice().style == OralExamStyle::deep; }));
    EXPECT_EQ(session()->choice().questions, 5);
    EXPECT_TRUE(session()->choice().voice);
    // The stored 7 is not on offer, so five questions apply, and they sit at index 1 of the
    // choice.
    EXPECT_EQ(screen->questionChoice()->currentIndex(), 1);
    ASSERT_NE(screen->voiceSwitch(), nullptr);
    EXPECT_TRUE(screen->voiceSwitch()->isOn());
    const QList<OralStyleCard*> cards = screen->styleCards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_FALSE(cards[0]->isSelected());
    EXPECT_TRUE(cards[1]->isSelected());
    cards[2]->tap();
    ASSERT_TRUE(spinUntil([&] { return session()->choice().style == OralExamStyle::brief; }));
}

// Walks through three recordings: one ended by the time limit, one in which nothing was understood
// and one dropped by ending the exam.
TEST_F(OralExamScreenTest, ASpokenAnswerIsRecordedTranscribedAndSent)
{
    start(true);
    begin(3);
    ASSERT_EQ(session()->readiness(), VoiceAnswerReadiness::ready);
    EXPECT_FALSE(session()->typing());
    await(OralExamSession::startSpokenAnswer(session()));
    ASSERT_EQ(session()->phase(), OralExamPhase::listening);
    EXPECT_FALSE(endExamShown()); // no answer yet
    ASSERT_TRUE(recorder->levelSink);
    // Levels pushed into the stream have to reach the session, which shows that it is listening to
    // the recorder while the student speaks.
    recorder->levelSink->add(0.6);
    EXPECT_DOUBLE_EQ(session()->level(), 0.6);
    ASSERT_TRUE(screen->answerTimer()->isActive());
    EXPECT_EQ(screen->answerTimer()->interval(), 180'000);

    bool endShownWhileTranscribing = true;
    // Samples the button during transcription, between listening and the next request. The
    // variable starts as true so that a hook that did not run would fail the check.
    recorder->onTranscribe = [&] { endShownWhileTranscribing = endExamShown(); };
    // The 180 s are up: sent as if the student had pressed stop.
    ASSERT_TRUE(fireTimer(*screen->answerTimer()));
    ASSERT_TRUE(spinUntil([&] { return examiner->calls.size() == 2 && session()->phase() == OralExamPhase::waiting; }));
    EXPECT_FALSE(endShownWhileTranscribing);
    EXPECT_EQ(recorder->levelTeardowns, 1);
    EXPECT_EQ(examiner->calls[1].turns.last().answer, QStringLiteral("Mitosis splits the cell"));

    // Nothing understood: back to waiting with a note, nothing sent.
    recorder->transcript = QStringLiteral("  ");
    host->clear();
    await(OralExamSession::startSpokenAnswer(session()));
    // The transcript is two blanks, which count as nothing heard. The request count therefore
    // stays at 2 and the same question is still open.
    await(OralExamSession::finishSpokenAnswer(session()));
    EXPECT_EQ(session()->phase(), OralExamPhase::waiting);
    EXPECT_EQ(examiner->calls.size(), 2);
    EXPECT_EQ(host->currentMessage(), appTextsOf(screen).studyOralNothingHeard());

    // Ending while listening drops the recording and sends a stopped turn.
    await(OralExamSession::startSpokenAnswer(session()));
    ASSERT_EQ(session()->phase(), OralExamPhase::listening);
    session()->finish();
    ASSERT_TRUE(spinUntil([&] { return session()->phase() == OralExamPhase::report; }));
    // The count covers the whole test, so the two recordings that were transcribed did not go
    // through releaseOralAudio(); the dropped one did.
    EXPECT_EQ(recorder->releases, 1);
    EXPECT_FALSE(screen->answerTimer()->isActive());
    EXPECT_TRUE(examiner->calls.last().turns.last().stopped);
}

TEST_F(OralExamScreenTest, MicrophoneRefusalsAndTheModelDownload)
{
    start(true);
    begin(3);
    // Readiness changes after the exam has begun, and the session notices because it asks again
    // before recording. A busy microphone is found before the recorder is told to start, so
    // `starts` stays at 0.
    recorder->readiness = VoiceAnswerReadiness::busy;
    await(OralExamSession::startSpokenAnswer(session()));
    EXPECT_TRUE(session()->typing());
    EXPECT_EQ(host->currentMessage(), appTextsOf(screen).studyOralMicBusy());
    EXPECT_EQ(recorder->starts, 0);

    // The refusal above switched to typing. It is turned off again so that the next check proves a
    // new switch and not the old one.
    screen->setOralTypingMode(false);
    host->clear();
    recorder->readiness = VoiceAnswerReadiness::ready;
    recorder->startResult = false;
    await(OralExamSession::startSpokenAnswer(session()));
    EXPECT_EQ(session()->phase(), OralExamPhase::waiting);
    EXPECT_TRUE(session()->typing());
    EXPECT_EQ(host->currentMessage(), appTextsOf(screen).studyOralNoMicPermission());

    screen->setOralTypingMode(false);
    recorder->readiness = VoiceAnswerReadiness::needsModel;
    await(OralExamSession::startSpokenAnswer(session()));
    EXPECT_EQ(session()->readiness(), VoiceAnswerReadiness::needsModel);
    recorder->downloadFails = true;
    // Runs in the middle of the download, the one moment at which the percentage is on screen;
    // afterwards the progress is cleared.
    recorder->onProgressSeen = [&] {
        const QLabel* percent = screen->answerBar()->findChild<QLabel*>(QStringLiteral("oralDownloadPercent"));
        return percent ? percent->text() : QString();
    };
    await(OralExamSession::downloadAnswerModel(session()));
    EXPECT_TRUE(recorder->progressSeen.contains(QStringLiteral("99%")));
    EXPECT_TRUE(session()->downloadFailed());
    EXPECT_FALSE(session()->downloadProgress());
    recorder->downloadFails = false;
    await(OralExamSession::downloadAnswerModel(session()));
    EXPECT_FALSE(session()->downloadFailed());
    // The fake still answers needsModel at this point, so the session goes to ready because the
    // download succeeded.
    EXPECT_EQ(session()->readiness(), VoiceAnswerReadiness::ready);
}

// The recording is dropped on the way back and not on minimising: the phase is still listening
// while the window is down. Without a minimised state before it, the change to maximised has no
// effect.
TEST_F(OralExamScreenTest, ComingBackFromMinimisedDropsTheRecording)
{
    start(true);
    begin(3);
    await(OralExamSession::startSpokenAnswer(session()));
    ASSERT_EQ(session()->phase(), OralExamPhase::listening);
    // Losing focus, or a change between shown states, is no return.
    screen->windowVisibilityChanged(QWindow::Maximized);
    EXPECT_EQ(session()->phase(), OralExamPhase::listening);
    screen->windowVisibilityChanged(QWindow::Minimized);
    EXPECT_EQ(session()->phase(), OralExamPhase::listening);
    screen->windowVisibilityChanged(QWindow::Windowed);
    EXPECT_EQ(session()->phase(), OralExamPhase::waiting);
    EXPECT_EQ(recorder->releases, 1);
    EXPECT_EQ(recorder->levelTeardowns, 1);
    EXPECT_FALSE(screen->answerTimer()->isActive());
    // A dropped recording is released without being transcribed, so no half-finished answer can be
    // sent.
    EXPECT_EQ(recorder->transcribes, 0);
}

TEST_F(OralExamScreenTest, ClosingStopsTheVoiceAndTheMicrophone)
{
    start(true);
    begin(3);
    await(OralExamSession::startSpokenAnswer(session()));
    ASSERT_EQ(session()->phase(), OralExamPhase::listening);
    // Deleting the screen must end the recording by itself; the counters sit in the fake, which
    // outlives the screen, and can still be read.
    delete screen.data();
    EXPECT_EQ(recorder->releases, 1);
    EXPECT_EQ(recorder->levelTeardowns, 1);

    // Closed while the examiner's words are read out: the voice stops with the screen.
    speech->hold = true;
    start(true);
    session()->toggleSource(kLecture);
    // Run detached because the held voice keeps the start from finishing, and awaiting it here
    // would block the test. That is also why begin() is not used.
    runDetached(OralExamSession::start(session()));
    ASSERT_TRUE(spinUntil([&] { return session()->speaking(); }));
    ASSERT_EQ(speech->gates.size(), 1);
    // Earlier steps have already called stop(), so the check is for one more call and not for a
    // total.
    const int stops = speech->stops;
    delete screen.data();
    EXPECT_EQ(speech->stops, stops + 1);
    EXPECT_TRUE(speech->gates.isEmpty());
}

// The same back request does two things: on the setup page it leaves at once, while during an exam
// it opens a dialog and `leaves` stays at 1 until the student confirms.
TEST_F(OralExamScreenTest, LeavingMidExamAsksFirst)
{
    start();
    screen->requestBack();
    EXPECT_EQ(leaves, 1); // setup leaves at once
    begin(3);
    ASSERT_TRUE(session()->examInProgress());
    screen->requestBack();
    QWidget* dialog = nullptr;
    // The dialog is created after the request returns, so the search is repeated until it exists
    // and is visible.
    ASSERT_TRUE(spinUntil([&] {
        dialog = window->findChild<QWidget*>(QStringLiteral("oralLeaveDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(leaves, 1);
    auto* leave = dialog->findChild<ThemedButton*>(QStringLiteral("oralLeaveConfirm"));
    ASSERT_NE(leave, nullptr);
    leave->click();
    ASSERT_TRUE(spinUntil([&] { return leaves == 2; }));
    EXPECT_FALSE(session()->examInProgress());
}

// A layout cannot shrink a widget below its minimum, so one long unwrapped line would force the
// whole column wider. The Italian texts are used for the labels of the cards as well.
TEST(OralExamViews, CardsAndBubblesWrapOnANarrowWindow)
{
    QWidget parent;
    installAppTexts(&parent, lookupAppTexts(u"it"));
    const QString longText = QStringLiteral("Due cellule identiche con lo stesso numero di cromosomi della madre");
    OralIntroCard intro(&parent);
    OralReportCard report(OralExamReport{7, longText, {longText}, {longText}}, {}, {}, {}, &parent);
    OralAnswerBubble answer(longText, &parent);
    OralAnswerBubble shortAnswer(QStringLiteral("Quattro cellule"), &parent);
    parent.resize(700, 300);
    parent.show();
    answer.resize(300, 80);
    shortAnswer.resize(600, 80);
    for (QWidget* widget : std::initializer_list<QWidget*>{&intro, &report, &answer}) {
        // A bare layout works out the minimum, its own margins included. The widget is taken out
        // again before the layout is destroyed and the next one is measured.
        QHBoxLayout row;
        row.addWidget(widget);
        EXPECT_LE(row.minimumSize().width(), 300) << widget->objectName().toStdString();
        row.removeWidget(widget);
    }
    // With room, a short answer keeps to one line.
    EXPECT_GE(shortAnswer.label()->minimumWidth(),
              shortAnswer.label()->fontMetrics().horizontalAdvance(QStringLiteral("Quattro cellule")));
}

// In a phone-wide column the introduction wraps into more lines than at its preferred width;
// the card grows with them instead of cutting them off.
TEST(OralExamViews, TheIntroCardShowsItsWholeTextInANarrowColumn)
{
    // The theme goes in before the card is built, because line breaks and heights depend on its
    // fonts. The check compares each label's real height with the height its text needs at the
    // width it was given.
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    installAppTheme(&window, lightAppTheme()); // the theme's faces, as in the app
    auto* column = new QVBoxLayout(&window);
    auto* card = new OralIntroCard(&window);
    column->addWidget(card);
    // The stretch takes up the spare height of the window, so the card gets the height it asks for
    // and cannot pass just by being pulled tall.
    column->addStretch(1);
    window.resize(360, 800);
    window.show();
    drainEvents();
    for (QLabel* label : card->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}
