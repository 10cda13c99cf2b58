// Reading a shared notebook's comments: the first value of watchSharedComments and of
// unreadCommentCount over 5,000 comments from 200 members, 50 of them blocked, against plain
// sqlite3 running the same two SELECTs on a file of its own with the same rows and reading every
// column of every row, in the same run. Each repetition subscribes anew, so each pays for the
// query and for turning its rows into values; the repetitions alternate. The verdict reports an
// error when the streams cost more than 1.3 times the plain SELECTs (medians).

#include "app/core/app_database.h"
#include "app/sync/shared_notebook_repository.h"
#include "bench/bench_support.h"
#include "bench/database_support.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;
using brivane::bench::openDatabaseIn;
using brivane::bench::openPlainCopyIn;
using brivane::bench::timeInTurns;
using namespace brivane;

constexpr int kComments = 5000;
constexpr int kMembers = 200;
constexpr int kBlocked = 50;
constexpr int kPages = 20;

// The statements the repository runs, word for word.
const char* kCommentsSql =
    "SELECT id, page_id, member_id, author, body, created_at, seen FROM shared_comments WHERE notebook_id = ?1 "
    "AND member_id NOT IN (SELECT member_id FROM shared_blocked WHERE notebook_id = ?1) ORDER BY created_at, rowid";
const char* kUnreadSql = "SELECT COUNT(id) FROM shared_comments WHERE notebook_id = ?1 AND seen = 0 AND member_id "
                         "NOT IN (SELECT member_id FROM shared_blocked WHERE notebook_id = ?1)";

struct Setup {
    QTemporaryDir streamFolder;
    QTemporaryDir plainFolder;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<SharedNotebookRepository> repository;
    sqlite3* plain = nullptr;
    int expectedComments = 0;
    int expectedUnread = 0;

    static void seed(AppDatabase& db)
    {
        const QStringList statements{
            "INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('N', 'Shared', 0, 0)",
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO pages (id, notebook_id, page_index, background) "
                           "SELECT 'p' || i, 'N', i, 'ruled' FROM n")
                .arg(kPages - 1),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, "
                           "created_at, seen) SELECT 'c' || i, 'N', 'p' || (i % %2), 'm' || (i % %3), "
                           "'Member ' || (i % %3), 'A remark on the proof of lemma ' || i, 1700000000 + i, "
                           "i % 3 = 0 FROM n")
                .arg(kComments - 1)
                .arg(kPages)
                .arg(kMembers),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO shared_blocked (notebook_id, member_id) SELECT 'N', 'm' || (i * 4) FROM n")
                .arg(kBlocked - 1),
        };
        for (const QString& sql : statements)
            testing::await(db.customStatement(sql, {}, {}));
    }

    Setup()
    {
        db = openDatabaseIn(streamFolder.path());
        seed(*db);
        const QString folder = streamFolder.path();
        repository = std::make_unique<SharedNotebookRepository>(
            db, [folder] { return folder; }, [] { return QDateTime::fromSecsSinceEpoch(1'700'000'000); });
        plain = openPlainCopyIn(plainFolder.path(), seed);
    }
    ~Setup() { sqlite3_close(plain); }
};

Setup& data()
{
    static Setup setup;
    return setup;
}

void streams()
{
    std::optional<int> comments;
    std::optional<int> unread;
    auto listed =
        data().repository->watchSharedComments(QStringLiteral("N")).listen([&](const QList<SharedComment>& all) {
            comments = int(all.size());
        });
    auto counted =
        data().repository->unreadCommentCount(QStringLiteral("N")).listen([&](int count) { unread = count; });
    if (!testing::spinUntil([&] { return comments && unread; }))
        qFatal("the comment streams gave no value");
    data().expectedComments = *comments;
    data().expectedUnread = *unread;
}

void plainSelects()
{
    sqlite3* db = data().plain;
    int comments = 0;
    int unread = 0;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kCommentsSql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, "N", 1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < 5; ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 5));
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 6));
        ++comments;
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, kUnreadSql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, "N", 1, SQLITE_STATIC);
    if (sqlite3_step(statement) == SQLITE_ROW)
        unread = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    if (comments != data().expectedComments || unread != data().expectedUnread)
        qFatal("plain sqlite3 read %d comments and %d unread where the streams gave %d and %d", comments, unread,
               data().expectedComments, data().expectedUnread);
}

void BM_CommentStreams(benchmark::State& state)
{
    // Once each first: the streams' counts are what the plain path must read too.
    streams();
    plainSelects();
    timeInTurns(state, "streams", streams, "plain", plainSelects);
}

void BM_StreamsOverPlain(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["streams"].empty() || times["plain"].empty())
        return;
    const double streamsMs = median(times["streams"]);
    const double plainMs = median(times["plain"]);
    const double ratio = streamsMs / plainMs;
    state.counters["comments_ratio"] = ratio;
    std::printf("comments_ratio: the two comment streams over %d comments (%d shown, %d unread, %d members blocked) "
                "%.2f ms, plain sqlite3 %.2f ms (medians of %zu), ratio %.3f (limit 1.3)\n",
                kComments, data().expectedComments, data().expectedUnread, kBlocked, streamsMs, plainMs,
                times["streams"].size(), ratio);
    if (ratio > 1.3)
        state.SkipWithError("the comment streams cost more than 1.3 times the plain SELECTs");
}

BENCHMARK(BM_CommentStreams)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_StreamsOverPlain)->Iterations(1);

} // namespace
