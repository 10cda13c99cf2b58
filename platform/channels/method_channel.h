#pragma once

// A named method channel over one end of a Messenger, in the shape the app and the host both
// use: "varnelode/window", "varnelode/device" and the rest.

#include "messenger.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <optional>

namespace brivane {

class MethodChannel {
public:
    using Handler = std::function<QCoro::Task<MethodResult>(MethodCall)>;
    using SyncHandler = std::function<MethodResult(const MethodCall&)>;

    // Without an end, the channel uses the app end of the process-wide Messenger.
    explicit MethodChannel(QString name);
    MethodChannel(MessengerEnd& end, QString name);

    const QString& name() const { return name_; }

    // Calls the other side. Completes with the value, or throws PlatformException for an
    // error answer and MissingPluginException when nobody implements the method.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

    // Same call, answered through a callback (no exception): for callers that do not await,
    // such as the host telling the app about a window change.
    void invokeMethod(QString method, QVariant arguments, ResultCallback onResult) const;

    // Installs the handler of calls coming from the other side; an empty one removes it.
    void setMethodCallHandler(Handler handler) const;
    void setSyncMethodCallHandler(SyncHandler handler) const;

private:
    struct ResultAwaiter;
    MessengerEnd* end_;
    QString name_;
};

} // namespace brivane
