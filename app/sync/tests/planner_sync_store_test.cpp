/*
 * Checks the planner sync store against real SQLite files. Local edits reach planner_outbox
 * through database triggers, buildPlannerOps turns that queue into ops, acknowledgePlannerOps
 * clears it up to a sequence number, and applyPlannerChanges writes a pulled page with the
 * applying flag raised so that the triggers queue nothing. The row in planner_sync with enabled,
 * applying and rev is the state all of these share, so most tests end by reading it. A table of
 * cases covers the ordinary rules, SQL triggers inject failures, and the last two tests work as a
 * pair in which one process is killed in the middle of an apply and the other looks at the
 * database it left.
 */
#include "app/core/tests/database_fixture.h"
#include "app/sync/planner_sync_store.h"
#include "app/sync/tests/kill_helper.h"

#include <cstdio>

namespace brivane::testing {
namespace {

RowJson json(const std::string& text)
{
    return RowJson::parse(text);
}

// A change without a payload and a change marked deleted are separate inputs, and both must remove
// the row. Leaving payload empty keeps the field unset, which is not the same as a JSON null.
PlannerChange change(const char* entity, const char* id, std::optional<std::string> payload, bool deleted = false)
{
    PlannerChange c;
    c.entity = QLatin1String(entity);
    c.id = QLatin1String(id);
    c.deleted = deleted;
    if (payload)
        c.payload = json(*payload);
    return c;
}

// The id inside the payload is deliberately not the row's: rows must be stored under the id of the
// change. Times are milliseconds here, while the tables hold seconds, so a created_at of 2 goes
// out as 2000. The name is pasted in unescaped and must not contain quotes.
std::string subjectPayload(const char* name)
{
    return std::string(R"({"id":"ignored","name":")") + name + R"(","colorArgb":7,"createdAt":1700000000000})";
}

// A complete event of one hour (1700003600000 less 1700000000000 is 3600000 ms). The subject is
// the part that varies, so a case can point it at a row that does not exist.
std::string eventPayload(const char* subjectId)
{
    return std::string(R"({"title":"Exam","kind":"exam","subjectId":")") + subjectId +
        R"(","startAt":1700000000000,"endAt":1700003600000,"allDay":false,"location":null,"notes":null,)"
        R"("repeatWeekly":false,"repeatUntil":null,"skippedDays":null,"reminderMinutes":null,"createdAt":0})";
}

// A null pointer becomes an explicit JSON null rather than a missing key. The case about emptied
// fields depends on this: notes, due date and the rest arrive as null and must clear the local
// columns.
std::string taskPayload(const char* title, const char* subjectId = nullptr, const char* eventId = nullptr)
{
    auto text = [](const char* value) { return value ? std::string("\"") + value + "\"" : std::string("null"); };
    return std::string(R"({"title":")") + title + R"(","notes":null,"subjectId":)" + text(subjectId) +
        R"(,"eventId":)" + text(eventId) +
        R"(,"dueAt":null,"dueHasTime":false,"priority":"normal","done":false,"completedAt":null,)"
        R"("reminderMinutes":null,"createdAt":1700000000000})";
}

// Raises the flag directly instead of calling enablePlannerSync, so rows that already exist are
// not queued. In a case's setup, what stands before this statement stays out of the outbox and
// what follows it is queued by the triggers.
const char* kEnable = "UPDATE planner_sync SET enabled = 1 WHERE id = 1";
const char* kTaskT1 = "INSERT INTO planner_tasks (id, title, created_at) VALUES ('t1', 'Read', 0)";

class PlannerStoreTest : public DatabaseTest {
public:
    // The cases of the table reach these through a reference.
    using DatabaseTest::count;
    using DatabaseTest::exec;

    void SetUp() override
    {
        DatabaseTest::SetUp();
        store = std::make_unique<PlannerSyncStore>(db);
    }

    // Runs the statements one by one in the order given, and that order decides the sequence
    // numbers the triggers hand out.
    void run(const QStringList& statements)
    {
        for (const QString& sql : statements)
            exec(sql);
    }
    // "seq,entity,id,op;..." of rows, columns joined by ",".
    QString rowsText(const QString& sql)
    {
        QStringList lines;
        for (const SqlRow row : query(sql)) {
            QStringList cells;
            // NULL is spelled out so that an emptied column can be told from an empty text.
            for (int i = 0; i < row.columnCount(); ++i)
                cells.append(row.value(i).isNull() ? QStringLiteral("null") : row.value(i).toText());
            lines.append(cells.join(u','));
        }
        return lines.join(u';');
    }
    // Writes a batch as its ops joined by " | ", then "@" and the highest sequence number it
    // covers. An empty batch therefore reads " @0", with the leading space. Payloads are dumped as
    // they are, so the expected texts also fix the order of the keys.
    QString opsText(const PlannerOpBatch& batch)
    {
        QStringList parts;
        for (const PlannerOp& op : batch.ops) {
            QString part = (op.isDelete ? QStringLiteral("delete ") : QStringLiteral("upsert ")) + op.entity +
                QLatin1Char(' ') + op.id;
            if (op.payload)
                part += QLatin1Char(' ') + QString::fromStdString(op.payload->dump());
            parts.append(part);
        }
        return parts.join(QStringLiteral(" | ")) + QStringLiteral(" @") + QString::number(batch.maxSeq);
    }

    std::unique_ptr<PlannerSyncStore> store;
};

// One row of the table: setup runs on a fresh database, outcome does the work and describes the
// result as text, and that text must equal expected. Comparing text lets a single table hold both
// outgoing and incoming cases.
struct StoreCase {
    const char* name;
    QStringList setup;
    std::function<QString(PlannerStoreTest&, PlannerSyncStore&)> outcome;
    QString expected;
};

TEST_F(PlannerStoreTest, TurnsTheOutboxIntoOpsAndAppliesPulledPages)
{
    auto built = [](PlannerStoreTest& t, PlannerSyncStore& s) { return t.opsText(await(s.buildPlannerOps())); };
    // Returns the outcome for a pulled page: apply it, then give the rows, the stored revision and
    // the size of the outbox in one line. The inner function copies its values, because the
    // arguments are gone by the time the case runs.
    auto applied = [](QList<PlannerChange> changes, qint64 rev, QString sql) {
        return [changes, rev, sql](PlannerStoreTest& t, PlannerSyncStore& s) {
            await(s.applyPlannerChanges(changes, rev));
            return t.rowsText(sql) + QStringLiteral(" rev ") + QString::number(await(s.readPlannerSyncRev())) +
                QStringLiteral(" outbox ") + QString::number(t.count(QStringLiteral("planner_outbox")));
        };
    };
    const QString tasks = QStringLiteral("SELECT id, title, subject_id, event_id FROM planner_tasks ORDER BY id");
    // Fills the queue directly with sequence numbers 1 to 1000 for t1 to t1000, without going
    // through the triggers. Deletes need no task rows behind them.
    const QString fillOutbox =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO planner_outbox (entity, entity_id, op) SELECT 'task', 't' || i, 'delete' FROM n");

    // In the case about places, the subject is queued as 1, the task as 2 and the renamed subject
    // as 3. The subject keeps its latest place, so the task goes out first and the batch ends at
    // 3. An op carries the row as it is when the batch is built, not as it was when it was queued,
    // which is why a delete followed by a new insert goes out as an upsert and an upsert of a
    // vanished row as a delete.
    const std::vector<StoreCase> cases{
        {"an upsert then a delete goes out as one delete",
         {kEnable, kTaskT1, "DELETE FROM planner_tasks WHERE id = 't1'"},
         built,
         "delete task t1 @2"},
        {"a delete then an upsert goes out as the current row",
         {kEnable, kTaskT1, "DELETE FROM planner_tasks WHERE id = 't1'",
          "INSERT INTO planner_tasks (id, title, created_at) VALUES ('t1', 'Read again', 0)"},
         built,
         R"(upsert task t1 {"id":"t1","title":"Read again","notes":null,"subjectId":null,"eventId":null,)"
         R"("dueAt":null,"dueHasTime":false,"priority":"normal","done":false,"completedAt":null,)"
         R"("reminderMinutes":null,"createdAt":0} @3)"},
        {"an upsert of a row that is gone goes out as a delete",
         {"INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('event', 'e-gone', 'upsert'), "
          "('notes', 'x', 'upsert')"},
         built,
         "delete event e-gone | delete notes x @2"},
        {"pairs keep the place of their latest row; subjects leave their folder behind",
         {"INSERT INTO folders (id, name, created_at) VALUES ('f1', 'School', 0)", kEnable,
          "INSERT INTO subjects (id, name, color_argb, folder_id, created_at) VALUES ('s1', 'Maths', 5, 'f1', 2)",
          kTaskT1, "UPDATE subjects SET name = 'Algebra' WHERE id = 's1'"},
         built,
         R"(upsert task t1 {"id":"t1","title":"Read","notes":null,"subjectId":null,"eventId":null,)"
         R"("dueAt":null,"dueHasTime":false,"priority":"normal","done":false,"completedAt":null,)"
         R"("reminderMinutes":null,"createdAt":0} | upsert subject s1 {"id":"s1","name":"Algebra",)"
         R"("colorArgb":5,"createdAt":2000} @3)"},
        {"seq 1 to 1000 go in batches of 400",
         {fillOutbox},
         [](PlannerStoreTest&, PlannerSyncStore& s) {
             const PlannerOpBatch first = await(s.buildPlannerOps());
             // Acknowledging up to 400 removes exactly the rows the first batch covered, so the
             // next one begins at t401 and ends at 800. Without this step the second build would
             // find the same rows again.
             await(s.acknowledgePlannerOps(first.maxSeq));
             const PlannerOpBatch second = await(s.buildPlannerOps());
             return QStringLiteral("%1 %2 %3 | %4 %5 %6")
                 .arg(first.maxSeq)
                 .arg(first.ops.size())
                 .arg(first.ops.first().id)
                 .arg(second.maxSeq)
                 .arg(second.ops.size())
                 .arg(second.ops.first().id);
         },
         "400 400 t1 | 800 400 t401"},
        {"an empty outbox gives an empty batch", {kEnable}, built, " @0"},
        {"a pulled subject keeps the local folder; a new one has none",
         {"INSERT INTO folders (id, name, created_at) VALUES ('f1', 'School', 0)",
          "INSERT INTO subjects (id, name, color_argb, folder_id, created_at) VALUES ('s1', 'Maths', 5, 'f1', 0)"},
         applied({change("subject", "s1", subjectPayload("Algebra")), change("subject", "s2", subjectPayload("Art"))},
                 4, QStringLiteral("SELECT id, name, color_argb, folder_id FROM subjects ORDER BY id")),
         "s1,Algebra,7,f1;s2,Art,7,null rev 4 outbox 0"},
        {"references to rows missing here are dropped; rows of the same page count",
         {"INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s1', 'Maths', 5, 0)"},
         applied({change("task", "t1", taskPayload("A", "s1", "e-missing")),
                  change("task", "t2", taskPayload("B", "s-missing", "e1")), change("event", "e1", eventPayload("s9")),
                  change("task", "t3", taskPayload("C", "s2")), change("subject", "s2", subjectPayload("Art"))},
                 9, tasks),
         "t1,A,s1,null;t2,B,null,e1;t3,C,s2,null rev 9 outbox 0"},
        {"what another device emptied is emptied here, references that went missing too",
         {"INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s1', 'Maths', 5, 0)",
          "INSERT INTO planner_events (id, title, kind, start_at, end_at, created_at) VALUES ('e1', 'X', 'c', 0, 1, 0)",
          "INSERT INTO planner_tasks (id, title, notes, subject_id, event_id, due_at, completed_at, reminder_minutes, "
          "created_at) VALUES ('t1', 'Read', 'pages 4-9', 's1', 'e1', 100, 200, 15, 0)"},
         applied({change("task", "t1", taskPayload("Read", "s-missing", nullptr))}, 6,
                 QStringLiteral("SELECT id, title, notes, subject_id, event_id, due_at, completed_at, reminder_minutes "
                                "FROM planner_tasks")),
         "t1,Read,null,null,null,null,null,null rev 6 outbox 0"},
        {"a waiting local change wins and the revision still moves",
         {kEnable, kTaskT1},
         applied({change("task", "t1", taskPayload("Server")), change("task", "t2", taskPayload("New"))}, 12, tasks),
         "t1,Read,null,null;t2,New,null,null rev 12 outbox 1"},
        {"no payload, or deleted, removes the row; other entities are ignored",
         {"INSERT INTO planner_tasks (id, title, created_at) VALUES ('t1', 'A', 0), ('t2', 'B', 0), ('t3', 'C', 0)"},
         applied({change("task", "t1", std::nullopt), change("task", "t2", taskPayload("B"), true),
                  change("notes", "t3", taskPayload("X")), change("notes", "t3", std::nullopt)},
                 3, tasks),
         "t3,C,null,null rev 3 outbox 0"},
        {"an unreadable change is skipped and the rest land",
         {},
         applied({change("task", "t1", R"({"title":null,"createdAt":0})"), change("task", "t2", taskPayload("Ok")),
                  change("task", "t3", R"({"title":"Wrong","createdAt":"soon"})")},
                 5, tasks),
         "t2,Ok,null,null rev 5 outbox 0"},
        {"applying while sync is on queues nothing",
         {kEnable},
         applied({change("subject", "s1", subjectPayload("Art")), change("task", "t1", taskPayload("A", "s1"))}, 2,
                 tasks),
         "t1,A,s1,null rev 2 outbox 0"},
        {"enabling queues every row, subjects first, and a second enable changes nothing",
         {"INSERT INTO planner_tasks (id, title, created_at) VALUES ('t1', 'A', 0)",
          "INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s1', 'Maths', 5, 0)",
          "INSERT INTO focus_sessions (id, kind, started_at, planned_seconds, actual_seconds) "
          "VALUES ('f1', 'focus', 0, 60, 60)",
          "INSERT INTO planner_events (id, title, kind, start_at, end_at, created_at) VALUES ('e1', 'X', 'c', 0, 1, 0)"},
         [](PlannerStoreTest& t, PlannerSyncStore& s) {
             // Sync was off while the setup ran, so the triggers queued nothing and the first four
             // outbox rows come from this call. Subjects go first because events and tasks can
             // refer to them.
             await(s.enablePlannerSync());
             // A revision other than 0, so that a second enable which started over would show in
             // the result.
             t.exec(QStringLiteral("UPDATE planner_sync SET rev = 30 WHERE id = 1"));
             // Queued by the trigger as number 5 now that sync is on. It is a second row for t1:
             // the outbox keeps both, and they are merged when a batch is built.
             t.exec(QStringLiteral("UPDATE planner_tasks SET title = 'B'"));
             await(s.enablePlannerSync());
             return t.rowsText(QStringLiteral("SELECT seq, entity, entity_id, op FROM planner_outbox ORDER BY seq")) +
                 QStringLiteral(" | ") + t.rowsText(QStringLiteral("SELECT enabled, applying, rev FROM planner_sync"));
         },
         "1,subject,s1,upsert;2,event,e1,upsert;3,task,t1,upsert;4,focus,f1,upsert;5,task,t1,upsert | 1,0,30"},
        {"disabling forgets the queue and the revision and keeps the rows",
         {kEnable, kTaskT1, "UPDATE planner_sync SET rev = 8 WHERE id = 1"},
         [](PlannerStoreTest& t, PlannerSyncStore& s) {
             await(s.disablePlannerSync());
             // An edit after switching off must leave the outbox empty, which shows that the
             // triggers have gone quiet and not merely that the queue was cleared once.
             t.exec(QStringLiteral("UPDATE planner_tasks SET title = 'B'"));
             return QStringLiteral("%1 %2 | ")
                        .arg(t.count(QStringLiteral("planner_outbox")))
                        .arg(t.count(QStringLiteral("planner_tasks"))) +
                 t.rowsText(QStringLiteral("SELECT enabled, applying, rev FROM planner_sync"));
         },
         "0 1 | 0,0,0"},
    };
    int index = 0;
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a new database of its own.
        await(db->close());
        // The index is raised before use, so the folders are case1, case2 and so on, all inside
        // the fixture's temporary folder.
        const QString own = folder.path() + QStringLiteral("/case%1").arg(++index);
        QDir(own).mkpath(QStringLiteral("tmp"));
        db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(own)));
        // The previous store was made for the database that has just been closed, so it has to be
        // replaced together with db. The fixture's own helpers work on db and follow by
        // themselves.
        store = std::make_unique<PlannerSyncStore>(db);
        run(c.setup);
        // An expectation rather than an assertion, so one failing case does not hide the ones
        // after it; the trace above names the case.
        EXPECT_EQ(c.outcome(*this, *store), c.expected);
    }
}

