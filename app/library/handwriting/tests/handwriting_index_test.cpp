// The handwriting index over a real database with a scripted recogniser: which pages are
// pending and how a page is stored; then the scheduler in a provider container on a clock the
// test moves: the quiet time after the last stroke change, re-signing on a language change,
// failures, and a switch-off while a page is being recognised.

#include "app/library/handwriting/handwriting_index_scheduler.h"
#include "app/library/handwriting/handwriting_indexer.h"
#include "app/library/handwriting/tests/handwriting_fixture.h"

#include <limits>

namespace brivane {
namespace {

using testing::await;
using testing::inkPath;
using testing::spinUntil;

// Each test gets its own scripted recogniser over the real database and runs the indexer by hand,
// one page per call, with no scheduler and no clock. A test steers a run by changing the
// recogniser's fields between calls.
class HandwritingIndexerTest : public testing::HandwritingDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it inserts notebook n1, which every page of addPage()
        // refers to, and the indexer is then built over the same database.
        HandwritingDatabaseTest::SetUp();
        indexer = std::make_shared<HandwritingIndexer>(db, recognizer);
    }
    // Runs one indexing step to its end. True means a pending page was taken up, not that a text
    // was stored: a deleted page and a run no longer wanted also give true below. False means
    // nothing was pending.
    bool indexNext(const QString& language = QStringLiteral("it"), HandwritingIndexer::StillWanted wanted = {})
    {
        return await(indexer->indexNextHandwritingPage(language, std::move(wanted)));
    }

    // Shared with the indexer, so a change a test makes here is seen by the run in progress.
    std::shared_ptr<testing::ScriptedRecognizer> recognizer = std::make_shared<testing::ScriptedRecognizer>();
    std::shared_ptr<HandwritingIndexer> indexer;
};

// Follows one page through its whole life: pending, stored, pending again after new ink, then
// stored once more under another language.
TEST_F(HandwritingIndexerTest, StoresEachPendingPageOnceUnderItsLanguageAndVersion)
{
    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    addPage(QStringLiteral("marker"));
    addStroke(QStringLiteral("marker"), inkPath({{10, 10}, {90, 10}}), QStringLiteral("highlighter"));
    // The first answer carries spaces and a line break at its ends, to show that a line is trimmed
    // before it is joined to the next one.
    recognizer->answer = [](int line, const std::vector<InkPoints>&) {
        return line == 0 ? QStringLiteral("  Ciao \n") : QStringLiteral("mondo");
    };

    EXPECT_TRUE(indexNext());
    // The signature is the language, a bar and the page's change counter. Two strokes were added,
    // so the counter is 2 and the signature "it|2".
    EXPECT_EQ(inkText(QStringLiteral("p1")), std::make_pair(u"Ciao\nmondo"_qs, u"it|2"_qs));
    EXPECT_EQ(recognizer->languages, (QStringList{u"it"_qs, u"it"_qs}));
    // The second line is given the first one's trimmed text as its context; the first line of a
    // page has none.
    EXPECT_EQ(recognizer->contexts, (QStringList{QString(), u"Ciao"_qs}));
    EXPECT_FALSE(indexNext()) << "a highlighter-only page is never pending";
    EXPECT_FALSE(inkText(QStringLiteral("marker")));
    // The quoted word with a star is a prefix search. Finding p1 shows that the search table
    // follows the stored texts.
    EXPECT_EQ(pagesMatching(QStringLiteral("\"mondo\"*")), QStringList{u"p1"_qs});

    // New ink makes the page pending again; another language re-signs it.
    addStroke(QStringLiteral("p1"), inkPath({{10, 150}, {60, 170}}));
    // The third stroke raises the counter to 3, so the stored "it|2" no longer matches and the
    // page is taken up again.
    EXPECT_TRUE(indexNext());
    EXPECT_EQ(inkText(QStringLiteral("p1"))->second, u"it|3"_qs);
    EXPECT_FALSE(indexNext());
    // The ink is the same and the counter stays 3; the language part alone makes the stored
    // signature differ.
    EXPECT_TRUE(indexNext(QStringLiteral("en-US")));
    EXPECT_EQ(inkText(QStringLiteral("p1"))->second, u"en-US|3"_qs);
}

