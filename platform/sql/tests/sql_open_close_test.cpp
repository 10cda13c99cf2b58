// The schema check at the first request, watched queries, and closing.

#include "platform/sql/tests/test_database.h"

#include <QCoro/QCoroTimer>

#include <sqlite3.h>

namespace brivane::testing {
namespace {

using namespace std::chrono_literals;

// What the migration hooks did, in the order they ran. One log can serve several connections in
// turn, so its counts add up over all of them.
struct HookLog {
    // Attempts to create the schema, including those that failed afterwards.
    int creates = 0;
    std::vector<std::pair<int, int>> upgrades;
    // The version found by each opening before any migration; empty when the file had no schema
    // yet.
    std::vector<std::optional<int>> opensBefore;
};

// Replaces the default hooks with ones that record their calls. Each hook shares ownership of the
// log, so it does not depend on the test's own pointer.
MigrationStrategy loggingStrategy(std::shared_ptr<HookLog> log, bool failCreate = false)
{
    // The hooks run on the worker; the log is only read after the request that ran them.
    MigrationStrategy strategy = TestDatabase::defaultStrategy();
    // Taken out before the hook is replaced, so that the new hook can still run the default
    // creation.
    auto create = strategy.onCreate;
    strategy.onCreate = [log, create, failCreate](SqlMigrator& migrator) {
        ++log->creates;
        // The tables are created before the failure below, so there is something for the rollback
        // to undo.
        create(migrator);
        if (failCreate)
            throw SqlException(SqlFailure::migration, "interrupted");
    };
    strategy.onUpgrade = [log](SqlMigrator& migrator, int from, int to) {
        // Noted once for the whole upgrade; the steps then go one version at a time, so 3 to 5
        // runs as 3 to 4 and 4 to 5.
        log->upgrades.emplace_back(from, to);
        runStepByStep(migrator, from, to, [](SqlMigrator&, int v) { return v + 1; });
    };
    strategy.beforeOpen = [log](SqlMigrator& migrator, const OpeningDetails& details) {
        log->opensBefore.push_back(details.versionBefore);
        // SQLite keeps this setting per connection and not in the file, so each opening has to set
        // it again.
        migrator.execute("PRAGMA foreign_keys = ON");
    };
    return strategy;
}

TEST_F(SqlTest, SchemaIsCheckedOnceBeforeTheFirstRequestOfEachConnection)
{
    await(db->close());
    auto log = std::make_shared<HookLog>();
    db = open(loggingStrategy(log));
    // The first request sets off the check; by the time it is answered, the new file already
    // carries version 3.
    EXPECT_EQ(query("PRAGMA user_version").at(0, 0).toInteger(), 3);
    exec("INSERT INTO parent (id) VALUES ('x')");
    // Two requests have been served by now, but the schema was created once.
    EXPECT_EQ(log->creates, 1);
    EXPECT_EQ(log->opensBefore, (std::vector<std::optional<int>>{std::nullopt}));
    await(db->close());

    db = open(loggingStrategy(log), 5); // a newer schema: upgraded step by step
    EXPECT_EQ(query("PRAGMA user_version").at(0, 0).toInteger(), 5);
    EXPECT_EQ(log->upgrades, (std::vector<std::pair<int, int>>{{3, 5}}));
    // The hook is given the version from before the upgrade, 3, although the file is at 5 by then.
    EXPECT_EQ(log->opensBefore.back(), 3);
    await(db->close());

    db = open(loggingStrategy(log), 4); // older than the file: refused, file unchanged
    try {
        // Opening alone reports nothing; the refusal arrives with the first request.
        query("SELECT 1");
        ADD_FAILURE() << "downgrade accepted";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.kind(), SqlFailure::migration);
        EXPECT_TRUE(e.message().contains("only upgrade")) << e.message().toStdString();
    }
    await(db->close());
    // Opening at version 5 works again and needs no creation, so the refused attempt left the
    // file's version as it was.
    db = open(loggingStrategy(log), 5);
    EXPECT_EQ(query("PRAGMA user_version").at(0, 0).toInteger(), 5);
    EXPECT_EQ(log->creates, 1);
}

TEST_F(SqlTest, FailedCreateIsRolledBackWithItsVersionAndRetried)
{
    await(db->close());
    auto log = std::make_shared<HookLog>();
    db = open(loggingStrategy(log, true));
    EXPECT_THROW(query("SELECT 1"), SqlException);
    EXPECT_THROW(query("SELECT 1"), SqlException); // tried again, not remembered
    EXPECT_EQ(log->creates, 2);
    await(db->close());

    // The file is read through SQLite directly, since a request through the layer would start the
    // creation again.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // One row with two numbers: the objects in the schema and the stored version. Both must be 0,
    // as a version kept without its tables would stop the next opening from creating them.
    sqlite3_prepare_v2(raw,
                       "SELECT (SELECT count(*) FROM sqlite_master), (SELECT user_version FROM pragma_user_version)",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0);
    EXPECT_EQ(sqlite3_column_int(statement, 1), 0);
    sqlite3_finalize(statement);
    sqlite3_close(raw);

    db = open(loggingStrategy(log));
    // Ordering by rowid gives the order of creation, and the filter leaves out the objects SQLite
    // names itself, such as automatic indexes.
    EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"),
              QStringList({"parent", "child", "log", "parent_log"}));
}

