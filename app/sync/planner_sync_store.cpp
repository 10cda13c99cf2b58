/*
 * Keeps the database side of planner sync: a queue of local changes in planner_outbox and a single
 * planner_sync row with the enabled, applying and rev columns. Outgoing, queued rows become
 * operations that carry the current content of their rows, and they leave the queue when the
 * caller acknowledges them after a push. Incoming, a page is ordered by entity, checked against
 * the rows it refers to and written together with its revision in one transaction. Enabling queues
 * every existing row and starts again at revision 0; disabling empties the queue.
 */
#include "app/sync/planner_sync_store.h"

#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "platform/sql/sql_batch_pipeline.h"
#include "platform/sql/sql_error.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace brivane {

namespace {

// Pairs the entity name used in the queue and on the wire with the local table. The position in
// the list below is the entity's rank, and the switches in this file use it as case numbers 0 to
// 3, so reordering the list means changing them too.
struct SyncedTable {
    const char* entity;
    const char* table;
};

// The fixed entity order: a row is applied after the rows it may point at.
constexpr std::array<SyncedTable, 4> kSyncedTables{{
    {"subject", "subjects"},
    {"event", "planner_events"},
    {"task", "planner_tasks"},
    {"focus", "focus_sessions"},
}};

int entityRank(const QString& entity)
{
    for (size_t i = 0; i < kSyncedTables.size(); ++i)
        if (entity == QLatin1String(kSyncedTables[i].entity))
            return int(i);
    // An unknown name gets -1; addChange() and writeChanges() pass over such a change instead of
    // failing the page.
    return -1;
}

const char* tableOf(const QString& entity)
{
    // The name that goes into SQL text comes from the fixed list, never from the entity string
    // itself.
    const int rank = entityRank(entity);
    return rank < 0 ? nullptr : kSyncedTables[size_t(rank)].table;
}

TableUpdates updatesOf(const char* table, UpdateKind kind)
{
    return {TableUpdate{QLatin1String(table), kind}};
}

QString pairKey(const QString& entity, const QString& id)
{
    // No entity name in the list contains a line break, so the first one marks where the id begins
    // and two different pairs cannot give the same key.
    return entity + QLatin1Char('\n') + id;
}

QString placeholders(qsizetype count)
{
    // A count of 3 gives "?,?,?", five characters, so the reserved six are enough; 0 gives an
    // empty text.
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return text;
}

QCoro::Task<> runStatement(SqlExecutor& executor, QString sql, SqlArgs args, TableUpdates updates)
{
    // The text and arguments were taken by value, so this frame owns them while the statement
    // runs; the executor is a reference and must outlive the await.
    auto running = executor.customStatement(std::move(sql), std::move(args), std::move(updates));
    co_await running;
}

QCoro::Task<bool> readEnabled(SqlExecutor& executor)
{
    auto select = executor.customSelect(QStringLiteral("SELECT enabled FROM planner_sync WHERE id = 1"));
    const SqlRows rows = co_await select;
    // A missing row counts as switched off.
    co_return !rows.isEmpty() && rows.at(0, 0).toInteger() == 1;
}

template <class Row>
RowJson rowPayload(const Row& row)
{
    return row.toJson();
}

// The current rows of one entity among `ids`, as payloads by id.
QCoro::Task<QHash<QString, RowJson>> readPayloads(SqlExecutor& executor, QString entity, QStringList ids)
{
    QHash<QString, RowJson> payloads;
    const char* table = tableOf(entity);
    // An id whose row no longer exists is simply absent from the result; buildPlannerOps() turns
    // that absence into a delete.
    if (!table || ids.isEmpty())
        co_return payloads;
    SqlArgs args;
    for (const QString& id : ids)
        args.push_back(SqlValue(id));
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(QLatin1String(table), placeholders(ids.size()));
    auto select = executor.customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    for (const SqlRow row : rows) {
        const QString id = row.value(u"id").toText();
        switch (entityRank(entity)) {
        case 0: {
            RowJson json = rowPayload(SubjectRow::read(row));
            // Folders belong to one device; the server never hears of them.
            json.erase("folderId");
            payloads.insert(id, std::move(json));
            break;
        }
        case 1:
            payloads.insert(id, rowPayload(PlannerEventRow::read(row)));
            break;
        case 2:
            payloads.insert(id, rowPayload(PlannerTaskRow::read(row)));
            break;
        case 3:
            payloads.insert(id, rowPayload(FocusSessionRow::read(row)));
            break;
        default:
            break;
        }
    }
    co_return payloads;
}

// What the database holds about the rows pulled changes may point at, read once per page and
// kept current while the page's writes are collected.
struct ApplyState {
    QSet<QString> waiting; // pairKey of the outbox rows
    // The keys say which subjects exist, the values which folder each is in. A subject without a
    // folder is present with an empty value, which is not the same as being absent.
    QHash<QString, std::optional<QString>> subjectFolders;
    QSet<QString> events;
    QSet<QString> tasks;
};

QCoro::Task<ApplyState> readApplyState(SqlExecutor& executor, const QList<PlannerChange>& changes)
{
    ApplyState state;
    auto outbox = executor.customSelect(QStringLiteral("SELECT entity, entity_id FROM planner_outbox"));
    const SqlRows waiting = co_await outbox;
    for (const SqlRow row : waiting)
        state.waiting.insert(pairKey(row.value(0).toText(), row.value(1).toText()));
    // Subjects are always read, since every other entity may refer to one and a subject keeps its
    // folder. Event ids matter only to tasks and task ids only to focus sessions, so a page of
    // events alone skips both queries.
    bool needEvents = false;
    bool needTasks = false;
    for (const PlannerChange& change : changes) {
        needEvents = needEvents || change.entity == u"task";
        needTasks = needTasks || change.entity == u"focus";
    }
    auto subjects = executor.customSelect(QStringLiteral("SELECT id, folder_id FROM subjects"));
    const SqlRows subjectRows = co_await subjects;
    for (const SqlRow row : subjectRows) {
        const SqlValue& folder = row.value(1);
        state.subjectFolders.insert(row.value(0).toText(),
                                    folder.isNull() ? std::nullopt : std::optional<QString>(folder.toText()));
    }
    if (needEvents) {
        auto events = executor.customSelect(QStringLiteral("SELECT id FROM planner_events"));
        const SqlRows eventRows = co_await events;
        for (const SqlRow row : eventRows)
            state.events.insert(row.value(0).toText());
    }
    if (needTasks) {
        auto tasks = executor.customSelect(QStringLiteral("SELECT id FROM planner_tasks"));
        const SqlRows taskRows = co_await tasks;
        for (const SqlRow row : taskRows)
            state.tasks.insert(row.value(0).toText());
    }
    co_return state;
}

std::optional<QString> existing(const std::optional<QString>& id, bool exists)
{
    // A reference to a row this device does not have becomes empty, so the row itself is still
    // stored.
    return id && exists ? id : std::nullopt;
}

// Through the companion, which names every column: a row leaves out what it holds empty, and an
// upsert of it would keep a value the other device cleared.
template <class Companion, class Row>
void addUpsert(SqlBatch& batch, const Row& row)
{
    batchInsert(batch, Companion::fromRow(row), InsertMode::upsert);
}

// Adds the writes of one change to `batch` and records them in `state`. Throws, before anything
// is added, when the change cannot be read.
void addChange(SqlBatch& batch, ApplyState& state, const PlannerChange& change)
{
    const int rank = entityRank(change.entity);
    if (rank < 0)
        return;
    // A change without a usable payload is treated as a deletion, even when its deleted flag is
    // false.
    if (change.deleted || !change.payload || !change.payload->is_object()) {
        batch.customStatement(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(tableOf(change.entity))),
                              {SqlValue(change.id)}, updatesOf(tableOf(change.entity), UpdateKind::delete_));
        // Forgetting the id makes later changes in the page drop their references to it. Nothing
        // refers to a focus session, so that rank keeps no set.
        switch (rank) {
        case 0:
            state.subjectFolders.remove(change.id);
            break;
        case 1:
            state.events.remove(change.id);
            break;
        case 2:
            state.tasks.remove(change.id);
            break;
        default:
            break;
        }
        return;
    }
    // The change's id is the row's; the payload is copied only where it says otherwise, since
    // copying every payload of a page costs about as much as decoding it.
    const std::string id = change.id.toStdString();
    const RowJson& payload = *change.payload;
    const auto said = payload.find("id");
    RowJson patched;
    // Subjects are always copied because their folderId is replaced below. For the others, a
    // payload whose id already equals the change's id is read in place and patched stays null.
    if (rank == 0 || said == payload.end() || *said != id) {
        patched = payload;
        patched["id"] = id;
    }
    const RowJson& json = patched.is_null() ? payload : patched;
    switch (rank) {
    case 0: {
        // The folder is this device's own: an existing subject keeps it, a new one has none.
        const std::optional<QString> folder = state.subjectFolders.value(change.id);
        // For a subject, json already refers to patched, so this assignment is what the decoder on
        // the next line reads. A folderId sent by the server is overwritten in any case.
        patched["folderId"] = folder ? RowJson(folder->toStdString()) : RowJson(nullptr);
        const SubjectRow row = subjectRowFromJson(json);
        addUpsert<SubjectsCompanion>(batch, row);
        // Recorded only after decoding succeeded, so an event later in the page keeps its
        // subjectId when this subject is new, and loses it when the subject was unreadable.
        state.subjectFolders.insert(change.id, folder);
        break;
    }
    case 1: {
        PlannerEventRow row = plannerEventRowFromJson(json);
        row.subjectId = existing(row.subjectId, row.subjectId && state.subjectFolders.contains(*row.subjectId));
        addUpsert<PlannerEventsCompanion>(batch, row);
        state.events.insert(change.id);
        break;
    }
    case 2: {
        PlannerTaskRow row = plannerTaskRowFromJson(json);
        row.subjectId = existing(row.subjectId, row.subjectId && state.subjectFolders.contains(*row.subjectId));
        // Events were handled before tasks, so an event that arrives in the same page is already
        // in the set and the task keeps its eventId.
        row.eventId = existing(row.eventId, row.eventId && state.events.contains(*row.eventId));
        addUpsert<PlannerTasksCompanion>(batch, row);
        state.tasks.insert(change.id);
        break;
    }
    case 3: {
        FocusSessionRow row = focusSessionRowFromJson(json);
        row.subjectId = existing(row.subjectId, row.subjectId && state.subjectFolders.contains(*row.subjectId));
        row.taskId = existing(row.taskId, row.taskId && state.tasks.contains(*row.taskId));
        addUpsert<FocusSessionsCompanion>(batch, row);
        break;
    }
    default:
        break;
    }
}

