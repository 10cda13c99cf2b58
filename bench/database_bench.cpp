// The cost of the typed SQL layer against plain sqlite3 prepared statements on the same schema:
// inserting 10,000 strokes of 200 points in one batch, and a page save that overwrites 100
// changed strokes. Both paths run in the same process on files of their own, their repetitions
// interleaved (typed and plain in turn, the order alternating) so both see the same disk and
// machine state; the verdict compares the medians of their times and reports an error when the
// typed layer costs more than 25% over plain sqlite3. The ink point blob decoder is measured against memcpy of the same
// bytes: loading a page decodes every stroke, and the decoder must keep at least a quarter of memcpy's speed.

#include "app/core/app_database.h"
#include "app/notebook/ink_points.h"
#include "bench/bench_support.h"
#include "bench/database_support.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;
using brivane::bench::openDatabaseIn;
using brivane::bench::openPlainCopyIn;
using brivane::bench::useTheAppsPragmas;

using namespace brivane;

constexpr int kBatchStrokes = 10000;
constexpr int kPointsPerStroke = 200;
constexpr int kPageStrokes = 500;
constexpr int kChangedStrokes = 100;

struct StrokeInput {
    QString id;
    QString pageId;
    qint64 zIndex;
    QByteArray points;
};

// An ink point blob: version 1, the count, then x, y, pressure and time per point.
QByteArray inkPoints(int count, float shift)
{
    QByteArray blob(5 + 16 * count, Qt::Uninitialized);
    blob[0] = 1;
    const quint32 n = quint32(count);
    std::memcpy(blob.data() + 1, &n, 4);
    for (int i = 0; i < count; ++i) {
        const float values[3] = {shift + float(i), shift + float(i) * 0.5f, 0.5f};
        const quint32 time = quint32(i * 8);
        std::memcpy(blob.data() + 5 + 16 * i, values, 12);
        std::memcpy(blob.data() + 5 + 16 * i + 12, &time, 4);
    }
    return blob;
}

std::vector<StrokeInput> strokes(const QString& prefix, const QString& page, int count, float shift)
{
    std::vector<StrokeInput> result;
    result.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        result.push_back({prefix + QString::number(i), page, i, inkPoints(kPointsPerStroke, shift + float(i))});
    return result;
}

// One folder per path, each with the app's schema, one notebook and two pages.
struct Setup {
    QTemporaryDir typedFolder;
    QTemporaryDir plainFolder;
    std::shared_ptr<AppDatabase> db;
    sqlite3* plain = nullptr;
    std::vector<StrokeInput> batch = strokes("b", "p1", kBatchStrokes, 0);
    std::vector<StrokeInput> pageStrokes = strokes("s", "p2", kPageStrokes, 0);
    std::vector<StrokeInput> changed[2] = {strokes("s", "p2", kChangedStrokes, 7),
                                           strokes("s", "p2", kChangedStrokes, 9)};

    static void seed(AppDatabase& db)
    {
        for (const char* sql :
             {"INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Bench', 0, 0)",
              "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'n1', 0, 'ruled')",
              "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p2', 'n1', 1, 'ruled')"})
            testing::await(db.customStatement(sql, {}, {}));
    }

    Setup()
    {
        db = openDatabaseIn(typedFolder.path());
        seed(*db);
        plain = openPlainCopyIn(plainFolder.path(), seed);
        useTheAppsPragmas(plain);
    }
    // Runs after the event loop is gone: dropping the database closes its connection and waits
    // for its worker without one.
    ~Setup() { sqlite3_close(plain); }
};

Setup& data()
{
    static Setup setup;
    return setup;
}

// Every iteration time of each benchmark, in milliseconds.
// Times each iteration by hand (the typed work runs on the worker thread, so the main thread's
// CPU time says nothing) and keeps the times for the verdict.
template <class Body, class Reset>
void timed(benchmark::State& state, const char* name, Body body, Reset reset)
{
    auto& times = iterationTimes()[name];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        body();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        reset();
    }
}

