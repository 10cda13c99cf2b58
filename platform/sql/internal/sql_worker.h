#pragma once

// The worker thread of one connection. It owns the SqlWorkerContext (and so the sqlite3
// handle) for its whole life; the UI thread only posts jobs into its queue.

#include "platform/sql/sql_connection.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace brivane::detail {

class SqlWorkerThread final : public QThread {
public:
    SqlWorkerThread(SqlOpenOptions options, std::optional<SqlSchemaPlan> plan, QObject* replyTarget);
    ~SqlWorkerThread() override;

    void post(SqlJob job);

protected:
    void run() override;

private:
    // The first job that may run now: any job while nobody holds the worker, else the holder's.
    std::deque<SqlJob>::iterator nextEligible();

    SqlOpenOptions options_;
    std::optional<SqlSchemaPlan> plan_;
    QObject* replyTarget_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<SqlJob> queue_;
    quint64 holder_ = 0; // guarded by mutex_
};

} // namespace brivane::detail
