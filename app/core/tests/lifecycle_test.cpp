// Opening on first use, where the files live, what a failed or interrupted opening leaves, the
// files it refuses and why, closing, and the closes carried across a rebuild of the provider
// container.

#include "app/core/tests/database_fixture.h"

#include "app/core/app_database_provider.h"
#include "app/core/database_closes.h"
#include "app/core/database_problem.h"
#include "platform/providers/providers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <sqlite3.h>
#include <sys/stat.h>

namespace brivane::testing {
namespace {

// These tests build the AppDatabase objects themselves, since when and from what the opening
// starts is what they look at. Google Test makes a new fixture object for each test, so each one
// starts with an empty folder, which QTemporaryDir removes when the object goes.
class LifecycleTest : public ::testing::Test {
protected:
    // The fatal check stops the test body from running without a folder. The folder's path would
    // then be empty, and path() would point at the root of the file system.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // The file name has to be the one the app's opening uses, because tests plant, read and lock
    // the database behind the connection through this path.
    QString path() const { return folder.path() + "/varnelode.sqlite"; }
    QTemporaryDir folder;
};

// Runs through the database under test, so it opens the file if that has not happened yet. The
// shadow tables of the full-text tables and SQLite's own tables also have type 'table' and are in
// the result, so callers filter them out.
QStringList tableNames(AppDatabase& db)
{
    QStringList names;
    for (const auto row : await(db.customSelect("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        names << row.value(0).text();
    return names;
}

TEST_F(LifecycleTest, NothingOpensUntilTheFirstStatementWhichWaitsForTheOpening)
{
    int asked = 0;
    DatabaseLocations locations = locationsIn(folder.path());
    // The init-capture copies the original function before the assignment replaces it. A wrapper
    // that called locations.dataDirectory by reference would call itself without end.
    locations.dataDirectory = [&, inner = locations.dataDirectory] {
        ++asked;
        return inner();
    };
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locations));
    // Events that are already queued get their turn first, so the zero below means that building
    // the object asked for nothing, not that a queued opening had yet to run.
    drainEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_FALSE(db->connection()->workerRunning());

    // Sent before anything is open; served after the create step.
    auto first = db->customSelect("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'");
    auto second = db->customSelect("PRAGMA user_version");
    // All 40 triggers are there only when the create step has run to its end: 12 for the planner,
    // 13 for sharing, 12 for the full-text tables and 3 for ink changes.
    EXPECT_EQ(await(std::move(first)).at(0, 0).toInteger(), 40);
    EXPECT_EQ(await(std::move(second)).at(0, 0).toInteger(), 18);
    // Both statements were waiting for the same opening, so the folder was asked for once, not
    // once for each statement.
    EXPECT_EQ(asked, 1);
    await(db->close());
}

TEST_F(LifecycleTest, StandardLocationsAreTheAppFolders)
{
    // The expected paths come from the environment of the test process, so XDG_DATA_HOME and
    // XDG_CACHE_HOME must be set before the test starts.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(data, qEnvironmentVariable("XDG_DATA_HOME") + "/Brivane");
    EXPECT_EQ(appTemporaryDirectory(), qEnvironmentVariable("XDG_CACHE_HOME") + "/Brivane/tmp");
    struct stat info { };
    ASSERT_EQ(::stat(appTemporaryDirectory().toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits that stat reports with the permissions: a directory with
    // mode 040700 leaves 0700, which is read, write and search for the owner and nothing for
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    brivane::detail::resetTemporaryDirectoryFlagForTesting();
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection());
    EXPECT_EQ(await(db->customSelect("PRAGMA temp_store_directory")).at(0, 0).toText(), appTemporaryDirectory());
    EXPECT_TRUE(QFileInfo::exists(data + "/varnelode.sqlite"));
    ASSERT_EQ(::stat(data.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the data folder is the user's alone";
    await(db->close());
}

// The counter traces the rule: the failed opening asks once, the retry on the same object makes it
// 2, and two further databases in the same process add nothing.
TEST_F(LifecycleTest, TemporaryDirectoryIsSetOncePerProcessAndAskedAgainAfterAFailure)
{
    brivane::detail::resetTemporaryDirectoryFlagForTesting();
    int asked = 0;
    bool available = false;
    DatabaseLocations locations = locationsIn(folder.path());
    locations.temporaryDirectory = [&] {
        ++asked;
        if (!available)
            throw SqlException(SqlFailure::open, "no temporary directory");
        return folder.path();
    };
    {
        auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locations));
        try {
            await(db->customSelect("SELECT 1"));
            ADD_FAILURE() << "opened without a temporary directory";
        } catch (const SqlException& e) {
            EXPECT_EQ(e.kind(), SqlFailure::open);
            EXPECT_EQ(e.message(), "no temporary directory");
        }
        // The temporary directory is needed before the database file is made, so a failure there
        // leaves no file behind.
        EXPECT_FALSE(QFileInfo::exists(path()));
        // The lambda captured this variable by reference, so the change reaches the function
        // already handed to the connection, and the retry needs no new object.
        available = true;
        EXPECT_NO_THROW(await(db->customSelect("SELECT 1"))); // the same object tries again
        EXPECT_EQ(asked, 2);
        await(db->close());
    }
    for (int i = 0; i < 2; ++i) {
        auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locations));
        // The folder set by the block above is still in force here although that database is
        // closed, because SQLite keeps this setting for the whole process and not per connection.
        EXPECT_EQ(await(db->customSelect("PRAGMA temp_store_directory")).at(0, 0).toText(), folder.path());
        await(db->close());
    }
    EXPECT_EQ(asked, 2);
}

// Covers both ways to meet the failure: a statement sent before the first opening was tried, and
// one sent after it had failed. Each gets the error, and neither spoils the object for the third
// statement.
TEST_F(LifecycleTest, FailedOpeningIsRetriedByTheNextStatement)
{
    bool available = false;
    DatabaseLocations locations = locationsIn(folder.path());
    locations.dataDirectory = [&, inner = locations.dataDirectory] {
        if (!available)
            throw SqlException(SqlFailure::open, "no application support directory");
        return inner();
    };
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locations));
    auto waiting = db->customSelect("SELECT 1");
    EXPECT_THROW(await(std::move(waiting)), SqlException);
    EXPECT_THROW(await(db->customSelect("SELECT 1")), SqlException);
    available = true;
    EXPECT_EQ(await(db->customSelect("PRAGMA user_version")).at(0, 0).toInteger(), 18);
    await(db->close());
}