TEST_F(PlannerStoreTest, ADatabaseErrorRollsThePageBackWithApplyingDown)
{
    // Starting from revision 3 makes the rollback visible: neither 99 nor 0 would pass the check
    // below.
    exec(QStringLiteral("UPDATE planner_sync SET enabled = 1, rev = 3 WHERE id = 1"));
    // The revision cannot be stored: the writes of the page must go with it.
    exec(QStringLiteral("CREATE TRIGGER planner_rev_fault BEFORE UPDATE OF rev ON planner_sync WHEN new.rev = 99 "
                        "BEGIN SELECT RAISE(ABORT, 'disk gone'); END"));
    const QList<PlannerChange> changes{change("task", "t1", taskPayload("A")), change("task", "t2", taskPayload("B"))};
    // The failure has to reach the caller. This differs from a single refused row, which is
    // skipped: without its revision the page as a whole cannot count as applied.
    EXPECT_THROW(await(store->applyPlannerChanges(changes, 99)), SqlException);
    EXPECT_EQ(count(QStringLiteral("planner_tasks")), 0);
    // The applying flag must come down with the rollback. If it stayed up, later local edits would
    // never be queued.
    EXPECT_EQ(rowsText(QStringLiteral("SELECT enabled, applying, rev FROM planner_sync")), QStringLiteral("1,0,3"));
    // The triggers work again at once.
    exec(QLatin1String(kTaskT1));
    // The trigger queues a row only with enabled at 1 and applying at 0, so this checks the flag
    // through its effect.
    EXPECT_EQ(count(QStringLiteral("planner_outbox")), 1);
}

