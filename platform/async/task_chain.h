#pragma once

// Helpers for asynchronous work on the UI thread, on top of QCoro tasks.
//
// - TaskChain: runs the tasks it is given one after another, in the order they were added, so
//   that saves of one page (or recorder steps) never overlap. A failing step does not stop the
//   chain; its error goes to the caller of that step only.
// - StillShown: a guard re-checked after every co_await in code that touches a widget.
// - runDetached: starts a task nobody awaits and hands any error to a reporter, so that no
//   exception escapes into the event loop.
// - turnEventLoopUntil: turns this thread's event loop until a condition holds, within a limit,
//   for the end of the process, when the loop no longer runs by itself.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace brivane {

class TaskChain {
public:
    TaskChain()
        : state_(std::make_shared<State>())
    {
    }

    // Runs `step` after every step added before it has finished; completes with its result.
    template <class Step>
    auto add(Step step) -> decltype(step())
    {
        using TaskType = decltype(step());
        std::shared_ptr<State> state = state_;
        Turn turn{state};
        co_await turn;
        Release release{state};
        if constexpr (std::is_same_v<TaskType, QCoro::Task<>>) {
            co_await step();
        } else {
            co_return co_await step();
        }
    }

    // Whether a step is running or waiting.
    bool busy() const { return state_->running; }

private:
    struct State {
        bool running = false;
        std::deque<std::coroutine_handle<>> waiting;
    };
    // Waits until the chain is free, then holds it.
    struct Turn {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept
        {
            if (state->running)
                return false;
            state->running = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
        void await_resume() const noexcept { }
    };
    // Hands the chain to the next waiting step when the current one ends, also by an exception.
    struct Release {
        std::shared_ptr<State> state;
        ~Release();
    };
    std::shared_ptr<State> state_;
};

class StillShown {
public:
    explicit StillShown(const QObject* widget)
        : guard_(widget)
    {
    }
    explicit operator bool() const { return !guard_.isNull(); }

private:
    QPointer<const QObject> guard_;
};

using ErrorSink = std::function<void(std::exception_ptr)>;

namespace detail {
QCoro::Task<> runReporting(QCoro::Task<> task, ErrorSink onError);
}

// Starts `task` (already running, as QCoro tasks start eagerly) and forgets it.
inline void runDetached(QCoro::Task<> task, ErrorSink onError = {})
{
    detail::runReporting(std::move(task), std::move(onError));
}

// Processes this thread's events, waiting for more, until `done` holds or `limitMs` has passed,
// so that nothing stuck can hold the exit; returns whether `done` held.
bool turnEventLoopUntil(const std::function<bool()>& done, int limitMs);

} // namespace brivane
