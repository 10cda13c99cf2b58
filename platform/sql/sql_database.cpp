/*
 * Each request becomes a job that owns its SQL and arguments, travels through the connection to
 * the worker and comes back as the result of a coroutine. Table updates follow the opposite rule
 * of waiting: they are dispatched only after the write, batch or whole transaction has succeeded,
 * and are expanded by the schema's rules on the way. A transaction differs by its owner id, which
 * keeps the worker reserved from BEGIN to COMMIT or ROLLBACK. State that must survive a suspended
 * coroutine lives in a shared core, so the database object itself may go away earlier.
 */
#include "platform/sql/sql_database.h"

#include "platform/sql/internal/sql_database_core.h"
#include "platform/sql/internal/sql_watch.h"

namespace brivane {

namespace detail {

void runStatementsAtomically(SqlWorkerContext& context, const std::vector<SqlStatement>& statements, bool nested)
{
    // SQLite refuses a BEGIN inside an open transaction, hence the savepoint when nested.
    // IMMEDIATE takes the write lock up front, so a busy database is noticed before the first
    // statement runs. A failure of this line needs no undoing and therefore lies outside the try.
    context.executeOnce(nested ? QStringLiteral("SAVEPOINT brivane_batch") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const auto& statement : statements)
            context.execute(statement.sql, statement.args);
        context.executeOnce(nested ? QStringLiteral("RELEASE brivane_batch") : QStringLiteral("COMMIT"));
    } catch (...) {
        if (nested) {
            context.executeOnce(QStringLiteral("ROLLBACK TO brivane_batch"));
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
            context.executeOnce(QStringLiteral("RELEASE brivane_batch"));
        } else if (context.inTransaction()) {
            // SQLite ends the transaction by itself on some errors, such as a full disk. A
            // ROLLBACK would then fail and its error would replace the one being rethrown.
            context.executeOnce(QStringLiteral("ROLLBACK"));
        }
        throw;
    }
}

QCoro::Task<SqlRows> selectRows(std::shared_ptr<SqlConnection> connection, QString sql, SqlArgs args, SqlJobTag tag)
{
    // The job runs later on another thread, so it takes the text and arguments with it instead of
    // referring to this frame.
    std::function<SqlRows(SqlWorkerContext&)> job =
        [sql = std::move(sql), args = std::move(args)](SqlWorkerContext& context) { return context.select(sql, args); };
    auto task = connection->call<SqlRows>(std::move(job), tag);
    co_return co_await task;
}

QCoro::Task<SqlRawRows> selectRawRows(std::shared_ptr<SqlConnection> connection, QString sql, SqlArgs args,
                                      SqlJobTag tag)
{
    std::function<SqlRawRows(SqlWorkerContext&)> job = [sql = std::move(sql),
                                                        args = std::move(args)](SqlWorkerContext& context) {
        return context.selectRaw(sql, args);
    };
    auto task = connection->call<SqlRawRows>(std::move(job), tag);
    co_return co_await task;
}

QCoro::Task<SqlExecResult> executeStatement(std::shared_ptr<SqlConnection> connection, QString sql, SqlArgs args,
                                            SqlJobTag tag)
{
    std::function<SqlExecResult(SqlWorkerContext&)> job = [sql = std::move(sql),
                                                           args = std::move(args)](SqlWorkerContext& context) {
        return context.execute(sql, args);
    };
    auto task = connection->call<SqlExecResult>(std::move(job), tag);
    co_return co_await task;
}

QCoro::Task<> executeBatch(std::shared_ptr<SqlConnection> connection, std::vector<SqlStatement> statements,
                           SqlJobTag tag, bool nested)
{
    // A std::function may be copied, and sharing the list keeps such a copy from duplicating every
    // statement.
    auto shared = std::make_shared<const std::vector<SqlStatement>>(std::move(statements));
    std::function<bool(SqlWorkerContext&)> job = [shared, nested](SqlWorkerContext& context) {
        runStatementsAtomically(context, *shared, nested);
        // The value says nothing; call() simply needs one to return, and failure travels as an
        // exception.
        return true;
    };
    auto task = connection->call<bool>(std::move(job), tag);
    co_await task;
}

void dispatchTableUpdates(SqlDatabaseCore& core, const TableUpdates& updates)
{
    // A write that finishes after closing began is still stored, but nobody is told about it.
    if (updates.empty() || core.closing)
        return;
    core.updates.add(expandTableUpdates(updates, core.rules));
}

} // namespace detail