TEST_F(HandwritingIndexerTest, EmptyLinesAreSkippedAndTheContextIsTheLastTwentyCharacters)
{
    addPage(QStringLiteral("p1"));
    // The strokes start at y 50, 100, 150 and 200 and are 20 high, so the gaps between them make
    // four lines of one stroke each.
    for (int line = 0; line < 4; ++line)
        addStroke(QStringLiteral("p1"), inkPath({{10, 50.0 + 50 * line}, {60, 70.0 + 50 * line}}));
    // The second answer is nothing but spaces, so after trimming it counts as an empty line.
    const QStringList answers{u"fifteen letters"_qs, u"   "_qs, u"twelve chars"_qs, u"last"_qs};
    recognizer->answer = [answers](int line, const std::vector<InkPoints>&) { return answers[line]; };
    EXPECT_TRUE(indexNext());
    // The blank answer adds nothing, so the third line gets the same context as the second. For
    // the fourth, "fifteen letters twelve chars" is 15 + 1 + 12 = 28 characters; the last 20 drop
    // "fifteen " and leave "letters twelve chars".
    EXPECT_EQ(recognizer->contexts,
              (QStringList{QString(), u"fifteen letters"_qs, u"fifteen letters"_qs, u"letters twelve chars"_qs}));
    // The stored body joins its lines with line breaks, while the context above joins them with
    // spaces. The blank line leaves no empty row behind.
    EXPECT_EQ(inkText(QStringLiteral("p1"))->first, u"fifteen letters\ntwelve chars\nlast"_qs);
}

TEST(HandwritingBarsTest, AStraightCapitalIReadAsABarIsTheLetterInsideAWord)
{
    // Each pair is what was read and what is stored. A replaced bar takes the spaces beside it
    // along: "HEL | UM" has eight characters, "HELIUM" six. A text may hold several bars, as
    // "M|LL|ON" does, and each is judged by its own neighbours.
    const std::pair<QString, QString> cases[] = {
        {u"HEL | UM"_qs, u"HELIUM"_qs},       {u"HEL |UM"_qs, u"HELIUM"_qs},
        {u"HEL| UM"_qs, u"HELIUM"_qs},        {u"HEL|UM and L|THIUM"_qs, u"HELIUM and LITHIUM"_qs},
        {u"M|LL|ON"_qs, u"MILLION"_qs},       {u"the | ON"_qs, u"the | ON"_qs},   // not between two capitals
        {u"A | B"_qs, u"A | B"_qs},                                               // two one-letter words stay apart
        {u"|x| = 3"_qs, u"|x| = 3"_qs},                                           // a bar around one letter is a bar
        {u"1|2 | 3"_qs, u"1|2 | 3"_qs},       {u"| AM HERE"_qs, u"| AM HERE"_qs}, // nothing before it to be inside of
        {u"plain text"_qs, u"plain text"_qs},
    };
    for (const auto& [read, stored] : cases)
        EXPECT_EQ(readLoneBarsAsLetterI(read), stored) << read.toStdString();
}

TEST_F(HandwritingIndexerTest, AWordWrittenInStraightCapitalsIsFoundWhole)
{
    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    recognizer->answer = [](int line, const std::vector<InkPoints>&) {
        return line == 0 ? QStringLiteral("HEL | UM") : QStringLiteral("NOBLE GAS");
    };
    EXPECT_TRUE(indexNext());
    // The bar is turned into a letter before the page is stored, so the body and the search table
    // both hold the repaired word.
    EXPECT_EQ(inkText(QStringLiteral("p1"))->first, u"HELIUM\nNOBLE GAS"_qs);
    // Without a star the query needs the whole word, which a body holding "HEL | UM" would not
    // contain.
    EXPECT_EQ(pagesMatching(QStringLiteral("\"helium\"")), QStringList{u"p1"_qs});
    EXPECT_EQ(recognizer->contexts, (QStringList{QString(), u"HELIUM"_qs})) << "the next line reads on from the word";
}

// The same failure has two outcomes. With the model not ready it is passed on to the caller and
// the page waits; with the model ready it is taken as the page's result.
TEST_F(HandwritingIndexerTest, ARecognitionFailureStoresAnEmptyBodyOnlyWhileTheModelIsReady)
{
    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    recognizer->throws = true;
    recognizer->ready = false;
    EXPECT_THROW(indexNext(), std::runtime_error);
    EXPECT_FALSE(inkText(QStringLiteral("p1"))) << "left pending";

    recognizer->ready = true;
    EXPECT_TRUE(indexNext());
    // A row with an empty body is not the same as no row: its signature matches the ink and the
    // language, and that keeps the page from being picked again.
    EXPECT_EQ(inkText(QStringLiteral("p1")), std::make_pair(QString(), u"it|2"_qs));
    EXPECT_FALSE(indexNext()) << "not tried again until its ink changes";
}

