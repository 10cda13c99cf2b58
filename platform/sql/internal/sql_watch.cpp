#include "platform/sql/internal/sql_watch.h"

#include "platform/async/task_chain.h"

namespace brivane::detail {

SqlWatch::SqlWatch(std::weak_ptr<SqlDatabaseCore> core, QString sql, SqlArgs args, std::set<QString> tables,
                   StreamSink<SqlRows> sink)
    : core_(std::move(core))
    , sql_(std::move(sql))
    , args_(std::move(args))
    , tables_(std::move(tables))
    , sink_(std::move(sink))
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
    sink_.close();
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
        std::exception_ptr failure;
        std::optional<SqlRows> rows;
        try {
            auto task = selectRows(core->connection, sql_, args_, {});
            core.reset();
            rows = co_await task;
        } catch (...) {
            failure = std::current_exception();
        }
        if (stopped_)
            break;
        if (failure)
            sink_.addError(failure);
        else
            sink_.add(*rows);
    } while (again_ && !stopped_);
    running_ = false;
}

} // namespace brivane::detail
