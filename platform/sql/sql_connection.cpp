/*
 * The first posted job starts the worker thread, and later ones go into its queue. Closing is a
 * job too: it runs on the worker, where the handle lives, and its reply then waits for the thread
 * and wakes whoever awaits the close. The flag closing_ decides which jobs still get in, while the
 * shared completion closed_ lets several callers await the same close.
 */
#include "platform/sql/sql_connection.h"

#include "platform/sql/internal/sql_worker.h"

#include <sqlite3.h>

namespace brivane {

void setSqliteTemporaryDirectory(const QString& path)
{
    char* previous = sqlite3_temp_directory;
    // The string has to come from SQLite's allocator, because the next call hands it to
    // sqlite3_free(). An empty path resets the variable to null, which leaves the choice of folder
    // to SQLite.
    sqlite3_temp_directory = path.isEmpty() ? nullptr : sqlite3_mprintf("%s", path.toUtf8().constData());
    sqlite3_free(previous);
}

QString sqliteTemporaryDirectory()
{
    return sqlite3_temp_directory ? QString::fromUtf8(sqlite3_temp_directory) : QString();
}

SqlConnection::SqlConnection(Opener opener)
    : opener_(std::move(opener))
    , replyTarget_(std::make_unique<QObject>())
{
}

std::shared_ptr<SqlConnection> SqlConnection::forFile(SqlOpenOptions options)
{
    return std::make_shared<SqlConnection>([options] { return options; });
}

SqlConnection::~SqlConnection()
{
    // When closing_ is already set, close() has queued its own job and waiting is enough.
    if (worker_ && worker_->isRunning() && !closing_) {
        closing_ = true;
        SqlJob job;
        job.close = true;
        job.run = [](SqlWorkerContext& context) { context.closeConnection(); };
        worker_->post(std::move(job));
    }
    // Done here rather than left to the members, so that the thread has ended while replyTarget_,
    // to which it posts its replies, surely still exists.
    worker_.reset(); // waits for the thread
}

void SqlConnection::attachSchema(SqlSchemaPlan plan)
{
    // The worker got its copy of the plan when it was created, so a later plan would not reach it
    // and is ignored.
    if (!worker_)
        plan_ = std::move(plan);
}

bool SqlConnection::workerRunning() const
{
    return worker_ && !worker_->isFinished();
}

void SqlConnection::startWorker()
{
    // The opener comes first: if it throws, worker_ is still null and the next post() starts over.
    SqlOpenOptions options = opener_();
    worker_ = std::make_unique<detail::SqlWorkerThread>(std::move(options), plan_, replyTarget_.get());
    worker_->start();
}

// While closing, a job tagged {5, false, false} passes, but {5, true, false} and an untagged one
// throw.
void SqlConnection::post(SqlJob job)
{
    // Once closing, only the jobs of a transaction that is still running get through, so that
    // it can finish (and release the worker) before the close runs.
    if (closing_ && (job.tag.owner == 0 || job.tag.acquire) && !job.close)
        throw SqlException(SqlFailure::closed, QStringLiteral("The database is closed"));
    // A finished thread takes nothing more from its queue, so a job posted now would never be
    // answered.
    if (worker_ && worker_->isFinished())
        throw SqlException(SqlFailure::closed, QStringLiteral("The database is closed"));
    if (!worker_)
        startWorker();
    worker_->post(std::move(job));
}

QCoro::Task<> SqlConnection::close()
{
    if (!closed_) {
        closing_ = true;
        // Created by the first call alone; later calls skip the block and await the same object,
        // which may be done already.
        closed_ = std::make_shared<detail::SqlCompletion>();
        if (!worker_) {
            // Without a worker nothing was ever opened, so the close is complete at once.
            closed_->complete();
        } else {
            auto completion = closed_;
            auto* worker = worker_.get();
            SqlJob job;
            job.close = true;
            job.run = [completion, worker](SqlWorkerContext& context) {
                const int rc = context.closeConnection();
                // The wait belongs in the reply because a thread cannot wait for its own end. A
                // failed close ends the loop as well, so the error code only decides what the
                // awaiting callers are told.
                context.reply([completion, worker, rc] {
                    worker->wait(); // the loop ends right after this job
                    std::exception_ptr error;
                    if (rc != SQLITE_OK) {
                        error = std::make_exception_ptr(SqlException(SqlFailure::sqlite,
                                                                     QStringLiteral("Closing the database failed: %1")
                                                                         .arg(QString::fromUtf8(sqlite3_errstr(rc))),
                                                                     rc));
                    }
                    completion->complete(error);
                });
            };
            worker_->post(std::move(job));
        }
    }
    detail::SqlCompletion::Awaiter awaiter{closed_};
    co_await awaiter;
}

} // namespace brivane