// --- SqlExecutor ---------------------------------------------------------------------------

QCoro::Task<SqlExecResult> SqlExecutor::insert(const TableDef& table, ColumnValues values, InsertMode mode)
{
    // The statement's updates go along to customStatement(), which decides when they are reported:
    // a database does so right after success, a transaction keeps them until its commit.
    SqlStatement statement = insertStatement(table, std::move(values), mode, referencedTables());
    auto task = customStatement(std::move(statement.sql), std::move(statement.args), std::move(statement.updates));
    co_return co_await task;
}

QCoro::Task<SqlExecResult> SqlExecutor::update(const TableDef& table, ColumnValues values, QString where,
                                               SqlArgs whereArgs)
{
    SqlStatement statement = updateStatement(table, std::move(values), where, std::move(whereArgs));
    auto task = customStatement(std::move(statement.sql), std::move(statement.args), std::move(statement.updates));
    co_return co_await task;
}

QCoro::Task<SqlExecResult> SqlExecutor::deleteWhere(const TableDef& table, QString where, SqlArgs whereArgs)
{
    SqlStatement statement = deleteStatement(table, where, std::move(whereArgs));
    auto task = customStatement(std::move(statement.sql), std::move(statement.args), std::move(statement.updates));
    co_return co_await task;
}

// --- SqlTransaction ------------------------------------------------------------------------

SqlTransaction::SqlTransaction(std::shared_ptr<detail::SqlDatabaseCore> core, quint64 owner,
                               const std::set<QString>* referenced)
    : core_(std::move(core))
    , owner_(owner)
    , referenced_(referenced)
{
}

QCoro::Task<SqlRows> SqlTransaction::customSelect(QString sql, SqlArgs args)
{
    // The tag has the owner alone, neither acquiring nor releasing, so the job runs within the
    // hold that runTransaction() has set up.
    auto task = detail::selectRows(core_->connection, std::move(sql), std::move(args), SqlJobTag{owner_});
    co_return co_await task;
}

QCoro::Task<SqlExecResult> SqlTransaction::customStatement(QString sql, SqlArgs args, TableUpdates updates)
{
    auto task = detail::executeStatement(core_->connection, std::move(sql), std::move(args), SqlJobTag{owner_});
    SqlExecResult result = co_await task;
    // Reached only when the statement succeeded; a throwing one leaves no trace in updates_.
    updates_.insert(updates.begin(), updates.end());
    co_return result;
}

QCoro::Task<> SqlTransaction::batch(std::function<void(SqlBatch&)> build)
{
    SqlBatch batch(referenced_);
    // The builder runs before the first suspension, on the caller's thread. If it throws, nothing
    // has been sent to the worker.
    build(batch);
    if (batch.isEmpty())
        co_return;
    const TableUpdates updates = batch.updates();
    // The last argument asks for a savepoint, so a refused batch undoes only its own statements
    // and the body may catch the error and go on.
    auto task = detail::executeBatch(core_->connection, batch.takeStatements(), SqlJobTag{owner_}, true);
    co_await task;
    updates_.insert(updates.begin(), updates.end());
}

// --- SqlDatabase ---------------------------------------------------------------------------

SqlDatabase::SqlDatabase(std::shared_ptr<SqlConnection> connection)
    : core_(std::make_shared<detail::SqlDatabaseCore>())
{
    core_->connection = std::move(connection);
}

SqlDatabase::~SqlDatabase()
{
    // Running coroutines can keep the core alive beyond this object, so watches and the update
    // stream are ended explicitly instead of by the core's destruction.
    for (auto& weak : core_->watches) {
        if (auto watch = weak.lock())
            watch->end();
    }
    core_->updates.close();
}

const MigrationStrategy& SqlDatabase::migration() const
{
    if (!migration_)
        migration_ = createMigrationStrategy();
    return *migration_;
}

const std::shared_ptr<SqlConnection>& SqlDatabase::connection() const
{
    return core_->connection;
}

