#pragma once

// A one-time event that any number of coroutines can await: they resume (on a later turn of the
// UI thread's event loop) once it is completed, and rethrow its error if it has one.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace brivane::detail {

class SqlCompletion {
public:
    bool isDone() const { return done_; }

    void complete(std::exception_ptr error = {})
    {
        if (done_)
            return;
        done_ = true;
        error_ = error;
        for (auto handle : std::exchange(waiters_, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        std::shared_ptr<SqlCompletion> completion;
        bool await_ready() const noexcept { return completion->done_; }
        void await_suspend(std::coroutine_handle<> handle) { completion->waiters_.push_back(handle); }
        void await_resume() const
        {
            if (completion->error_)
                std::rethrow_exception(completion->error_);
        }
    };

private:
    bool done_ = false;
    std::exception_ptr error_;
    std::vector<std::coroutine_handle<>> waiters_;
};

} // namespace brivane::detail
