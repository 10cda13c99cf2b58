#pragma once

// Helpers for tests that drive asynchronous code: run a task or the event loop to completion.

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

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

} // namespace brivane::testing
