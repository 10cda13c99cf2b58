#pragma once

// State shared by a database object, its transactions and its watched queries (all on the UI
// thread). Watched queries hold it weakly, so a stream outliving its database just ends.

#include "platform/async/stream.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/table_updates.h"

#include <memory>
#include <vector>

namespace brivane::detail {

class SqlWatch;

struct SqlDatabaseCore {
    std::shared_ptr<SqlConnection> connection;
    std::vector<TableUpdateRule> rules;
    StreamController<TableUpdates> updates;
    std::vector<std::weak_ptr<SqlWatch>> watches;
    quint64 nextOwner = 1;
    bool closing = false;
};

// Runs on the worker: the statements one after another inside BEGIN/COMMIT, or inside a
// savepoint when the connection is already in a transaction; any failure rolls all back.
void runStatementsAtomically(SqlWorkerContext& context, const std::vector<SqlStatement>& statements, bool nested);

QCoro::Task<SqlRows> selectRows(std::shared_ptr<SqlConnection> connection, QString sql, SqlArgs args, SqlJobTag tag);
QCoro::Task<SqlRawRows> selectRawRows(std::shared_ptr<SqlConnection> connection, QString sql, SqlArgs args,
                                      SqlJobTag tag);
QCoro::Task<SqlExecResult> executeStatement(std::shared_ptr<SqlConnection> connection, QString sql, SqlArgs args,
                                            SqlJobTag tag);
QCoro::Task<> executeBatch(std::shared_ptr<SqlConnection> connection, std::vector<SqlStatement> statements,
                           SqlJobTag tag, bool nested);

// Hands widened updates to the watchers.
void dispatchTableUpdates(SqlDatabaseCore& core, const TableUpdates& updates);

} // namespace brivane::detail
