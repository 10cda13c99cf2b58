#pragma once

// A batch: statements collected first and then run together, in one transaction (a savepoint
// inside a transaction), in one visit to the worker. Either all of them take effect or none;
// their table updates are reported once, when the batch has finished.

#include "platform/sql/sql_schema.h"

#include <set>
#include <vector>

namespace brivane {

class SqlBatch {
public:
    explicit SqlBatch(const std::set<QString>* referencedTables = nullptr)
        : referenced_(referencedTables)
    {
    }

    void insert(const TableDef& table, ColumnValues values, InsertMode mode = InsertMode::insert);
    void update(const TableDef& table, ColumnValues values, const QString& where, SqlArgs whereArgs = {});
    void deleteWhere(const TableDef& table, const QString& where, SqlArgs whereArgs = {});
    // A statement of the caller's own; `updates` names what it changes.
    void customStatement(QString sql, SqlArgs args = {}, TableUpdates updates = {});

    bool isEmpty() const { return statements_.empty(); }
    // The statements, without their updates (those are merged in updates()).
    const std::vector<SqlStatement>& statements() const { return statements_; }
    // Every update of every statement, merged.
    const TableUpdates& updates() const { return updates_; }
    // Moves the statements out (the batch is empty afterwards).
    std::vector<SqlStatement> takeStatements() { return std::exchange(statements_, {}); }

private:
    void add(SqlStatement statement);

    // Many rows of one table with the same columns share one statement text: the last insert's
    // shape (table, mode, column names) and its text are kept, so the text is built, checked and
    // later looked up on the worker once, not once per row.
    struct InsertShape {
        const TableDef* table = nullptr;
        InsertMode mode = InsertMode::insert;
        std::vector<const char*> columns;
        QString sql;
    };
    bool sameShape(const TableDef& table, const ColumnValues& values, InsertMode mode) const;

    const std::set<QString>* referenced_;
    std::vector<SqlStatement> statements_;
    TableUpdates updates_;
    InsertShape lastInsert_;
};

} // namespace brivane
