#pragma once

// The local-notification service as the rest of the app uses it: the stream of routes of
// tapped notifications and the route of the notification that launched the app. The silent
// variant stands in where notifications cannot start: it schedules nothing and its tap stream
// stays silent.

#include "platform/async/stream.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace brivane {

class NotificationService {
public:
    virtual ~NotificationService() = default;

    // For each tapped notification whose payload is not empty, that payload: the route to open
    // ("/planner", "/focus", "/ai").
    virtual Stream<QString> taps() const = 0;
    // The route of the notification that started the app, or none.
    virtual QCoro::Task<std::optional<QString>> launchRoute() const = 0;
};

class SilentNotificationService final : public NotificationService {
public:
    Stream<QString> taps() const override;
    QCoro::Task<std::optional<QString>> launchRoute() const override;
};

// The service of the process; start-up installs the one `main` started.
inline const Provider<std::shared_ptr<NotificationService>> notificationServiceProvider{
    [](Ref&) -> std::shared_ptr<NotificationService> { return std::make_shared<SilentNotificationService>(); },
    KeepAlive::yes, "notificationService"};

} // namespace brivane