// Collects what a watched query sends. The callbacks hold this object's address, so it must not be
// moved or copied while it is listening.
struct Emissions {
    std::vector<SqlRows> rows;
    std::vector<QString> errors;
    bool done = false;
    StreamSubscription subscription;
    void listen(Stream<SqlRows> stream)
    {
        subscription = stream.listen([this](const SqlRows& r) { rows.push_back(r); },
                                     [this](std::exception_ptr e) {
                                         // An exception_ptr can be examined only by rethrowing it.
                                         // Anything other than a SqlException is not handled here
                                         // and would leave the callback.
                                         try {
                                             std::rethrow_exception(e);
                                         } catch (const SqlException& x) {
                                             errors.push_back(x.message());
                                         }
                                     },
                                     [this] { done = true; });
    }
};

TEST_F(SqlTest, WatchedQueryEmitsAtOnceAndAfterWritesThatReachItsTables)
{
    Emissions children;
    children.listen(db->watchRows("SELECT id FROM child ORDER BY id", {}, {"child"}));
    Emissions logs;
    logs.listen(db->watchRows("SELECT count(*) FROM log", {}, {"log"}));
    // Both first results must be in before anything is written, or the counts below would have no
    // fixed starting point.
    ASSERT_TRUE(spinUntil([&] { return children.rows.size() == 1 && logs.rows.size() == 1; }));
    EXPECT_TRUE(children.rows[0].isEmpty());

    // Many writes while a run is under way give one more run, not one per write.
    exec("INSERT INTO parent (id) VALUES ('p')", {}, {{"parent", UpdateKind::insert}}); // log through the rule
    for (int i = 0; i < 5; ++i)
        await(db->insert(childTable(), {{"id", QString::number(i)}, {"parent_id", "p"}}));
    // Works as a barrier: requests are served in order, so re-runs sent earlier have passed
    // through the worker when this one is answered.
    query("SELECT 1");
    // The first result plus between one and five re-runs for the five inserts; how many are merged
    // depends on timing, so a range is checked.
    EXPECT_GE(children.rows.size(), 2u);
    EXPECT_LE(children.rows.size(), 6u);
    // However many runs were merged, the last one must see all five rows.
    EXPECT_EQ(children.rows.back().size(), 5);
    // One insert into parent logs one row and re-runs this query once; the inserts into child do
    // not concern it.
    EXPECT_EQ(logs.rows.size(), 2u);
    EXPECT_EQ(logs.rows.back().at(0, 0).toInteger(), 1);

    // A write reported for another table re-runs neither; a delete of the parent reaches child.
    const size_t before = children.rows.size();
    exec("INSERT INTO log (n) VALUES ('x')", {}, {{"log", UpdateKind::insert}});
    query("SELECT 1");
    EXPECT_EQ(children.rows.size(), before);
    exec("DELETE FROM parent", {}, {{"parent", UpdateKind::delete_}});
    query("SELECT 1");
    // The write names parent alone. The re-run comes from widening it to child, whose rows went
    // with their parent.
    EXPECT_EQ(children.rows.size(), before + 1);
    EXPECT_TRUE(children.rows.back().isEmpty());

    // Cancelling stops the emissions; closing ends the others.
    children.subscription.cancel();
    // Announces a change without writing one, which would be enough to re-run the query if it were
    // still being watched.
    db->notifyTableUpdates({{"child", UpdateKind::insert}});
    query("SELECT 1");
    EXPECT_EQ(children.rows.size(), before + 1);
    await(db->close());
    EXPECT_TRUE(logs.done);
    db.reset();
}

