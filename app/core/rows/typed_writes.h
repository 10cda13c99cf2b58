#pragma once

// Typed writes of row values and companions. Each runs the table's integrity check first (with
// `forInsert` set for inserts) and refuses a failing write with SqlFailure::invalidData before
// any SQL is built, so no row changes and no watcher hears of it. An update whose companion has
// no present slot runs no SQL and reports zero changed rows.
//
//   co_await insertRow(db, NotebookTagsCompanion::insert(notebookId, tagId), InsertMode::insertOrIgnore);
//   co_await updateRows(db, NotebooksCompanion{.updatedAt = now}, "id = ?", {notebookId});
//
// (Inside coroutines, build the companion in a local first: g++ 12 mishandles temporaries in
// a co_await expression.)

#include "app/core/rows/row_support.h"
#include "platform/sql/sql_database.h"

#include <concepts>

namespace brivane {

// A row value or a companion of one table.
template <class W>
concept TypedWrite = requires(const W& value)
{
    {
        W::table()
        } -> std::same_as<const TableDef&>;
    {
        value.toColumnValues()
        } -> std::same_as<ColumnValues>;
    {
        value.toString()
        } -> std::same_as<QString>;
};

// Throws the invalid-data error when the table's check fails (tables without a check pass).
template <TypedWrite W>
void ensureRowIntegrity(const W& value, bool forInsert)
{
    if constexpr (requires { value.checkRowIntegrity(forInsert); }) {
        const VerificationOutcome outcome = value.checkRowIntegrity(forInsert);
        if (!outcome.isValid())
            throwInvalidData(value.toString(), outcome);
    }
}

// The column values of a write, checked as ensureRowIntegrity checks them. The check runs on the
// values the write sends instead of building them a second time, which in a batch of many rows
// cost as much as the rest of preparing it.
template <TypedWrite W>
ColumnValues checkedColumnValues(const W& value, bool forInsert)
{
    ColumnValues values = value.toColumnValues();
    if constexpr (requires { value.checkRowIntegrity(forInsert); }) {
        VerificationOutcome outcome;
        if constexpr (requires { W::Row::fieldNames; })
            outcome = checkColumnValues(W::table(), W::Row::fieldNames, values, forInsert);
        else if constexpr (requires { W::fieldNames; })
            outcome = checkColumnValues(W::table(), W::fieldNames, values, forInsert);
        else
            outcome = value.checkRowIntegrity(forInsert);
        if (!outcome.isValid())
            throwInvalidData(value.toString(), outcome);
    }
    return values;
}

template <TypedWrite W>
QCoro::Task<SqlExecResult> insertRow(SqlExecutor& db, W value, InsertMode mode = InsertMode::insert)
{
    ColumnValues values = checkedColumnValues(value, true);
    auto task = db.insert(W::table(), std::move(values), mode);
    co_return co_await task;
}

template <TypedWrite W>
QCoro::Task<SqlExecResult> updateRows(SqlExecutor& db, W value, QString where, SqlArgs whereArgs = {})
{
    ColumnValues values = checkedColumnValues(value, false);
    if (values.empty())
        co_return SqlExecResult{};
    auto task = db.update(W::table(), std::move(values), std::move(where), std::move(whereArgs));
    co_return co_await task;
}

template <TypedWrite W>
void batchInsert(SqlBatch& batch, const W& value, InsertMode mode = InsertMode::insert)
{
    batch.insert(W::table(), checkedColumnValues(value, true), mode);
}

template <TypedWrite W>
void batchUpdate(SqlBatch& batch, const W& value, const QString& where, SqlArgs whereArgs = {})
{
    ColumnValues values = checkedColumnValues(value, false);
    if (!values.empty())
        batch.update(W::table(), std::move(values), where, std::move(whereArgs));
}

} // namespace brivane
