#pragma once

// The seventeen upgrade steps, one per schema version from 2 to 18. A step only adds: tables and
// columns as its target snapshot defines them, the snapshot's indexes, triggers as the current
// schema writes them (the full-text triggers exist nowhere else), and rows derived from existing
// rows. The runner gives each step one transaction together with the write of its version, so a
// step that fails leaves the file at the version before it.

#include "app/core/migrations/schema_snapshot.h"
#include "platform/sql/sql_migrator.h"

#include <vector>

namespace brivane {

// The connection's migrator bound to the snapshot of one step's target version.
class SnapshotMigrator {
public:
    SnapshotMigrator(SqlMigrator& migrator, const SchemaSnapshot& snapshot,
                     const std::vector<SchemaEntity>& currentSchema);

    const SchemaSnapshot& snapshot() const { return snapshot_; }

    // The snapshot's table, only when no table of that name exists.
    void createTable(QStringView name);
    // The snapshot's index, run as written (it fails when the index exists).
    void createIndex(QStringView name);
    // The current schema's trigger of that name, run as written.
    void createTrigger(QStringView name);
    // ALTER TABLE ... ADD COLUMN with the snapshot's column, which must have the expected type.
    void addColumn(QStringView table, QStringView column, SnapshotType expected);
    // A plain statement.
    void run(const QString& sql);

private:
    SqlMigrator& migrator_;
    const SchemaSnapshot& snapshot_;
    const std::vector<SchemaEntity>& currentSchema_;
};

// The column that an add-column step adds: the table's column of that SQL name, checked to have
// the expected type. A missing column or another type is a programming error of the step
// (SqlException, SqlFailure::misuse).
const SnapshotColumn& addedColumnByName(const SnapshotTable& table, QStringView name, SnapshotType expected);

using UpgradeStep = void (*)(SnapshotMigrator&);

void migrateToV2(SnapshotMigrator& m);
void migrateToV3(SnapshotMigrator& m);
void migrateToV4(SnapshotMigrator& m);
void migrateToV5(SnapshotMigrator& m);
void migrateToV6(SnapshotMigrator& m);
void migrateToV7(SnapshotMigrator& m);
void migrateToV8(SnapshotMigrator& m);
void migrateToV9(SnapshotMigrator& m);
void migrateToV10(SnapshotMigrator& m);
void migrateToV11(SnapshotMigrator& m);
void migrateToV12(SnapshotMigrator& m);
void migrateToV13(SnapshotMigrator& m);
void migrateToV14(SnapshotMigrator& m);
void migrateToV15(SnapshotMigrator& m);
void migrateToV16(SnapshotMigrator& m);
void migrateToV17(SnapshotMigrator& m);
void migrateToV18(SnapshotMigrator& m);

// The step into `version`, 2 to 18; null for any other version.
UpgradeStep upgradeStepInto(int version);

} // namespace brivane
