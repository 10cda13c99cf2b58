#pragma once

// The description of a schema, given once as plain data: tables with their columns and keys,
// full-text tables with their module text, indexes and triggers with their statements. The
// layer writes CREATE statements and the typed write statements from it, and row code can be
// generated from the same description. Descriptions are static data: they are never changed
// and may be read from any thread (the worker creates the schema from them).

#include "platform/sql/sql_value.h"
#include "platform/sql/table_updates.h"

#include <QString>

#include <set>
#include <vector>

namespace brivane {

// What a column holds; boolean and dateTime are stored as INTEGER.
enum class ColumnKind { text, integer, real, boolean, dateTime, bytes };

enum class OnDelete { noAction, cascade, setNull };

struct ForeignKey {
    const char* table = nullptr; // the referenced table; null: no foreign key
    const char* column = "id";
    OnDelete onDelete = OnDelete::noAction;
};

struct ColumnDef {
    const char* name;
    ColumnKind kind;
    bool nullable = false;
    const char* defaultSql = nullptr; // the DEFAULT expression ("0", "'fountain'", "595.0")
    const char* constraint = nullptr; // extra constraint text ("UNIQUE", "PRIMARY KEY AUTOINCREMENT")
    ForeignKey references = {};
};

enum class TableKind { plain, fullText };

struct TableDef {
    const char* name;
    const char* rowClass;  // the row class generated for the table
    const char* companion; // its companion, or null when it has none
    TableKind kind;
    std::vector<ColumnDef> columns;      // in CREATE TABLE order
    std::vector<const char*> primaryKey; // the key columns, in order (empty for full-text tables)
    bool keyOnColumn = false;            // the key is declared in a column's constraint, not at the end
    bool aliasable = true;               // whether the table makes an "excluded" copy for upserts
    const char* module = nullptr;        // full-text tables: the module text after USING
    // Row code: whether typed writes of the table run an integrity check (tables written only
    // by triggers and the app's own SQL have none), and whether row JSON keys are the SQL column
    // names instead of the field names.
    bool integrityCheck = true;
    bool jsonKeysAreColumnNames = false;

    const ColumnDef* column(const QString& name) const;
    bool isKeyColumn(const QString& name) const;
};

enum class SchemaEntityKind { table, fullTextTable, index, trigger };

struct SchemaEntity {
    SchemaEntityKind kind;
    const char* name;
    const TableDef* table = nullptr; // tables
    const char* sql = nullptr;       // indexes and triggers: the statement, run as written
    // Triggers: the event they fire on and the table they write, for the table-update rules.
    const char* onTable = nullptr;
    UpdateKind event = UpdateKind::insert;
    const char* writesTable = nullptr;
};

// The SQL type written for a column kind: TEXT, INTEGER, REAL or BLOB.
const char* sqlTypeOf(ColumnKind kind);

// "name" TYPE NOT NULL DEFAULT x constraint, as CREATE TABLE writes it.
QString columnDefinitionSql(const ColumnDef& column);
// CREATE TABLE IF NOT EXISTS / CREATE VIRTUAL TABLE IF NOT EXISTS for a table.
QString createTableSql(const TableDef& table);
// The statement that creates the entity.
QString createEntitySql(const SchemaEntity& entity);

// The tables that a foreign key of `entities` references.
std::set<QString> referencedTables(const std::vector<const SchemaEntity*>& entities);

// One column value of a typed write.
struct ColumnValue {
    ColumnValue(const char* column, SqlValue value)
        : column(column)
        , value(std::move(value))
    {
    }
    const char* column;
    SqlValue value;
};
using ColumnValues = std::vector<ColumnValue>;

enum class InsertMode {
    insert,          // INSERT: a key conflict fails
    insertOrIgnore,  // INSERT OR IGNORE: a conflicting row is kept
    insertOrReplace, // INSERT OR REPLACE: deletes the conflicting row first (refused on
                     // referenced tables: the delete would cascade to the rows that point at it)
    upsert,          // INSERT ... ON CONFLICT (key) DO UPDATE SET c = excluded.c: overwrites in place
};

// A statement with its arguments and the tables it changes.
struct SqlStatement {
    QString sql;
    SqlArgs args;
    TableUpdates updates;
};

// Builders of the typed writes. They fail with SqlFailure::misuse for a column the table does
// not have, an empty write, and INSERT OR REPLACE on a table listed in `referenced`.
SqlStatement insertStatement(const TableDef& table, ColumnValues values, InsertMode mode,
                             const std::set<QString>& referenced = {});
SqlStatement updateStatement(const TableDef& table, ColumnValues values, const QString& where, SqlArgs whereArgs);
SqlStatement deleteStatement(const TableDef& table, const QString& where, SqlArgs whereArgs);

} // namespace brivane
