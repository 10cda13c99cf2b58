#pragma once

// The database side of planner sync: the planner_sync row (is sync on, are pulled changes being
// applied, up to which server revision this device has pulled) and the planner_outbox of local
// changes waiting to be sent. The schema's triggers fill the outbox on every write to subjects,
// planner_events, planner_tasks and focus_sessions while sync is on and nothing is being
// applied; the store reads, coalesces and removes those rows, applies what was pulled, and
// switches sync on and off. It keeps no state besides the database.
//
//   PlannerOpBatch batch = co_await store.buildPlannerOps();
//   co_await store.applyPlannerChanges(page.changes, page.rev);

#include "app/core/app_database.h"
#include "app/core/rows/row_json.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brivane {

// One operation to send; payload is present exactly for an upsert.
struct PlannerOp {
    QString entity; // "subject", "event", "task" or "focus"
    QString id;
    bool isDelete = false;
    std::optional<RowJson> payload;

    bool operator==(const PlannerOp&) const = default;
};

// One change pulled from the server.
struct PlannerChange {
    QString entity;
    QString id;
    bool deleted = false;
    bool mine = false; // pushed by this installation itself
    std::optional<RowJson> payload;

    bool operator==(const PlannerChange&) const = default;
};

struct PlannerOpBatch {
    QList<PlannerOp> ops;
    qint64 maxSeq = 0; // the highest outbox seq the batch covers; 0 when empty
};

// Rows read from the outbox for one push.
inline constexpr int kPlannerBatchSize = 400;

class PlannerSyncStore {
public:
    explicit PlannerSyncStore(std::shared_ptr<AppDatabase> database);

    // The number of outbox rows, again after every write to the outbox or to a planner table.
    Stream<int> watchPlannerPendingCount() const;
    QCoro::Task<bool> isPlannerSyncEnabled() const;
    QCoro::Task<qint64> readPlannerSyncRev() const;
    // Switches sync on and queues every planner row as an upsert, subjects first; nothing when
    // sync is on already. One transaction.
    QCoro::Task<> enablePlannerSync() const;
    // Switches sync off and forgets the revision and the queue; the planner rows stay.
    QCoro::Task<> disablePlannerSync() const;
    // The oldest outbox rows, one operation per row id with its latest op, payloads read from
    // the rows as they are now (a row that is gone goes out as a delete).
    QCoro::Task<PlannerOpBatch> buildPlannerOps() const;
    QCoro::Task<> acknowledgePlannerOps(qint64 maxSeq) const;
    // Applies a pulled page and stores its revision, in one transaction. Changes of rows with a
    // local change still waiting are skipped (the local one wins and is pushed next); a change
    // that cannot be read or written is skipped; the revision advances past both. A database
    // error elsewhere rolls the whole page back. The applying flag is down again on every path.
    QCoro::Task<> applyPlannerChanges(QList<PlannerChange> changes, qint64 rev) const;

    const std::shared_ptr<AppDatabase>& database() const { return database_; }

private:
    std::shared_ptr<AppDatabase> database_;
};

} // namespace brivane
