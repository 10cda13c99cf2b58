#pragma once

// A private session bus for tests of the desktop notifications, and a fake notification server
// on a connection of its own. PrivateSessionBus starts `dbus-daemon --nofork --print-address`
// on a session configuration of its own and stops it with the fixture. The configuration lists
// no service folders, so a notification daemon installed on the machine is never started on
// demand: the bus holds only what the test puts there. FakeNotificationServer owns
// org.freedesktop.Notifications there, records every Notify call and can emit ActionInvoked.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace brivane::testing {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        const QString config = folder_.filePath(QStringLiteral("session.conf"));
        {
            QFile file(config);
            if (!folder_.isValid() || !file.open(QIODevice::WriteOnly))
                return;
            // Plain literals: moc reads this header and loses its place in a raw string.
            file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:tmpdir=/tmp</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n");
        }
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments(
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        daemon_.start();
        if (!daemon_.waitForStarted())
            return;
        // The address is the first line the daemon prints once it listens.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead()) { }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

    // A new connection of its own to this bus.
    QDBusConnection connect(const QString& name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

struct NotifyCall {
    QString appName;
    QString summary;
    QString body;
    QStringList actions;
    uint serverId = 0;
    QString appIcon;
    QVariantMap hints;
};

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationServer(QDBusConnection bus)
        : bus_(bus)
    {
        registered_ = bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots) &&
            bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    bool registered() const { return registered_; }
    const QList<NotifyCall>& calls() const { return calls_; }

    void invokeAction(uint serverId, const QString& actionKey)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << serverId << actionKey;
        bus_.send(signal);
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(expireTimeout);
        calls_.append({appName, summary, body, actions, ++lastId_, appIcon, hints});
        return lastId_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) { }

private:
    QDBusConnection bus_;
    bool registered_ = false;
    QList<NotifyCall> calls_;
    uint lastId_ = 100;
};

} // namespace brivane::testing