TEST_F(LifecycleTest, InterruptedCreateLeavesAFileThatTheNextOpeningCreates)
{
    // A file whose create step cannot finish: an object already holds the name of an index.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    // The name belongs to the 45th entity in creation order, so 44 others are made before the
    // clash. That gives the rollback something to undo, which a clash on the first entity would
    // not.
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE strokes_by_page (x)", nullptr, nullptr, nullptr), SQLITE_OK);

    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    try {
        await(db->customSelect("SELECT 1"));
        ADD_FAILURE() << "the create step did not fail";
    } catch (const SqlException& e) {
        EXPECT_TRUE(e.message().contains("strokes_by_page")) << e.message().toStdString();
    }
    // Nothing of the half-done create stayed, and the version was not written.
    sqlite3_stmt* statement = nullptr;
    // One row carries both answers. The count takes in every kind of object, automatic indexes
    // too, so 1 means that just the blocking table is left, and version 0 still marks the file as
    // not yet created.
    sqlite3_prepare_v2(raw,
                       "SELECT (SELECT count(*) FROM sqlite_master), (SELECT user_version FROM pragma_user_version)",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
    EXPECT_EQ(sqlite3_column_int(statement, 1), 0);
    // The statement has returned a row and is still active, and SQLite refuses to drop a table
    // while a SELECT is running on the same connection. It has to be finalized before the DROP
    // below.
    sqlite3_finalize(statement);

    ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE strokes_by_page", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    // The same object that failed tries again, now with the blocking name free, and gets through
    // the whole create step.
    EXPECT_EQ(await(db->customSelect("PRAGMA user_version")).at(0, 0).toInteger(), 18);
    // The lookahead drops names that begin with sqlite_ or have _fts_ inside them:
    // transcript_fts_data goes, transcript_fts stays. The 36 left are the 84 entities less 40
    // triggers and 8 indexes.
    EXPECT_EQ(tableNames(*db).filter(QRegularExpression("^(?!sqlite_|.*_fts_)")).size(), 36);
    await(db->close());
}

TEST_F(LifecycleTest, AnotherApplicationsDatabaseIsRefusedUntouched)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT); "
                           "INSERT INTO moz_places (url) VALUES ('https://example.org')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is kept, not a size or a time stamp, so that even a changed header field
    // would show. The raw connection is closed before this, so the bytes are final.
    const QByteArray before = file.readAll();
    file.close();

    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    // The second round shows that the refusal holds: a failed opening is tried again by the next
    // statement, and that retry must come to the same answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            await(db->customSelect("SELECT 1"));
            ADD_FAILURE() << "another application's file was taken as ours";
        } catch (const SqlException& e) {
            EXPECT_TRUE(e.message().contains("another application")) << e.message().toStdString();
        }
    }
    // Closing comes before the comparison, so that a write made while closing would be seen as
    // well.
    await(db->close());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "not one byte of it changed";
}