TEST_F(HandwritingIndexerTest, NothingIsStoredForADeletedPageOrARunNoLongerWanted)
{
    addPage(QStringLiteral("gone"));
    addTwoLines(QStringLiteral("gone"));
    // Holding the recogniser opens a gap between reading the page's strokes and storing its text,
    // and the page is deleted in that gap.
    recognizer->held = true;
    auto indexing = indexer->indexNextHandwritingPage(QStringLiteral("it"));
    // One call in flight proves that the run has already picked the page; deleting it earlier
    // would only test that nothing is pending.
    ASSERT_TRUE(spinUntil([&] { return recognizer->inFlight == 1; }));
    deletePage(QStringLiteral("gone"));
    recognizer->held = false;
    // The run still ends normally and reports that it took up a page, though it had nowhere to
    // store the text.
    EXPECT_TRUE(await(std::move(indexing)));
    EXPECT_EQ(count(QStringLiteral("ink_page_texts")), 0);
    // The deleted page's counter stays until nothing is pending, then goes.
    EXPECT_EQ(count(QStringLiteral("ink_changes")), 1);
    // Finding nothing pending is also the moment when counters without a page are removed, as the
    // next check shows.
    EXPECT_FALSE(indexNext());
    EXPECT_EQ(count(QStringLiteral("ink_changes")), 0);

    addPage(QStringLiteral("p2"));
    addTwoLines(QStringLiteral("p2"));
    // The page is recognised or not as the indexer likes, but a callback that answers false must
    // keep its text out of the table.
    EXPECT_TRUE(indexNext(QStringLiteral("it"), [] { return false; }));
    EXPECT_FALSE(inkText(QStringLiteral("p2")));
    // The counter keeps its value and there is still no stored text, so a later run can pick the
    // page.
    EXPECT_EQ(version(QStringLiteral("p2")), 2);
}

// A stand-in for the app's language, which the test changes.
class LanguageNotifier : public Notifier<QString> {
public:
    // The language before a test calls set(), and so the first part of the first signatures in the
    // scheduler tests.
    QString build(Ref&) override { return QStringLiteral("it"); }
    void set(QString language) { setState(std::move(language)); }
};
inline const NotifierProvider<LanguageNotifier> testLanguageProvider{KeepAlive::yes, "testLanguage"};

// Keeps only the label of each reported error, in the order of the reports, and drops the
// exception itself.
class RecordingReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        // An error without a label is added as an empty string, so the size of the list is still
        // the number of reports.
        labels->append(label.value_or(QString()));
    }
    // Behind a pointer because reportError() is const and could not append to a plain member.
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
};

// Runs the scheduler on two kinds of time: its pauses end only when a test moves the manual clock,
// while database work and a held recogniser go on in real time. That is why the tests mix at()
// with spinUntil().
class HandwritingSchedulerTest : public testing::HandwritingDatabaseTest {
protected:
    void TearDown() override
    {
        // The listener goes before the container it belongs to, and the container before the
        // pauses are ended, so that a resumed coroutine finds its scheduler disposed.
        subscription.close();
        container.reset();
        // Quiet times still pending end now, so their coroutines see the scheduler disposed and
        // finish instead of staying suspended with it and the database.
        for (int round = 0; round < 100 && pauses->waiting() > 0; ++round)
            pauses->advanceTo(std::numeric_limits<qint64>::max() / 2);
        HandwritingDatabaseTest::TearDown();
    }