// One measurement of each path per iteration, in alternating order; the iteration's time is the
// typed one.
template <typename TypedBody, typename PlainBody, typename Reset>
void timedPairs(benchmark::State& state, const char* typedName, TypedBody typedBody, const char* plainName,
                PlainBody plainBody, Reset reset)
{
    auto& typedTimes = iterationTimes()[typedName];
    auto& plainTimes = iterationTimes()[plainName];
    auto measure = [](auto& body) {
        QElapsedTimer clock;
        clock.start();
        body();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    bool typedFirst = true;
    for (auto _ : state) {
        double typedMs = 0, plainMs = 0;
        if (typedFirst) {
            typedMs = measure(typedBody);
            plainMs = measure(plainBody);
        } else {
            plainMs = measure(plainBody);
            typedMs = measure(typedBody);
        }
        typedFirst = !typedFirst;
        typedTimes.push_back(typedMs);
        plainTimes.push_back(plainMs);
        state.SetIterationTime(typedMs / 1000.0);
        reset();
    }
}

ColumnValues strokeValues(const StrokeInput& s)
{
    return {{"id", s.id},
            {"page_id", s.pageId},
            {"z_index", s.zIndex},
            {"tool", QStringLiteral("pen")},
            {"color_argb", 0xff000000},
            {"base_width", 2.5},
            {"points", s.points},
            {"pen_type", QStringLiteral("ballpoint")},
            {"line_style", QStringLiteral("solid")}};
}

void typedWrite(const std::vector<StrokeInput>& input, InsertMode mode)
{
    const TableDef& table = appTable("strokes");
    testing::await(data().db->batch([&](SqlBatch& batch) {
        for (const auto& s : input)
            batch.insert(table, strokeValues(s), mode);
    }));
}

const char* kInsertSql =
    "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, pen_type, line_style) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* kUpsertSql =
    "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, pen_type, line_style) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET page_id = excluded.page_id, "
    "z_index = excluded.z_index, tool = excluded.tool, color_argb = excluded.color_argb, "
    "base_width = excluded.base_width, points = excluded.points, pen_type = excluded.pen_type, "
    "line_style = excluded.line_style";

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The same writes with the sqlite3 C interface: one prepared statement, BEGIN ... COMMIT.
void plainWrite(const std::vector<StrokeInput>& input, const char* sql)
{
    sqlite3* db = data().plain;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& s : input) {
        bindText(statement, 1, s.id);
        bindText(statement, 2, s.pageId);
        sqlite3_bind_int64(statement, 3, s.zIndex);
        bindText(statement, 4, QStringLiteral("pen"));
        sqlite3_bind_int64(statement, 5, 0xff000000);
        sqlite3_bind_double(statement, 6, 2.5);
        sqlite3_bind_blob(statement, 7, s.points.constData(), int(s.points.size()), SQLITE_STATIC);
        bindText(statement, 8, QStringLiteral("ballpoint"));
        bindText(statement, 9, QStringLiteral("solid"));
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("plain insert failed: %s", sqlite3_errmsg(db));
        sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(statement);
}

void clearBatch(bool typed)
{
    const char* sql = "DELETE FROM strokes WHERE page_id = 'p1'";
    if (typed)
        testing::await(data().db->customStatement(sql, {}, {{"strokes", UpdateKind::delete_}}));
    else
        sqlite3_exec(data().plain, sql, nullptr, nullptr, nullptr);
}

void BM_InsertStrokes(benchmark::State& state)
{
    timedPairs(
        state, "insert_typed", [] { typedWrite(data().batch, InsertMode::insert); }, "insert_plain",
        [] { plainWrite(data().batch, kInsertSql); },
        [] {
            clearBatch(true);
            clearBatch(false);
        });
}

void BM_PageSave(benchmark::State& state)
{
    typedWrite(data().pageStrokes, InsertMode::insert);
    plainWrite(data().pageStrokes, kInsertSql);
    int typedRound = 0, plainRound = 0;
    timedPairs(
        state, "save_typed", [&] { typedWrite(data().changed[typedRound++ % 2], InsertMode::upsert); }, "save_plain",
        [&] { plainWrite(data().changed[plainRound++ % 2], kUpsertSql); }, [] {});
}

// One request there and back: the fixed cost of each call of the typed layer.
void BM_RoundTrip_Typed(benchmark::State& state)
{
    timed(
        state, "round_trip", [] { testing::await(data().db->customSelect(QStringLiteral("SELECT 1"))); }, [] {});
}

// The verdict: the median typed time over the median plain time of each pair (limit 1.25).
// Medians, because a commit's fsync varies a lot from one write to the next on some disks.
void BM_TypedOverPlain(benchmark::State& state)
{
    auto& times = iterationTimes();
    for (auto _ : state) { }
    std::string failures;
    for (const auto& [label, typed, plain] : {std::tuple{"insert_ratio", "insert_typed", "insert_plain"},
                                              std::tuple{"page_save_ratio", "save_typed", "save_plain"}}) {
        if (times[typed].empty() || times[plain].empty())
            continue;
        const double typedMs = median(times[typed]);
        const double plainMs = median(times[plain]);
        const double ratio = typedMs / plainMs;
        state.counters[label] = ratio;
        std::printf(
            "%s: typed layer %.2f ms, plain sqlite3 %.2f ms (medians of %zu and %zu), ratio %.3f (limit 1.25)\n", label,
            typedMs, plainMs, times[typed].size(), times[plain].size(), ratio);
        if (ratio > 1.25)
            failures += std::string(failures.empty() ? "" : ", ") + label;
    }
    if (!failures.empty())
        state.SkipWithError(("the typed layer costs more than 25% over plain sqlite3: " + failures).c_str());
}

// --- The ink point blob ---------------------------------------------------------------------

// A page's strokes as stored: 500 blobs of 200 points.
const std::vector<QByteArray>& pageBlobs()
{
    static const std::vector<QByteArray> blobs = [] {
        std::vector<QByteArray> result;
        for (int i = 0; i < kPageStrokes; ++i)
            result.push_back(inkPoints(kPointsPerStroke, float(i)));
        return result;
    }();
    return blobs;
}

qint64 pageBytes()
{
    qint64 total = 0;
    for (const auto& blob : pageBlobs())
        total += blob.size();
    return total;
}

// Every blob copied into one buffer of the same size.
void copyPage(std::vector<char>& target)
{
    char* out = target.data();
    for (const auto& blob : pageBlobs()) {
        std::memcpy(out, blob.constData(), size_t(blob.size()));
        out += blob.size();
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
}

// Every blob decoded, as loading the page does (each stroke its own point list). Callers keep
// the previous page alive meanwhile, as the editor does while it loads the next page: freeing
// all of a page first would let malloc hand the memory back to the kernel and every round
// would then time page faults rather than the decoder.
void decodePage(std::vector<InkPoints>& strokes)
{
    strokes.clear();
    for (const auto& blob : pageBlobs())
        strokes.push_back(decodeInkPoints(blob));
    benchmark::DoNotOptimize(strokes.data());
    benchmark::ClobberMemory();
}

// Its mean still includes the rounds in which malloc hands freed pages back to the kernel; the
// verdict below compares best times.
void BM_InkDecode_Page(benchmark::State& state)
{
    std::vector<InkPoints> pages[2];
    int round = 0;
    for (auto _ : state)
        decodePage(pages[round++ % 2]);
    state.SetBytesProcessed(state.iterations() * pageBytes());
}

void BM_InkMemcpy_Page(benchmark::State& state)
{
    std::vector<char> target(static_cast<size_t>(pageBytes()));
    for (auto _ : state)
        copyPage(target);
    state.SetBytesProcessed(state.iterations() * pageBytes());
}

// The verdict: decoding and memcpy take turns in the same loop, so both see the same machine;
// the best time of each over many rounds is compared (limit: decoding at most 4 times slower).
void BM_InkDecodeOverMemcpy(benchmark::State& state)
{
    std::vector<InkPoints> pages[2];
    std::vector<char> target(static_cast<size_t>(pageBytes()));
    double bestDecode = 1e30;
    double bestCopy = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 200; ++round) {
            QElapsedTimer clock;
            clock.start();
            copyPage(target);
            bestCopy = std::min(bestCopy, double(clock.nsecsElapsed()));
            clock.restart();
            decodePage(pages[round % 2]);
            bestDecode = std::min(bestDecode, double(clock.nsecsElapsed()));
        }
    }
    const double ratio = bestDecode / bestCopy;
    const double bytes = double(pageBytes());
    state.counters["decode_over_memcpy"] = ratio;
    std::printf("ink decode: %.2f GB/s, memcpy %.2f GB/s on the same %.0f bytes (best of 200), ratio %.2f (limit 4)\n",
                bytes / bestDecode, bytes / bestCopy, bytes, ratio);
    if (ratio > 4.0)
        state.SkipWithError("decoding ink points runs at less than a quarter of memcpy speed");
}

BENCHMARK(BM_InsertStrokes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_PageSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_RoundTrip_Typed)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_TypedOverPlain)->Iterations(1);
BENCHMARK(BM_InkDecode_Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InkMemcpy_Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InkDecodeOverMemcpy)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
