/*
 * Carries calls between the two ends of a Messenger and brings a result back for each. send() puts
 * the callback in a shared Reply::State and queues the call to the peer, whose deliver() runs the
 * handler; the answer is queued back to the caller. If the last Reply copy goes unanswered, the
 * state's destructor answers, which covers a missing peer, one destroyed before delivery and a
 * handler that drops its reply.
 */
#include "messenger.h"

#include <QMetaObject>

namespace brivane {

struct Reply::State {
    // Null once the calling end is destroyed; the result is then dropped.
    QPointer<MessengerEnd> caller;
    ResultCallback onResult;
    bool answered = false;

    void answer(MethodResult result)
    {
        if (answered)
            return;
        // Makes later answers, including the destructor's, do nothing.
        answered = true;
        if (!onResult || !caller)
            return;
        // Results always arrive on a later turn of the caller's event loop, as they would
        // from a real platform.
        QMetaObject::invokeMethod(
            caller.data(), [callback = std::move(onResult), result = std::move(result)] { callback(result); },
            Qt::QueuedConnection);
    }

    ~State() { answer(MethodResult::notImplemented()); }
};

void Reply::operator()(MethodResult result) const
{
    // A moved-from Reply has no state and answers nothing.
    if (state_)
        state_->answer(std::move(result));
}

void MessengerEnd::setMessageHandler(const QString& channel, MessageHandler handler)
{
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

bool MessengerEnd::hasMessageHandler(const QString& channel) const
{
    return handlers_.contains(channel);
}

void MessengerEnd::send(const QString& channel, MethodCall call, ResultCallback onResult)
{
    auto state = std::make_shared<Reply::State>();
    state->caller = this;
    state->onResult = std::move(onResult);
    Reply reply(std::move(state));
    if (!peer_)
        return; // the reply's destruction answers "not implemented"
    // Queued even when both ends share a thread, so the handler never runs inside send().
    QMetaObject::invokeMethod(
        peer_.data(),
        [peer = peer_, channel, call = std::move(call), reply = std::move(reply)] {
            if (peer)
                peer->deliver(channel, call, reply);
        },
        Qt::QueuedConnection);
}

void MessengerEnd::deliver(const QString& channel, const MethodCall& call, Reply reply)
{
    auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd()) {
        reply.notImplemented();
        return;
    }
    // Copy: the handler may replace itself while it runs.
    MessageHandler handler = it.value();
    try {
        handler(call, reply);
    } catch (const std::exception& e) {
        // Has no effect if the handler answered before it threw.
        reply.error(QStringLiteral("error"), QString::fromUtf8(e.what()));
    } catch (...) {
        reply.error(QStringLiteral("error"), QStringLiteral("unknown error"));
    }
}

Messenger::Messenger()
    : app_(std::make_unique<MessengerEnd>())
    , host_(std::make_unique<MessengerEnd>())
{
    // The links are QPointers: an end whose peer is gone sees null.
    app_->peer_ = host_.get();
    host_->peer_ = app_.get();
}

Messenger::~Messenger() = default;

Messenger& Messenger::instance()
{
    // Built on first use; both ends belong to the thread that makes that first call.
    static Messenger messenger;
    return messenger;
}

} // namespace brivane
