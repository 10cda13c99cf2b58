/*
 * Carries a wanted list over to the platform's notification plug-in, passes tapped routes back and
 * asks for permission. The numeric id ties these steps together: notificationIdForPayload derives
 * it from a text key, and replaceScheduledNotifications compares pending and wanted notifications
 * by it alone. start() gives the plug-in a router that writes into taps_, the controller that
 * taps() reads from, so no tap arrives before start() has run. The silent variant answers without
 * touching a platform.
 */
#include "app/focus/notification_service.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_scope.h"
#include "app/l10n/device_kind.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar_host.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace brivane {

size_t qHash(const ScheduledNotification& n, size_t seed)
{
    // Equal values hash alike: every field that equality compares is mixed in.
    const AlarmSound noSound;
    // value_or returns a temporary, which this reference keeps alive to the end of the function. A
    // missing sound hashes through the default one's fields; the has_value flag is mixed in to
    // tell the two apart.
    const AlarmSound& sound = n.sound.value_or(noSound);
    return qHashMulti(seed, n.id, n.time, n.title, n.body, static_cast<int>(n.channel), n.payload.has_value(),
                      n.payload.value_or(QString()), n.sound.has_value(), static_cast<int>(sound.kind),
                      sound.name.value_or(QString()), sound.file.value_or(QString()), sound.ref.value_or(QString()));
}

int notificationIdForPayload(const QString& key)
{
    // Each step takes a whole 16-bit code unit and wraps modulo 2^32. The final mask clears the
    // top bit so that the id fits a non-negative int: "a" hashes to 0xE40C292C and gives
    // 0x640C292C. Changing any of this makes notifications that are already pending look unwanted.
    quint32 h = 2166136261u;
    for (const QChar c : key) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return static_cast<int>(h & 0x7fffffffu);
}

QCoro::Task<> SilentNotificationService::replaceScheduledNotifications(QList<ScheduledNotification>,
                                                                       QMap<NotificationChannel, QString>, QString)
{
    ++replaceCalls_;
    co_return;
}

QCoro::Task<bool> SilentNotificationService::requestNotificationPermission()
{
    co_return true;
}

Stream<QString> SilentNotificationService::taps() const
{
    // Never delivers and never ends.
    return Stream<QString>([](StreamSink<QString>) -> std::function<void()> { return {}; });
}

QCoro::Task<std::optional<QString>> SilentNotificationService::launchRoute() const
{
    co_return std::nullopt;
}

void NotificationTapRouter::operator()(const LocalNotificationResponse& response) const
{
    if (response.payload && !response.payload->isEmpty())
        taps_->add(*response.payload);
}

PlatformNotificationService::PlatformNotificationService(std::shared_ptr<LocalNotifications> plugin,
                                                         std::shared_ptr<AlarmSoundRegistry> sounds)
    : plugin_(std::move(plugin))
    , sounds_(std::move(sounds))
{
}

QCoro::Task<> PlatformNotificationService::start()
{
    NotificationTapRouter router(taps_);
    // An error handed to this callback is only reported; one thrown by the initialisation itself
    // leaves through the co_await below.
    auto initializing = plugin_->initialize(router, [](std::exception_ptr error) {
        // The notification could not be shown; it is gone, and the next one tries again.
        CrashReportingErrorReporter().reportError(error, QString(), QStringLiteral("notifications"));
    });
    co_await std::move(initializing);
}

QString notificationCategory(NotificationChannel channel)
{
    // The desktop's own categories name none of these; vendor ones take the "x-" form.
    switch (channel) {
    case NotificationChannel::reminders:
        return QStringLiteral("x-brivane.reminder");
    case NotificationChannel::focusTimer:
        break;
    }
    return QStringLiteral("x-brivane.focus-timer");
}

QCoro::Task<> PlatformNotificationService::replaceScheduledNotifications(QList<ScheduledNotification> wanted,
                                                                         QMap<NotificationChannel, QString>, QString)
{
    // The system clock, not the app's: what the platform compares against.
    const QDateTime now = QDateTime::currentDateTime();
    // Entries whose time has passed count as wanted here too: one that is still pending is neither
    // cancelled nor scheduled again.
    QSet<int> wantedIds;
    for (const ScheduledNotification& n : wanted)
        wantedIds.insert(n.id);

    // Cancelling comes first, then scheduling, one call at a time. A call that throws ends the run
    // with the rest undone; the next run starts from the pending ids again.
    auto listing = plugin_->pendingIds();
    const QList<int> pending = co_await std::move(listing);
    for (const int id : pending) {
        if (wantedIds.contains(id))
            continue;
        auto cancelling = plugin_->cancel(id);
        co_await std::move(cancelling);
    }
    // Desktop notifications carry neither a channel, a stop action nor a sound of their own.
    for (const ScheduledNotification& n : wanted) {
        if (n.time <= now)
            continue;
        LocalNotificationRequest request{n.id,
                                         n.title,
                                         n.body,
                                         n.payload.value_or(QString()),
                                         n.time.toLocalTime(),
                                         notificationCategory(n.channel)};
        auto scheduling = plugin_->schedule(std::move(request));
        co_await std::move(scheduling);
    }
}

QCoro::Task<bool> PlatformNotificationService::requestNotificationPermission()
{
    auto asking = plugin_->requestPermission();
    co_return co_await std::move(asking);
}

Stream<QString> PlatformNotificationService::taps() const
{
    return taps_.stream();
}

QCoro::Task<std::optional<QString>> PlatformNotificationService::launchRoute() const
{
    auto asking = plugin_->launchPayload();
    co_return co_await std::move(asking);
}

QCoro::Task<> ensureNotificationPermission(QWidget* context, ProviderContainer* scope, bool showNoteOnRefusal)
{
    if (!scope || !scope->read(notificationsEnabledProvider))
        co_return;
    // Everything the note needs is taken now: the screen may be gone once the answer comes.
    QPointer<SnackBarHost> host = scope->read(scaffoldMessengerProvider)->host;
    // Without a registered host, the one in the context's window is taken. The QPointer turns null
    // if the host is destroyed while the question is open, and the check after the await then ends
    // quietly.
    if (!host && context)
        host = context->window()->findChild<SnackBarHost*>();
    // Stays empty without a context or texts, and a refusal then goes unexplained.
    QString note;
    if (const AppLocalizations* texts = context ? findAppTexts(context) : nullptr)
        note = texts->notificationsPermissionRefused(deviceKindName(context));
    // This copy keeps the service alive across the await.
    const std::shared_ptr<NotificationService> service = scope->read(notificationServiceProvider);

    auto asking = service->requestNotificationPermission();
    const bool granted = co_await std::move(asking);
    if (granted || !showNoteOnRefusal || !host || note.isEmpty())
        co_return;
    SnackBarRequest request;
    request.message = note;
    request.durationMs = 4000;
    host->showSnackBar(std::move(request));
}

} // namespace brivane
