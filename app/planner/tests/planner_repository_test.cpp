// The planner repository over a real database: the lists in their orders, re-run after writes
// made elsewhere; created_at kept on re-save and stamped from the system clock even with a test
// clock in the container; deleteEvent atomic with or without its tasks; a batch of tasks all or
// nothing; done stamps; subjects deleted without their rows; stored junk cleaned on re-save.

#include "app/base/app_clock.h"
#include "app/core/tests/database_fixture.h"
#include "app/planner/planner_repository.h"
#include "platform/providers/provider_container.h"

#include <QUuid>

#include <limits>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Local time, as the columns hold epoch seconds and comparisons go through the same zone both
// ways.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Ends 7200 elapsed seconds after the start. No creation time is set, because an event has none to
// give: the repository has to supply it.
PlannerEvent event(const QString& id, QDateTime start, const QString& title = QStringLiteral("Exam"))
{
    PlannerEvent e;
    e.id = id;
    e.title = title;
    e.kind = CalendarEventKind::exam;
    e.start = start;
    e.end = start.addSecs(7200);
    return e;
}

// The creation time is a required argument, since a task is stored with the one it carries. No due
// time means a NULL due_at, and an event id links the task to that event.
PlannerTask task(const QString& id, std::optional<QDateTime> due, QDateTime created,
                 std::optional<QString> eventId = std::nullopt)
{
    PlannerTask t;
    t.id = id;
    t.title = QStringLiteral("Task ") + id;
    t.createdAt = std::move(created);
    t.dueAt = std::move(due);
    t.eventId = std::move(eventId);
    return t;
}

// The ids of a list, in its order.
template <class Item>
QStringList idsOf(const std::vector<Item>& items)
{
    QStringList ids;
    for (const Item& item : items)
        ids << item.id;
    return ids;
}

// Each test gets a container holding the fixture's database and a false clock, and takes its
// repository from there. Lists are read through the container's providers, while raw columns are
// checked with SQL, so writing and reading are tested apart.
class PlannerRepositoryTest : public testing::DatabaseTest {
protected:
    // The base goes first, because the container is handed db.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A clock far in the past: the repository's own stamps must not follow it.
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{appDatabaseProvider.overrideWithValue(db),
                                  appClockProvider.overrideWithValue(AppClock([] { return at(2001, 1, 1); }))});
        repository = container->read(plannerRepositoryProvider);
    }
    // Undone in reverse: the repository goes before the container it was read from, and both go
    // before the base is torn down.
    void TearDown() override
    {
        repository.reset();
        container.reset();
        DatabaseTest::TearDown();
    }

    // The first value of a list provider.
    template <class T>
    T firstValue(const StreamProvider<T>& provider)
    {
        // Declared before the subscription, whose callback writes to it by reference, so it is
        // destroyed after the subscription.
        std::optional<T> value;
        ProviderSubscription subscription = container->listen(
            provider,
            [&](const auto&, const AsyncValue<T>& next) {
                // The loading state arrives here too and has no value to take.
                if (next.hasValue())
                    value = next.value();
            },
            true);
        EXPECT_TRUE(spinUntil([&] { return value.has_value(); }));
        // If the wait runs out, the expectation above has already failed and an empty T is
        // returned, so the caller's checks go on without reading an empty optional.
        return value.value_or(T{});
    }

    // Reads the column itself, as the event model does not show it. A table name cannot be bound
    // as a parameter, hence the arg call; the result is in epoch seconds.
    qint64 createdAt(const QString& table, const QString& id)
    {
        return scalar(QStringLiteral("SELECT created_at FROM %1 WHERE id = ?").arg(table), {id}).toInteger();
    }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<PlannerRepository> repository;
};

