/*
 * Checks two host channels from the app's side of a messenger. The memory answer is compared with
 * the kernel's own figure. For the tablet monitor, made-up tablet and mouse events go to its event
 * filter, and the boolean it sends with each pointerDown, true for a pen, is gathered in a list.
 * Delivery passes through the event loop, so the list is read only after that loop is drained.
 */
#include "host/native_channels.h"
#include "platform/channels/method_channel.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWindow>

using namespace brivane;
using brivane::testing::await;

namespace {

// The kernel gives the figure in kB: a line "MemTotal: 16384 kB" loses its nine-character label,
// keeps "16384" and becomes 16777216 bytes. An unreadable file or a missing line gives -1, which
// the test rejects before comparing.
qint64 memInfoTotalBytes()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("MemTotal:"))
            return line.mid(9).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

TEST(DeviceChannel, TotalMemoryAnswersTheMachinesMemoryInBytes)
{
    Messenger messenger;
    NativeChannels::registerChannels(messenger.hostEnd());
    MethodChannel device(messenger.appEnd(), QStringLiteral("varnelode/device"));
    const QVariant answer = await(device.invokeMethod(QStringLiteral("totalMemory")));
    ASSERT_EQ(answer.typeId(), QMetaType::LongLong);
    const qint64 bytes = answer.toLongLong();
    // The kernel's MemTotal leaves out what it reserved at boot, so it is a little smaller.
    const qint64 memTotal = memInfoTotalBytes();
    ASSERT_GT(memTotal, 0);
    EXPECT_GE(bytes, memTotal);
    // The tenth on top leaves room for the reserved memory and still catches a wrong unit, which
    // would be off by a factor of 1024.
    EXPECT_LT(bytes, memTotal + memTotal / 10);
    EXPECT_EQ(bytes % 4096, 0);
    // A method the channel does not know must fail as missing, not answer with an empty value.
    EXPECT_THROW(await(device.invokeMethod(QStringLiteral("freeMemory"))), MissingPluginException);
}

class TabletMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MethodChannel(messenger.appEnd(), QStringLiteral("varnelode/tablet"))
            .setSyncMethodCallHandler([this](const MethodCall& call) {
                if (call.method == u"pointerDown")
                    reports.push_back(call.arguments.toBool());
                return MethodResult::success();
            });
        window.resize(200, 200);
    }

    // Goes straight to the filter with the application as receiver, which is where Qt delivers
    // proximity events; the monitor is not installed for this.
    void proximity(QEvent::Type type, QPointingDevice::PointerType pointer)
    {
        QTabletEvent event(type, &pen(pointer), QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton,
                           Qt::NoButton);
        monitor.eventFilter(QCoreApplication::instance(), &event);
    }

    void press(const QPointingDevice* device = QPointingDevice::primaryPointingDevice(),
               Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10), button, button,
                          Qt::NoModifier, device);
        monitor.eventFilter(&window, &event);
    }

    // The devices are static because events only point to their device, and each has an id of its
    // own.
    const QPointingDevice& pen(QPointingDevice::PointerType pointer)
    {
        static QPointingDevice penDevice(QStringLiteral("pen"), 1001, QInputDevice::DeviceType::Stylus,
                                         QPointingDevice::PointerType::Pen, QInputDevice::Capability::Pressure, 1, 3);
        static QPointingDevice puck(QStringLiteral("puck"), 1002, QInputDevice::DeviceType::Puck,
                                    QPointingDevice::PointerType::Cursor, QInputDevice::Capability::Position, 1, 3);
        return pointer == QPointingDevice::PointerType::Cursor ? puck : penDevice;
    }

    // Empties the list as it hands it over, so an expectation sees only the presses made since the
    // last collect().
    std::vector<bool> collect()
    {
        brivane::testing::drainEvents();
        return std::exchange(reports, {});
    }

    Messenger messenger;
    // Declared after the messenger it uses, so it is built later and destroyed first.
    TabletMonitor monitor{messenger.hostEnd()};
    QWindow window;
    std::vector<bool> reports;
};

TEST_F(TabletMonitorTest, PointerDownTellsPenFromMouse)
{
    press();
    EXPECT_EQ(collect(), std::vector<bool>{false}) << "plain mouse click";

    proximity(QEvent::TabletEnterProximity, QPointingDevice::PointerType::Pen);
    press();
    EXPECT_EQ(collect(), std::vector<bool>{true}) << "mouse click while the pen hovers";

    proximity(QEvent::TabletLeaveProximity, QPointingDevice::PointerType::Pen);
    press();
    // The pen has left by now, so the true for this press can come only from the event's own
    // device.
    press(&pen(QPointingDevice::PointerType::Pen));
    EXPECT_EQ(collect(), (std::vector<bool>{false, true})) << "a press that came from the pen itself";

    proximity(QEvent::TabletEnterProximity, QPointingDevice::PointerType::Cursor);
    press();
    EXPECT_EQ(collect(), std::vector<bool>{false}) << "the puck is no pen";
}

TEST_F(TabletMonitorTest, OnlyLeftPressesOnWindowsAreReported)
{
    press(QPointingDevice::primaryPointingDevice(), Qt::RightButton);
    // A left press that differs from a reported one only in its receiver, which is not a window.
    QObject notAWindow;
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(monitor.eventFilter(&notAWindow, &event)) << "events pass through unchanged";
    EXPECT_TRUE(collect().empty());
}

} // namespace

namespace {

TEST_F(TabletMonitorTest, InstalledOnTheApplicationSeesEventsSentThroughIt)
{
    // A filter on the application object sees the events of the main thread's other objects too,
    // so the click sent to the window also passes the monitor.
    QCoreApplication::instance()->installEventFilter(&monitor);
    QTabletEvent enter(QEvent::TabletEnterProximity, &pen(QPointingDevice::PointerType::Pen), QPointF(), QPointF(), 0,
                       0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &enter);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &click);
    QCoreApplication::instance()->removeEventFilter(&monitor);
    EXPECT_TRUE(monitor.penNear());
    EXPECT_EQ(collect(), std::vector<bool>{true});
}

} // namespace
