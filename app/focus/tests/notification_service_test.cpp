/*
 * Follows notifications from a wanted list to the desktop and back again as a tapped route. The
 * pure parts come first: ids hashed from a string, equality of the values and the silent service.
 * The fixture then joins the platform service to the D-Bus plug-in on a private bus. Its tests
 * hand over whole lists, compare the pending ids, shift the plug-in's clock and fire the due timer
 * by hand, so that nothing waits for an item's real time. The last test puts the permission
 * question to a service with a fixed answer and looks for a note on screen.
 */
#include "app/base/app_state.h"
#include "app/focus/notification_service.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "platform/plugins/dbus_notifications.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_notification_server.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace brivane {
namespace {

using testing::await;
using testing::drainEvents;
using testing::FakeNotificationServer;
using testing::fireTimer;
using testing::PrivateSessionBus;
using testing::spinUntil;

// An empty key mixes in no code unit, so its id is the bare 32-bit basis: 2166136261 less
// 2147483648 gives 18652613. Clearing the top bit keeps the id non-negative in an int. Hashing
// UTF-8 bytes instead of code units would change the ids of the last two keys.
TEST(NotificationIds, AreFnv1aOverUtf16CodeUnitsKeptTo31Bits)
{
    const struct {
        QString key;
        int id;
    } cases[] = {
        {QStringLiteral("focus:end"), 1500443448},
        {QString(), 18652613}, // the offset basis, top bit cleared
        {QStringLiteral("événement:42"), 69543148},
        // A character outside the basic plane counts as its two code units.
        {QStringLiteral("exam:📚"), 1175684895},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notificationIdForPayload(c.key), c.id) << c.key.toStdString();
}

TEST(ScheduledNotifications, EqualValuesHashAlikeAndTheSoundCounts)
{
    const ScheduledNotification a{1,
                                  QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                                  QStringLiteral("t"),
                                  QStringLiteral("b"),
                                  NotificationChannel::focusTimer,
                                  QStringLiteral("/focus"),
                                  AlarmSound{}};
    ScheduledNotification b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // A default AlarmSound, one of kind none and an empty optional are three distinct values.
    // Treating two of them as equal would hide a change of sound from code that compares lists.
    b.sound = AlarmSound{AlarmSoundKind::none};
    EXPECT_NE(a, b);
    b.sound.reset();
    EXPECT_NE(a, b);
}

TEST(SilentNotifications, CountReplacesAndAlwaysGrantPermission)
{
    SilentNotificationService silent;
    await(silent.replaceScheduledNotifications({}, {}, QString()));
    await(silent.replaceScheduledNotifications({}, {}, QString()));
    EXPECT_EQ(silent.replaceCalls(), 2);
    EXPECT_TRUE(await(silent.requestNotificationPermission()));
    EXPECT_EQ(await(silent.launchRoute()), std::nullopt);
}

// The platform service over the desktop plug-in on a private bus. The plug-in's clock runs
// `ahead` of the system clock, so a test moves it to make an item due.
class PlatformNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so the plug-in and the service stay null and the
        // test body does not run.
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon did not start";
        // Both callbacks go through the fixture when they are called. The offset is therefore read
        // anew each time, and a test can change it after the plug-in has been built.
        plugin =
            std::make_shared<DBusLocalNotifications>([this] { return bus.connect(QStringLiteral("app")); },
                                                     [this] { return QDateTime::currentDateTime().addSecs(ahead); });
        service = std::make_shared<PlatformNotificationService>(plugin, std::make_shared<AlarmSoundRegistry>());
        await(service->start());
        tapping = service->taps().listen([this](const QString& route) { taps << route; });
    }

    static ScheduledNotification wanted(int id, const QDateTime& time, const QString& title,
                                        std::optional<QString> payload = std::nullopt)
    {
        return {id,          time, title, QStringLiteral("body"), NotificationChannel::reminders, std::move(payload),
                std::nullopt};
    }
    void replace(QList<ScheduledNotification> list)
    {
        // Awaiting here means that a pending() call made next sees the outcome of this list and
        // not of the one before.
        await(service->replaceScheduledNotifications(std::move(list), {}, QStringLiteral("Stop")));
    }
    QList<int> pending() { return await(plugin->pendingIds()); }

    // Declared before the plug-in and the service, so it is destroyed after the fixture lets go of
    // them; the plug-in's connect callback uses it.
    PrivateSessionBus bus;
    qint64 ahead = 0;
    std::shared_ptr<DBusLocalNotifications> plugin;
    std::shared_ptr<PlatformNotificationService> service;
    StreamSubscription tapping;
    QList<QString> taps;
};

TEST_F(PlatformNotificationsTest, ThePendingSetFollowsTheWantedList)
{
    const QDateTime hour = QDateTime::currentDateTime().addSecs(3600);
    replace({wanted(1, hour, QStringLiteral("a")), wanted(2, hour, QStringLiteral("b"))});
    EXPECT_EQ(pending(), (QList<int>{1, 2}));

    // A wanted item that is not ahead any more is neither scheduled nor, when pending, cancelled.
    const QDateTime now = QDateTime::currentDateTime();
    // Item 1 is missing from this list and is cancelled. Item 2 is due now but still listed, so
    // its entry from the first list stays. Item 3 was never pending and is not ahead, so it is not
    // added. That leaves 2 alone.
    replace({wanted(2, now, QStringLiteral("b now")), wanted(3, now, QStringLiteral("c now"))});
    EXPECT_EQ(pending(), QList<int>{2});

    replace({});
    EXPECT_TRUE(pending().isEmpty());
    // With nothing pending there is no next due time, so the timer has to be stopped as well as
    // the set emptied.
    EXPECT_FALSE(plugin->dueTimer().isActive());
}