TEST_F(PlannerRepositoryTest, ListsComeInTheirOrders)
{
    // Written with SQL and with equal created_at values, so only name and id can decide the order,
    // and inserted in the reverse of what is expected.
    for (const auto& [id, name] : {std::pair{"s5", "chemistry"}, std::pair{"s4", "Biology"}, std::pair{"s3", "algebra"},
                                   std::pair{"s2", "Algebra"}})
        exec(QStringLiteral("INSERT INTO subjects (id, name, color_argb, created_at) VALUES (?, ?, 0, 0)"),
             {QString::fromUtf8(id), QString::fromUtf8(name)});
    // Case is ignored: by bytes "Biology" would come before "algebra". "Algebra" and "algebra"
    // then tie, and s2 precedes s3.
    EXPECT_EQ(idsOf(firstValue(subjectsProvider)), (QStringList{"s2", "s3", "s4", "s5"}));

    const QDateTime due = at(2025, 3, 10, 9);
    await(repository->saveTask(task("none", std::nullopt, at(2025, 1, 1))));
    await(repository->saveTask(task("late", due.addDays(1), at(2025, 1, 9))));
    await(repository->saveTask(task("b", due, at(2025, 1, 5))));
    await(repository->saveTask(task("a", due, at(2025, 1, 5))));
    await(repository->saveTask(task("first", due, at(2025, 1, 2))));
    // Earliest due first, then creation time, then id: "first" is from 2 January, "a" and "b" both
    // from 5 January. "none" is the oldest of all but has no due time and goes last, where a plain
    // ascending sort in SQLite would put NULL first.
    EXPECT_EQ(idsOf(firstValue(plannerTasksProvider)), (QStringList{"first", "a", "b", "late", "none"}));

    await(repository->saveEvent(event("e2", at(2025, 3, 10, 9))));
    await(repository->saveEvent(event("e1", at(2025, 3, 10, 9))));
    await(repository->saveEvent(event("e0", at(2025, 3, 11, 9))));
    // By start, and by id where starts are equal: e1 precedes e2 although it was saved later.
    EXPECT_EQ(idsOf(firstValue(plannerEventsProvider)), (QStringList{"e1", "e2", "e0"}));

    for (const auto& [id, started] :
         {std::pair{"f2", at(2025, 3, 1, 9)}, std::pair{"f1", at(2025, 3, 2, 9)}, std::pair{"f0", at(2025, 3, 1, 9)}})
        await(repository->saveFocusSession(FocusSession{QString::fromUtf8(id), FocusSessionKind::pomodoro, started,
                                                        std::chrono::minutes(25), std::chrono::minutes(25),
                                                        std::nullopt, std::nullopt}));
    // Sessions run the other way, newest first, but equal starts still go by ascending id, so f0
    // precedes f2.
    EXPECT_EQ(idsOf(firstValue(focusSessionsProvider)), (QStringList{"f1", "f0", "f2"}));
}

TEST_F(PlannerRepositoryTest, SaveEventKeepsTheStoredCreationTimeAndStampsNewOnesFromTheSystemClock)
{
    // The stamp must fall between two readings of the system clock. Both bounds are inclusive
    // since all three are whole seconds; a stamp from the container's clock would be in 2001 and
    // fail the lower one.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    await(repository->saveEvent(event("e1", at(2025, 3, 10, 9))));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(createdAt("planner_events", "e1"), before);
    EXPECT_LE(createdAt("planner_events", "e1"), after);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT skipped_days FROM planner_events")).isNull());

    // A value that no current clock could produce, so a fresh stamp on the next save cannot pass
    // for the kept one.
    exec(QStringLiteral("UPDATE planner_events SET created_at = 1000"));
    // Built anew under the same id, so it knows nothing of the stored creation time; the save has
    // to keep what the row holds.
    PlannerEvent edited = event("e1", at(2025, 3, 12, 14), QStringLiteral("Oral exam"));
    edited.repeatWeekly = true;
    edited.skippedDays = DateSet{QDate(2025, 3, 19)};
    edited.location = QStringLiteral("Room 4");
    await(repository->saveEvent(edited));
    EXPECT_EQ(createdAt("planner_events", "e1"), 1000);
    // Saving a known id replaces the row's contents instead of adding a second row.
    EXPECT_EQ(count("planner_events"), 1);
    const std::vector<PlannerEvent> stored = firstValue(plannerEventsProvider);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, "Oral exam");
    EXPECT_EQ(stored[0].start, at(2025, 3, 12, 14));
    EXPECT_EQ(stored[0].location, "Room 4");
    EXPECT_EQ(stored[0].skippedDays.values(), QList<QDate>{QDate(2025, 3, 19)});

    // Every column is written: a field cleared in the model is cleared in the row.
    edited.location.reset();
    edited.skippedDays = {};
    await(repository->saveEvent(edited));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT location FROM planner_events")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT skipped_days FROM planner_events")).isNull());
}

