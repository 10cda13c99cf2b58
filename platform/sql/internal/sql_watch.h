#pragma once

// One listener of a watched query: runs the query at once and again after every widened update
// that touches its tables, never two runs at a time, and pushes each result into its sink.

#include "platform/sql/internal/sql_database_core.h"

#include <QCoro/QCoroTask>

namespace brivane::detail {

class SqlWatch : public std::enable_shared_from_this<SqlWatch> {
public:
    SqlWatch(std::weak_ptr<SqlDatabaseCore> core, QString sql, SqlArgs args, std::set<QString> tables,
             StreamSink<SqlRows> sink);

    void start(SqlDatabaseCore& core);
    // The listener went away: stop, without closing the sink.
    void cancel();
    // The database goes away: stop and close the stream.
    void end();

private:
    void requestRun();
    QCoro::Task<> runLoop();

    std::weak_ptr<SqlDatabaseCore> core_;
    QString sql_;
    SqlArgs args_;
    std::set<QString> tables_;
    StreamSink<SqlRows> sink_;
    StreamSubscription updates_;
    bool running_ = false;
    bool again_ = false;
    bool stopped_ = false;
};

} // namespace brivane::detail
