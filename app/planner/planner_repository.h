#pragma once

// The planner's one access to subjects, planner_events, planner_tasks and focus_sessions: four
// watched lists (the current rows at once, again after every committed change of their table,
// local or from planner sync) and the writes. The planner triggers of the schema queue every
// change for sync, so nothing here touches the outbox.
//
// The stamps the repository writes by itself (created_at of a new event or subject, completed_at
// of a finished task) come from the system clock, not the app clock: a test or demo clock moves
// what screens show, never when rows were really made. "Now" for screens is appClockProvider.
//
//   auto repository = container.read(plannerRepositoryProvider);
//   co_await repository->saveEvent(event);   // insert, or overwrite all but created_at

#include "app/core/app_database_provider.h"
#include "app/planner/planner_model.h"
#include "platform/async/stream.h"
#include "platform/providers/stream_provider.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace brivane {

class PlannerRepository {
public:
    using IdGenerator = std::function<QString()>;

    // New ids are random UUIDs (version 4) unless given.
    explicit PlannerRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids = {});

    AppDatabase& database() const { return *database_; }
    // A new id for an event, task, subject or focus session (no database access).
    QString newId() const { return ids_(); }

    // By start_at, then id.
    Stream<std::vector<PlannerEvent>> watchPlannerEvents() const;
    // By due_at (no due date last), then created_at, then id.
    Stream<std::vector<PlannerTask>> watchPlannerTasks() const;
    // By name ignoring the case of A-Z, then id.
    Stream<std::vector<Subject>> watchSubjects() const;
    // Newest first (started_at descending), then id.
    Stream<std::vector<FocusSession>> watchFocusSessions() const;

    // Inserts the event, or overwrites every column of the stored one but created_at, which a
    // new row takes from the system clock. One statement, so a sync pull cannot slip between a
    // read of the old row and the write.
    QCoro::Task<> saveEvent(PlannerEvent event) const;
    // In one transaction: the event's tasks when asked, then the event. Without its tasks they
    // stay, unlinked (event_id becomes NULL).
    QCoro::Task<> deleteEvent(QString id, bool withTasks = false) const;
    // Inserts the task or overwrites every column, created_at too (from the task).
    QCoro::Task<> saveTask(PlannerTask task) const;
    // Plain inserts, all or none: one id that exists already fails the whole batch.
    QCoro::Task<> insertTasks(std::vector<PlannerTask> tasks) const;
    // Sets done and stamps completed_at with the system clock (clears it when not done).
    QCoro::Task<> setTaskDone(QString id, bool done) const;
    QCoro::Task<> deleteTask(QString id) const;
    QCoro::Task<Subject> insertSubject(QString name, quint32 colorArgb,
                                       std::optional<QString> folderId = std::nullopt) const;
    // Name, colour and folder; created_at stays.
    QCoro::Task<> updateSubject(Subject subject) const;
    // Its events, tasks and focus sessions stay, with subject_id NULL.
    QCoro::Task<> deleteSubject(QString id) const;
    // Inserts or overwrites; the durations are stored as whole seconds, truncated.
    QCoro::Task<> saveFocusSession(FocusSession session) const;

    // The writes of saveEvent and insertSubject on a given executor, so that several of them can
    // share one transaction.
    static QCoro::Task<> saveEventIn(SqlExecutor& db, PlannerEvent event);
    QCoro::Task<Subject> insertSubjectIn(SqlExecutor& db, QString name, quint32 colorArgb,
                                         std::optional<QString> folderId = std::nullopt) const;

private:
    std::shared_ptr<AppDatabase> database_;
    IdGenerator ids_;
};

// A new repository whenever the database provider gives a new database; the lists below watch
// it and run their queries again on the new one.
inline const Provider<std::shared_ptr<PlannerRepository>> plannerRepositoryProvider{
    [](Ref& ref) { return std::make_shared<PlannerRepository>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "plannerRepository"};

inline const StreamProvider<std::vector<PlannerEvent>> plannerEventsProvider{
    [](Ref& ref) { return ref.watch(plannerRepositoryProvider)->watchPlannerEvents(); }, KeepAlive::no,
    "plannerEvents"};

inline const StreamProvider<std::vector<PlannerTask>> plannerTasksProvider{
    [](Ref& ref) { return ref.watch(plannerRepositoryProvider)->watchPlannerTasks(); }, KeepAlive::no, "plannerTasks"};

inline const StreamProvider<std::vector<Subject>> subjectsProvider{
    [](Ref& ref) { return ref.watch(plannerRepositoryProvider)->watchSubjects(); }, KeepAlive::no, "subjects"};

inline const StreamProvider<std::vector<FocusSession>> focusSessionsProvider{
    [](Ref& ref) { return ref.watch(plannerRepositoryProvider)->watchFocusSessions(); }, KeepAlive::no,
    "focusSessions"};

// The subjects by id; empty while the list loads or after it failed.
inline const Provider<QHash<QString, Subject>> subjectsById{[](Ref& ref) {
                                                                QHash<QString, Subject> byId;
                                                                for (const Subject& subject :
                                                                     ref.watch(subjectsProvider).valueOr({}))
                                                                    byId.insert(subject.id, subject);
                                                                return byId;
                                                            },
                                                            KeepAlive::no, "subjectsById"};

} // namespace brivane