    // The real switch, stored as on, over the scripted recogniser; the scheduler listened to
    // as the app root does. Waits until the index may run.
    void start()
    {
        // The pause function holds its own share of the clock and no pointer to the fixture, so
        // the clock lives as long as anything that may still ask it for a pause.
        const auto clock = pauses;
        PdfTextIndexPause pause = [clock](std::chrono::milliseconds duration) { return clock->pause(duration); };
        // Reading gives "true" each time and writing is dropped, so the switch also comes back on
        // when a language change builds it again.
        HandwritingSwitchStore store{
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("true"); },
            [](bool) -> QCoro::Task<> { co_return; },
        };
        // The language is watched rather than fixed: set() on the test's notifier makes everything
        // that depends on the language build again.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            handwritingRecognizerProvider.overrideWithValue(std::shared_ptr<HandwritingRecognizer>(recognizer)),
            handwritingLanguageProvider.overrideWith([](Ref& ref) { return ref.watch(testLanguageProvider); }),
            handwritingSwitchStoreProvider.overrideWithValue(store),
            handwritingIndexPauseProvider.overrideWithValue(pause),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter))});
        subscription = container->listen(handwritingIndexSchedulerProvider, [](const auto&, const auto&) {});
        // The switch is off until its stored value has been read and the model found ready. A
        // failed ASSERT leaves only this helper, and the test body would go on.
        ASSERT_TRUE(spinUntil([&] { return container->read(handwritingSearchProvider).searchable(); }));
        ASSERT_TRUE(container->read(handwritingIndexSchedulerProvider));
    }
    // Moves the clock and lets what it started reach the database and back.
    void at(qint64 time)
    {
        // Pauses that are due resume inside this call, and one begun during it counts from the new
        // time. After a jump from 0 to 8000 a 100 ms pause ends at 8100, so a long jump does not
        // play out a whole run.
        pauses->advanceTo(time);
        settleDatabase();
        pauses->advanceTo(time);
        settleDatabase();
    }
    // Advances through the 100 ms pauses of a run until it ends.
    void finishRun(qint64 from)
    {
        // At most 50 steps, and it gives no failure if the run is still going after them. It needs
        // a scheduler, so the switch must be on, and a start no earlier than the clock, which
        // would otherwise move back. One pause may remain, since a quiet time can be waiting
        // without a run.
        for (qint64 t = from; t < from + 5000; t += 100) {
            at(t);
            if (!container->read(handwritingIndexSchedulerProvider)->running() && pauses->waiting() <= 1)
                break;
        }
    }

    std::shared_ptr<testing::ScriptedRecognizer> recognizer = std::make_shared<testing::ScriptedRecognizer>();
    std::shared_ptr<testing::ManualPauses> pauses = std::make_shared<testing::ManualPauses>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
};

