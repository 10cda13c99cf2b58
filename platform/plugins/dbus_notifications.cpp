#include "platform/plugins/dbus_notifications.h"

#include "platform/widgets/toolkit_labels.h"

#include <QCoro/QCoroSignal>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

namespace brivane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

class NotificationServerError : public std::runtime_error {
public:
    explicit NotificationServerError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The answer to an asynchronous call. Awaited through the watcher's signal rather than QCoro's
// D-Bus library, which would be one more library to load at every start.
QCoro::Task<QDBusMessage> replyTo(QDBusPendingCall call)
{
    QDBusPendingCallWatcher watcher(call);
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

} // namespace

DBusLocalNotifications::DBusLocalNotifications(ConnectionFactory connectBus, Clock now)
    : connect_(std::move(connectBus))
    , now_(std::move(now))
{
    timer_.setObjectName(QStringLiteral("dueTimer"));
    timer_.setSingleShot(true);
    // The wait is capped at a minute, so a coarse timer would be off by little; precise keeps
    // a phase end's notification on its second.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &DBusLocalNotifications::sendDue);
}

QCoro::Task<> DBusLocalNotifications::initialize(TapHandler onTap, FailureHandler onFailure)
{
    QDBusConnection bus = connect_();
    if (!bus.isConnected())
        throw NotificationServerError(QStringLiteral("no session bus: ") + bus.lastError().message());
    onTap_ = std::move(onTap);
    onFailure_ = std::move(onFailure);
    // Without a server yet these still subscribe; one that starts later is heard.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
    bus_ = bus;
    co_return;
}

QCoro::Task<QList<int>> DBusLocalNotifications::pendingIds()
{
    QList<int> ids;
    for (const auto& [id, request] : pending_)
        ids << id;
    co_return ids;
}

QCoro::Task<> DBusLocalNotifications::cancel(int id)
{
    pending_.erase(id);
    rearm();
    co_return;
}

QCoro::Task<> DBusLocalNotifications::schedule(LocalNotificationRequest request)
{
    const int id = request.id;
    pending_.insert_or_assign(id, std::move(request));
    rearm();
    co_return;
}

QCoro::Task<bool> DBusLocalNotifications::requestPermission()
{
    // The desktop asks nobody: alerts can be shown when a server owns the name or the bus can
    // start one.
    if (!bus_ || !bus_->isConnected())
        co_return false;
    QDBusConnectionInterface* busInterface = bus_->interface();
    if (!busInterface)
        co_return false;
    const QDBusPendingReply<bool> owned =
        co_await replyTo(busInterface->asyncCall(QStringLiteral("NameHasOwner"), kService));
    if (owned.isValid() && owned.value())
        co_return true;
    const QDBusPendingReply<QStringList> startable =
        co_await replyTo(busInterface->asyncCall(QStringLiteral("ListActivatableNames")));
    co_return startable.isValid() && startable.value().contains(kService);
}

QCoro::Task<std::optional<QString>> DBusLocalNotifications::launchPayload()
{
    // Notifications live only while the program runs, so none can have started it.
    co_return std::nullopt;
}

void DBusLocalNotifications::rearm()
{
    if (pending_.empty()) {
        timer_.stop();
        return;
    }
    const QDateTime now = now_();
    qint64 wait = kLongestWaitMs;
    for (const auto& [id, request] : pending_)
        wait = std::min(wait, now.msecsTo(request.time));
    timer_.start(static_cast<int>(std::max<qint64>(wait, 0)));
}

void DBusLocalNotifications::sendDue()
{
    const QDateTime now = now_();
    std::vector<LocalNotificationRequest> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.time <= now) {
            due.push_back(std::move(it->second));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    for (const auto& request : due)
        notify(request);
    rearm();
}

void DBusLocalNotifications::notify(const LocalNotificationRequest& request)
{
    if (!bus_)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The default action is a click on the notification itself; servers that list it as a
    // button show its label.
    const QString entry = QString::fromLatin1(kDesktopEntry);
    QVariantMap hints{{QStringLiteral("desktop-entry"), entry},
                      {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}}; // normal
    if (!request.category.isEmpty())
        hints.insert(QStringLiteral("category"), request.category);
    call << QStringLiteral("Brivane") << uint(0) << entry << request.title << request.body
         << QStringList{kDefaultAction, toolkitLabelsFor(QLocale()).open} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            if (onFailure_)
                onFailure_(std::make_exception_ptr(
                    NotificationServerError(QStringLiteral("Notify failed: ") + reply.error().message())));
            return;
        }
        shown_.insert(reply.value(), request);
    });
}

void DBusLocalNotifications::onActionInvoked(uint serverId, const QString& actionKey)
{
    const auto found = shown_.constFind(serverId);
    if (found == shown_.constEnd() || actionKey != kDefaultAction || !onTap_)
        return;
    LocalNotificationResponse response;
    response.id = found->id;
    response.actionId = actionKey;
    if (!found->payload.isEmpty())
        response.payload = found->payload;
    onTap_(response);
}

void DBusLocalNotifications::onNotificationClosed(uint serverId, uint)
{
    shown_.remove(serverId);
}

} // namespace brivane