TEST_F(PlannerRepositoryTest, JunkInSkippedDaysKeepsTheGoodDatesAndTheNextSaveWritesThemCleaned)
{
    // Inserted with SQL, as the repository would write the dates cleaned and sorted.
    exec(QStringLiteral("INSERT INTO planner_events (id, title, kind, start_at, end_at, repeat_weekly, skipped_days, "
                        "created_at) VALUES ('e1', 'Lecture', 'lecture', ?, ?, 1, ?, 5)"),
         {at(2025, 3, 3, 9).toSecsSinceEpoch(), at(2025, 3, 3, 11).toSecsSinceEpoch(),
          QStringLiteral("2025-03-17,,bad, 2025-03-24,2025-03-10")});
    const std::vector<PlannerEvent> events = firstValue(plannerEventsProvider);
    ASSERT_EQ(events.size(), 1u);
    // 24 March is lost for the space before it. The remaining days keep their stored order until
    // they are written.
    EXPECT_EQ(events[0].skippedDays.values(), (QList<QDate>{QDate(2025, 3, 17), QDate(2025, 3, 10)}));

    // Saving the event just as it was read is enough to replace the stored text: the junk and 24
    // March are then gone from the row for good.
    await(repository->saveEvent(events[0]));
    EXPECT_EQ(scalar(QStringLiteral("SELECT skipped_days FROM planner_events")).toText(), "2025-03-10,2025-03-17");
    EXPECT_EQ(createdAt("planner_events", "e1"), 5);
}

// Global because a Qt message handler is a plain function pointer and cannot capture anything. It
// outlives a test, so it must be cleared before use.
QStringList plannerWarnings;

// Nothing is passed on to the previous handler: while this one is installed, other Qt messages
// disappear.
void keepPlannerWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("planner: skipped")))
        plannerWarnings << message;
}