TEST_F(SqlTest, RawWatchEmitsAtOnceAndAfterWritesThatReachItsTablesUntilClosed)
{
    std::vector<QStringList> names;
    bool done = false;
    // The function turns the raw rows into a list of names, so the listener receives the list and
    // not the rows.
    auto subscription =
        db->watchRaw<QStringList>("SELECT name FROM parent ORDER BY id", {}, {"parent"}, [](const SqlRawRows& rows) {
              QStringList list;
              for (int r = 0; r < rows.size(); ++r)
                  list << rows.toText(r, 0);
              return list;
          }).listen([&](const QStringList& list) { names.push_back(list); }, {}, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return names.size() == 1; }));
    EXPECT_TRUE(names[0].isEmpty());

    exec("INSERT INTO parent (id, name) VALUES ('a', 'Ann'), ('b', NULL)", {}, {{"parent", UpdateKind::insert}});
    ASSERT_TRUE(spinUntil([&] { return names.size() == 2; }));
    EXPECT_EQ(names[1], QStringList({"Ann", QString()}));
    exec("INSERT INTO log (n) VALUES ('x')", {}, {{"log", UpdateKind::insert}});
    query("SELECT 1");
    EXPECT_EQ(names.size(), 2u); // another table's write

    // A result far larger than the last one (whose size the worker reads the next into) is whole.
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
         "INSERT INTO parent (id, name) SELECT 'c' || printf('%03d', i), 'name ' || i FROM n",
         {}, {{"parent", UpdateKind::insert}});
    // The recursive query counts from 0 to 299, so 300 rows join the two already there, which
    // gives 302.
    ASSERT_TRUE(spinUntil([&] { return names.size() == 3; }));
    ASSERT_EQ(names[2].size(), 302);
    // 'a' and 'b' sort before the new ids, and padding to three digits keeps those in numeric
    // order. Positions 1 and 2 are therefore b's missing name and "name 0".
    EXPECT_EQ(names[2].mid(1, 2), QStringList({QString(), "name 0"}));
    EXPECT_EQ(names[2].last(), "name 299");
    await(db->close());
    EXPECT_TRUE(done);
    db.reset();
}

TEST_F(SqlTest, WatchedQueryErrorsArriveAsEvents)
{
    Emissions broken;
    broken.listen(db->watchRows("SELECT * FROM nowhere", {}, {"log"}));
    ASSERT_TRUE(spinUntil([&] { return broken.errors.size() == 1; }));
    EXPECT_TRUE(broken.errors[0].contains("nowhere"));
    db->notifyTableUpdates({{"log", UpdateKind::insert}});
    // An error does not end the stream: a write to a watched table runs the query again, and it
    // fails again.
    ASSERT_TRUE(spinUntil([&] { return broken.errors.size() == 2; }));
    EXPECT_FALSE(broken.done);
}

TEST_F(SqlTest, CloseLetsQueuedRequestsFinishThenRefusesNewOnes)
{
    std::vector<QCoro::Task<SqlExecResult>> queued;
    for (int i = 0; i < 20; ++i)
        queued.push_back(db->customStatement("INSERT INTO log (n) VALUES (?)", {i}, {}));
    // Sent while none of the 20 inserts has been awaited, so closing has to let them finish first.
    auto close = db->close();
    auto second = db->close(); // any number may wait for it
    for (auto& task : queued)
        EXPECT_NO_THROW(await(std::move(task)));
    await(std::move(close));
    await(std::move(second));
    EXPECT_FALSE(db->connection()->workerRunning());
    EXPECT_TRUE(db->connection()->isClosed());
    try {
        query("SELECT 1");
        ADD_FAILURE();
    } catch (const SqlException& e) {
        EXPECT_EQ(e.kind(), SqlFailure::closed);
    }
    db = open();
    // A new connection finds all 20 rows, so the queued writes reached the file before the close
    // was complete.
    EXPECT_EQ(query("SELECT count(*) FROM log").at(0, 0).toInteger(), 20);
}

TEST_F(SqlTest, ClosingAConnectionThatNeverOpenedCompletesAtOnce)
{
    // No request is ever sent here, so the schema check, which waits for the first one, does not
    // take place either.
    auto unused = open();
    EXPECT_NO_THROW(await(unused->close(), 1000));
    EXPECT_FALSE(unused->connection()->workerRunning());
}

} // namespace
} // namespace brivane::testing