// Has to come before the first request, because the connection ignores a schema once its worker
// exists. The requests and watches below therefore begin with it.
void SqlDatabase::ensureAttached()
{
    if (attached_)
        return;
    attached_ = true;
    core_->rules = tableUpdateRules();
    core_->connection->attachSchema(SqlSchemaPlan{schemaVersion(), migration()});
}

const std::set<QString>& SqlDatabase::referencedTables()
{
    if (!referenced_)
        referenced_ = brivane::referencedTables(schemaEntities());
    return *referenced_;
}

QCoro::Task<SqlRows> SqlDatabase::customSelect(QString sql, SqlArgs args)
{
    ensureAttached();
    auto task = detail::selectRows(core_->connection, std::move(sql), std::move(args), {});
    co_return co_await task;
}

QCoro::Task<std::vector<SqlRows>> SqlDatabase::customSelects(std::vector<SqlSelect> selects)
{
    ensureAttached();
    // All selects share one job, so no other request of this connection can write between them.
    // Result i belongs to select i, and one failing select fails the whole call.
    auto shared = std::make_shared<const std::vector<SqlSelect>>(std::move(selects));
    std::function<std::vector<SqlRows>(SqlWorkerContext&)> job = [shared](SqlWorkerContext& context) {
        std::vector<SqlRows> results;
        results.reserve(shared->size());
        for (const SqlSelect& select : *shared)
            results.push_back(context.select(select.sql, select.args));
        return results;
    };
    auto task = core_->connection->call<std::vector<SqlRows>>(std::move(job), {});
    co_return co_await task;
}

QCoro::Task<SqlExecResult> SqlDatabase::customStatement(QString sql, SqlArgs args, TableUpdates updates)
{
    ensureAttached();
    // The copy lives in the coroutine frame: after the co_await the database may be gone, so only
    // core is used from there on.
    auto core = core_;
    auto task = detail::executeStatement(core->connection, std::move(sql), std::move(args), {});
    SqlExecResult result = co_await task;
    detail::dispatchTableUpdates(*core, updates);
    co_return result;
}

QCoro::Task<> SqlDatabase::batch(std::function<void(SqlBatch&)> build)
{
    ensureAttached();
    SqlBatch batch(&referencedTables());
    build(batch);
    if (batch.isEmpty())
        co_return;
    auto core = core_;
    const TableUpdates updates = batch.updates();
    // Having no owner, the batch waits while a transaction holds the worker, then opens and
    // commits its own.
    auto task = detail::executeBatch(core->connection, batch.takeStatements(), {}, false);
    co_await task;
    detail::dispatchTableUpdates(*core, updates);
}

QCoro::Task<> SqlDatabase::runTransaction(std::function<QCoro::Task<>(SqlTransaction&)> body)
{
    ensureAttached();
    auto core = core_;
    // A fresh id for each transaction, so that its jobs match no other transaction's hold.
    const quint64 owner = core->nextOwner++;
    // Lives in this frame, so the reference given to the body must not be used after the body has
    // finished.
    SqlTransaction transaction(core, owner, &referencedTables());

    // A failing BEGIN (or open) releases the worker at once (see SqlCallAwaiter).
    std::function<bool(SqlWorkerContext&)> begin = [](SqlWorkerContext& context) {
        context.executeOnce(QStringLiteral("BEGIN IMMEDIATE"));
        return true;
    };
    auto beginTask = core->connection->call<bool>(std::move(begin), SqlJobTag{owner, true, false});
    co_await beginTask; // a failure here has released the worker already

    std::exception_ptr failure;
    try {
        // The body has to send its requests through the transaction. One awaited on the database
        // itself carries no owner, so it would wait for the hold to end while the hold waits for
        // the body.
        auto step = body(transaction);
        co_await step;
    } catch (...) {
        // Kept rather than handled here, since a catch block cannot contain co_await and the
        // rollback needs a trip to the worker.
        failure = std::current_exception();
    }

    // The last job ends the hold whatever happens; a failing COMMIT rolls back in the same
    // job, so no other request ever runs inside a transaction that is left open.
    std::function<bool(SqlWorkerContext&)> finish = [commit = !failure](SqlWorkerContext& context) {
        if (commit) {
            try {
                context.executeOnce(QStringLiteral("COMMIT"));
            } catch (...) {
                // A COMMIT refused as busy leaves the transaction open, while other errors may
                // have ended it already, so the state is asked for first.
                if (context.inTransaction())
                    context.executeOnce(QStringLiteral("ROLLBACK"));
                throw;
            }
        } else if (context.inTransaction()) {
            context.executeOnce(QStringLiteral("ROLLBACK"));
        }
        return true;
    };
    std::exception_ptr finishFailure;
    try {
        auto finishTask = core->connection->call<bool>(std::move(finish), SqlJobTag{owner, false, true});
        co_await finishTask;
    } catch (...) {
        finishFailure = std::current_exception();
    }
    // The body's error goes first: it is the cause, and a failure of the rollback after it would
    // only hide that.
    if (failure)
        std::rethrow_exception(failure);
    if (finishFailure)
        std::rethrow_exception(finishFailure);
    // Both rollback paths have thrown by now, so only committed changes are announced, together
    // and once.
    detail::dispatchTableUpdates(*core, transaction.updates());
}

