#include "app/core/database_migration.h"

#include "app/core/app_database.h"
#include "app/core/database_problem.h"
#include "app/core/migrations/upgrade_steps.h"
#include "app/core/schema.h"
#include "platform/sql/sql_error.h"

#include <QSet>

namespace brivane {

MigrationStrategy buildMigrationStrategy(const AppDatabase& database)
{
    MigrationStrategy strategy;
    strategy.onCreate = [entities = database.listSchemaEntities()](SqlMigrator& migrator) {
        createAllSchemaEntities(migrator, entities);
    };
    strategy.onUpgrade = [](SqlMigrator& migrator, int from, int to) { stepByStepUpgrade(migrator, from, to); };
    strategy.beforeOpen = [](SqlMigrator& migrator, const OpeningDetails& details) {
        prepareDatabaseConnection(migrator, details);
    };
    return strategy;
}

void createAllSchemaEntities(SqlMigrator& migrator, const std::vector<const SchemaEntity*>& entities)
{
    // A file without our version may still be someone else's database (another app's file
    // put in our place): adding our tables and stamping it would break it for good, so any
    // table that is not ours refuses it before anything is written.
    QSet<QString> ours;
    for (const auto* entity : entities)
        ours.insert(QString::fromLatin1(entity->name));
    const SqlRows tables = migrator.select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    for (int i = 0; i < tables.size(); ++i) {
        const QString name = tables.at(i, 0).toText();
        if (!ours.contains(name))
            throw DatabaseProblemError(
                DatabaseProblem::foreignFile,
                QStringLiteral("The database file belongs to another application (table %1)").arg(name));
    }
    for (const auto* entity : entities)
        migrator.create(*entity);
}

void prepareDatabaseConnection(SqlMigrator& migrator, const OpeningDetails& details)
{
    migrator.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    migrator.execute(QStringLiteral("PRAGMA recursive_triggers = ON"));
    migrator.execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // shared_sync_flag is referenced by nothing, so a replace has no side effect here.
    if (details.versionNow >= 14)
        migrator.execute(QStringLiteral("INSERT OR REPLACE INTO shared_sync_flag (id, applying) VALUES (1, 0)"));
    if (details.versionNow >= 17) {
        migrator.execute(
            QStringLiteral("INSERT OR IGNORE INTO planner_sync (id, enabled, applying, rev) VALUES (1, 0, 0, 0)"));
        migrator.execute(QStringLiteral("UPDATE planner_sync SET applying = 0"));
    }
}

void stepByStepUpgrade(SqlMigrator& migrator, int from, int to)
{
    // Nothing runs on a newer file: its tables may mean what this version cannot know.
    if (from > to) {
        throw DatabaseProblemError(
            DatabaseProblem::newerVersion,
            QStringLiteral("Cannot migrate from version %1 to %2: migration steps can only upgrade").arg(from).arg(to));
    }
    runStepByStep(migrator, from, to, runUpgradeStep);
}

int runUpgradeStep(SqlMigrator& migrator, int from)
{
    if (from < 1 || from >= kAppSchemaVersion)
        throw SqlException(SqlFailure::migration, QStringLiteral("Unknown migration from %1").arg(from));
    const UpgradeStep step = upgradeStepInto(from + 1);
    const SchemaSnapshot snapshot(from + 1);
    SnapshotMigrator stepMigrator(migrator, snapshot, appSchemaEntities());
    step(stepMigrator);
    return from + 1;
}

} // namespace brivane