TEST_F(HandwritingSchedulerTest, IndexingBeginsEightSecondsAfterTheLastStrokeChange)
{
    addPage(QStringLiteral("p1"));
    start();
    at(8000); // the first quiet time after start finds nothing
    EXPECT_TRUE(recognizer->languages.isEmpty());

    // The clock moves before the stroke is added, because the quiet time is counted from the
    // clock: this stroke alone would start a run at 18'000.
    at(10'000);
    addStroke(QStringLiteral("p1"), inkPath({{10, 50}, {60, 70}}));
    at(15'000);
    addStroke(QStringLiteral("p1"), inkPath({{70, 50}, {90, 70}}));
    at(18'000); // 8 s after the first stroke: the second one restarted the wait
    EXPECT_TRUE(recognizer->languages.isEmpty());
    EXPECT_FALSE(inkText(QStringLiteral("p1")));
    // The second stroke came at 15'000, so the wait ends at 15'000 + 8000 = 23'000; this is one
    // millisecond short of it.
    at(22'999);
    EXPECT_TRUE(recognizer->languages.isEmpty());
    at(23'000);
    ASSERT_TRUE(spinUntil([&] { return inkText(QStringLiteral("p1")).has_value(); }));
    // The two strokes lie side by side at the same height and form one line, so the recogniser
    // answers "2", their number. The 2 in the signature is the count of changes.
    EXPECT_EQ(inkText(QStringLiteral("p1")), std::make_pair(u"2"_qs, u"it|2"_qs));
    finishRun(23'100);
    EXPECT_TRUE(reporter->labels->isEmpty());
}

TEST_F(HandwritingSchedulerTest, ALanguageChangeReSignsEveryPage)
{
    for (const QString& page : {u"p1"_qs, u"p2"_qs, u"p3"_qs}) {
        addPage(page);
        addTwoLines(page);
    }
    start();
    at(8000);
    finishRun(8100);
    for (const QString& page : {u"p1"_qs, u"p2"_qs, u"p3"_qs})
        EXPECT_EQ(inkText(page)->second, u"it|2"_qs) << page.toStdString();

    // A new language builds the switch again (off, then restored) and a new scheduler.
    container->readNotifier(testLanguageProvider)->set(QStringLiteral("en-US"));
    ASSERT_TRUE(spinUntil([&] { return container->read(handwritingSearchProvider).searchable(); }));
    ASSERT_TRUE(container->read(handwritingIndexSchedulerProvider));
    // The new scheduler's quiet time starts from wherever finishRun() left the clock, so the times
    // below are counted from there and not from a fixed number.
    const qint64 restart = pauses->now();
    at(restart + 8000);
    finishRun(restart + 8100);
    for (const QString& page : {u"p1"_qs, u"p2"_qs, u"p3"_qs})
        EXPECT_EQ(inkText(page)->second, u"en-US|2"_qs) << page.toStdString();
    // Three pages of two lines make six calls: each line was read once in the new language. The
    // signatures still end in 2 because no ink changed.
    EXPECT_EQ(recognizer->languages.count(u"en-US"_qs), 6);
}

TEST_F(HandwritingSchedulerTest, AFailureWithTheModelNotReadyIsReportedAndLeavesThePagePending)
{
    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    start();
    // The recogniser starts to fail only after start(), which waits for a ready model and would
    // not finish otherwise.
    recognizer->throws = true;
    recognizer->ready = false;
    at(8000);
    ASSERT_TRUE(spinUntil([&] { return !reporter->labels->isEmpty(); }));
    EXPECT_EQ(*reporter->labels, QStringList{u"handwriting_index"_qs});
    EXPECT_FALSE(inkText(QStringLiteral("p1")));
    // The run ends at the failure instead of trying the same page over and over.
    EXPECT_FALSE(container->read(handwritingIndexSchedulerProvider)->running());

    // The next stroke change tries again; with the model ready the failure stores an empty body.
    recognizer->ready = true;
    addStroke(QStringLiteral("p1"), inkPath({{10, 150}, {60, 170}}));
    // The clock still stands at 8000 when the stroke is added, so its quiet time ends at 16'000.
    at(16'000);
    ASSERT_TRUE(spinUntil([&] { return inkText(QStringLiteral("p1")).has_value(); }));
    EXPECT_EQ(inkText(QStringLiteral("p1")), std::make_pair(QString(), u"it|3"_qs));
    // The second failure became a stored empty body and was not reported; the one label is from
    // the first.
    EXPECT_EQ(reporter->labels->size(), 1);
}

TEST_F(HandwritingSchedulerTest, SwitchingOffWhileAPageIsRecognisedLeavesNothingSearchable)
{
    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    addPage(QStringLiteral("p2"));
    addTwoLines(QStringLiteral("p2"));
    start();
    at(8000);
    finishRun(8100);
    ASSERT_EQ(count(QStringLiteral("ink_page_texts")), 2);

    // New ink makes p1 pending again while p2 stays stored, so the run below has exactly one page
    // to read.
    addStroke(QStringLiteral("p1"), inkPath({{10, 150}, {60, 170}}));
    recognizer->held = true;
    // The stroke's quiet time starts where finishRun() stopped. 17'000 covers the eight seconds if
    // that was 9000 or earlier, that is, within ten steps from 8100.
    at(17'000);
    ASSERT_TRUE(spinUntil([&] { return recognizer->inFlight == 1; }));
    // Kept here because the provider gives no scheduler once the switch is off, yet the test must
    // still see the old one finish its run.
    const std::shared_ptr<HandwritingIndexScheduler> scheduler = container->read(handwritingIndexSchedulerProvider);
    auto switching = container->readNotifier(handwritingSearchProvider)->setHandwritingSearchEnabled(false);
    // The recogniser is still held, so this returns only because switching off does not wait for
    // the page in flight.
    await(std::move(switching));
    EXPECT_EQ(count(QStringLiteral("ink_page_texts")), 0);
    recognizer->held = false;
    ASSERT_TRUE(spinUntil([&] { return !scheduler->running(); }));
    // Gives a late write time to reach the table, so that the count of 0 below means something.
    settleDatabase();
    EXPECT_EQ(count(QStringLiteral("ink_page_texts")), 0) << "the page in flight was not stored after the clear";
    EXPECT_EQ(pagesMatching(QStringLiteral("\"2\"*")), QStringList());
    EXPECT_FALSE(container->read(handwritingIndexSchedulerProvider));
}

} // namespace
} // namespace brivane
