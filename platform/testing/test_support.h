#pragma once

// Helpers for tests that drive asynchronous code: run a task or the event loop to completion,
// fire a timer now, and move Qt's animations on a clock of the test's own.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace brivane::testing {

namespace detail {

template <class T>
QCoro::Task<> collect(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>& result,
                      std::exception_ptr& error)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            result.emplace(true);
        } else {
            result.emplace(co_await task);
        }
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace detail

// Runs the task to completion in the event loop and gives its result, or rethrows what it threw.
// (QCoro::waitFor never returns when the task throws.) Gives up after `timeoutMs`.
template <class T>
T await(QCoro::Task<T>&& task, int timeoutMs = 30000)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    auto runner = detail::collect<T>(std::move(task), result, error);
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { timedOut = true; });
    watchdog.start(timeoutMs);
    while (!result && !error && !timedOut)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (error)
        std::rethrow_exception(error);
    if (!result)
        throw std::runtime_error("task did not complete in time");
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Processes events until `done` holds or `timeoutMs` passes; returns whether `done` held.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets every event already queued run (and those they queue, a few rounds deep).
inline void drainEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Fires a running timer now, as the event loop does once it is due; false when it is not running.
// A test that waits for nothing this way is the same on a fast machine and a slow one.
inline bool fireTimer(QTimer& timer)
{
    if (!timer.isActive())
        return false;
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
    return true;
}

// Whether `change` starts a running precise timer's whole interval over. Some of the interval
// passes first (so the timer must be far from due: give it a minute), then what is left after
// the change is compared with the interval less the time the change and the look took, a
// bound that no slowness of the machine can break.
inline bool restartsTimer(QTimer& timer, const std::function<void()>& change)
{
    const int interval = timer.interval();
    if (!timer.isActive() || !spinUntil([&] { return timer.remainingTime() < interval - 100; }))
        return false;
    QElapsedTimer taken;
    taken.start();
    change();
    const int left = timer.remainingTime();
    return timer.isActive() && left >= interval - taken.elapsed() - 2;
}

// Qt's animations (QVariantAnimation and the like) on a clock that only the test moves: while
// one is alive, an animation advances by exactly what advanceBy() is given, whatever the time
// the machine took, and a test can look at any moment of it.
//
//   ManualAnimationClock clock;
//   widget.startSlide();
//   clock.advanceBy(100); // 100 ms into the slide
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    ManualAnimationClock(const ManualAnimationClock&) = delete;
    ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

    // Lets animations that were just started join (Qt starts them on the next turn of the event
    // loop), moves the time on by `ms`, updates every running animation once, then lets what
    // that queued run.
    void advanceBy(qint64 ms)
    {
        drainEvents();
        now_ += ms;
        advance();
        drainEvents();
    }

    qint64 elapsed() const override { return now_ - startedAt_; }

protected:
    // Qt reads elapsed() as the time since the driver last started (it stops and starts again
    // as animations come and go).
    void start() override
    {
        startedAt_ = now_;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
    qint64 startedAt_ = 0;
};

} // namespace brivane::testing