// Changes per batch: the worker writes one batch while the next is read from its JSON.
constexpr qsizetype kApplyChunk = 200;

// Every change that is applied, in entity order. When the database refuses any of the page's
// writes, the page is rolled back and each change is tried alone, so that one row the database
// refuses is skipped like an unreadable one and the others still land.
QCoro::Task<> writeChanges(SqlTransaction& tx, QList<PlannerChange> changes)
{
    auto reading = readApplyState(tx, changes);
    ApplyState state = co_await reading;
    // Holds pointers into changes, which must stay unmodified until the end. A change whose pair
    // is still in the outbox is left out: the local edit has not been sent yet and must not be
    // overwritten.
    QList<const PlannerChange*> ordered;
    ordered.reserve(changes.size());
    // Read through a const view: the list is shared with the caller's and must not be copied.
    for (const PlannerChange& change : std::as_const(changes))
        if (entityRank(change.entity) >= 0 && !state.waiting.contains(pairKey(change.entity, change.id)))
            ordered.append(&change);
    // Stable, so that two changes of one entity keep the page's order and the later one wins. Task
    // t1, subject s1, event e1, subject s2 becomes s1, s2, e1, t1.
    std::stable_sort(ordered.begin(), ordered.end(), [](const PlannerChange* a, const PlannerChange* b) {
        return entityRank(a->entity) < entityRank(b->entity);
    });

    // The first attempt records rows in state that a rollback takes out of the database again; the
    // retry has to start from what was there before.
    const ApplyState before = state;
    // C++ allows no co_await inside a catch handler, so the handler only sets this flag and the
    // retry runs after it.
    bool refused = false;
    try {
        // With 450 changes the ranges are 0 to 200, 200 to 400 and 400 to 450. All of them share
        // one state, so a reference may point at a row from an earlier batch.
        auto all = pipelinedBatches(tx, QStringLiteral("planner_page"), ordered.size(), kApplyChunk,
                                    [&](SqlBatch& batch, qsizetype begin, qsizetype end) {
                                        for (qsizetype i = begin; i < end; ++i) {
                                            try {
                                                addChange(batch, state, *ordered.at(i));
                                            } catch (const std::exception&) {
                                                // An unreadable change is skipped; the page goes on.
                                            }
                                        }
                                    });
        co_await all;
    } catch (const SqlException&) {
        refused = true;
    }
    if (!refused)
        co_return;
    state = before;
    for (const PlannerChange* change : std::as_const(ordered)) {
        // Each change works on its own copy, taken over only when its batch was written. If
        // subject s1 is refused, state never lists it, and an event of s1 is stored without a
        // subject.
        ApplyState next = state;
        try {
            auto one = tx.batch([&](SqlBatch& batch) { addChange(batch, next, *change); });
            co_await one;
            state = std::move(next);
        } catch (const std::exception&) {
        }
    }
}

