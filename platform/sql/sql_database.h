#pragma once

// The database object of the typed layer, over one SqlConnection. Every call is a task that
// completes on the UI thread. Writes report the tables they changed; the database widens that
// set with its table-update rules (foreign-key actions and triggers) and re-runs every watched
// query that reads a table of the widened set, once per write, after the write completed.
//
//   co_await db.customStatement("DELETE FROM ink_changes WHERE ...", {}, {{"ink_changes", UpdateKind::delete_}});
//   auto pages = db.watch<int>("SELECT count(*) FROM pages", {}, {"pages"}, countReader);
//   co_await db.transaction([&](SqlTransaction& tx) -> QCoro::Task<> { co_await tx.insert(...); });
//
// (Inside coroutines, build arguments in locals or plain helper functions first: g++ 12
// mishandles temporaries in a co_await expression.)
//
// A transaction holds the worker until it ends: requests made meanwhile through the database
// (not through the transaction) wait for it, so a transaction body must use `tx`, never `db`.

#include "platform/async/stream.h"
#include "platform/sql/sql_batch.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_raw_rows.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

namespace brivane {

namespace detail {
struct SqlDatabaseCore;
template <class>
struct SqlTaskValue;
template <class T>
struct SqlTaskValue<QCoro::Task<T>> {
    using type = T;
};
} // namespace detail

// One raw select of SqlDatabase::customSelects.
struct SqlSelect {
    QString sql;
    SqlArgs args;
};

// What can run statements: the database itself, or a transaction running on it.
class SqlExecutor {
public:
    virtual ~SqlExecutor() = default;

    // A raw select. (Watched queries name the tables they read: SqlDatabase::watch.)
    virtual QCoro::Task<SqlRows> customSelect(QString sql, SqlArgs args) = 0;
    // A raw statement; `updates` names what it changes (the layer cannot see into SQL text).
    virtual QCoro::Task<SqlExecResult> customStatement(QString sql, SqlArgs args, TableUpdates updates) = 0;
    // Collects statements with `build`, then runs them together atomically.
    virtual QCoro::Task<> batch(std::function<void(SqlBatch&)> build) = 0;

    QCoro::Task<SqlRows> customSelect(QString sql) { return customSelect(std::move(sql), SqlArgs{}); }
    QCoro::Task<SqlExecResult> insert(const TableDef& table, ColumnValues values, InsertMode mode = InsertMode::insert);
    QCoro::Task<SqlExecResult> update(const TableDef& table, ColumnValues values, QString where,
                                      SqlArgs whereArgs = {});
    QCoro::Task<SqlExecResult> deleteWhere(const TableDef& table, QString where, SqlArgs whereArgs = {});

protected:
    // The tables some foreign key references (INSERT OR REPLACE is refused on them).
    virtual const std::set<QString>& referencedTables() = 0;
};

class SqlTransaction final : public SqlExecutor {
public:
    SqlTransaction(std::shared_ptr<detail::SqlDatabaseCore> core, quint64 owner, const std::set<QString>* referenced);

    QCoro::Task<SqlRows> customSelect(QString sql, SqlArgs args) override;
    QCoro::Task<SqlExecResult> customStatement(QString sql, SqlArgs args, TableUpdates updates) override;
    QCoro::Task<> batch(std::function<void(SqlBatch&)> build) override;
    using SqlExecutor::customSelect;

    // What the transaction's writes reported so far (reported to watchers after the commit).
    const TableUpdates& updates() const { return updates_; }

protected:
    const std::set<QString>& referencedTables() override { return *referenced_; }

private:
    std::shared_ptr<detail::SqlDatabaseCore> core_;
    quint64 owner_;
    const std::set<QString>* referenced_;
    TableUpdates updates_;
};

class SqlDatabase : public SqlExecutor {
public:
    // Stores the connection; nothing is opened and nothing is built here.
    explicit SqlDatabase(std::shared_ptr<SqlConnection> connection);
    ~SqlDatabase() override;
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    virtual int schemaVersion() const = 0;
    // The migration strategy, built on first request and kept.
    const MigrationStrategy& migration() const;
    const std::shared_ptr<SqlConnection>& connection() const;

