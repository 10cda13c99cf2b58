#include "app/ink/layers/ink_raster_worker.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace brivane {

namespace {

// A few threads for all canvases: enough to fill a page while the UI thread keeps a core.
QThreadPool& inkPool()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool; // lives as long as the process; jobs may outlive a window
        created->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
        // Below the UI thread, so that a busy machine takes its time from the tiles, not the frames.
        created->setThreadPriority(QThread::LowPriority);
        return created;
    }();
    return *pool;
}

// Set while the application object goes (until a worker is made again): tiles still queued
// are dropped and the one painting stops at its next stroke, so that nothing paints once the
// toolkit is taken down. The pool lives on, and a job that outlived the application crashed the
// process at its exit.
std::atomic<bool> gApplicationClosing = false;
bool gFinishRegistered = false; // GUI thread only

// Linux ignores a thread priority under the normal scheduler, so the pool's threads are niced
// themselves, once each: otherwise four painting threads take their share of a loaded machine's
// cores from the UI thread as much as from anything else.
void yieldToTheUiThread()
{
#ifdef Q_OS_LINUX
    static thread_local const bool lowered = [] { return setpriority(PRIO_PROCESS, gettid(), 10) == 0; }();
    (void)lowered;
#endif
}

} // namespace

struct InkRasterWorker::Channel {
    std::mutex mutex;
    InkRasterWorker* owner = nullptr; // null once the worker is gone
    std::atomic<bool> closing = false;
};

void finishInkRasterJobs()
{
    gFinishRegistered = false; // the next worker arms it again
    gApplicationClosing = true;
    inkPool().clear();
    inkPool().waitForDone();
}

InkRasterWorker::InkRasterWorker(Delivery deliver, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , deliver_(std::move(deliver))
    , pool_(pool ? pool : &inkPool())
    , channel_(std::make_shared<Channel>())
{
    channel_->owner = this;
    if (!pool && !gFinishRegistered && QCoreApplication::instance()) {
        gApplicationClosing = false;
        qAddPostRoutine(finishInkRasterJobs);
        gFinishRegistered = true;
    }
}

InkRasterWorker::~InkRasterWorker()
{
    channel_->closing = true;
    const std::lock_guard lock(channel_->mutex);
    channel_->owner = nullptr;
}

void InkRasterWorker::queue(InkTileRequest request)
{
    ++pending_;
    const int priority = request.priority;
    pool_->start(
        [channel = channel_, request = std::move(request)]() mutable {
            yieldToTheUiThread();
            auto cancelled = [&] {
                return channel->closing.load(std::memory_order_relaxed) ||
                    gApplicationClosing.load(std::memory_order_relaxed) ||
                    (request.cancel && request.cancel->load(std::memory_order_relaxed));
            };
            std::optional<InkTileResult> result;
            if (!cancelled() && request.pixels.isEmpty()) {
                StrokeSnapshotPtr measured = snapshotOf(request.measure, request.measureReuse.get());
                result = InkTileResult{request.render, request.generation, {}, std::move(measured), {}};
            } else if (!cancelled()) {
                QImage image(request.pixels.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                if (paintStrokeTile(image, *request.strokes, request.origin, request.scale, request.pixels, cancelled))
                    result = InkTileResult{request.render, request.generation, request.pixels, request.strokes,
                                           std::move(image)};
            }
            // Posted under the lock, so the worker cannot go between the test and the post; once
            // posted, a call to a deleted worker is dropped with it.
            const std::lock_guard lock(channel->mutex);
            if (InkRasterWorker* owner = channel->owner)
                QMetaObject::invokeMethod(
                    owner,
                    [owner, result = std::move(result)]() mutable {
                        --owner->pending_;
                        if (result)
                            owner->deliver_(std::move(*result));
                    },
                    Qt::QueuedConnection);
        },
        priority);
}

} // namespace brivane
