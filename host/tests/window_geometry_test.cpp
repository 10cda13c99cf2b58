/*
 * Checks the two geometry functions on plain rectangles, then the same rules through a real
 * MainWindow. The window tests save a frame with one window, destroy it and open a second with its
 * own messenger and registry, as a later run would. Both use the one file at frameSettingsPath(),
 * so each removes it before it starts.
 */
#include "host/main_window.h"
#include "host/window_geometry.h"
#include "platform/channels/messenger.h"
#include "platform/engine/plugin_registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <tuple>

using namespace brivane;

namespace {

// An empty visibleFrame stands for a host without a screen.
struct GeometryCase {
    std::optional<QRectF> visibleFrame;
    QRectF expected;
};

TEST(WindowGeometry, InitialFrameFollowsShareCapsAndCentre)
{
    // The second case traced: 0.9 x 1440 = 1296 is capped at 1280, so x = 720 - 640 = 80; 0.9 x
    // 875 = 787.5 is under its cap, so y = 437.5 - 393.75 = 43.75.
    const GeometryCase cases[] = {
        // No screen: 0.9 x 1440 is capped at 1280; 0.9 x 900 = 810 is under 820.
        {std::nullopt, QRectF(720 - 640, 450 - 405, 1280, 810)},
        {QRectF(0, 0, 1440, 875), QRectF(80, 43.75, 1280, 787.5)},
        {QRectF(0, 0, 1280, 775), QRectF(64, 38.75, 1152, 697.5)},
        // Large enough for both caps, and offset (a second screen, a menu bar).
        {QRectF(100, 25, 1423, 912), QRectF(100 + 711.5 - 640, 25 + 456 - 410, 1280, 820)},
        {QRectF(0, 0, 3840, 2160), QRectF(1280, 670, 1280, 820)},
    };
    for (const auto& c : cases) {
        const QRectF frame = initialWindowFrame(c.visibleFrame);
        EXPECT_DOUBLE_EQ(frame.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(frame.y(), c.expected.y());
        EXPECT_DOUBLE_EQ(frame.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(frame.height(), c.expected.height());
    }
    // The assumed frame is centred like a real one: half of 1440 x 900.
    EXPECT_EQ(initialWindowFrame(std::nullopt).center(), QPointF(720, 450));
}

TEST(WindowGeometry, RestoredFrameIsFittedToTheScreen)
{
    const QRect screen(0, 0, 1440, 900);
    const QRect second(1440, 25, 1280, 775); // beside the first, under a menu bar
    // Each row is the saved frame, the visible frame and the result. Size is settled before
    // position: in the fifth row the width 2000 becomes 1440, which leaves 0 as the only possible
    // x. In the last row the screen is smaller than the window's minimum, and the screen wins.
    const std::tuple<QRect, QRect, QRect> cases[] = {
        {QRect(100, 80, 900, 700), screen, QRect(100, 80, 900, 700)},            // fits: untouched
        {QRect(0, 0, 32767, 32767), screen, screen},                             // crafted: the screen
        {QRect(-5000, -3000, 800, 600), screen, QRect(0, 0, 800, 600)},          // far off: moved on
        {QRect(1200, 700, 800, 600), screen, QRect(640, 300, 800, 600)},         // hanging off: moved in
        {QRect(1000, 100, 2000, 600), screen, QRect(0, 100, 1440, 600)},         // too wide: both
        {QRect(1500, 0, 1280, 900), second, QRect(1440, 25, 1280, 775)},         // offset screen
        {QRect(10, 10, 100, 100), screen, QRect(10, 10, 360, 560)},              // under the minimum
        {QRect(10, 10, 500, 500), QRect(0, 0, 320, 480), QRect(0, 0, 320, 480)}, // screen under it
    };
    for (const auto& [frame, visible, expected] : cases)
        EXPECT_EQ(fitFrameToScreen(frame, visible), expected) << frame.x() << "," << frame.y();
}

TEST(MainWindow, ACraftedSavedFrameOpensOnTheScreen)
{
    // A file left by an earlier run would otherwise decide where the first window opens.
    QFile::remove(MainWindow::frameSettingsPath());
    Messenger messenger;
    PluginRegistry plugins(messenger.hostEnd());
    {
        MainWindow window(messenger, plugins);
        // Far off any ordinary screen and far larger than one, in both directions.
        window.setGeometry(-20000, 30000, 32767, 32767);
        window.saveFrame();
    }
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Group and others may neither read nor write the saved file.
    EXPECT_EQ(QFileInfo(MainWindow::frameSettingsPath()).permissions() & others, QFileDevice::Permissions());
    Messenger messenger2;
    PluginRegistry plugins2(messenger2.hostEnd());
    MainWindow again(messenger2, plugins2);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole rectangle has to lie on the screen, not just its corner.
    EXPECT_TRUE(available.contains(again.geometry())) << again.geometry().width() << "x" << again.geometry().height();
}

TEST(MainWindow, MinimumSizeAndFrameSavedAcrossRuns)
{
    QFile::remove(MainWindow::frameSettingsPath());
    Messenger messenger;
    PluginRegistry plugins(messenger.hostEnd());
    QRect moved;
    {
        MainWindow window(messenger, plugins);
        EXPECT_EQ(window.minimumSize(), kWindowMinimumSize);
        // Qt holds a resize to the minimum size, so this request for 100 x 100 ends at 360 x 560
        // or more.
        window.resize(100, 100);
        EXPECT_GE(window.width(), 360);
        EXPECT_GE(window.height(), 560);
        window.setGeometry(50, 60, 700, 640);
        // Read back from the window, so the comparison uses the size it really took.
        moved = window.geometry();
        window.saveFrame();
    }
    Messenger messenger2;
    PluginRegistry plugins2(messenger2.hostEnd());
    MainWindow again(messenger2, plugins2);
    // Only the size is compared; this test says nothing of the position.
    EXPECT_EQ(again.geometry().size(), moved.size());
}

} // namespace
