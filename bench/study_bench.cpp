// The first list of saved study materials over 1,000 rows against what the bytes cost anyway:
// a plain sqlite3 SELECT of the same rows with the JSON of their content and sources parsed by
// nlohmann. Both take turns in each round on the same file; the best of each is compared, and
// the verdict reports an error above 1.5 times the floor.

#include "app/ai/study_material.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/core/rows/rows.h"
#include "app/study/study_kinds.h"
#include "bench/study_rows.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace brivane;
using Json = nlohmann::ordered_json;

// Also the row count that firstEmission checks its list against.
constexpr int kRows = 1000;
constexpr int kSections = 8;
// With kSections this makes 8 x 5 = 40 points a row, so 40,000 points over the 1,000 rows for
// either side to parse.
constexpr int kPoints = 5;

StudyMaterial material(int n)
{
    StudyMaterial m = bench::studyBenchSummary(n, kSections, kPoints);
    m.keywords = {QStringLiteral("cell"), QStringLiteral("mitosis"), QStringLiteral("chromosome")};
    return m;
}

// The folder is declared before the database, so it is destroyed after it and the files outlast
// the Setup's own hold on the connection.
struct Setup {
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;

    Setup()
    {
        db = bench::openStudyBenchDatabase(folder.path());
        const QString sources = bench::studyBenchSources();
        // The row number is also the row's updated_at, so in the newest-first order of the plain
        // select doc-999 comes first and doc-0 last.
        for (int i = 0; i < kRows; ++i)
            bench::insertStudyDocRow(*db, QStringLiteral("doc-%1").arg(i), i, sources, material(i));
    }
    QByteArray path() const { return (folder.path() + "/varnelode.sqlite").toUtf8(); }
};

// Built on the first call and kept until the program ends, so whoever calls first pays for seeding
// all the rows.
Setup& data()
{
    static Setup setup;
    return setup;
}

// Opens a connection of its own on each call, outside the clock. Preparing the statement, stepping
// through the rows and parsing them are inside it.
double plainSelect()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(data().path().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    QElapsedTimer clock;
    clock.start();
    const size_t parsed = bench::selectAndParseStudyDocs(db);
    const double elapsed = double(clock.nsecsElapsed());
    sqlite3_close(db);
    benchmark::DoNotOptimize(parsed);
    return elapsed;
}

// Each call makes a new container around the shared database, so the list is asked for anew while
// the database stays open between rounds.
double firstEmission()
{
    ProviderContainer scope({appDatabaseProvider.overrideWithValue(data().db)});
    QElapsedTimer clock;
    clock.start();
    // Held in a variable so that the subscription lasts until the function returns, past the last
    // read.
    const ProviderSubscription watching = scope.listen(studyDocsProvider, [](const auto&, const auto&) {});
    testing::spinUntil([&] { return scope.read(studyDocsProvider).hasValue(); }, 60000);
    const double elapsed = double(clock.nsecsElapsed());
    // Checked after the clock has been read, so the check costs the measured side nothing.
    if (scope.read(studyDocsProvider).value().size() != kRows)
        std::printf("unexpected row count\n");
    return elapsed;
}

void BM_StudyDocsFirstEmissionOverPlainSelect(benchmark::State& state)
{
    // Seeds the database, then runs each side once with its time thrown away, so that neither
    // set-up nor a first run counts in the rounds.
    data();
    plainSelect();
    firstEmission();
    // Larger than any real time in nanoseconds, so the first round replaces it.
    double bestPlain = 1e30;
    double bestStream = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            bestPlain = std::min(bestPlain, plainSelect());
            bestStream = std::min(bestStream, firstEmission());
        }
    }
    // Both times are in nanoseconds, so the units cancel: 12 ms against 10 ms gives 1.2 and
    // passes, 16 ms against 10 ms gives 1.6 and fails.
    const double ratio = bestStream / bestPlain;
    state.counters["stream_ms"] = bestStream / 1e6;
    state.counters["plain_ms"] = bestPlain / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("first list of %d saved materials: %.2f ms; plain sqlite3 with JSON parsing: %.2f ms; ratio %.2f "
                "(limit 1.5) %s\n",
                kRows, bestStream / 1e6, bestPlain / 1e6, ratio, ratio <= 1.5 ? "PASS" : "FAIL");
    if (ratio > 1.5)
        state.SkipWithError("the first list of saved materials costs more than 1.5 times a plain select");
}
// One iteration is enough because the repetition is in the five rounds. The time the library
// reports covers both sides together, so the counters hold the result.
BENCHMARK(BM_StudyDocsFirstEmissionOverPlainSelect)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