TEST_F(PlannerStoreTest, ARowTheDatabaseRefusesIsSkippedAndTheRestOfALongPageLands)
{
    // Refuses a row by its title, which stands for any single row the database will not take.
    exec(QStringLiteral("CREATE TRIGGER planner_refuse BEFORE INSERT ON planner_tasks WHEN new.title = 'Bad' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // More changes than one batch holds; the refused row sits in a later batch than the subject
    // the tasks point at.
    QList<PlannerChange> changes{change("subject", "s1", subjectPayload("Maths"))};
    // With the subject in front this makes 251 changes, and t180 is the 182nd of them.
    for (int i = 0; i < 250; ++i) {
        const std::string id = "t" + std::to_string(i);
        changes.append(change("task", id.c_str(), taskPayload(i == 180 ? "Bad" : "Fine", "s1")));
    }
    await(store->applyPlannerChanges(changes, 7));
    // 250 tasks less the refused one. The other tasks that shared a batch with t180 must land too,
    // so a refusal may not cost the whole batch.
    EXPECT_EQ(count(QStringLiteral("planner_tasks")), 249);
    EXPECT_EQ(count(QStringLiteral("planner_tasks"), QStringLiteral("id = 't180'")), 0);
    // Every task that landed still points at the subject, although the subject was written in an
    // earlier batch than many of them.
    EXPECT_EQ(count(QStringLiteral("planner_tasks"), QStringLiteral("subject_id = 's1'")), 249);
    EXPECT_EQ(count(QStringLiteral("subjects")), 1);
    // The page counts as done despite the skipped row: the revision moves to 7, so the same page
    // is not asked for again.
    EXPECT_EQ(rowsText(QStringLiteral("SELECT applying, rev FROM planner_sync")), QStringLiteral("0,7"));
}

TEST_F(PlannerStoreTest, ThePendingCountFollowsPlannerWrites)
{
    exec(QLatin1String(kEnable));
    QList<int> counts;
    auto subscription = store->watchPlannerPendingCount().listen([&](int n) { counts.append(n); });
    // Waits for the first value before writing anything. Otherwise the insert could be part of the
    // first report, and the sizes checked below would be off by one.
    ASSERT_TRUE(spinUntil([&] { return counts == QList<int>{0}; }));
    // A planner write as the planner reports it: the trigger's outbox row counts through the rules.
    exec(QLatin1String(kTaskT1), {}, {TableUpdate{QStringLiteral("planner_tasks"), UpdateKind::insert}});
    ASSERT_TRUE(spinUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts.last(), 1);
    // The batch is built first, and its highest number is then acknowledged. That empties the
    // outbox, and the watcher must hear of it without any table being reported by hand.
    await(store->acknowledgePlannerOps(await(store->buildPlannerOps()).maxSeq));
    ASSERT_TRUE(spinUntil([&] { return counts.size() == 3; }));
    EXPECT_EQ(counts.last(), 0);
}

// Shared by both halves of the kill test: the helper writes pages of this size and the other test
// expects exactly this many rows in each page it finds.
constexpr int kKillPageTasks = 1500;

// The helper half of the kill test: applies page after page into the folder it is given until
// it is killed. Skipped in ordinary runs.
TEST(PlannerStoreKill, HelperAppliesUntilKilled)
{
    // The variable is set by the test that starts the helper. In an ordinary run it is empty and
    // the endless loop below is never entered.
    const QString folder = qEnvironmentVariable("BRIVANE_PLANNER_KILL_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the helper of KilledInMidApplyReopensWithApplyingDown";
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder)));
    PlannerSyncStore store(db);
    // Has no end condition: only being killed, or an error, stops it.
    for (int round = 0;; ++round) {
        QList<PlannerChange> changes;
        for (int i = 0; i < kKillPageTasks; ++i) {
            // The round is part of the id, as in p0-0 to p0-1499 and then p1-0, so rows from
            // different pages never collide and can be grouped by page afterwards.
            const std::string id = "p" + std::to_string(round) + "-" + std::to_string(i);
            changes.append(change("task", id.c_str(), taskPayload("T")));
        }
        // Announces the page before applying it. The flush matters because output to a pipe is
        // held in a buffer, and the line would otherwise not leave the process while the apply is
        // under way.
        std::printf("applying %d\n", round);
        std::fflush(stdout);
        // Round 0 stores revision 1, so the stored revision always equals the number of pages that
        // were finished.
        await(store.applyPlannerChanges(changes, round + 1));
    }
}

