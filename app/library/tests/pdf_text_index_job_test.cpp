// The PDF text index job in a provider container over a real database: a run starts when the
// backlog count rises above 0, waits its first delay, goes through the batches with the pause
// between them, and never runs twice at once; an unreadable PDF neither stops the run nor makes
// it spin, and is read by a later run; a database failure is reported once and the next change
// starts again; a disposed job starts no further batch.

#include "app/library/pdf_text_index_job.h"
#include "app/library/tests/pdf_text_index_fixture.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>

namespace brivane {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::spinUntil;

// The pauses the job asked for; while `held`, a pause does not end.
struct PauseLog {
    std::vector<qint64> durations;
    bool held = false;
};

QCoro::Task<> loggedPause(std::shared_ptr<PauseLog> log, std::chrono::milliseconds duration)
{
    log->durations.push_back(duration.count());
    while (log->held) {
        auto tick = QCoro::sleepFor(5ms);
        co_await tick;
    }
}

// The files extraction was asked to read, and how many readings overlapped at most.
struct ExtractionLog {
    QStringList paths;
    int active = 0;
    int mostActive = 0;
};

QCoro::Task<PdfPageTexts> loggedExtraction(std::shared_ptr<ExtractionLog> log, QString path, std::vector<int> numbers)
{
    log->paths.append(path);
    log->mostActive = std::max(log->mostActive, ++log->active);
    try {
        auto reading = extractPdfPageTexts(std::move(path), std::move(numbers));
        PdfPageTexts texts = co_await reading;
        --log->active;
        co_return texts;
    } catch (...) {
        --log->active;
        throw;
    }
}

class RecordingReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels->append(label.value_or(QString()));
        if (*throws)
            throw std::runtime_error("reporter down");
    }
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
    std::shared_ptr<bool> throws = std::make_shared<bool>(false);
};

class PdfTextIndexJobTest : public testing::PdfTextIndexFixture {
protected:
    void TearDown() override
    {
        stopJob();
        PdfTextIndexFixture::TearDown();
    }

    // Builds the container and listens to the job, as the app root does.
    void startJob(bool enabled = true)
    {
        const auto database = db;
        const auto store = assets;
        const auto readings = extractions;
        const auto pauseLog = pauses;
        PdfTextExtractor extractor = [readings](QString path, std::vector<int> numbers) {
            return loggedExtraction(readings, std::move(path), std::move(numbers));
        };
        PdfTextIndexPause pause = [pauseLog](std::chrono::milliseconds duration) {
            return loggedPause(pauseLog, duration);
        };
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(database), assetStoreProvider.overrideWithValue(store),
            pdfTextIndexServicesProvider.overrideWithValue(PdfTextIndexServices{database, store, extractor}),
            pdfTextIndexPauseProvider.overrideWithValue(pause),
            pdfTextIndexingEnabledProvider.overrideWithValue(enabled),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter))});
        subscription = container->listen(pdfTextIndexJobProvider, [](const auto&, const auto&) {});
        job = container->read(pdfTextIndexJobProvider);
    }
    void stopJob()
    {
        subscription.close();
        container.reset();
        if (job)
            spinUntil([this] { return !job->running(); });
        job.reset();
    }
    // Waits until a run has started and ended `runs` runs in all (counted by their first delay).
    bool runsFinished(int runs)
    {
        return spinUntil([&] { return firstDelays() == runs && !job->running(); }, 15000);
    }
    int firstDelays() const { return int(std::count(pauses->durations.begin(), pauses->durations.end(), 3000)); }
    int readingsOf(const QString& assetId)
    {
        const QString path = assetPath(assetId);
        return int(std::count(extractions->paths.begin(), extractions->paths.end(), path));
    }
    // Lets the backlog queries that earlier writes started answer, and what the job does with
    // them happen (a start shows at once as a first delay asked for).
    void idle() { settleDatabase(); }

    std::shared_ptr<PauseLog> pauses = std::make_shared<PauseLog>();
    std::shared_ptr<ExtractionLog> extractions = std::make_shared<ExtractionLog>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
    std::shared_ptr<PdfTextIndexJob> job;
};