// Each file the app cannot use is refused with its problem as a type, the same on a second try,
// and keeps every byte.
TEST_F(LifecycleTest, AnUnusableFileIsRefusedUntouchedWithWhatIsWrongWithIt)
{
    QByteArray noise(8192, '\0');
    // The formula gives the same bytes on each run, beginning 13, 151, 38, so a failure can be
    // repeated. The first byte already differs from the 'S' that opens a SQLite header.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // A case fills either sql or bytes. In the last one the explicit length 16 keeps the closing
    // null byte, which belongs to SQLite's header string. Without the length, QByteArray would
    // stop after the 15 visible characters.
    struct Case {
        const char* name;
        const char* sql; // run on a new SQLite file, or null for `bytes`
        QByteArray bytes;
        DatabaseProblem problem;
    } cases[] = {
        {"another application's", "CREATE TABLE t (x); INSERT INTO t VALUES (1)", {}, DatabaseProblem::foreignFile},
        {"a newer version's",
         "CREATE TABLE notebooks (id TEXT); PRAGMA user_version = 99",
         {},
         DatabaseProblem::newerVersion},
        {"not a database", nullptr, noise, DatabaseProblem::damaged},
        {"a database header on noise", nullptr, QByteArray("SQLite format 3\0", 16) + noise, DatabaseProblem::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new file. Otherwise the SQL of one case would run on what the case
        // before it left in the same folder.
        QFile::remove(path());
        if (c.sql) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        } else {
            // The stream lives in this block alone, so its destructor flushes and closes the file
            // before the bytes are read back below.
            QFile out(path());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                await(db->customSelect("SELECT 1"));
                ADD_FAILURE() << "the file was taken as usable";
            } catch (...) {
                // The exception is passed on as a pointer, which std::current_exception yields
                // only inside the handler. The attempt number is printed to tell a wrong first
                // answer from a wrong second one.
                EXPECT_EQ(databaseProblemOf(std::current_exception()), c.problem) << attempt;
            }
        }
        await(db->close());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "not one byte of it changed";
        file.close();
        // SQLite can hold changes beside the main file, so equal bytes there are not enough. A
        // leftover journal or log would also show that the opening had begun to write.
        EXPECT_FALSE(QFile::exists(path() + "-journal"));
        EXPECT_FALSE(QFile::exists(path() + "-wal"));
    }

    // Failures that say nothing about the file are no such problem.
    EXPECT_EQ(databaseProblemOf({}), std::nullopt);
    EXPECT_EQ(databaseProblemOf(std::make_exception_ptr(std::runtime_error("disk gone"))), std::nullopt);
    // The same failure kind as the damaged page below, but with a code that speaks of a lock held
    // by others. The result code decides, not the kind.
    EXPECT_EQ(databaseProblemOf(std::make_exception_ptr(SqlException(SqlFailure::sqlite, "busy", SQLITE_BUSY))),
              std::nullopt);
    // A file from a newer version is refused with the migration kind too, so that kind alone must
    // not be read as newerVersion.
    EXPECT_EQ(databaseProblemOf(std::make_exception_ptr(SqlException(SqlFailure::migration, "no step"))), std::nullopt);
    // An extended result code holds its primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 255 is 11, SQLITE_CORRUPT. A comparison with the primary code alone would miss it.
    EXPECT_EQ(
        databaseProblemOf(std::make_exception_ptr(SqlException(SqlFailure::sqlite, "bad page", SQLITE_CORRUPT_INDEX))),
        DatabaseProblem::damaged);
}