QCoro::Task<> applyInTransaction(SqlTransaction& tx, QList<PlannerChange> changes, qint64 rev)
{
    // Raised before the first write of the page, so that the triggers do not queue pulled rows as
    // local changes to be sent back.
    auto raise = runStatement(tx, QStringLiteral("UPDATE planner_sync SET applying = 1 WHERE id = 1"), {},
                              updatesOf("planner_sync", UpdateKind::update));
    co_await raise;
    // Keeps the error until the flag is lowered, since that statement must be awaited and a
    // handler cannot do so.
    std::exception_ptr failure;
    try {
        auto writing = writeChanges(tx, std::move(changes));
        co_await writing;
        // Stored in the same transaction as the rows, so a page and its revision are kept together
        // or not at all.
        auto storing = runStatement(tx, QStringLiteral("UPDATE planner_sync SET rev = ? WHERE id = 1"), {SqlValue(rev)},
                                    updatesOf("planner_sync", UpdateKind::update));
        co_await storing;
    } catch (...) {
        failure = std::current_exception();
    }
    // Down on every path: a caller that catches the error inside a wider transaction must not be
    // left with the triggers off.
    auto lower = runStatement(tx, QStringLiteral("UPDATE planner_sync SET applying = 0 WHERE id = 1"), {},
                              updatesOf("planner_sync", UpdateKind::update));
    co_await lower;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> enableInTransaction(SqlTransaction& tx)
{
    auto reading = readEnabled(tx);
    // The driver enables sync on every start; when it is already on, the queue and the revision
    // stay as they are.
    if (co_await reading)
        co_return;
    auto clearing = runStatement(tx, QStringLiteral("DELETE FROM planner_outbox"), {},
                                 updatesOf("planner_outbox", UpdateKind::delete_));
    co_await clearing;
    // Queued in the fixed entity order, so subjects get pushed before the rows that refer to them.
    // For the first entry the statement reads: INSERT INTO planner_outbox (entity, entity_id, op)
    // SELECT 'subject', id, 'upsert' FROM subjects.
    for (const SyncedTable& synced : kSyncedTables) {
        const QString sql = QStringLiteral("INSERT INTO planner_outbox (entity, entity_id, op) SELECT '") +
            QLatin1String(synced.entity) + QStringLiteral("', id, 'upsert' FROM ") + QLatin1String(synced.table);
        auto queueing = runStatement(tx, sql, {}, updatesOf("planner_outbox", UpdateKind::insert));
        co_await queueing;
    }
    // Revision 0 makes the next pull start from the beginning, which matches a queue that holds
    // the whole planner.
    auto switching =
        runStatement(tx, QStringLiteral("UPDATE planner_sync SET enabled = 1, applying = 0, rev = 0 WHERE id = 1"), {},
                     updatesOf("planner_sync", UpdateKind::update));
    co_await switching;
}

QCoro::Task<> disableInTransaction(SqlTransaction& tx)
{
    // Running this when sync is already off changes nothing of substance, so the driver's provider
    // and the recorded choice may both ask for it.
    auto switching =
        runStatement(tx, QStringLiteral("UPDATE planner_sync SET enabled = 0, applying = 0, rev = 0 WHERE id = 1"), {},
                     updatesOf("planner_sync", UpdateKind::update));
    co_await switching;
    auto clearing = runStatement(tx, QStringLiteral("DELETE FROM planner_outbox"), {},
                                 updatesOf("planner_outbox", UpdateKind::delete_));
    co_await clearing;
}

} // namespace