TEST_F(PdfTextIndexJobTest, ARunStartsWhenTheBacklogRisesAndOnlyOneRunsAtATime)
{
    storePdf(QStringLiteral("a-mechanics"), testing::numberedTexts(QStringLiteral("Mechanics"), 50));
    storePdf(QStringLiteral("b-statics"), testing::numberedTexts(QStringLiteral("Statics"), 10));
    startJob();
    ASSERT_TRUE(job);
    idle();
    EXPECT_TRUE(pauses->durations.empty()) << "no run while nothing is pending";
    EXPECT_FALSE(job->running());

    pauses->held = true;
    addPdfPages(QStringLiteral("mech"), QStringLiteral("a-mechanics"), 1, 50);
    ASSERT_TRUE(spinUntil([&] { return !pauses->durations.empty(); }));
    EXPECT_TRUE(job->running());
    // More pages while the run waits: the backlog changes again, but no second run starts,
    // and nothing is read before the first delay is over.
    addPdfPages(QStringLiteral("stat"), QStringLiteral("b-statics"), 1, 10);
    idle();
    EXPECT_EQ(pauses->durations, std::vector<qint64>{3000});
    EXPECT_TRUE(extractions->paths.isEmpty());
    EXPECT_EQ(storedRows(), 0);

    pauses->held = false;
    ASSERT_TRUE(runsFinished(1));
    EXPECT_EQ(storedRows(), 60);
    // Batches: 40 and 10 mechanics pages, 10 statics pages, then one that finds nothing.
    EXPECT_EQ(pauses->durations, (std::vector<qint64>{3000, 200, 200, 200}));
    EXPECT_EQ(readingsOf(QStringLiteral("a-mechanics")), 2);
    EXPECT_EQ(readingsOf(QStringLiteral("b-statics")), 1);
    EXPECT_EQ(extractions->mostActive, 1);
    EXPECT_EQ(pagesMatching(QStringLiteral("statics")).size(), 10);
    EXPECT_EQ(pagesWithForeignText(), QStringList());
    EXPECT_TRUE(reporter->labels->isEmpty());

    // A later rise of the backlog starts the next run.
    addPdfPage(QStringLiteral("stat-again"), QStringLiteral("b-statics"), 4);
    ASSERT_TRUE(runsFinished(2));
    EXPECT_EQ(body(QStringLiteral("stat-again")), QStringLiteral("Statics page 4 end"));
}

TEST_F(PdfTextIndexJobTest, AnUnreadablePdfDoesNotHoldUpOthersNorSpinAndALaterRunReadsIt)
{
    storePdf(QStringLiteral("a-anatomy"), testing::numberedTexts(QStringLiteral("Anatomy"), 5));
    storePdf(QStringLiteral("b-botany"), testing::numberedTexts(QStringLiteral("Botany"), 5));
    addPdfPages(QStringLiteral("ana"), QStringLiteral("a-anatomy"), 1, 5);
    addPdfPages(QStringLiteral("bot"), QStringLiteral("b-botany"), 1, 5);
    const QString anatomyPath = assetPath(QStringLiteral("a-anatomy"));
    const QString aside = folder.path() + QStringLiteral("/aside.pdf");
    ASSERT_TRUE(QFile::rename(anatomyPath, aside));

    startJob();
    ASSERT_TRUE(runsFinished(1));
    EXPECT_EQ(storedRows(QStringLiteral("bot")), 5);
    EXPECT_EQ(storedRows(QStringLiteral("ana")), 0);
    // The missing file was tried once; the run passed it over and ended.
    EXPECT_EQ(readingsOf(QStringLiteral("a-anatomy")), 1);
    EXPECT_EQ(pauses->durations, (std::vector<qint64>{3000, 200, 200}));
    idle();
    EXPECT_EQ(firstDelays(), 1);
    EXPECT_EQ(readingsOf(QStringLiteral("a-anatomy")), 1);

    // The next change of the backlog tries it again (still missing), then the new page.
    addPdfPage(QStringLiteral("bot-extra"), QStringLiteral("b-botany"), 2);
    ASSERT_TRUE(runsFinished(2));
    EXPECT_EQ(readingsOf(QStringLiteral("a-anatomy")), 2);
    EXPECT_EQ(storedRows(QStringLiteral("bot")), 6);
    EXPECT_EQ(storedRows(QStringLiteral("ana")), 0);

    // With the file back, the next start reads it.
    stopJob();
    ASSERT_TRUE(QFile::rename(aside, anatomyPath));
    startJob();
    ASSERT_TRUE(runsFinished(3));
    EXPECT_EQ(storedRows(QStringLiteral("ana")), 5);
    EXPECT_EQ(pagesMatching(QStringLiteral("anatomy")).size(), 5);
    EXPECT_EQ(pagesWithForeignText(), QStringList());
    EXPECT_TRUE(reporter->labels->isEmpty());
}

