#pragma once

// What the app's database runs when its connection first meets the file: the create step for
// a new file, the upgrade hook for an older one, and the set-up of every connection.

#include "platform/sql/sql_migrator.h"

#include <vector>

namespace brivane {

class AppDatabase;

// The strategy of `database`: create = createAllSchemaEntities over its entity list, upgrade =
// stepByStepUpgrade, before open = prepareDatabaseConnection. It runs on the connection's
// worker thread and so keeps only the (immutable) entity list, never the database object.
MigrationStrategy buildMigrationStrategy(const AppDatabase& database);

// Creates the entities one after another in list order; an error stops at that entity (the
// layer rolls the whole create back).
void createAllSchemaEntities(SqlMigrator& migrator, const std::vector<const SchemaEntity*>& entities);

// Foreign keys, recursive triggers and the busy time-out on; both "applying" flags back to 0,
// the flag rows created when missing.
void prepareDatabaseConnection(SqlMigrator& migrator, const OpeningDetails& details);

// Upgrades a file from `from` to `to` one version at a time (downgrades are refused), each step
// in one transaction with the write of the version it reached.
void stepByStepUpgrade(SqlMigrator& migrator, int from, int to);
// Runs the one step that leaves `from` (1 to 17) with the snapshot of version from + 1 and gives
// the version it reached; any other version fails with "Unknown migration from <from>".
int runUpgradeStep(SqlMigrator& migrator, int from);

} // namespace brivane
