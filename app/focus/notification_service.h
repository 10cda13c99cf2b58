#pragma once

// The local-notification service as the rest of the app uses it. It makes the platform's
// pending notifications equal to a wanted list, asks whether alerts may be shown, and reports
// the routes of tapped notifications. The platform service drives the local-notification
// plug-in; the silent variant stands in where notifications cannot start: it schedules
// nothing, says yes to permission and its tap stream stays silent.

#include "app/focus/alarm_sound.h"
#include "platform/async/stream.h"
#include "platform/plugins/local_notifications.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

enum class NotificationChannel { reminders, focusTimer };

// One notification that should be pending.
struct ScheduledNotification {
    // 0 to 2^31 - 1; a notification with the same id replaces the pending one.
    int id = 0;
    QDateTime time;
    QString title;
    QString body;
    NotificationChannel channel = NotificationChannel::reminders;
    // A route ("/planner", "/focus", "/ai") reported on a tap.
    std::optional<QString> payload;
    // The focus alarm sound; focus-timer notifications only.
    std::optional<AlarmSound> sound;

    bool operator==(const ScheduledNotification&) const = default;
};

size_t qHash(const ScheduledNotification& notification, size_t seed = 0);

// The desktop notification category of a channel ("x-brivane.reminder").
QString notificationCategory(NotificationChannel channel);

// The id of a notification key ("focus:end"): FNV-1a over its UTF-16 code units, low 31 bits.
int notificationIdForPayload(const QString& key);

class NotificationService {
public:
    virtual ~NotificationService() = default;

    // Cancels every pending notification whose id is not wanted and schedules each wanted one
    // that is still ahead, in list order. Errors of the platform reach the caller.
    virtual QCoro::Task<> replaceScheduledNotifications(QList<ScheduledNotification> wanted,
                                                        QMap<NotificationChannel, QString> channelNames,
                                                        QString stopLabel) = 0;
    virtual QCoro::Task<bool> requestNotificationPermission() = 0;
    // For each tapped notification whose payload is not empty, that payload: the route to open
    // ("/planner", "/focus", "/ai").
    virtual Stream<QString> taps() const = 0;
    // The route of the notification that started the app, or none.
    virtual QCoro::Task<std::optional<QString>> launchRoute() const = 0;
};

class SilentNotificationService final : public NotificationService {
public:
    QCoro::Task<> replaceScheduledNotifications(QList<ScheduledNotification> wanted,
                                                QMap<NotificationChannel, QString> channelNames,
                                                QString stopLabel) override;
    QCoro::Task<bool> requestNotificationPermission() override;
    Stream<QString> taps() const override;
    QCoro::Task<std::optional<QString>> launchRoute() const override;

    int replaceCalls() const { return replaceCalls_; }

private:
    int replaceCalls_ = 0;
};

// Feeds the tap stream: a response with a payload that is not empty adds it; others are ignored.
class NotificationTapRouter {
public:
    explicit NotificationTapRouter(StreamController<QString>& taps)
        : taps_(&taps)
    {
    }
    void operator()(const LocalNotificationResponse& response) const;

private:
    StreamController<QString>* taps_;
};

class PlatformNotificationService final : public NotificationService {
public:
    PlatformNotificationService(std::shared_ptr<LocalNotifications> plugin, std::shared_ptr<AlarmSoundRegistry> sounds);

    // Initialises the plug-in with the tap router; throws when the platform cannot start it.
    QCoro::Task<> start();

    QCoro::Task<> replaceScheduledNotifications(QList<ScheduledNotification> wanted,
                                                QMap<NotificationChannel, QString> channelNames,
                                                QString stopLabel) override;
    QCoro::Task<bool> requestNotificationPermission() override;
    Stream<QString> taps() const override;
    QCoro::Task<std::optional<QString>> launchRoute() const override;

private:
    std::shared_ptr<LocalNotifications> plugin_;
    std::shared_ptr<AlarmSoundRegistry> sounds_;
    StreamController<QString> taps_;
};

// The service of the process; start-up installs the one `main` started.
inline const Provider<std::shared_ptr<NotificationService>> notificationServiceProvider{
    [](Ref&) -> std::shared_ptr<NotificationService> { return std::make_shared<SilentNotificationService>(); },
    KeepAlive::yes, "notificationService"};

// Asks for permission after the student turned something on that needs notifications, unless
// the notifications switch is off. A refusal is explained in a 4-second note when asked to.
QCoro::Task<> ensureNotificationPermission(QWidget* context, ProviderContainer* scope, bool showNoteOnRefusal = true);

} // namespace brivane
