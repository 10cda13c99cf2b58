#pragma once

// One SQLite connection served by one worker thread. The UI thread sends requests (jobs) and
// gets each result back as a message on its own event loop; requests run one at a time in the
// order they were sent. Nothing is opened until the first request: then `opener` runs on the UI
// thread to find the file, the worker starts, opens it and checks its schema before it serves
// the first request. A failure of any of these steps fails the requests waiting for it and is
// not kept: the next request tries again.
//
// A transaction holds the worker: its jobs carry an owner id, the first one acquires the worker
// and the last one releases it; jobs of anybody else wait until then.

#include "platform/sql/internal/sql_completion.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/sql_worker_context.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace brivane {

namespace detail {
class SqlWorkerThread;
}

struct SqlJobTag {
    quint64 owner = 0;    // 0: no transaction
    bool acquire = false; // this job starts the owner's hold on the worker
    bool release = false; // this job ends it (whatever its outcome)
};

struct SqlJob {
    SqlJobTag tag;
    bool close = false;
    std::function<void(SqlWorkerContext&)> run;
};

class SqlConnection {
public:
    // Runs on the UI thread at the first request (and again after it failed); may throw.
    using Opener = std::function<SqlOpenOptions()>;

    explicit SqlConnection(Opener opener);
    // A connection to `options` as they are, for tests and tools.
    static std::shared_ptr<SqlConnection> forFile(SqlOpenOptions options);
    // Closes and waits for the worker when close() was not awaited.
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // The schema the worker checks before the first request; only before that request.
    void attachSchema(SqlSchemaPlan plan);

    // Runs `job` on the worker (after the open and the schema check) and gives its result.
    template <class R>
    QCoro::Task<R> call(std::function<R(SqlWorkerContext&)> job, SqlJobTag tag = {});

    // Lets the requests sent so far run, then finalizes every statement, closes the handle and
    // waits until the worker thread has finished. Later requests fail with SqlFailure::closed.
    // Any number of callers may await it; the first call starts it.
    QCoro::Task<> close();
    bool isClosing() const { return closing_; }
    bool isClosed() const { return closed_ && closed_->isDone(); }
    // Whether a worker thread exists and has not finished.
    bool workerRunning() const;

    // Queues a job; throws when the connection is closing or the open step fails.
    void post(SqlJob job);

private:
    void startWorker();

    Opener opener_;
    std::optional<SqlSchemaPlan> plan_;
    std::unique_ptr<QObject> replyTarget_;
    std::unique_ptr<detail::SqlWorkerThread> worker_;
    bool closing_ = false;
    std::shared_ptr<detail::SqlCompletion> closed_;
};

// SQLite's process-wide folder for temporary files. Set it before any connection of the process
// opens (SQLite reads it without a lock); later calls while connections are open are unsafe.
void setSqliteTemporaryDirectory(const QString& path);
QString sqliteTemporaryDirectory();

} // namespace brivane

#include "platform/sql/internal/sql_call_awaiter.h"

namespace brivane {

template <class R>
QCoro::Task<R> SqlConnection::call(std::function<R(SqlWorkerContext&)> job, SqlJobTag tag)
{
    detail::SqlCallAwaiter<R> awaiter(*this, std::move(job), tag);
    co_return co_await awaiter;
}

} // namespace brivane