TEST_F(LifecycleTest, OpeningWaitsForAnotherConnectionsLock)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The timer fires while await turns the event loop, on the thread that opened the raw
    // connection. The 300 ms stay well below the busy timeout of 5000 ms that the set-up gives a
    // connection.
    QTimer::singleShot(300, [raw] { sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr); });

    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    EXPECT_EQ(await(db->customSelect("PRAGMA user_version")).at(0, 0).toInteger(), 18);
    // The raw connection can go here without a race with the timer: version 18 could not have been
    // written before the COMMIT released the lock.
    sqlite3_close(raw);
    await(db->close());
}

TEST_F(LifecycleTest, CloseEndsWatchersFinishesTheWorkerAndRefusesLaterStatements)
{
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    bool ended = false;
    auto subscription = db->watchRows("SELECT count(*) FROM folders", {}, {"folders"})
                            .listen([](const SqlRows&) {}, {}, [&] { ended = true; });
    // A transaction that is running when the close starts still completes.
    auto transaction = db->transaction([](SqlTransaction& tx) -> QCoro::Task<> {
        co_await run(tx, "INSERT INTO folders (id, name, created_at) VALUES ('f', 'x', 0)");
        co_await run(tx, "INSERT INTO folders (id, name, created_at) VALUES ('g', 'y', 0)");
    });
    // The close is started but not awaited, so the checks below see the time between its start and
    // its end, with the transaction still under way.
    auto close = db->close();
    // Nothing has turned the event loop since close() was called, so the watcher's end is reported
    // during that call and does not wait for the worker.
    EXPECT_TRUE(ended);
    EXPECT_NO_THROW(await(std::move(transaction)));
    await(std::move(close));
    EXPECT_FALSE(db->connection()->workerRunning());
    try {
        await(db->customSelect("SELECT 1"));
        ADD_FAILURE() << "a closed database answered";
    } catch (const SqlException& e) {
        // The kind matters: after a failed opening the next statement tries again, while after a
        // close it is refused and the file stays shut.
        EXPECT_EQ(e.kind(), SqlFailure::closed);
    }
    // The handle is really gone: the file can be taken exclusively and replaced.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    // The raw connection has no busy timeout, so a lock still held elsewhere would make BEGIN
    // EXCLUSIVE fail at once instead of being waited out.
    EXPECT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE; SELECT count(*) FROM folders; COMMIT", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_TRUE(QFile::rename(path(), path() + ".old"));
}

// Points the app's data folder at this test's own folder for the provider's standard location.
class ScopedDataHome {
public:
    // The environment belongs to the whole process, so the object must outlive each opening that
    // relies on the standard location, and two of them must not overlap in tests that run side by
    // side.
    explicit ScopedDataHome(const QString& path)
        : saved_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", path.toUtf8());
    }
    // Restoring in the destructor also covers a test that a fatal assertion ends early.
    ~ScopedDataHome() { qputenv("XDG_DATA_HOME", saved_); }

private:
    QByteArray saved_;
};

TEST_F(LifecycleTest, ContainerDisposalRecordsTheCloseUntilItCompletes)
{
    // The set of pending closes is shared by the whole process, so leftovers of earlier tests are
    // waited for first. The events are drained after the wait because an entry may leave the set a
    // turn of the loop later.
    await(awaitPendingDatabaseCloses());
    drainEvents();
    ASSERT_TRUE(pendingDatabaseCloses().empty());
    ScopedDataHome home(folder.path());
    std::shared_ptr<AppDatabase> db;
    {
        // The container is destroyed at the end of this block, and that disposal is the step under
        // test. The shared pointer outside keeps the database alive so it can be looked at
        // afterwards.
        ProviderContainer container;
        db = container.read(appDatabaseProvider);
        EXPECT_EQ(container.read(appDatabaseProvider), db); // one object, one connection
        // The insert forces the file open, which gives the disposal a real close to record, and
        // leaves a row for the next container to find.
        await(db->customStatement("INSERT INTO folders (id, name, created_at) VALUES ('f', 'x', 0)", {}, {}));
    }
    // The loop has not turned since the container was destroyed, so the close must be recorded by
    // the disposal itself. Code that opens the file next can then find it and wait.
    EXPECT_EQ(pendingDatabaseCloses().count(db), 1u);
    EXPECT_TRUE(db->isClosing());

    await(awaitPendingDatabaseCloses());
    EXPECT_FALSE(db->connection()->workerRunning());
    drainEvents();
    EXPECT_TRUE(pendingDatabaseCloses().empty());

    // The next container opens the same file again.
    ProviderContainer next;
    auto reopened = next.read(appDatabaseProvider);
    EXPECT_NE(reopened, db);
    // The one row is the one written through the first container, which shows that its close lost
    // nothing and that both containers use the same file.
    EXPECT_EQ(await(reopened->customSelect("SELECT count(*) FROM folders")).at(0, 0).toInteger(), 1);
    await(reopened->close());
}

