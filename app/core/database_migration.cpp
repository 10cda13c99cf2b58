#include "app/core/database_migration.h"

#include "app/core/app_database.h"
#include "app/core/migrations/upgrade_steps.h"
#include "app/core/schema.h"
#include "platform/sql/sql_error.h"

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