namespace {

template <class R>
Stream<R> watchStream(std::weak_ptr<detail::SqlDatabaseCore> weak, QString sql, SqlArgs args,
                      std::set<QString> readTables)
{
    // The weak pointer keeps a stream that is merely stored from holding the core and its
    // connection alive. Each call of this function makes a watch of its own with its own copy of
    // the query.
    return Stream<R>([weak, sql, args, readTables](StreamSink<R> sink) -> std::function<void()> {
        auto core = weak.lock();
        if (!core || core->closing) {
            // With the database gone or closing there is nothing to watch: the stream ends at once
            // and has nothing to cancel.
            sink.close();
            return {};
        }
        auto watch = std::make_shared<detail::SqlWatchOf<R>>(weak, sql, args, readTables, sink);
        // Entries of watches that no longer exist are dropped here, so the list does not grow with
        // every past listener.
        std::erase_if(core->watches, [](const auto& w) { return w.expired(); });
        core->watches.push_back(watch);
        watch->start(*core);
        // The cancel function holds a strong reference to the watch, while the core's list has
        // only a weak one.
        return [watch] { watch->cancel(); };
    });
}

} // namespace

Stream<SqlRows> SqlDatabase::watchRows(QString sql, SqlArgs args, std::set<QString> readTables)
{
    ensureAttached();
    return watchStream<SqlRows>(core_, std::move(sql), std::move(args), std::move(readTables));
}

Stream<SqlRawRows> SqlDatabase::watchRawRows(QString sql, SqlArgs args, std::set<QString> readTables)
{
    ensureAttached();
    return watchStream<SqlRawRows>(core_, std::move(sql), std::move(args), std::move(readTables));
}

void SqlDatabase::notifyTableUpdates(const TableUpdates& updates)
{
    // Needed even though no SQL runs: it loads the rules by which the updates are expanded.
    ensureAttached();
    detail::dispatchTableUpdates(*core_, updates);
}

TableUpdates SqlDatabase::expandTableUpdates(const TableUpdates& updates) const
{
    // Asks for the rules afresh instead of reading the core's copy, which stays unfilled until
    // ensureAttached() has run.
    return brivane::expandTableUpdates(updates, tableUpdateRules());
}

Stream<TableUpdates> SqlDatabase::tableUpdates() const
{
    return core_->updates.stream();
}

QCoro::Task<> SqlDatabase::close()
{
    auto core = core_;
    if (!core->closing) {
        core->closing = true;
        // The flag is already set, so a listener that subscribes again in response gets a closed
        // stream. Taking the list out first means the loop does not walk a container that such a
        // reaction could change.
        for (auto& weak : std::exchange(core->watches, {})) {
            if (auto watch = weak.lock())
                watch->end();
        }
        core->updates.close();
    }
    // Runs on repeated calls too; they all await the connection's single close. Requests queued
    // earlier still finish first.
    auto task = core->connection->close();
    co_await task;
}

bool SqlDatabase::isClosing() const
{
    return core_->closing;
}

} // namespace brivane