TEST_F(PlannerRepositoryTest, AnUnreadableRowIsLeftOutOnceAndTheRestOfTheListShows)
{
    const qint64 start = at(2025, 3, 3, 9).toSecsSinceEpoch();
    // One bad column per row, with end_at readable throughout, so each row is left out for a known
    // reason. In "until" the start is fine and only repeat_until is not, which still costs the
    // whole row. QVariant lets start_at be a number or text.
    const struct {
        const char* id;
        QVariant startAt;
        QVariant repeatUntil;
    } events[] = {
        {"far", qint64(25'000'000'000'000), QVariant()},
        {"before", std::numeric_limits<qint64>::min() + 1, QVariant()},
        {"text", QStringLiteral("abc"), QVariant()},
        {"until", start, std::numeric_limits<qint64>::max()},
        {"good", start, QVariant()},
    };
    for (const auto& e : events) {
        // Bound as text for "abc", so the column really holds a string and not a converted number.
        const SqlValue startAt = e.startAt.typeId() == QMetaType::QString ? SqlValue(e.startAt.toString())
                                                                          : SqlValue(e.startAt.toLongLong());
        // An invalid QVariant turns into NULL, meaning no repeat-until.
        const SqlValue until = e.repeatUntil.isValid() ? SqlValue(e.repeatUntil.toLongLong()) : SqlValue();
        exec(QStringLiteral("INSERT INTO planner_events (id, title, kind, start_at, end_at, repeat_weekly, "
                            "repeat_until, created_at) VALUES (?, 'Lecture', 'lecture', ?, ?, 1, ?, 5)"),
             {QString::fromUtf8(e.id), startAt, start + 3600, until});
    }
    // Tasks get the same treatment through due_at: the two extremes of qint64 would overflow once
    // turned into milliseconds.
    for (const auto& [id, due] : {std::pair{"max", std::numeric_limits<qint64>::max()},
                                  std::pair{"min", std::numeric_limits<qint64>::min()}, std::pair{"ok", start}})
        exec(QStringLiteral("INSERT INTO planner_tasks (id, title, due_at, due_has_time, priority, done, created_at) "
                            "VALUES (?, 'T', ?, 1, 'normal', 0, 5)"),
             {QString::fromUtf8(id), due});

    plannerWarnings.clear();
    // Installed before the first listen, since the rows are read and reported from then on.
    const QtMessageHandler previous = qInstallMessageHandler(keepPlannerWarnings);
    std::vector<PlannerEvent> shown;
    // Kept through the save below, so the second reading belongs to the same running list and not
    // to a new one.
    ProviderSubscription subscription = container->listen(
        plannerEventsProvider,
        [&](const auto&, const AsyncValue<std::vector<PlannerEvent>>& next) {
            if (next.hasValue())
                shown = next.value();
        },
        true);
    EXPECT_TRUE(spinUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(idsOf(shown), QStringList{"good"});
    // Read while the handler is still in place, so the two bad tasks are counted as well.
    EXPECT_EQ(idsOf(firstValue(plannerTasksProvider)), QStringList{"ok"});
    // A change of the table reads the rows again: the bad ones are not reported again.
    await(repository->saveEvent(event("later", at(2025, 3, 4, 9))));
    // Two events, "good" and "later", prove that the table was read a second time, with the four
    // bad rows still in it.
    EXPECT_TRUE(spinUntil([&] { return shown.size() == 2; }));
    // The checks since the installation are EXPECT and not ASSERT: an early return would leave the
    // handler in place for later tests.
    qInstallMessageHandler(previous);
    // Four events and two tasks. Reporting again on the second reading would make it ten.
    EXPECT_EQ(plannerWarnings.size(), 6) << plannerWarnings.join(u'\n').toStdString();
}

TEST_F(PlannerRepositoryTest, DeleteEventWithOrWithoutItsTasksIsOneTransaction)
{
    // The event is saved first, so the three tasks refer to an event that exists.
    const auto seed = [&](const QString& id) {
        await(repository->saveEvent(event(id, at(2025, 6, 1, 9))));
        await(repository->insertTasks({task(id + "-1", std::nullopt, at(2025, 1, 1), id),
                                       task(id + "-2", std::nullopt, at(2025, 1, 1), id),
                                       task(id + "-3", std::nullopt, at(2025, 1, 1), id)}));
    };
    seed("keep");
    await(repository->deleteEvent(QStringLiteral("keep")));
    EXPECT_EQ(count("planner_events"), 0);
    EXPECT_EQ(count("planner_tasks"), 3);
    // Without the flag the tasks survive and lose their link, instead of pointing at a deleted
    // event.
    EXPECT_EQ(count("planner_tasks", QStringLiteral("event_id IS NULL")), 3);

    seed("drop");
    await(repository->deleteEvent(QStringLiteral("drop"), true));
    EXPECT_EQ(count("planner_events"), 0);
    EXPECT_EQ(count("planner_tasks"), 3); // only the unlinked ones of the first event

    // The event's delete fails after its tasks went: both roll back.
    seed("guarded");
    // Makes the delete of the event itself fail while deletes of tasks still work, which is the
    // only way to see a half-done deletion. Being temporary, the trigger belongs to the connection
    // and not to the stored schema.
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_event_delete BEFORE DELETE ON planner_events "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(await(repository->deleteEvent(QStringLiteral("guarded"), true)), SqlException);
    EXPECT_EQ(count("planner_events", QStringLiteral("id = 'guarded'")), 1);
    // Still linked, so the tasks were neither deleted nor cut loose.
    EXPECT_EQ(count("planner_tasks", QStringLiteral("event_id = 'guarded'")), 3);
}

TEST_F(PlannerRepositoryTest, TasksAreInsertedAllOrNoneAndSavedWhole)
{
    // Occupies the id that the middle task of the batch will collide with.
    await(repository->saveTask(task("t2", std::nullopt, at(2025, 1, 1))));
    EXPECT_THROW(await(repository->insertTasks({task("t1", std::nullopt, at(2025, 1, 1)),
                                                task("t2", std::nullopt, at(2025, 1, 1)),
                                                task("t3", std::nullopt, at(2025, 1, 1))})),
                 SqlException);
    // t1 was acceptable on its own and came before the collision, but is gone too; only the t2
    // saved earlier remains. insertTasks refuses an existing id, whereas saveTask overwrites it.
    EXPECT_EQ(count("planner_tasks"), 1);

    // A save overwrites every column, created_at too.
    PlannerTask edited = task("t2", at(2025, 4, 1, 10), at(2024, 12, 24));
    edited.dueHasTime = true;
    edited.priority = TaskPriority::high;
    edited.reminderMinutes = 15;
    await(repository->saveTask(edited));
    const std::vector<PlannerTask> tasks = firstValue(plannerTasksProvider);
    ASSERT_EQ(tasks.size(), 1u);
    // The opposite of events: the caller's creation time wins, so 1 January 2025 becomes 24
    // December 2024.
    EXPECT_EQ(tasks[0].createdAt, at(2024, 12, 24));
    EXPECT_EQ(tasks[0].dueAt, at(2025, 4, 1, 10));
    EXPECT_TRUE(tasks[0].dueHasTime);
    EXPECT_EQ(tasks[0].priority, TaskPriority::high);
    EXPECT_EQ(tasks[0].reminderMinutes, 15);
}

TEST_F(PlannerRepositoryTest, SetTaskDoneStampsFromTheSystemClockAndClears)
{
    PlannerTask t = task("t1", at(2025, 4, 1), at(2025, 1, 1));
    t.notes = QStringLiteral("chapter 3");
    await(repository->saveTask(t));
    // The columns that marking a task done must leave alone; done and completed_at are absent
    // because they are meant to change.
    const QString otherColumns = QStringLiteral("SELECT title, notes, due_at, priority, created_at FROM planner_tasks");
    const SqlRows untouched = query(otherColumns);

    for (int round = 0; round < 2; ++round) { // done again stamps again
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        await(repository->setTaskDone(QStringLiteral("t1"), true));
        const qint64 stamp = scalar(QStringLiteral("SELECT completed_at FROM planner_tasks")).toInteger();
        // Only bounds are checked, not that the second stamp differs from the first, as both
        // rounds may fall within the same second.
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());
        EXPECT_EQ(scalar(QStringLiteral("SELECT done FROM planner_tasks")).toInteger(), 1);
    }
    await(repository->setTaskDone(QStringLiteral("t1"), false));
    // Taking the mark back clears the stamp too, so a task that is not done has no completion
    // time.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT completed_at FROM planner_tasks")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT done FROM planner_tasks")).toInteger(), 0);
    const SqlRows after = query(otherColumns);
    // Five is the number of columns in the query above; the two have to change together.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(after.at(0, column), untouched.at(0, column)) << column;

    await(repository->setTaskDone(QStringLiteral("missing"), true)); // changes nothing, no failure
    await(repository->deleteTask(QStringLiteral("t1")));
    EXPECT_EQ(count("planner_tasks"), 0);
}

