/*
 * Jobs posted from other threads go into a queue under a mutex, and one loop on this thread takes
 * them out and runs them one at a time. A job that acquires makes its owner the holder, and until
 * a release the loop picks that owner's jobs alone, leaving the others queued in their order. The
 * loop ends only after a job marked close.
 */
#include "platform/sql/internal/sql_worker.h"

#include <QMetaObject>

namespace brivane::detail {

SqlWorkerThread::SqlWorkerThread(SqlOpenOptions options, std::optional<SqlSchemaPlan> plan, QObject* replyTarget)
    : options_(std::move(options))
    , plan_(std::move(plan))
    , replyTarget_(replyTarget)
{
    setObjectName(QStringLiteral("sql-worker"));
}

SqlWorkerThread::~SqlWorkerThread()
{
    // Returns once run() has ended; on a running thread that takes a close job, which must have
    // been posted before.
    wait();
}

void SqlWorkerThread::post(SqlJob job)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::deque<SqlJob>::iterator SqlWorkerThread::nextEligible()
{
    if (holder_ == 0)
        return queue_.begin();
    // With holder_ 7 and queued owners 0, 9, 7 this picks the third job; the first two keep their
    // places.
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->tag.owner == holder_)
            return it;
    }
    return queue_.end();
}

void SqlWorkerThread::run()
{
    QObject* target = replyTarget_;
    SqlWorkerContext context(std::move(options_), std::move(plan_), [target](std::function<void()> f) {
        QMetaObject::invokeMethod(target, std::move(f), Qt::QueuedConnection);
    });
    for (;;) {
        SqlJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return nextEligible() != queue_.end(); });
            auto it = nextEligible();
            job = std::move(*it);
            queue_.erase(it);
            if (job.tag.acquire)
                holder_ = job.tag.owner;
        }
        job.run(context);
        // The call stands first because || would otherwise skip it for a job whose tag releases
        // anyway.
        const bool released = context.takeHoldReleased() || job.tag.release;
        const bool close = job.close;
        job = {}; // the job's captures go here, on the worker, before the next one
        if (released) {
            std::lock_guard lock(mutex_);
            holder_ = 0;
        }
        if (close)
            break;
    }
}

} // namespace brivane::detail