// Whether the error reporter itself fails.
class PdfTextIndexFailureTest : public PdfTextIndexJobTest, public ::testing::WithParamInterface<bool> { };

TEST_P(PdfTextIndexFailureTest, ADatabaseFailureIsReportedOnceAndTheNextChangeStartsAgain)
{
    *reporter->throws = GetParam();
    storePdf(QStringLiteral("genetics"), testing::numberedTexts(QStringLiteral("Genetics"), 3));
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_pdf_texts BEFORE INSERT ON pdf_page_texts "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    addPdfPages(QStringLiteral("gen"), QStringLiteral("genetics"), 1, 2);
    startJob();
    ASSERT_TRUE(runsFinished(1));
    EXPECT_EQ(*reporter->labels, QStringList{QStringLiteral("pdf_text_index")});
    EXPECT_EQ(pauses->durations, std::vector<qint64>{3000}); // the run ended at the failure
    EXPECT_EQ(storedRows(), 0);
    idle();
    EXPECT_EQ(firstDelays(), 1);

    exec(QStringLiteral("DROP TRIGGER refuse_pdf_texts"));
    addPdfPage(QStringLiteral("gen3"), QStringLiteral("genetics"), 3);
    ASSERT_TRUE(runsFinished(2));
    EXPECT_EQ(storedRows(), 3);
    EXPECT_EQ(reporter->labels->size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Reporter, PdfTextIndexFailureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ReporterFails" : "ReporterWorks";
                         });

TEST_F(PdfTextIndexJobTest, ADisposedJobStartsNoFurtherBatch)
{
    storePdf(QStringLiteral("ecology"), testing::numberedTexts(QStringLiteral("Ecology"), 3));
    addPdfPages(QStringLiteral("eco"), QStringLiteral("ecology"), 1, 3);
    pauses->held = true;
    startJob();
    ASSERT_TRUE(spinUntil([&] { return !pauses->durations.empty(); }));
    const std::shared_ptr<PdfTextIndexJob> disposed = job;
    subscription.close();
    container.reset();
    EXPECT_TRUE(disposed->disposed());

    pauses->held = false;
    ASSERT_TRUE(spinUntil([&] { return !disposed->running(); }));
    idle();
    EXPECT_TRUE(extractions->paths.isEmpty());
    EXPECT_EQ(storedRows(), 0);
    // Changes after the disposal start nothing either.
    addPdfPage(QStringLiteral("eco4"), QStringLiteral("ecology"), 1);
    idle();
    EXPECT_EQ(pauses->durations, std::vector<qint64>{3000});
}

TEST_F(PdfTextIndexJobTest, NothingRunsWhileIndexingIsDisabled)
{
    storePdf(QStringLiteral("ecology"), testing::numberedTexts(QStringLiteral("Ecology"), 2));
    addPdfPages(QStringLiteral("eco"), QStringLiteral("ecology"), 1, 2);
    startJob(false);
    EXPECT_FALSE(job);
    idle();
    EXPECT_TRUE(pauses->durations.empty());
    EXPECT_EQ(storedRows(), 0);
}

TEST(PdfTextIndexPause, TheDefaultPauseWaitsOnTheEventLoop)
{
    // The event loop runs timers in the order they are due, however slow the machine: a pause of
    // 60 ms ends after a 30 ms timer set before it and before a 120 ms one set after it, and other
    // events run meanwhile.
    QObject context;
    QStringList order;
    QTimer::singleShot(0ms, &context, [&] { order << QStringLiteral("event"); });
    QTimer::singleShot(30ms, &context, [&] { order << QStringLiteral("30 ms"); });
    auto pausing = pdfTextIndexTimerPause(60ms);
    QTimer::singleShot(120ms, &context, [&] { order << QStringLiteral("120 ms"); });
    await(std::move(pausing));
    EXPECT_EQ(order, QStringList({QStringLiteral("event"), QStringLiteral("30 ms")}));
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order.last(), QStringLiteral("120 ms"));
}

} // namespace
} // namespace brivane
