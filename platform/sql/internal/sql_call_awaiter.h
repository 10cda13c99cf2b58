#pragma once

// The awaiter behind SqlConnection::call: posts the job, and resumes the waiting coroutine when
// the worker's reply arrives on the UI thread.

#include "platform/sql/sql_connection.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace brivane {

namespace detail {

template <class R>
class SqlCallAwaiter {
public:
    SqlCallAwaiter(SqlConnection& connection, std::function<R(SqlWorkerContext&)> job, SqlJobTag tag)
        : connection_(connection)
        , job_(std::move(job))
        , tag_(tag)
        , payload_(std::make_shared<Payload>())
    {
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        SqlJob job;
        job.tag = tag_;
        // The payload carries the result from the worker to this coroutine; the worker writes
        // it before it posts the reply, and only the reply (on the UI thread) resumes us.
        job.run = [fn = std::move(job_), payload = payload_, handle, tag = tag_](SqlWorkerContext& context) mutable {
            try {
                context.ensureReady();
                payload->result.emplace(fn(context));
            } catch (...) {
                payload->error = std::current_exception();
                if (tag.acquire) // nothing was started, so nothing may keep the worker
                    context.releaseHold();
            }
            context.reply([handle] { handle.resume(); });
        };
        try {
            connection_.post(std::move(job));
        } catch (...) {
            payload_->error = std::current_exception();
            return false;
        }
        return true;
    }
    R await_resume()
    {
        if (payload_->error)
            std::rethrow_exception(payload_->error);
        return std::move(*payload_->result);
    }

private:
    struct Payload {
        std::optional<R> result;
        std::exception_ptr error;
    };
    SqlConnection& connection_;
    std::function<R(SqlWorkerContext&)> job_;
    SqlJobTag tag_;
    std::shared_ptr<Payload> payload_;
};

} // namespace detail

} // namespace brivane
