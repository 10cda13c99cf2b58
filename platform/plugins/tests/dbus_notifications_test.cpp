/*
 * Drives the D-Bus notification plug-in against a fake notification server on a private session
 * bus, with the clock set by the test. The plug-in reads its time from the fixture's `now`, so a
 * test schedules requests, moves `now` and fires the due timer by hand instead of waiting. What
 * reaches the server is read from its recorded calls; what comes back lands in `taps` or
 * `failures`. Bus traffic needs the event loop, so checks on it follow spinUntil or drainEvents.
 */
#include "platform/plugins/dbus_notifications.h"
#include "platform/testing/fake_notification_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <exception>

namespace brivane {
namespace {

using testing::await;
using testing::drainEvents;
using testing::FakeNotificationServer;
using testing::fireTimer;
using testing::PrivateSessionBus;
using testing::spinUntil;

const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 0));

// The due time counts from kStart, not from the fixture's `now`, so a request made after the clock
// has moved still falls at the same moment. The body is derived from the title: "Exam" gives "body
// of Exam".
LocalNotificationRequest request(int id, int secondsAhead, const QString& title, const QString& payload = {})
{
    return {id,
            title,
            QStringLiteral("body of ") + title,
            payload,
            kStart.addSecs(secondsAhead),
            QStringLiteral("x-brivane.focus-timer")};
}

// The plug-in on a private bus with the clock in the test's hand.
class DBusNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets the null
        // `plugin`.
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon did not start";
        // Both lambdas capture the fixture; the second returns `now` as it is at each call, so
        // assigning `now` is enough to move the plug-in's time.
        plugin = std::make_unique<DBusLocalNotifications>([this] { return bus.connect(QStringLiteral("app")); },
                                                          [this] { return now; });
        await(plugin->initialize([this](const LocalNotificationResponse& r) { taps << r; },
                                 [this](std::exception_ptr) { ++failures; }));
    }

    // Started by each test that needs it rather than in SetUp, so that a test can also run with no
    // server on the bus. The caller owns the result.
    std::unique_ptr<FakeNotificationServer> startServer()
    {
        auto server = std::make_unique<FakeNotificationServer>(bus.connect(QStringLiteral("server")));
        EXPECT_TRUE(server->registered());
        return server;
    }

    QList<int> pending() { return await(plugin->pendingIds()); }

    // Moves the clock and lets the timer fire as the event loop would once due.
    void advanceTo(const QDateTime& at)
    {
        now = at;
        // A failed ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(fireTimer(plugin->dueTimer()));
    }

    PrivateSessionBus bus;
    QDateTime now = kStart;
    std::unique_ptr<DBusLocalNotifications> plugin;
    QList<LocalNotificationResponse> taps;
    int failures = 0;
};

