#pragma once

// Runs blocking backup work (key derivation, the chunk cipher, ZIP writing and checking) on the
// global thread pool and hands its result or its exception back to the awaiting coroutine. The
// function receives only values, so it shares nothing with the interface thread.

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace brivane::backup_internal {

template <class F>
auto runOnWorker(F f) -> QCoro::Task<std::invoke_result_t<F&>>
{
    using T = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<T>) {
        QFuture<std::exception_ptr> running = QtConcurrent::run([f = std::move(f)]() mutable -> std::exception_ptr {
            try {
                f();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
        const std::exception_ptr error = co_await running;
        if (error)
            std::rethrow_exception(error);
    } else {
        struct Outcome {
            std::optional<T> value;
            std::exception_ptr error;
        };
        QFuture<Outcome> running = QtConcurrent::run([f = std::move(f)]() mutable {
            Outcome outcome;
            try {
                outcome.value.emplace(f());
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
        Outcome outcome = co_await running;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}

} // namespace brivane::backup_internal
