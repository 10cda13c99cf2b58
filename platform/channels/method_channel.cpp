/*
 * Carries calls over one messenger end under the channel's name and fits handlers to the
 * messenger's reply form. An awaited call suspends in ResultAwaiter until the answer's callback
 * resumes it, then returns the value or throws. Incoming calls reach a lambda that replies
 * directly for a plain handler, or through answerAsync for a coroutine. The channel keeps a bare
 * pointer to its end, which must therefore outlive its use.
 */
#include "method_channel.h"

namespace brivane {

struct MethodChannel::ResultAwaiter {
    MessengerEnd* end;
    QString channel;
    MethodCall call;
    std::optional<MethodResult> result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The awaiter lives in the suspended coroutine's frame, so `this` stays valid until the
        // resume. The answer is stored first because await_resume dereferences it, and nothing may
        // touch the awaiter after resume(), which can run the coroutine to its end.
        end->send(channel, std::move(call), [this, handle](const MethodResult& answer) {
            result = answer;
            handle.resume();
        });
    }
    MethodResult await_resume() { return std::move(*result); }
};

MethodChannel::MethodChannel(QString name)
    : MethodChannel(Messenger::instance().appEnd(), std::move(name))
{
}

MethodChannel::MethodChannel(MessengerEnd& end, QString name)
    : end_(&end)
    , name_(std::move(name))
{
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const
{
    // Copy what the coroutine needs: the channel object may be a temporary.
    MessengerEnd* end = end_;
    const QString channel = name_;
    // A named awaiter: g++ 12 can destroy temporaries of a co_await expression too early.
    ResultAwaiter awaiter{end, channel, MethodCall{method, std::move(arguments)}, {}};
    MethodResult result = co_await awaiter;
    switch (result.kind()) {
    case MethodResult::Kind::success:
        co_return result.value();
    case MethodResult::Kind::error:
        throw PlatformException(result.error());
    case MethodResult::Kind::notImplemented:
        break;
    }
    // Reached only for notImplemented. The method name was copied into the call, not moved, so it
    // can still be named here.
    throw MissingPluginException(channel, method);
}

void MethodChannel::invokeMethod(QString method, QVariant arguments, ResultCallback onResult) const
{
    end_->send(name_, MethodCall{std::move(method), std::move(arguments)}, std::move(onResult));
}

namespace {

// Everything is taken by value so that the coroutine's frame owns it: a handler lambda's captures
// must outlive the task it returned, even if the channel's handler is replaced meanwhile. Whatever
// the handler throws becomes an error answer with code "error".
QCoro::Task<> answerAsync(MethodChannel::Handler handler, MethodCall call, Reply reply)
{
    try {
        reply(co_await handler(std::move(call)));
    } catch (const std::exception& e) {
        reply.error(QStringLiteral("error"), QString::fromUtf8(e.what()));
    } catch (...) {
        reply.error(QStringLiteral("error"), QStringLiteral("unknown error"));
    }
}

} // namespace

void MethodChannel::setMethodCallHandler(Handler handler) const
{
    // Wrapped in the lambda below, an empty handler would count as installed and answer calls with
    // an error instead of leaving them unimplemented.
    if (!handler) {
        end_->setMessageHandler(name_, {});
        return;
    }
    end_->setMessageHandler(name_, [handler = std::move(handler)](const MethodCall& call, Reply reply) {
        answerAsync(handler, call, std::move(reply)); // runs on by itself until it answers
    });
}

void MethodChannel::setSyncMethodCallHandler(SyncHandler handler) const
{
    if (!handler) {
        end_->setMessageHandler(name_, {});
        return;
    }
    end_->setMessageHandler(
        name_, [handler = std::move(handler)](const MethodCall& call, Reply reply) { reply(handler(call)); });
}

} // namespace brivane
