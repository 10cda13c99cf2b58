// The upgrade runner: refusals that leave the file untouched, one transaction per step with its
// version write, and a failed step that leaves the previous version for the next open.

#include "app/core/database_migration.h"
#include "app/core/migrations/tests/migration_fixture.h"

#include <QFileInfo>

#include <climits>

namespace brivane::testing {
namespace {

using RunnerTest = MigrationTest;

TEST_F(RunnerTest, NewerOrNegativeVersionIsRefusedAndTheFileLeftByteForByte)
{
    struct Case {
        int version;
        QString message;
    };
    const Case cases[] = {
        {19, QStringLiteral("Cannot migrate from version 19 to 18: migration steps can only upgrade")},
        {-1, QStringLiteral("Unknown migration from -1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        QFile::remove(path());
        ASSERT_FALSE(openOnce());
        {
            RawFile file(path());
            file.exec(QStringLiteral("PRAGMA user_version = %1").arg(c.version));
            file.exec(QStringLiteral("UPDATE shared_sync_flag SET applying = 1"));
        }
        const QByteArray bytes = fileBytes();

        const auto failure = openOnce();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), SqlFailure::migration);
        EXPECT_EQ(failure->message(), c.message);
        EXPECT_EQ(fileBytes(), bytes); // neither a step nor the set-up wrote anything
        EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-journal")));
    }
}

TEST_F(RunnerTest, UnknownVersionsRunNothing)
{
    RawFile file(path());
    SqlMigrator migrator(file.context());
    for (const int from : {0, -1, 18, 19, INT_MAX, INT_MIN}) {
        try {
            runUpgradeStep(migrator, from);
            ADD_FAILURE() << "ran a step from " << from;
        } catch (const SqlException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unknown migration from %1").arg(from));
        }
    }
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInteger(), 0);
}

TEST_F(RunnerTest, StepThatFailsPartWayLeavesThePreviousVersionAndItsData)
{
    RowDump before;
    {
        RawFile file(path());
        createFileAtVersion(file, 9);
        fillRowsOfVersion(file, 9);
        // The step into 14 creates nine of its ten triggers before this name stops it.
        file.exec(QStringLiteral("CREATE TRIGGER shared_notebook_title AFTER UPDATE ON notebooks BEGIN SELECT 1;END"));
        before = dumpRows(file);
    }
    auto db = openDatabase();
    try {
        await(db->customSelect(QStringLiteral("SELECT 1")));
        ADD_FAILURE() << "the upgrade did not fail";
    } catch (const SqlException& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("shared_notebook_title"))) << e.message().toStdString();
    }
    {
        RawFile file(path());
        // Steps 10 to 13 stay; nothing of step 14 does, and every row is as it was.
        EXPECT_EQ(file.userVersion(), 13);
        EXPECT_EQ(
            file.scalar(QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                                       "WHERE name IN ('notebook_versions', 'shared_links', 'shared_pages_insert', "
                                       "'shared_outbox_by_notebook') ORDER BY name)"))
                .toText(),
            QStringLiteral("notebook_versions"));
        const RowDump after = dumpRows(file);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
        file.exec(QStringLiteral("DROP TRIGGER shared_notebook_title"));
    }
    // The same database object tries again at its next statement and completes from 13.
    EXPECT_EQ(await(db->customSelect(QStringLiteral("PRAGMA user_version"))).at(0, 0).toInteger(), 18);
    await(db->close());
    RawFile file(path());
    EXPECT_EQ(schemaFactsOf(file).entities, newFileFacts().entities);
}

TEST_F(RunnerTest, EachStepCommitsWithItsVersionAndAFailedVersionWriteFailsTheUpgrade)
{
    RawFile file(path());
    file.exec(QStringLiteral("PRAGMA user_version = 3"));
    SqlMigrator migrator(file.context());
    std::vector<int> ran;
    const auto step = [&](SqlMigrator& m, int from) {
        ran.push_back(from);
        m.execute(QStringLiteral("CREATE TABLE t%1 (x)").arg(from));
        if (from == 4) // the step succeeds, the write of its version cannot
            m.execute(QStringLiteral("PRAGMA query_only = 1"));
        return from + 1;
    };
    try {
        runStepByStep(migrator, 3, 6, step);
        ADD_FAILURE() << "a failed version write was ignored";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.kind(), SqlFailure::sqlite);
    }
    file.exec(QStringLiteral("PRAGMA query_only = 0"));
    EXPECT_EQ(ran, (std::vector<int>{3, 4}));
    EXPECT_EQ(file.userVersion(), 4);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT group_concat(name) FROM sqlite_master")).toText(),
              QStringLiteral("t3"));
    EXPECT_FALSE(file.context().inTransaction());
}

TEST_F(RunnerTest, StepsAlreadyRunByAnotherConnectionAreSkipped)
{
    RawFile file(path());
    SqlMigrator migrator(file.context());
    std::vector<int> ran;
    const auto step = [&](SqlMigrator&, int from) {
        ran.push_back(from);
        return from + 1;
    };
    // This connection read version 1, but the file stood at 3 when it got the lock.
    file.exec(QStringLiteral("PRAGMA user_version = 3"));
    runStepByStep(migrator, 1, 5, step);
    EXPECT_EQ(ran, (std::vector<int>{3, 4}));
    EXPECT_EQ(file.userVersion(), 5);

    // Meanwhile upgraded past the target: refused, not written back down.
    file.exec(QStringLiteral("PRAGMA user_version = 7"));
    try {
        runStepByStep(migrator, 1, 5, step);
        ADD_FAILURE() << "upgraded past a newer version";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot migrate from version 7 to 5: migration steps can only upgrade"));
    }
    EXPECT_EQ(file.userVersion(), 7);
    EXPECT_EQ(ran.size(), 2u);
}

} // namespace
} // namespace brivane::testing
