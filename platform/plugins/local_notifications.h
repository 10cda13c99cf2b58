#pragma once

// The platform's local notifications as the app's notification service drives them: a pending
// set keyed by id (scheduling an id again replaces it), cancelling by id, a permission question,
// taps reported to the handler given at initialisation, and the payload of the notification that
// launched the program.

#include "platform/engine/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace brivane {

struct LocalNotificationRequest {
    int id = 0;
    QString title;
    QString body;
    // Reported back on a tap; empty for none.
    QString payload;
    QDateTime time;
    // What kind of notification it is, for the desktop to sort or style it ("x-brivane.reminder");
    // empty for none.
    QString category;
};

// What the student did with a shown notification.
struct LocalNotificationResponse {
    int id = 0;
    QString actionId;
    std::optional<QString> payload;
};

class LocalNotifications : public PlatformPlugin {
public:
    using TapHandler = std::function<void(const LocalNotificationResponse&)>;
    // Told about a notification that was due but could not be shown; it is dropped.
    using FailureHandler = std::function<void(std::exception_ptr)>;

    // Throws when the platform's notification system cannot be reached at all.
    virtual QCoro::Task<> initialize(TapHandler onTap, FailureHandler onFailure) = 0;
    virtual QCoro::Task<QList<int>> pendingIds() = 0;
    virtual QCoro::Task<> cancel(int id) = 0;
    virtual QCoro::Task<> schedule(LocalNotificationRequest request) = 0;
    // Whether alerts can be shown.
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual QCoro::Task<std::optional<QString>> launchPayload() = 0;
};

} // namespace brivane