TEST(PlannerStoreKill, KilledInMidApplyReopensWithApplyingDown)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("tmp"));
    {
        auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
        // With sync on, the applied rows would be queued if the applying flag were not respected.
        // That is what gives the outbox check at the end its meaning.
        await(db->customStatement(QStringLiteral("UPDATE planner_sync SET enabled = 1 WHERE id = 1"), {}, {}));
        // Closed before the helper starts, so that the helper has the file to itself.
        await(db->close());
    }
    // A fatal assertion inside a called function only leaves that function. This wrapper makes the
    // test stop as well when the helper could not be started or killed as planned.
    ASSERT_NO_FATAL_FAILURE(killHelperWhileApplying("BRIVANE_PLANNER_KILL_FOLDER", folder.path(),
                                                    "PlannerStoreKill.HelperAppliesUntilKilled"));

    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    const SqlRows flag = await(db->customSelect(QStringLiteral("SELECT applying, rev FROM planner_sync WHERE id = 1")));
    // The flag was up when the process died, but it was raised inside the transaction that never
    // committed, so reopening finds it down.
    EXPECT_EQ(flag.at(0, 0).toInteger(), 0);
    const qint64 rev = flag.at(0, 1).toInteger();
    // At least two whole pages were committed before the kill, so the checks below have something
    // to look at.
    EXPECT_GE(rev, 2);
    // Every page is there whole with its revision, or not at all.
    const SqlRows pages = await(db->customSelect(QStringLiteral(
        "SELECT substr(id, 1, instr(id, '-') - 1) AS page, count(*) FROM planner_tasks GROUP BY page ORDER BY page")));
    // The text before the hyphen names the page, so p12-7 belongs to p12. With revision 3 there
    // must be exactly p0, p1 and p2, and nothing of p3, the page that was cut off.
    EXPECT_EQ(pages.size(), rev);
    for (const SqlRow row : pages)
        EXPECT_EQ(row.value(1).toInteger(), kKillPageTasks) << row.value(0).toText().toStdString();
    // Neither the finished pages nor the interrupted one may leave anything queued, or this device
    // would send the server's own rows back to it.
    EXPECT_EQ(await(db->customSelect(QStringLiteral("SELECT count(*) FROM planner_outbox"))).at(0, 0).toInteger(), 0);
    await(db->close());
}

} // namespace
} // namespace brivane::testing