TEST_F(PlannerRepositoryTest, SubjectsAreWrittenAndDeletedWithoutTheirRows)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const Subject maths = await(repository->insertSubject(QStringLiteral("Maths"), 0xFF2266AAu));
    // The repository makes the id itself: a random UUID of 36 characters, so without the braces
    // that QUuid's default text form adds.
    EXPECT_EQ(QUuid::fromString(maths.id).version(), QUuid::Random);
    EXPECT_EQ(maths.id.size(), 36);
    EXPECT_GE(createdAt("subjects", maths.id), before);
    // The colour is above the signed 32-bit range and must be stored as the positive number
    // 4280444586, not wrapped to a negative one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT color_argb FROM subjects")).toInteger(), 0xFF2266AA);

    // A marker that shows whether the update touches the creation time; it must still be 77
    // afterwards.
    exec(QStringLiteral("UPDATE subjects SET created_at = 77"));
    await(repository->updateSubject(Subject{maths.id, QStringLiteral("Analysis"), 0xFF000000u, std::nullopt}));
    const std::vector<Subject> subjects = firstValue(subjectsProvider);
    ASSERT_EQ(subjects.size(), 1u);
    EXPECT_EQ(subjects[0].name, "Analysis");
    EXPECT_EQ(subjects[0].colorArgb, 0xFF000000u);
    EXPECT_EQ(createdAt("subjects", maths.id), 77);

    PlannerEvent lecture = event("e1", at(2025, 3, 3, 9));
    lecture.subjectId = maths.id;
    await(repository->saveEvent(lecture));
    PlannerTask homework = task("t1", std::nullopt, at(2025, 1, 1));
    homework.subjectId = maths.id;
    await(repository->saveTask(homework));
    // Names both the subject and the task, so it is saved after them. The durations have fractions
    // of a second to show the rounding.
    await(repository->saveFocusSession(FocusSession{"f1", FocusSessionKind::pomodoro, at(2025, 3, 3, 9),
                                                    std::chrono::milliseconds(1499900),
                                                    std::chrono::milliseconds(600999), maths.id, "t1"}));
    // Cut down to whole seconds, not rounded: 1499.9 gives 1499 and 600.999 gives 600.
    EXPECT_EQ(scalar(QStringLiteral("SELECT planned_seconds FROM focus_sessions")).toInteger(), 1499);
    EXPECT_EQ(scalar(QStringLiteral("SELECT actual_seconds FROM focus_sessions")).toInteger(), 600);

    await(repository->deleteSubject(maths.id));
    EXPECT_EQ(count("subjects"), 0);
    // One row in each table referred to the subject. Each is still there with its subject_id set
    // to NULL.
    for (const char* table : {"planner_events", "planner_tasks", "focus_sessions"}) {
        EXPECT_EQ(count(QString::fromUtf8(table)), 1) << table;
        EXPECT_EQ(count(QString::fromUtf8(table), QStringLiteral("subject_id IS NULL")), 1) << table;
    }
    // Deleting the task unlinks the session recorded for it.
    await(repository->deleteTask(QStringLiteral("t1")));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT task_id FROM focus_sessions")).isNull());
}