TEST_F(DBusNotificationsTest, TheTimerWaitsForTheEarliestButNeverMoreThanAMinute)
{
    await(plugin->schedule(request(1, 600, QStringLiteral("later"))));
    // 600 s ahead would be 600'000 ms, so the cap decides the interval.
    EXPECT_EQ(plugin->dueTimer().interval(), DBusLocalNotifications::kLongestWaitMs);
    await(plugin->schedule(request(2, 20, QStringLiteral("sooner"))));
    EXPECT_EQ(plugin->dueTimer().interval(), 20'000);
    await(plugin->cancel(2));
    // With the 20 s item gone, the timer is set again for the one 600 s away, which brings back
    // the cap.
    EXPECT_EQ(plugin->dueTimer().interval(), DBusLocalNotifications::kLongestWaitMs);
    await(plugin->cancel(1));
    EXPECT_FALSE(plugin->dueTimer().isActive());
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(DBusNotificationsTest, ADueItemReachesNotifyAndItsDefaultActionReportsThePayload)
{
    auto server = startServer();
    await(plugin->schedule(request(7, 90, QStringLiteral("Break is over"), QStringLiteral("/focus"))));
    await(plugin->schedule(request(8, 3600, QStringLiteral("Exam"))));

    // A minute on (a woken machine's timer fires late or early alike): nothing is due yet.
    advanceTo(kStart.addSecs(60));
    EXPECT_EQ(pending(), (QList<int>{7, 8}));
    // Due at 90 s with the clock at 60 s leaves 30 s.
    EXPECT_EQ(plugin->dueTimer().interval(), 30'000);

    advanceTo(kStart.addSecs(95));
    EXPECT_EQ(pending(), QList<int>{8});
    ASSERT_TRUE(spinUntil([&] { return server->calls().size() == 1; }));
    const testing::NotifyCall& call = server->calls().front();
    EXPECT_EQ(call.appName, u"Brivane");
    EXPECT_EQ(call.summary, u"Break is over");
    EXPECT_EQ(call.body, u"body of Break is over");
    EXPECT_EQ(call.actions.value(0), u"default");
    // Named as the app's, with a label for servers that show the default action.
    EXPECT_EQ(call.actions.value(1), u"Open");
    EXPECT_EQ(call.appIcon, u"brivane");
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), u"brivane");
    EXPECT_EQ(call.hints.value(QStringLiteral("urgency")).toInt(), 1);
    EXPECT_EQ(call.hints.value(QStringLiteral("category")).toString(), u"x-brivane.focus-timer");

    // An unknown id and another action are ignored; the default action reports the payload.
    server->invokeAction(call.serverId + 50, QStringLiteral("default"));
    server->invokeAction(call.serverId, QStringLiteral("other"));
    // Sent last on the same connection, so once its tap has arrived the two signals before it have
    // been delivered too.
    server->invokeAction(call.serverId, QStringLiteral("default"));
    ASSERT_TRUE(spinUntil([&] { return !taps.isEmpty(); }));
    // Gives a surplus tap the chance to arrive before the count is checked.
    drainEvents();
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.front().id, 7);
    EXPECT_EQ(taps.front().payload, QStringLiteral("/focus"));
}

TEST_F(DBusNotificationsTest, ARepeatedIdKeepsTheLaterRequest)
{
    auto server = startServer();
    await(plugin->schedule(request(3, 10, QStringLiteral("first"))));
    await(plugin->schedule(request(3, 20, QStringLiteral("second"))));
    EXPECT_EQ(pending(), QList<int>{3});
    // At 20 s both requests would be due, so a kept "first" would show up as a second call.
    advanceTo(kStart.addSecs(20));
    ASSERT_TRUE(spinUntil([&] { return !server->calls().isEmpty(); }));
    drainEvents();
    ASSERT_EQ(server->calls().size(), 1);
    EXPECT_EQ(server->calls().front().summary, u"second");
}

TEST_F(DBusNotificationsTest, WithoutAServerPermissionIsRefusedAndADueItemIsReportedAndDropped)
{
    EXPECT_FALSE(await(plugin->requestPermission()));
    await(plugin->schedule(request(4, 5, QStringLiteral("lost"))));
    advanceTo(kStart.addSecs(5));
    // The failed delivery comes back through the error callback given to initialize, not through
    // schedule.
    ASSERT_TRUE(spinUntil([&] { return failures == 1; }));
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_FALSE(plugin->dueTimer().isActive());

    auto server = startServer();
    // The same plug-in refused before the server came, so the answer must be found anew on each
    // request.
    EXPECT_TRUE(await(plugin->requestPermission()));
}

TEST(DBusNotifications, WithoutABusInitialisationFails)
{
    DBusLocalNotifications plugin([] {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/brivane-bus"),
                                             QStringLiteral("none"));
    });
    EXPECT_THROW(await(plugin.initialize({}, {})), std::exception);
    // Even after a failed initialisation this answers false instead of throwing.
    EXPECT_FALSE(await(plugin.requestPermission()));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace
} // namespace brivane
