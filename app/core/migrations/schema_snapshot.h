#pragma once

// Frozen copies of the schema at versions 2 to 18, which the upgrade steps create tables, add
// columns and create indexes from. They never follow the current schema description: a later
// change there must not change what an old step writes. All versions are held as one table of
// definitions, each table, column, index and trigger carrying the version it appeared in; a
// snapshot is that table seen at one version. Snapshots describe schema only, never rows.

#include <QString>
#include <QStringView>

#include <vector>

namespace brivane {

// Snapshots know no boolean or date-time kind: flags and date-times are plain INTEGER.
enum class SnapshotType { text, integer, real, blob };

const char* snapshotTypeSql(SnapshotType type);

struct SnapshotColumn {
    const char* name;
    SnapshotType type;
    // Written verbatim after the type: "NULL" or "NOT NULL" first, then DEFAULT, CHECK, keys
    // and references ("NULL REFERENCES folders(id)ON DELETE SET NULL").
    const char* constraint;
    int addedIn = 1; // the version whose step adds the column to an existing table

    bool nullable() const;      // the constraint text begins with "NULL"
    QString defaultSql() const; // the DEFAULT expression ("'fountain'", "595.0"), empty without one
    bool autoIncrement() const;
};

enum class SnapshotTableKind { plain, fullText };

// One table over all the versions it exists in.
struct SnapshotTableDef {
    const char* name;
    int createdIn; // 1: the table exists before any step
    SnapshotTableKind kind;
    std::vector<SnapshotColumn> columns; // in declared order, columns of every version
    const char* tableConstraint;         // "PRIMARY KEY(id)"; null when the key sits on a column
    const char* module;                  // full-text tables: the module-and-arguments text
};

enum class SnapshotEntityKind { table, fullTextTable, index, trigger };

// An index or trigger: its name, the table it belongs to and its SQL, run as written.
struct SnapshotStatementDef {
    SnapshotEntityKind kind;
    const char* name;
    const char* table;
    int createdIn;
    const char* sql;
};

// A table as it stands at one version: the columns that exist there, in declared order.
class SnapshotTable {
public:
    SnapshotTable(const SnapshotTableDef& def, int version);

    const char* name() const { return def_->name; }
    SnapshotTableKind kind() const { return def_->kind; }
    const char* tableConstraint() const { return def_->tableConstraint; }
    const char* module() const { return def_->module; }
    const std::vector<const SnapshotColumn*>& columns() const { return columns_; }
    // The column of that SQL name, or null when the table has none at this version.
    const SnapshotColumn* column(QStringView name) const;

private:
    const SnapshotTableDef* def_;
    std::vector<const SnapshotColumn*> columns_;
};

struct SnapshotEntity {
    SnapshotEntityKind kind;
    const char* name;
    const SnapshotTableDef* table = nullptr;         // tables
    const SnapshotStatementDef* statement = nullptr; // indexes and triggers
};

// The schema at one version from 2 to 18.
class SchemaSnapshot {
public:
    // Throws std::invalid_argument for a version outside 2..18.
    explicit SchemaSnapshot(int version);

    int version() const { return version_; }
    // The table of that name at this version; a table that does not exist yet is a programming
    // error of the step that asks for it (SqlException, SqlFailure::misuse).
    SnapshotTable table(QStringView name) const;
    bool hasTable(QStringView name) const;
    // The index or trigger of that name at this version; throws like table().
    const SnapshotStatementDef& statement(QStringView name) const;
    // Every table, index and trigger of the version: tables first, each after the tables it
    // references, then indexes, then triggers. The full-text triggers are no part of any
    // snapshot; the steps take them from the current schema.
    std::vector<SnapshotEntity> entities() const;

private:
    int version_;
};

inline constexpr int kFirstSnapshotVersion = 2;
inline constexpr int kLastSnapshotVersion = 18;

// The whole table of definitions, in creation order.
const std::vector<SnapshotTableDef>& snapshotTableDefs();
const std::vector<SnapshotStatementDef>& snapshotStatementDefs();

// The statements made from a snapshot, with identifiers in double quotes:
// "name" TYPE constraint
QString snapshotColumnSql(const SnapshotColumn& column);
// CREATE TABLE IF NOT EXISTS "t" (columns, constraint); or CREATE VIRTUAL TABLE IF NOT EXISTS.
QString snapshotCreateTableSql(const SnapshotTable& table);
// ALTER TABLE "t" ADD COLUMN "c" TYPE constraint;
QString snapshotAddColumnSql(const SnapshotTable& table, const SnapshotColumn& column);

} // namespace brivane
