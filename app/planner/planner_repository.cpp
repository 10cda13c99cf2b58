/*
 * Gives the planner live lists from the database and asynchronous writes to it. Each watch joins
 * an ordered SELECT, the table it depends on and a reader that turns rows into values through the
 * planner model's converters. Writes go the other way, from value to companion to statement, and
 * return no lists; the watches on the same tables are what carry changes to the screens. Deleting
 * an event can span two tables and therefore runs in a transaction.
 */
#include "app/planner/planner_repository.h"

#include "app/core/row_defaults.h"
#include "app/core/rows/typed_writes.h"

#include <QSet>

namespace brivane {

namespace {

// A row that cannot be read (a time out of range, text where a number belongs) is left out and
// the rest of the list shows; each such row is logged once for the life of the watch, not at
// every change of the table.
template <class Row, class Item>
std::function<std::vector<Item>(const SqlRows&)> listReader(Item (*convert)(const Row&))
{
    // The set is held by shared pointer because std::function copies its callable: all copies then
    // share one record of reported ids, and the const lambda can still add to it.
    auto reported = std::make_shared<QSet<QString>>();
    return [convert, reported](const SqlRows& rows) {
        std::vector<Item> items;
        items.reserve(size_t(rows.size()));
        for (const SqlRow row : rows) {
            try {
                items.push_back(convert(Row::read(row)));
            } catch (const std::exception& error) {
                // The id is taken from the raw row, since reading the typed row may be the very
                // step that failed.
                const QString id = row.value(u"id").toText();
                if (reported->contains(id))
                    continue;
                reported->insert(id);
                qWarning("planner: skipped the unreadable %s row \"%s\": %s", Row::table().name, qPrintable(id),
                         error.what());
            }
        }
        return items;
    };
}

FocusSessionsCompanion focusSessionToRow(const FocusSession& session)
{
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    FocusSessionRow row;
    row.id = session.id;
    row.kind = enumName(focusSessionKindNames, session.kind);
    row.subjectId = session.subject;
    row.taskId = session.task;
    row.startedAt = session.startedAt;
    // The cast cuts off what is below a full second: 1500900 ms are stored as 1500.
    row.plannedSeconds = duration_cast<seconds>(session.planned).count();
    row.actualSeconds = duration_cast<seconds>(session.actual).count();
    return FocusSessionsCompanion::fromRow(row);
}

// INSERT of every column; on an existing id every column but the key and created_at is
// overwritten, so the stored creation time stays without reading it first.
SqlStatement eventUpsert(const PlannerEventsCompanion& companion)
{
    ensureRowIntegrity(companion, true);
    const TableDef& table = PlannerEventsCompanion::table();
    // Plain insert mode, because the conflict clause is appended by hand below; a second one from
    // the helper would not fit with it.
    SqlStatement statement = insertStatement(table, companion.toColumnValues(), InsertMode::insert);
    QStringList sets;
    // excluded is SQL's name for the row the INSERT tried to write, so the title column yields
    // "title" = excluded."title".
    for (const ColumnValue& value : companion.toColumnValues()) {
        const QString column = QString::fromUtf8(value.column);
        if (!table.isKeyColumn(column) && column != QLatin1String("created_at"))
            sets << QStringLiteral("\"%1\" = excluded.\"%1\"").arg(column);
    }
    statement.sql += QStringLiteral(" ON CONFLICT (\"id\") DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    // The added clause lets the statement change an existing row, so an update of the table is
    // declared with it; watchPlannerEvents depends on this table name.
    statement.updates.insert({QStringLiteral("planner_events"), UpdateKind::update});
    return statement;
}

QCoro::Task<> deleteEventIn(SqlTransaction& tx, QString id, bool withTasks)
{
    // Both deletes bind the same single argument, so it is passed on without being moved.
    SqlArgs byEvent{id};
    if (withTasks) {
        auto tasks = tx.deleteWhere(PlannerTaskRow::table(), QStringLiteral("event_id = ?"), byEvent);
        co_await tasks;
    }
    auto event = tx.deleteWhere(PlannerEventRow::table(), QStringLiteral("id = ?"), byEvent);
    co_await event;
}

} // namespace

PlannerRepository::PlannerRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids)
    : database_(std::move(database))
    , ids_(orRandomIds(std::move(ids)))
{
}

Stream<std::vector<PlannerEvent>> PlannerRepository::watchPlannerEvents() const
{
    // The id settles ties between equal start times, which keeps the order the same from one read
    // to the next.
    return database_->watch<std::vector<PlannerEvent>>(
        QStringLiteral("SELECT * FROM planner_events ORDER BY start_at ASC, id ASC"), {},
        {QStringLiteral("planner_events")}, listReader<PlannerEventRow>(&plannerEventFromRow));
}

Stream<std::vector<PlannerTask>> PlannerRepository::watchPlannerTasks() const
{
    // SQLite sorts NULL first in ascending order; without NULLS LAST the tasks with no due date
    // would head the list.
    return database_->watch<std::vector<PlannerTask>>(
        QStringLiteral("SELECT * FROM planner_tasks ORDER BY due_at ASC NULLS LAST, created_at ASC, id ASC"), {},
        {QStringLiteral("planner_tasks")}, listReader<PlannerTaskRow>(&plannerTaskFromRow));
}

Stream<std::vector<Subject>> PlannerRepository::watchSubjects() const
{
    // NOCASE folds ASCII letters only, so "algebra" and "Algebra" sort as equals and fall back to
    // the id, while accented capitals are not matched with their small forms.
    return database_->watch<std::vector<Subject>>(
        QStringLiteral("SELECT * FROM subjects ORDER BY name COLLATE NOCASE ASC, id ASC"), {},
        {QStringLiteral("subjects")}, listReader<SubjectRow>(&subjectFromRow));
}

Stream<std::vector<FocusSession>> PlannerRepository::watchFocusSessions() const
{
    return database_->watch<std::vector<FocusSession>>(
        QStringLiteral("SELECT * FROM focus_sessions ORDER BY started_at DESC, id ASC"), {},
        {QStringLiteral("focus_sessions")}, listReader<FocusSessionRow>(&focusSessionFromRow));
}

QCoro::Task<> PlannerRepository::saveEvent(PlannerEvent event) const
{
    // The copied pointer lives in the coroutine's frame, so the database stays alive while the
    // write is suspended, even if the repository goes away. The other writes that start from
    // database_ do the same.
    auto database = database_;
    auto task = saveEventIn(*database, std::move(event));
    co_await task;
}

QCoro::Task<> PlannerRepository::saveEventIn(SqlExecutor& db, PlannerEvent event)
{
    // The current time takes effect only for a new id; for an existing one the upsert leaves
    // created_at as stored.
    SqlStatement statement = eventUpsert(plannerEventToRow(event, QDateTime::currentDateTime()));
    auto task = db.customStatement(std::move(statement.sql), std::move(statement.args), std::move(statement.updates));
    co_await task;
}

QCoro::Task<> PlannerRepository::deleteEvent(QString id, bool withTasks) const
{
    auto database = database_;
    // One transaction covers tasks and event, so a failure between the two deletes leaves both in
    // place. deleteEventIn takes the id by value and thus owns its copy while suspended.
    auto task = database->transaction(
        [id = std::move(id), withTasks](SqlTransaction& tx) { return deleteEventIn(tx, id, withTasks); });
    co_await task;
}

QCoro::Task<> PlannerRepository::saveTask(PlannerTask task) const
{
    auto database = database_;
    PlannerTasksCompanion row = plannerTaskToRow(task);
    // The task carries its own creation time, so this write needs no special clause for created_at
    // as the event's does.
    auto write = insertRow(*database, std::move(row), InsertMode::upsert);
    co_await write;
}

QCoro::Task<> PlannerRepository::insertTasks(std::vector<PlannerTask> tasks) const
{
    auto database = database_;
    std::vector<PlannerTasksCompanion> rows;
    rows.reserve(tasks.size());
    for (const PlannerTask& task : tasks)
        rows.push_back(plannerTaskToRow(task));
    // The rows are converted beforehand and moved into the callback, which owns them and does not
    // depend on this function's locals.
    auto batch = database->batch([rows = std::move(rows)](SqlBatch& batch) {
        for (const PlannerTasksCompanion& row : rows)
            batchInsert(batch, row);
    });
    co_await batch;
}

QCoro::Task<> PlannerRepository::setTaskDone(QString id, bool done) const
{
    auto database = database_;
    // Done and its time change together: reopening a task passes none for the time, and marking a
    // finished task done again replaces the earlier time with now. The other columns are not
    // named.
    const PlannerTasksCompanion change{
        .done = done, .completedAt = done ? std::optional<QDateTime>(QDateTime::currentDateTime()) : std::nullopt};
    SqlArgs byId{std::move(id)};
    auto write = updateRows(*database, change, QStringLiteral("id = ?"), std::move(byId));
    co_await write;
}

QCoro::Task<> PlannerRepository::deleteTask(QString id) const
{
    auto database = database_;
    SqlArgs byId{std::move(id)};
    auto write = database->deleteWhere(PlannerTaskRow::table(), QStringLiteral("id = ?"), std::move(byId));
    co_await write;
}

QCoro::Task<Subject> PlannerRepository::insertSubject(QString name, quint32 colorArgb,
                                                      std::optional<QString> folderId) const
{
    auto database = database_;
    auto write = insertSubjectIn(*database, std::move(name), colorArgb, std::move(folderId));
    co_return co_await write;
}

QCoro::Task<Subject> PlannerRepository::insertSubjectIn(SqlExecutor& db, QString name, quint32 colorArgb,
                                                        std::optional<QString> folderId) const
{
    // The subject is built before the write and returned after it, so the caller receives the very
    // id that was stored.
    Subject subject{newId(), std::move(name), colorArgb, std::move(folderId)};
    // The colour is widened from an unsigned value, so 0xFF000000 is stored as 4278190080 and not
    // as a negative number; subjectFromRow narrows it back.
    const SubjectRow row{subject.id, subject.name, qint64(subject.colorArgb), subject.folderId,
                         QDateTime::currentDateTime()};
    SubjectsCompanion companion = SubjectsCompanion::fromRow(row);
    auto write = insertRow(db, std::move(companion));
    co_await write;
    co_return subject;
}

QCoro::Task<> PlannerRepository::updateSubject(Subject subject) const
{
    auto database = database_;
    // The id serves only to find the row, and the creation time is not part of the change. An id
    // that matches no row changes nothing.
    const SubjectsCompanion change{
        .name = subject.name, .colorArgb = qint64(subject.colorArgb), .folderId = subject.folderId};
    SqlArgs byId{subject.id};
    auto write = updateRows(*database, change, QStringLiteral("id = ?"), std::move(byId));
    co_await write;
}

QCoro::Task<> PlannerRepository::deleteSubject(QString id) const
{
    auto database = database_;
    SqlArgs byId{std::move(id)};
    auto write = database->deleteWhere(SubjectRow::table(), QStringLiteral("id = ?"), std::move(byId));
    co_await write;
}

QCoro::Task<> PlannerRepository::saveFocusSession(FocusSession session) const
{
    auto database = database_;
    FocusSessionsCompanion row = focusSessionToRow(session);
    // Saving goes by the session's id, so storing the same session again replaces its row instead
    // of adding a second.
    auto write = insertRow(*database, std::move(row), InsertMode::upsert);
    co_await write;
}

} // namespace brivane
