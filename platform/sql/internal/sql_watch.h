#pragma once

// One listener of a watched query: runs the query at once and again after every widened update
// that touches its tables, never two runs at a time, and pushes each result into its sink. The
// base holds the schedule; SqlWatchOf<R> runs the select that gives R (SqlRows or SqlRawRows).

#include "platform/sql/internal/sql_database_core.h"

#include <QCoro/QCoroTask>

#include <type_traits>

namespace brivane::detail {

class SqlWatch : public std::enable_shared_from_this<SqlWatch> {
public:
    SqlWatch(std::weak_ptr<SqlDatabaseCore> core, QString sql, SqlArgs args, std::set<QString> tables);
    virtual ~SqlWatch() = default;

    void start(SqlDatabaseCore& core);
    // The listener went away: stop, without closing the sink.
    void cancel();
    // The database goes away: stop and close the stream.
    void end();

protected:
    // Runs the query once and, unless stopped meanwhile, hands its result or error to the sink.
    virtual QCoro::Task<> runOnce(std::shared_ptr<SqlConnection> connection) = 0;
    virtual void closeSink() = 0;
    bool stopped() const { return stopped_; }

    const QString sql_;
    const SqlArgs args_;

private:
    void requestRun();
    QCoro::Task<> runLoop();

    std::weak_ptr<SqlDatabaseCore> core_;
    std::set<QString> tables_;
    StreamSubscription updates_;
    bool running_ = false;
    bool again_ = false;
    bool stopped_ = false;
};

// R is SqlRows or SqlRawRows.
template <class R>
class SqlWatchOf final : public SqlWatch {
public:
    SqlWatchOf(std::weak_ptr<SqlDatabaseCore> core, QString sql, SqlArgs args, std::set<QString> tables,
               StreamSink<R> sink)
        : SqlWatch(std::move(core), std::move(sql), std::move(args), std::move(tables))
        , sink_(std::move(sink))
    {
    }

protected:
    QCoro::Task<> runOnce(std::shared_ptr<SqlConnection> connection) override
    {
        std::exception_ptr failure;
        std::optional<R> result;
        try {
            if constexpr (std::is_same_v<R, SqlRawRows>) {
                auto task = selectRawRows(std::move(connection), sql_, args_, {});
                result = co_await task;
            } else {
                auto task = selectRows(std::move(connection), sql_, args_, {});
                result = co_await task;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (stopped())
            co_return;
        if (failure)
            sink_.addError(failure);
        else
            sink_.add(*result);
    }
    void closeSink() override { sink_.close(); }

private:
    StreamSink<R> sink_;
};

} // namespace brivane::detail