TEST_F(LifecycleTest, AwaitingPendingClosesWaitsForEachAndIgnoresTheirErrors)
{
    await(awaitPendingDatabaseCloses());
    drainEvents();
    ASSERT_TRUE(pendingDatabaseCloses().empty());
    // With nothing pending, the wait has to complete by itself instead of waiting for a change
    // that will not come.
    EXPECT_NO_THROW(await(awaitPendingDatabaseCloses(), 1000));

    // Two closes at once, one of a database whose opening failed: both leave the set, and the
    // wait completes without an error.
    DatabaseLocations broken = locationsIn(folder.path());
    // The return type must be spelled out: a lambda whose body only throws would be deduced as
    // returning void and would not fit the QString function.
    broken.dataDirectory = []() -> QString { throw SqlException(SqlFailure::open, "gone"); };
    auto failed = std::make_shared<AppDatabase>(openDatabaseConnection(broken));
    EXPECT_THROW(await(failed->customSelect("SELECT 1")), SqlException);
    auto working = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    await(working->customSelect("SELECT 1"));
    closeDatabaseOnDispose(failed);
    closeDatabaseOnDispose(working);
    EXPECT_EQ(pendingDatabaseCloses().count(working), 1u); // the other had nothing open to close
    EXPECT_NO_THROW(await(awaitPendingDatabaseCloses()));
    EXPECT_FALSE(working->connection()->workerRunning());
    drainEvents();
    EXPECT_TRUE(pendingDatabaseCloses().empty());
}

// The end of the process: the loop has ended and nobody awaits the close. Settling turns the
// loop until the close has completed, and then nothing holds the database any more: a close
// whose reply was never delivered kept it, its worker and its awaiters alive past the exit.
TEST_F(LifecycleTest, SettlingAtTheEndCompletesThePendingClosesAndFreesTheDatabase)
{
    await(awaitPendingDatabaseCloses());
    drainEvents();
    ASSERT_TRUE(pendingDatabaseCloses().empty());
    // A weak pointer watches the object without keeping it alive, so it can tell whether anything
    // else still does.
    std::weak_ptr<AppDatabase> gone;
    {
        auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
        await(db->customStatement("INSERT INTO folders (id, name, created_at) VALUES ('f', 'x', 0)", {}, {}));
        gone = db;
        // Moving the pointer gives up the test's own reference. From here on the database lives
        // only as long as its close needs it.
        closeDatabaseOnDispose(std::move(db));
    }
    ASSERT_FALSE(gone.expired()); // held by its close, which needs the loop to complete
    settlePendingDatabaseCloses(5000);
    EXPECT_TRUE(pendingDatabaseCloses().empty());
    EXPECT_TRUE(gone.expired());

    // A database that never completes its close cannot hold the exit past the limit.
    QElapsedTimer clock;
    clock.start();
    // The entry is put into the set by hand and no close is started, so nothing will take it out
    // again.
    pendingDatabaseCloses().insert(std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path()))));
    settlePendingDatabaseCloses(100);
    // The bound is far above the limit of 100 so that a slow machine passes, yet an endless or
    // unlimited wait still fails.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(pendingDatabaseCloses().size(), 1u);
    // The entry stays after the limit has run out. Left in the set, it would break the tests in
    // this process that begin by waiting for the set to become empty.
    pendingDatabaseCloses().clear();
}

} // namespace
} // namespace brivane::testing
