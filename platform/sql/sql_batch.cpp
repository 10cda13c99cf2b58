/*
 * Statements gather in a list while their table updates merge into one set beside it. Inserts take
 * a shortcut: when table, mode and columns match the previous insert, its SQL text is reused and
 * the new arguments are paired with it. Everything else passes through add(), which splits a
 * statement from its updates.
 */
#include "platform/sql/sql_batch.h"

#include <cstring>

namespace brivane {

namespace {
const std::set<QString>& noTables()
{
    static const std::set<QString> none;
    return none;
}
} // namespace

void SqlBatch::add(SqlStatement statement)
{
    updates_.insert(statement.updates.begin(), statement.updates.end());
    statement.updates.clear();
    statements_.push_back(std::move(statement));
}

bool SqlBatch::sameShape(const TableDef& table, const ColumnValues& values, InsertMode mode) const
{
    if (lastInsert_.table != &table || lastInsert_.mode != mode || lastInsert_.columns.size() != values.size())
        return false;
    // Order counts, since the arguments follow the order of the values: (id, name) after (name,
    // id) is a new shape. Equal pointers spare the string comparison.
    for (size_t i = 0; i < values.size(); ++i) {
        if (lastInsert_.columns[i] != values[i].column && std::strcmp(lastInsert_.columns[i], values[i].column) != 0)
            return false;
    }
    return true;
}

void SqlBatch::insert(const TableDef& table, ColumnValues values, InsertMode mode)
{
    // This path leaves updates_ alone: the insert that stored the shape has already merged the
    // updates of this table and mode.
    if (sameShape(table, values, mode)) {
        SqlStatement statement;
        statement.sql = lastInsert_.sql; // shared text, already checked
        statement.args.reserve(values.size());
        for (auto& value : values)
            statement.args.push_back(std::move(value.value));
        statements_.push_back(std::move(statement));
        return;
    }
    InsertShape shape{&table, mode, {}, {}};
    // The names must be copied before insertStatement() takes the values over.
    for (const auto& value : values)
        shape.columns.push_back(value.column);
    SqlStatement statement = insertStatement(table, std::move(values), mode, referenced_ ? *referenced_ : noTables());
    shape.sql = statement.sql;
    lastInsert_ = std::move(shape);
    add(std::move(statement));
}

void SqlBatch::update(const TableDef& table, ColumnValues values, const QString& where, SqlArgs whereArgs)
{
    add(updateStatement(table, std::move(values), where, std::move(whereArgs)));
}

void SqlBatch::deleteWhere(const TableDef& table, const QString& where, SqlArgs whereArgs)
{
    add(deleteStatement(table, where, std::move(whereArgs)));
}

void SqlBatch::customStatement(QString sql, SqlArgs args, TableUpdates updates)
{
    add(SqlStatement{std::move(sql), std::move(args), std::move(updates)});
}

} // namespace brivane
