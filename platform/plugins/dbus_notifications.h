#pragma once

// Local notifications on the desktop's notification server (org.freedesktop.Notifications on
// the session bus). The server can only show a notification now, so the pending set lives here,
// for as long as the program runs, with one timer to the earliest due item. The timer never
// reaches more than a minute ahead and the wall clock is read again whenever it fires, so a
// suspended machine shows what fell due at most a minute after it wakes.

#include "platform/plugins/local_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <map>

namespace brivane {

class DBusLocalNotifications final : public QObject, public LocalNotifications {
    Q_OBJECT

public:
    using ConnectionFactory = std::function<QDBusConnection()>;
    using Clock = std::function<QDateTime()>;

    static constexpr int kLongestWaitMs = 60'000;
    // The desktop entry (brivane.desktop) and icon the program installs, named on every
    // notification so that the desktop can show, group and name them as the app's.
    static constexpr const char* kDesktopEntry = "brivane";

    // The connection is made at initialisation, not before: a run that never starts
    // notifications never touches the bus.
    explicit DBusLocalNotifications(ConnectionFactory connectBus, Clock now = &QDateTime::currentDateTime);

    QCoro::Task<> initialize(TapHandler onTap, FailureHandler onFailure) override;
    QCoro::Task<QList<int>> pendingIds() override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<> schedule(LocalNotificationRequest request) override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<std::optional<QString>> launchPayload() override;

    // The one timer to the next due item (named "dueTimer").
    QTimer& dueTimer() { return timer_; }

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    void rearm();
    void sendDue();
    void notify(const LocalNotificationRequest& request);

    ConnectionFactory connect_;
    Clock now_;
    std::optional<QDBusConnection> bus_;
    TapHandler onTap_;
    FailureHandler onFailure_;
    std::map<int, LocalNotificationRequest> pending_;
    // Shown notifications by the server's id: our id and payload, for taps.
    QHash<uint, LocalNotificationRequest> shown_;
    QTimer timer_;
};

} // namespace brivane