PlannerSyncStore::PlannerSyncStore(std::shared_ptr<AppDatabase> database)
    : database_(std::move(database))
{
}

Stream<int> PlannerSyncStore::watchPlannerPendingCount() const
{
    // Counts queue rows, not operations: a task queued three times counts as 3 but is sent once
    // when the three fall into one batch.
    return database_->watch<int>(
        QStringLiteral("SELECT count(*) FROM planner_outbox"), {}, {QStringLiteral("planner_outbox")},
        [](const SqlRows& rows) { return rows.isEmpty() ? 0 : int(rows.at(0, 0).toInteger()); });
}

QCoro::Task<bool> PlannerSyncStore::isPlannerSyncEnabled() const
{
    auto reading = readEnabled(*database_);
    co_return co_await reading;
}

QCoro::Task<qint64> PlannerSyncStore::readPlannerSyncRev() const
{
    auto select = database_->customSelect(QStringLiteral("SELECT rev FROM planner_sync WHERE id = 1"));
    const SqlRows rows = co_await select;
    // Without a row the answer is 0, which pulls everything.
    co_return rows.isEmpty() ? 0 : rows.at(0, 0).toInteger();
}

QCoro::Task<> PlannerSyncStore::enablePlannerSync() const
{
    auto body = [](SqlTransaction& tx) -> QCoro::Task<> { return enableInTransaction(tx); };
    auto running = database_->transaction(std::move(body));
    co_await running;
}

