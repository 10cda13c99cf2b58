#pragma once

// The bridge between the app and the host. A Messenger has two ends; a call sent from one end
// is delivered, on a later turn of the event loop, to the handler that the other end installed
// for that channel. Every call gets exactly one result: when the other end has no handler, or
// its handler drops the reply without answering, the caller sees "not implemented".

#include "method_call.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace brivane {

class MessengerEnd;

// Answers one call. Copyable; only the first answer counts. Destroying every copy without
// answering answers "not implemented".
class Reply {
public:
    void operator()(MethodResult result) const;
    void success(QVariant value = {}) const { (*this)(MethodResult::success(std::move(value))); }
    void error(QString code, QString message = {}, QVariant details = {}) const
    {
        (*this)(MethodResult::error(std::move(code), std::move(message), std::move(details)));
    }
    void notImplemented() const { (*this)(MethodResult::notImplemented()); }

private:
    friend class MessengerEnd;
    struct State;
    explicit Reply(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }
    std::shared_ptr<State> state_;
};

using MessageHandler = std::function<void(const MethodCall&, Reply)>;
using ResultCallback = std::function<void(const MethodResult&)>;

class MessengerEnd : public QObject {
    Q_OBJECT
public:
    // Installs the handler for calls that arrive on `channel`; an empty handler removes it.
    void setMessageHandler(const QString& channel, MessageHandler handler);
    bool hasMessageHandler(const QString& channel) const;
    // The handler installed for `channel`, or an empty one.
    MessageHandler messageHandler(const QString& channel) const { return handlers_.value(channel); }

    // Sends a call to the other end. `onResult` runs on this end's thread, never inside send.
    void send(const QString& channel, MethodCall call, ResultCallback onResult = {});

private:
    friend class Messenger;
    void deliver(const QString& channel, const MethodCall& call, Reply reply);

    QPointer<MessengerEnd> peer_;
    QHash<QString, MessageHandler> handlers_;
};

class Messenger {
public:
    Messenger();
    ~Messenger();
    Messenger(const Messenger&) = delete;
    Messenger& operator=(const Messenger&) = delete;

    MessengerEnd& appEnd() { return *app_; }
    MessengerEnd& hostEnd() { return *host_; }

    // The process-wide bridge: the host registers on its host end, the app's channels use its
    // app end unless given another.
    static Messenger& instance();

private:
    std::unique_ptr<MessengerEnd> app_;
    std::unique_ptr<MessengerEnd> host_;
};

} // namespace brivane