    QCoro::Task<SqlRows> customSelect(QString sql, SqlArgs args) override;
    QCoro::Task<SqlExecResult> customStatement(QString sql, SqlArgs args, TableUpdates updates) override;
    QCoro::Task<> batch(std::function<void(SqlBatch&)> build) override;
    using SqlExecutor::customSelect;

    // Raw selects run one after the other in one visit to the worker, so that a caller that
    // needs several reads waits for the worker once; the rows of each, in their order. The
    // first that fails ends the visit and its error reaches the caller. Not a transaction: a
    // write from another connection may land between two of them.
    QCoro::Task<std::vector<SqlRows>> customSelects(std::vector<SqlSelect> selects);

    // Runs `body` (a coroutine taking SqlTransaction&) between BEGIN and COMMIT; an exception
    // rolls everything back and reaches the caller. The updates are reported after the commit.
    template <class F>
    auto transaction(F body) -> decltype(body(std::declval<SqlTransaction&>()));

    // Emits the rows at once, then again after every write that touched one of `readTables`
    // (after widening). An error arrives as an error event; the stream ends when the database
    // closes. Runs never overlap: updates during a run cause one more run after it.
    Stream<SqlRows> watchRows(QString sql, SqlArgs args, std::set<QString> readTables);
    template <class T>
    Stream<T> watch(QString sql, SqlArgs args, std::set<QString> readTables, std::function<T(const SqlRows&)> reader)
    {
        return watchRows(std::move(sql), std::move(args), std::move(readTables)).map(std::move(reader));
    }
    // The same with the rows as SQLite's bytes (SqlRawRows): the worker builds no value per cell,
    // so it is free sooner, and `reader` decodes what it keeps on the listener's thread. For large
    // results turned into values anyway; a reader that reads few cells pays for those only.
    Stream<SqlRawRows> watchRawRows(QString sql, SqlArgs args, std::set<QString> readTables);
    template <class T>
    Stream<T> watchRaw(QString sql, SqlArgs args, std::set<QString> readTables,
                       std::function<T(const SqlRawRows&)> reader)
    {
        return watchRawRows(std::move(sql), std::move(args), std::move(readTables)).map(std::move(reader));
    }

    // Widens `updates` with the table-update rules and re-runs the watchers it touches.
    void notifyTableUpdates(const TableUpdates& updates);
    TableUpdates expandTableUpdates(const TableUpdates& updates) const;
    // The widened sets, as they are handed to the watchers.
    Stream<TableUpdates> tableUpdates() const;

    // Ends the watched queries, then closes the connection (see SqlConnection::close).
    QCoro::Task<> close();
    bool isClosing() const;

protected:
    virtual MigrationStrategy createMigrationStrategy() const = 0;
    virtual const std::vector<TableUpdateRule>& tableUpdateRules() const = 0;
    // The schema's entities; their foreign keys decide where INSERT OR REPLACE is refused.
    virtual std::vector<const SchemaEntity*> schemaEntities() const = 0;
    const std::set<QString>& referencedTables() override;

private:
    void ensureAttached();
    QCoro::Task<> runTransaction(std::function<QCoro::Task<>(SqlTransaction&)> body);

    std::shared_ptr<detail::SqlDatabaseCore> core_;
    mutable std::optional<MigrationStrategy> migration_;
    std::optional<std::set<QString>> referenced_;
    bool attached_ = false;
};

template <class F>
auto SqlDatabase::transaction(F body) -> decltype(body(std::declval<SqlTransaction&>()))
{
    using T = typename detail::SqlTaskValue<decltype(body(std::declval<SqlTransaction&>()))>::type;
    if constexpr (std::is_void_v<T>) {
        std::function<QCoro::Task<>(SqlTransaction&)> inner = std::move(body);
        auto task = runTransaction(std::move(inner));
        co_await task;
    } else {
        std::optional<T> result;
        std::function<QCoro::Task<>(SqlTransaction&)> inner = [&result, &body](SqlTransaction& tx) -> QCoro::Task<> {
            auto step = body(tx);
            result.emplace(co_await step);
        };
        auto task = runTransaction(std::move(inner));
        co_await task;
        co_return std::move(*result);
    }
}

} // namespace brivane