QCoro::Task<> PlannerSyncStore::disablePlannerSync() const
{
    auto body = [](SqlTransaction& tx) -> QCoro::Task<> { return disableInTransaction(tx); };
    auto running = database_->transaction(std::move(body));
    co_await running;
}

QCoro::Task<PlannerOpBatch> PlannerSyncStore::buildPlannerOps() const
{
    SqlArgs limit{SqlValue(qint64(kPlannerBatchSize))};
    auto select = database_->customSelect(
        QStringLiteral("SELECT seq, entity, entity_id, op FROM planner_outbox ORDER BY seq ASC LIMIT ?"),
        std::move(limit));
    const SqlRows rows = co_await select;
    PlannerOpBatch batch;
    if (rows.isEmpty())
        co_return batch;

    // Each pair once, at the place of its latest row, with that row's op.
    QHash<QString, int> last;
    // A later row overwrites the index of an earlier one. With seq 5 task a upsert, 6 event b
    // upsert and 7 task a delete, the indexes kept are 1 and 2: event b goes first, then the
    // delete of task a.
    for (int i = 0; i < rows.size(); ++i)
        last.insert(pairKey(rows.at(i, 1).toText(), rows.at(i, 2).toText()), i);
    QList<int> kept;
    QHash<QString, QStringList> idsByEntity;
    for (int i = 0; i < rows.size(); ++i) {
        const QString entity = rows.at(i, 1).toText();
        const QString id = rows.at(i, 2).toText();
        if (last.value(pairKey(entity, id)) != i)
            continue;
        kept.append(i);
        if (rows.at(i, 3).toText() != u"delete")
            idsByEntity[entity].append(id);
    }
    QHash<QString, QHash<QString, RowJson>> payloads;
    // One query per entity. It reads the rows as they are now, not as they were when queued, so an
    // operation may already carry a later edit.
    for (auto it = idsByEntity.cbegin(); it != idsByEntity.cend(); ++it) {
        auto reading = readPayloads(*database_, it.key(), it.value());
        QHash<QString, RowJson> read = co_await reading;
        payloads.insert(it.key(), std::move(read));
    }
    for (const int i : std::as_const(kept)) {
        PlannerOp op;
        op.entity = rows.at(i, 1).toText();
        op.id = rows.at(i, 2).toText();
        const auto entityPayloads = payloads.constFind(op.entity);
        if (rows.at(i, 3).toText() != u"delete" && entityPayloads != payloads.constEnd()) {
            const auto found = entityPayloads->constFind(op.id);
            if (found != entityPayloads->constEnd())
                op.payload = *found;
        }
        // An upsert whose row has vanished since it was queued has no payload and is sent as a
        // delete.
        op.isDelete = !op.payload;
        batch.ops.append(std::move(op));
    }
    // Taken from the last row read, including rows dropped as duplicates, so that the
    // acknowledgement removes all of them; in the example above it is 7.
    batch.maxSeq = rows.at(rows.size() - 1, 0).toInteger();
    co_return batch;
}

QCoro::Task<> PlannerSyncStore::acknowledgePlannerOps(qint64 maxSeq) const
{
    // Call this only after the batch was pushed. A change queued during the push has a higher seq
    // and stays for the next batch.
    auto deleting = runStatement(*database_, QStringLiteral("DELETE FROM planner_outbox WHERE seq <= ?"),
                                 {SqlValue(maxSeq)}, updatesOf("planner_outbox", UpdateKind::delete_));
    co_await deleting;
}

QCoro::Task<> PlannerSyncStore::applyPlannerChanges(QList<PlannerChange> changes, qint64 rev) const
{
    // Not a coroutine lambda: applyInTransaction's frame owns its copies.
    auto body = [changes, rev](SqlTransaction& tx) -> QCoro::Task<> { return applyInTransaction(tx, changes, rev); };
    // An error that leaves the body rolls the whole page back, so the old revision stands and the
    // next pull asks for the page again.
    auto running = database_->transaction(std::move(body));
    co_await running;
}

} // namespace brivane
