// Applying one pulled planner page: 1,000 task changes from another device, read from their JSON
// payloads, their references checked and written in one transaction, against plain sqlite3
// upserting the same 1,000 rows with one prepared statement in one transaction, in the same run.
// Both paths work on files of their own with the app's schema and sync on (the applying path
// keeps the outbox empty through its flag, the plain path through the same flag set by hand);
// their repetitions alternate, and every repetition overwrites the rows the one before wrote.
// The verdict reports an error when applying costs more than 1.5 times the plain upserts
// (medians).

#include "app/core/app_database.h"
#include "app/sync/planner_sync_store.h"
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

using brivane::bench::applyRatioVerdict;
using brivane::bench::openDatabaseIn;
using brivane::bench::openPlainCopyIn;
using brivane::bench::timeInTurns;
using brivane::bench::useTheAppsPragmas;
using namespace brivane;

constexpr int kTasks = 1000;
constexpr qint64 kCreatedMs = 1'700'000'000'000;

struct Setup {
    QTemporaryDir appliedFolder;
    QTemporaryDir plainFolder;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<PlannerSyncStore> store;
    sqlite3* plain = nullptr;
    QList<PlannerChange> changes;
    qint64 rev = 0;

    static void seed(AppDatabase& db)
    {
        for (const char* sql : {"UPDATE planner_sync SET enabled = 1 WHERE id = 1",
                                "INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s1', 'Maths', 1, 0)"})
            testing::await(db.customStatement(sql, {}, {}));
    }

    Setup()
    {
        db = openDatabaseIn(appliedFolder.path());
        seed(*db);
        store = std::make_unique<PlannerSyncStore>(db);
        plain = openPlainCopyIn(plainFolder.path(), seed);
        useTheAppsPragmas(plain);
        sqlite3_exec(plain, "UPDATE planner_sync SET applying = 1 WHERE id = 1", nullptr, nullptr, nullptr);
        for (int i = 0; i < kTasks; ++i) {
            PlannerChange change;
            change.entity = QStringLiteral("task");
            change.id = QStringLiteral("task-%1").arg(i);
            RowJson payload = RowJson::object();
            payload["id"] = change.id.toStdString();
            payload["title"] = "Read chapter " + std::to_string(i);
            payload["notes"] = nullptr;
            payload["subjectId"] = "s1";
            payload["eventId"] = nullptr;
            payload["dueAt"] = kCreatedMs + i * 60000;
            payload["dueHasTime"] = true;
            payload["priority"] = "normal";
            payload["done"] = false;
            payload["completedAt"] = nullptr;
            payload["reminderMinutes"] = 30;
            payload["createdAt"] = kCreatedMs;
            change.payload = std::move(payload);
            changes.append(std::move(change));
        }
    }
    ~Setup() { sqlite3_close(plain); }
};

Setup& data()
{
    static Setup setup;
    return setup;
}

void applyPage()
{
    testing::await(data().store->applyPlannerChanges(data().changes, ++data().rev));
}

void plainUpsert()
{
    sqlite3* db = data().plain;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO planner_tasks (id, title, notes, subject_id, event_id, due_at, due_has_time, "
                       "priority, done, completed_at, reminder_minutes, created_at) VALUES (?, ?, NULL, 's1', NULL, "
                       "?, 1, 'normal', 0, NULL, 30, ?) ON CONFLICT (id) DO UPDATE SET title = excluded.title, "
                       "notes = excluded.notes, subject_id = excluded.subject_id, event_id = excluded.event_id, "
                       "due_at = excluded.due_at, due_has_time = excluded.due_has_time, priority = excluded.priority, "
                       "done = excluded.done, completed_at = excluded.completed_at, "
                       "reminder_minutes = excluded.reminder_minutes, created_at = excluded.created_at",
                       -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kTasks; ++i) {
        const QByteArray id = QStringLiteral("task-%1").arg(i).toUtf8();
        const QByteArray title = QByteArray("Read chapter ") + QByteArray::number(i);
        sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 3, (kCreatedMs + i * 60000) / 1000);
        sqlite3_bind_int64(statement, 4, kCreatedMs / 1000);
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("plain upsert failed: %s", sqlite3_errmsg(db));
        sqlite3_reset(statement);
    }
    sqlite3_exec(db, "UPDATE planner_sync SET rev = rev + 1 WHERE id = 1", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(statement);
}

void BM_ApplyPulledTasks(benchmark::State& state)
{
    // One round each first, so both measure overwriting rows that exist.
    applyPage();
    plainUpsert();
    timeInTurns(state, "apply", applyPage, "plain", plainUpsert);
}

void BM_AppliedOverPlain(benchmark::State& state)
{
    for (auto _ : state) { }
    applyRatioVerdict(state, "planner_apply_ratio", 1.5,
                      "applying a pulled planner page costs more than 1.5 times plain sqlite3 upserts");
}

BENCHMARK(BM_ApplyPulledTasks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_AppliedOverPlain)->Iterations(1);

} // namespace
