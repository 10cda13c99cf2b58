/*
 * Drives a WindowChannel from the app's side of a Messenger, against a real QWidget. Requests go
 * out through `app` and are awaited, while the host's fullScreenChanged reports come back to a
 * handler that stores them in `changes`. The tests cover a visible window, a hidden one whose
 * request has to wait, and a window deleted under the channel.
 */
#include "host/window_channel.h"
#include "platform/channels/method_channel.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QWidget>

using namespace brivane;
using brivane::testing::await;

namespace {

class WindowChannelTest : public ::testing::Test {
protected:
    // The window is left hidden, since one test depends on that; a test that needs it visible
    // shows it itself. The channel is the window's child, so deleting the window is the whole
    // clean-up.
    void SetUp() override
    {
        window = new QWidget;
        window->resize(400, 600);
        channel = WindowChannel::registerChannel(messenger.hostEnd(), window);
        MethodChannel(messenger.appEnd(), QStringLiteral("varnelode/window"))
            .setSyncMethodCallHandler([this](const MethodCall& call) {
                if (call.method == u"fullScreenChanged")
                    changes.push_back(call.arguments.toBool());
                return MethodResult::success();
            });
    }
    void TearDown() override { delete window; }

    QVariant call(const QString& method, QVariant args = {})
    {
        return await(app.invokeMethod(method, std::move(args)));
    }
    // Drains the event queue first so that reports under way arrive, then empties the list, so
    // each check sees only the changes since the last one.
    std::vector<bool> collect()
    {
        brivane::testing::drainEvents();
        return std::exchange(changes, {});
    }

    Messenger messenger;
    MethodChannel app{messenger.appEnd(), QStringLiteral("varnelode/window")};
    QWidget* window = nullptr;
    WindowChannel* channel = nullptr;
    std::vector<bool> changes;
};

TEST_F(WindowChannelTest, FullScreenRequestsAndChangeReports)
{
    window->show();
    EXPECT_EQ(call(QStringLiteral("isFullScreen")), QVariant(false));

    EXPECT_TRUE(call(QStringLiteral("setFullScreen"), true).isNull());
    EXPECT_EQ(call(QStringLiteral("isFullScreen")), QVariant(true));
    // The app's own request is reported too, and exactly once.
    EXPECT_EQ(collect(), std::vector<bool>{true});

    call(QStringLiteral("setFullScreen"), true); // already there: nothing happens, nothing is sent
    EXPECT_TRUE(collect().empty());

    // The student leaves full screen with the window's own controls.
    window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    EXPECT_EQ(collect(), std::vector<bool>{false});

    // Malformed requests are ignored with a null answer.
    EXPECT_TRUE(call(QStringLiteral("setFullScreen"), QStringLiteral("yes")).isNull());
    // A missing argument is an invalid QVariant, which is no more a Bool than the string above;
    // neither is converted.
    EXPECT_TRUE(call(QStringLiteral("setFullScreen")).isNull());
    EXPECT_EQ(call(QStringLiteral("isFullScreen")), QVariant(false));
}

TEST_F(WindowChannelTest, RequestWhileHiddenWaitsForActivation)
{
    // The window has not been shown, so the request is kept instead of applied.
    call(QStringLiteral("setFullScreen"), true);
    EXPECT_FALSE(window->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_EQ(channel->pendingFullScreen(), true);

    // Equal to the current state: the earlier pending request stays.
    call(QStringLiteral("setFullScreen"), false);
    // The window is not full screen, so `false` asks for no change and the handler returns without
    // touching the pending value.
    EXPECT_EQ(channel->pendingFullScreen(), true);

    window->show();
    // Sent by hand, so the test does not depend on the platform activating the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
    EXPECT_TRUE(window->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_EQ(channel->pendingFullScreen(), std::nullopt);
    // A single report: the pending value is cleared when applied, so a further activation would
    // not toggle again.
    EXPECT_EQ(collect(), std::vector<bool>{true});
}

TEST_F(WindowChannelTest, AppIconUnknownMethodsAndGoneWindow)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_TRUE(call(QStringLiteral("setAppIcon"), png).isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // The cache key changes with the icon's content, so an equal key below shows that undecodable
    // bytes left the icon in place.
    const qint64 iconKey = QApplication::windowIcon().cacheKey();
    EXPECT_TRUE(call(QStringLiteral("setAppIcon"), QByteArray("not an image")).isNull());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), iconKey);

    EXPECT_THROW(call(QStringLiteral("minimize")), MissingPluginException);

    delete window;
    // TearDown deletes this pointer again, which is harmless only once it is null.
    window = nullptr;
    // The handler outlives the window and answers null to everything.
    EXPECT_TRUE(call(QStringLiteral("isFullScreen")).isNull());
}

} // namespace