TEST_F(PlannerRepositoryTest, ListsFollowWritesMadeOnAnotherConnection)
{
    std::vector<Subject> shown;
    // Counted because the first list is empty, and its content alone could not be told from
    // nothing having arrived.
    int emissions = 0;
    ProviderSubscription subscription = container->listen(
        subjectsProvider,
        [&](const auto&, const AsyncValue<std::vector<Subject>>& next) {
            if (next.hasValue()) {
                shown = next.value();
                ++emissions;
            }
        },
        true);
    // The first reading has to be over before the row is written, otherwise it could already
    // contain the row and no second query would be proved.
    ASSERT_TRUE(spinUntil([&] { return emissions == 1; }));
    EXPECT_TRUE(shown.empty());

    // As planner sync does: rows arrive without the repository, and the database is told which
    // table changed. The list runs its query again instead of keeping what it had.
    auto other = openDatabase();
    // The table named here is for this connection's own listeners; db is told separately below.
    await(other->customStatement(
        QStringLiteral("INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s1', 'History', 0, 0)"), {},
        {{QStringLiteral("subjects"), UpdateKind::insert}}));
    await(other->close());
    // This is what makes the subject list on db run its query again.
    db->notifyTableUpdates({{QStringLiteral("subjects"), UpdateKind::insert}});
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0].name, "History");
}

TEST_F(PlannerRepositoryTest, SubjectsByIdIsEmptyUntilTheListArrives)
{
    exec(QStringLiteral("INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s1', 'Art', 5, 0)"));
    // Keeps each value in turn, because the point is the first one as well as the last. The
    // provider gives a plain hash, so loading shows up as an empty one.
    std::vector<QHash<QString, Subject>> seen;
    ProviderSubscription subscription = container->listen(
        subjectsById, [&](const auto&, const QHash<QString, Subject>& next) { seen.push_back(next); }, true);
    // The final true in the listen call has the callback run at once, so a value is present before
    // any waiting.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().isEmpty()); // still loading
    // Looks at the latest value and not at a count, as the number of updates on the way is not
    // fixed.
    ASSERT_TRUE(spinUntil([&] { return !seen.back().isEmpty(); }));
    EXPECT_EQ(seen.back().value("s1").name, "Art");
    EXPECT_EQ(seen.back().value("s1").colorArgb, 5u);
}

} // namespace
} // namespace brivane
