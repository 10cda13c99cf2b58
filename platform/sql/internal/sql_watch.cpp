#include "platform/sql/internal/sql_watch.h"

#include "platform/async/task_chain.h"

namespace brivane::detail {

SqlWatch::SqlWatch(std::weak_ptr<SqlDatabaseCore> core, QString sql, SqlArgs args, std::set<QString> tables)
    : sql_(std::move(sql))
    , args_(std::move(args))
    , core_(std::move(core))
    , tables_(std::move(tables))
{
}

void SqlWatch::start(SqlDatabaseCore& core)
{
    std::weak_ptr<SqlWatch> weak = weak_from_this();
    updates_ = core.updates.stream().listen([weak](const TableUpdates& updates) {
        auto self = weak.lock();
        if (self && touchesAnyTable(updates, self->tables_))
            self->requestRun();
    });
    requestRun();
}

void SqlWatch::cancel()
{
    stopped_ = true;
    updates_.cancel();
}

void SqlWatch::end()
{
    cancel();
    closeSink();
}

void SqlWatch::requestRun()
{
    if (stopped_)
        return;
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    runDetached(runLoop());
}

QCoro::Task<> SqlWatch::runLoop()
{
    auto self = shared_from_this(); // lives until the loop ends
    do {
        again_ = false;
        auto core = core_.lock();
        if (!core || stopped_)
            break;
        // The run holds the connection, not the database's state, so a database that goes away
        // meanwhile is not kept alive by it.
        std::shared_ptr<SqlConnection> connection = core->connection;
        core.reset();
        auto run = runOnce(std::move(connection));
        co_await run;
    } while (again_ && !stopped_);
    running_ = false;
}

} // namespace brivane::detail
