#include "task_chain.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QTimer>

namespace brivane {

TaskChain::Release::~Release()
{
    if (state->waiting.empty()) {
        state->running = false;
        return;
    }
    // The chain stays held; the next step resumes on a later turn of the event loop, so a long
    // chain never nests resumptions on the stack.
    std::coroutine_handle<> next = state->waiting.front();
    state->waiting.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

namespace detail {

QCoro::Task<> runReporting(QCoro::Task<> task, ErrorSink onError)
{
    try {
        co_await task;
    } catch (...) {
        if (onError) {
            onError(std::current_exception());
        } else {
            try {
                throw;
            } catch (const std::exception& e) {
                qWarning("unhandled error in a detached task: %s", e.what());
            } catch (...) {
                qWarning("unhandled error in a detached task");
            }
        }
    }
}

} // namespace detail

bool turnEventLoopUntil(const std::function<bool()>& done, int limitMs)
{
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&timedOut] { timedOut = true; });
    limit.start(limitMs);
    while (!done() && !timedOut)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace brivane
