/*
 * Follows notices through a host that shows one at a time and queues the rest, checking the order
 * of its signals, why each notice closed and where the bar sits in the window. The fixture records
 * shown and closed signals in one list, so tests can refer to events by position. Time is never
 * waited out: a test fires the notice timer itself, then spins the event loop until the next
 * notice has appeared.
 */
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

namespace brivane {
namespace {

using testing::spinUntil;

// Sets only message and duration; a test that needs an action or a widget to keep clear of adds it
// to the returned request.
SnackBarRequest notice(const char* message, int durationMs)
{
    SnackBarRequest request;
    request.message = QString::fromUtf8(message);
    request.durationMs = durationMs;
    return request;
}

// The reason means something only for a "closed" event; a "shown" one carries the enum's zero
// value as filler.
struct Event {
    QString what;
    QString message;
    SnackBarClosedReason reason = SnackBarClosedReason::timeout;
};

class SnackBarHostTest : public ::testing::Test {
protected:
    // Connects before any notice is shown, so the list holds the full history and events[0] is the
    // first notice appearing.
    void SetUp() override
    {
        window.resize(480, 320);
        window.show();
        QObject::connect(&host, &SnackBarHost::snackBarShown, [this](const QString& message) {
            events.push_back({QStringLiteral("shown"), message, {}});
        });
        QObject::connect(&host, &SnackBarHost::snackBarClosed,
                         [this](const QString& message, SnackBarClosedReason reason) {
                             events.push_back({QStringLiteral("closed"), message, reason});
                         });
    }

    // The timer that ends the shown notice, fired by the tests instead of waiting for it.
    QTimer& noticeTimer() { return *host.findChild<QTimer*>(QStringLiteral("snackBarTimer")); }

    // Declared before host and so destroyed after it. The host has then already left its parent,
    // and the window does not try to delete a member object as its child.
    QWidget window;
    SnackBarHost host{&window};
    std::vector<Event> events;
};

TEST_F(SnackBarHostTest, QueuedNoticesFollowOneAnotherEachForItsDuration)
{
    // A minute and more keeps the real timer from running out during the test, and two different
    // durations show that the timer is set anew for the second notice.
    host.showSnackBar(notice("first", 60000));
    host.showSnackBar(notice("second", 90000));
    EXPECT_TRUE(host.isShowing());
    EXPECT_EQ(host.currentMessage(), "first");
    EXPECT_EQ(host.queuedCount(), 1);

    // Each stays for its own duration; the second never overlaps the first.
    ASSERT_TRUE(noticeTimer().isActive());
    EXPECT_EQ(noticeTimer().interval(), 60000);
    testing::drainEvents();
    EXPECT_EQ(events.size(), 1u) << "the first stays until its time is up";
    ASSERT_TRUE(testing::fireTimer(noticeTimer()));
    // The three events are first shown, first closed and second shown. The last may come only
    // after the event loop has run, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(host.currentMessage(), "second");
    ASSERT_TRUE(noticeTimer().isActive());
    EXPECT_EQ(noticeTimer().interval(), 90000);
    ASSERT_TRUE(testing::fireTimer(noticeTimer()));
    ASSERT_TRUE(spinUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events[0].what, "shown");
    EXPECT_EQ(events[0].message, "first");
    EXPECT_EQ(events[1].what, "closed");
    EXPECT_EQ(events[1].message, "first");
    EXPECT_EQ(events[1].reason, SnackBarClosedReason::timeout);
    EXPECT_EQ(events[2].what, "shown");
    EXPECT_EQ(events[2].message, "second");
    EXPECT_EQ(events[3].message, "second");
    EXPECT_EQ(events[3].reason, SnackBarClosedReason::timeout);
    EXPECT_FALSE(host.isShowing());
    EXPECT_FALSE(host.isVisible());
}

TEST_F(SnackBarHostTest, ActionRunsItsCallbackAndClosesTheNotice)
{
    int undone = 0;
    SnackBarRequest deleted = notice("Deleted", 5000);
    deleted.actionLabel = QStringLiteral("Undo");
    deleted.onAction = [&] { ++undone; };
    host.showSnackBar(deleted);
    host.showSnackBar(notice("next", 5000));
    ASSERT_TRUE(host.actionButton()->isVisible());
    QTest::mouseClick(host.actionButton(), Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    // Only the showing and closing of "Deleted" are certain by now; "next" may or may not have
    // appeared yet, so the count is a lower bound.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1].reason, SnackBarClosedReason::action);
    ASSERT_TRUE(spinUntil([&] { return host.currentMessage() == "next"; }));
    EXPECT_FALSE(host.actionButton()->isVisible()); // the next notice has no action
}

TEST_F(SnackBarHostTest, HideShowsTheNextAndClearDropsTheQueue)
{
    host.showSnackBar(notice("a", 5000));
    host.showSnackBar(notice("b", 5000));
    host.showSnackBar(notice("c", 5000));
    host.hideCurrent();
    ASSERT_TRUE(spinUntil([&] { return host.currentMessage() == "b"; }));
    host.clear();
    testing::drainEvents();
    EXPECT_FALSE(host.isShowing());
    EXPECT_EQ(host.queuedCount(), 0);
    // Notices a and b each give a shown and a closed event. c was dropped while still queued, so
    // it gives neither.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].reason, SnackBarClosedReason::hidden);
    EXPECT_EQ(events[3].reason, SnackBarClosedReason::cleared);
}

TEST_F(SnackBarHostTest, StaysAtTheBottomCentreWhenTheWindowResizes)
{
    host.showSnackBar(notice("Saved", 5000));
    const auto check = [&] {
        const QRect bar = host.geometry();
        EXPECT_LE(bar.bottom(), window.height());
        EXPECT_GT(bar.top(), window.height() / 2);
        EXPECT_NEAR(bar.center().x(), window.width() / 2, 1);
    };
    check();
    window.resize(900, 600);
    testing::drainEvents();
    check();
    // In a window 900 wide the bar must not stretch along: 600 is its limit, plus 10 on either
    // side for the shadow that belongs to the widget's geometry.
    EXPECT_LE(host.width(), 600 + 2 * 10);
}

TEST_F(SnackBarHostTest, StandsAboveTheWidgetItIsToldToLeaveInView)
{
    QWidget field(&window);
    field.setGeometry(0, 240, 480, 80);
    field.show();
    SnackBarRequest request = notice("Couldn't send", 5000);
    request.above = &field;
    host.showSnackBar(std::move(request));
    // The field starts at y 240, so the bar may reach 232 at most. The geometry includes 10 pixels
    // of shadow below the bar and may therefore reach 242.
    EXPECT_LE(host.geometry().bottom() - 10, field.y() - 8) << "the bar, without its shadow, ends above the field";
    EXPECT_GT(host.geometry().top(), 0);
    window.resize(480, 500);
    // No layout moves the field, so the test does. The limit becomes 420 - 8 = 412, and the host
    // has to follow without a new request.
    field.move(0, 420);
    testing::drainEvents();
    EXPECT_LE(host.geometry().bottom() - 10, field.y() - 8) << "it keeps above the field as the window grows";

    field.hide();
    host.showSnackBar(notice("Saved", 5000));
    // "Saved" is queued behind the notice still showing, so that one has to be closed before the
    // new position can be checked.
    host.hideCurrent();
    ASSERT_TRUE(spinUntil([&] { return host.currentMessage() == u"Saved"; }));
    EXPECT_GT(host.geometry().bottom(), field.y()) << "a notice without a widget to leave in view sits at the bottom";
}

} // namespace
} // namespace brivane