TEST_F(PlatformNotificationsTest, ARepeatedIdKeepsTheLaterAndADueItemsTapOpensItsRoute)
{
    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    ASSERT_TRUE(server.registered());
    EXPECT_TRUE(await(service->requestNotificationPermission()));
    const QDateTime soon = QDateTime::currentDateTime().addSecs(600);
    // Id 9 comes twice, at 600 and 660 seconds, and id 10 at 630. If the first entry for 9 won, it
    // would arrive before 10 and be titled Focus. The empty payload of 10 is present but holds no
    // route.
    replace({wanted(9, soon, QStringLiteral("Focus"), QStringLiteral("/planner")),
             wanted(9, soon.addSecs(60), QStringLiteral("Break is over"), QStringLiteral("/focus")),
             wanted(10, soon.addSecs(30), QStringLiteral("No route"), QString())});
    EXPECT_EQ(pending(), (QList<int>{9, 10}));

    // 700 seconds is past both 630 and 660, so one firing of the timer delivers both items. They
    // arrive in order of time, not of id: 10 first, then 9.
    ahead = 700;
    ASSERT_TRUE(fireTimer(plugin->dueTimer()));
    ASSERT_TRUE(spinUntil([&] { return server.calls().size() == 2; }));
    EXPECT_EQ(server.calls()[0].summary, u"No route");
    EXPECT_EQ(server.calls()[1].summary, u"Break is over");
    // A reminder's channel reaches the desktop as its category.
    EXPECT_EQ(server.calls()[1].hints.value(QStringLiteral("category")).toString(), u"x-brivane.reminder");

    // A notification without a route adds nothing to the taps.
    server.invokeAction(server.calls()[0].serverId, QStringLiteral("default"));
    server.invokeAction(server.calls()[1].serverId, QStringLiteral("default"));
    ASSERT_TRUE(spinUntil([&] { return !taps.isEmpty(); }));
    // The tap without a route was sent first. Handling what is left in the event queue gives a
    // stray entry the chance to show up before the exact comparison.
    drainEvents();
    EXPECT_EQ(taps, QList<QString>{QStringLiteral("/focus")});
    // A tap received while the service is running goes to the stream and is not reported as the
    // route that launched the app.
    EXPECT_EQ(await(service->launchRoute()), std::nullopt);
}

TEST_F(PlatformNotificationsTest, WithoutAServerPermissionIsRefused)
{
    // SetUp has already started the service on this bus, so starting needs the bus alone, while a
    // granted permission needs a notification server on it.
    EXPECT_FALSE(await(service->requestNotificationPermission()));
}

TEST(PlatformNotifications, WithoutABusTheServiceDoesNotStart)
{
    // Start-up then falls back to the silent service.
    auto plugin = std::make_shared<DBusLocalNotifications>([] {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/brivane-bus"),
                                             QStringLiteral("none"));
    });
    PlatformNotificationService service(plugin, std::make_shared<AlarmSoundRegistry>());
    EXPECT_THROW(await(service.start()), std::exception);
    // Qt keeps a connection under its name until it is disconnected, even one that failed to open,
    // so the name is released here.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// Counts permission questions and gives a fixed answer.
class AnsweringNotifications final : public NotificationService {
public:
    explicit AnsweringNotifications(bool answer)
        : answer_(answer)
    {
    }
    QCoro::Task<> replaceScheduledNotifications(QList<ScheduledNotification>, QMap<NotificationChannel, QString>,
                                                QString) override
    {
        co_return;
    }
    QCoro::Task<bool> requestNotificationPermission() override
    {
        ++asked;
        co_return answer_;
    }
    Stream<QString> taps() const override { return silent_.taps(); }
    QCoro::Task<std::optional<QString>> launchRoute() const override { co_return std::nullopt; }

    int asked = 0;

private:
    bool answer_;
    SilentNotificationService silent_;
};

TEST(EnsureNotificationPermission, AsksOnlyWhenOnAndExplainsARefusalWhenTold)
{
    // With the switch off the question is not asked, so no refusal can be explained although
    // showNote is true. A note needs all three: switch on, answer false, showNote true.
    const struct {
        const char* name;
        bool enabled;
        bool answer;
        bool showNote;
        int asked;
        bool noteShown;
    } cases[] = {
        {"switch off", false, false, true, 0, false},
        {"granted", true, true, true, 1, false},
        {"refused", true, false, true, 1, true},
        {"refused quietly", true, false, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = std::make_shared<AnsweringNotifications>(c.answer);
        ProviderContainer container(
            {initialNotificationsEnabledProvider.overrideWithValue(std::optional<bool>(c.enabled)),
             notificationServiceProvider.overrideWithValue(std::shared_ptr<NotificationService>(service))});
        QWidget window;
        window.resize(800, 600);
        installAppTexts(&window, lookupAppTexts(QLocale(QStringLiteral("en"))));
        // The window owns the host and the screen through Qt's parent link. The host is created
        // before the call so that a note has a place to appear.
        auto* host = new SnackBarHost(&window);
        auto* screen = new QWidget(&window);
        await(ensureNotificationPermission(screen, &container, c.showNote));
        EXPECT_EQ(service->asked, c.asked);
        EXPECT_EQ(host->isShowing(), c.noteShown);
        if (c.noteShown) {
            EXPECT_EQ(host->currentMessage(),
                      u"Notifications are turned off in your computer's settings: without "
                      u"them, reminders won't arrive.");
        }
    }
}

} // namespace
} // namespace brivane
