/*
 * Drives the animated badge, mark and pulsing dot through their runs on a hand-moved clock, so
 * each checked frame falls at an exact time. The widgets hold a closure over the clock's shared
 * counter; moving the counter changes what their getters report, while advance() on a widget lets
 * it notice that a run has ended. Taps are sent as direct events. The reduced-motion override is
 * global state that these tests switch, so the fixture clears it after each of them.
 */
#include "app/ui/art/animated_marks.h"
#include "app/ui/theme/app_palette.h"
#include "platform/testing/test_support.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace brivane {
namespace {

struct FakeClock {
    std::shared_ptr<qint64> now = std::make_shared<qint64>(5000);
    AnimationClock clock() const
    {
        // The closure keeps its own reference to the counter, not to this object, so it sees later
        // advances and stays valid however long a widget keeps it.
        auto time = now;
        return [time] { return *time; };
    }
    void advance(qint64 ms) { *now += ms; }
};

// sendEvent delivers at once, so the effect of the tap can be checked on the next line. A release
// alone is enough to count as a tap here.
void tap(QWidget& widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

class AnimatedMarksTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so no override reaches the next test.
    void TearDown() override { setAnimationsDisabled(std::nullopt); }
    FakeClock time;
};

TEST_F(AnimatedMarksTest, BadgePlaysOnceWhenShownAndAgainOnTap)
{
    AnimatedBrandBadge badge(64, time.clock());
    EXPECT_EQ(badge.size(), QSize(64, 64));
    EXPECT_FALSE(badge.isAnimating());
    badge.show();
    EXPECT_TRUE(badge.isAnimating());
    time.advance(700); // v = 0.5: all three pages turn
    EXPECT_EQ(badge.pageAngles().size(), 3u);
    // 1500 ms in total, past the 1400 ms that a run lasts (700 ms was v = 0.5).
    time.advance(800);
    badge.advance();
    EXPECT_FALSE(badge.isAnimating());
    EXPECT_TRUE(badge.pageAngles().empty());

    badge.hide();
    badge.show(); // shown again: it has run already
    EXPECT_FALSE(badge.isAnimating());
    tap(badge);
    EXPECT_TRUE(badge.isAnimating());
    EXPECT_DOUBLE_EQ(badge.animationValue(), 0);
}

TEST_F(AnimatedMarksTest, ReducedMotionKeepsTheBookAtRest)
{
    setAnimationsDisabled(true);
    AnimatedBrandBadge badge(56, time.clock());
    AnimatedBrandMark mark(38, Qt::white, Qt::black, 12000, time.clock());
    badge.show();
    mark.show();
    tap(badge);
    tap(mark);
    time.advance(700);
    EXPECT_TRUE(badge.pageAngles().empty());
    EXPECT_TRUE(mark.pageAngles().empty());
    // The ignored tap must not leave a replay waiting either.
    EXPECT_FALSE(mark.replayPending());

    // Turned on mid-run, the run stops at rest.
    setAnimationsDisabled(false);
    tap(badge);
    time.advance(300);
    EXPECT_FALSE(badge.pageAngles().empty());
    setAnimationsDisabled(true);
    EXPECT_TRUE(badge.pageAngles().empty());
    EXPECT_FALSE(badge.isAnimating());
}

TEST_F(AnimatedMarksTest, MarkReplaysAfterItsPause)
{
    AnimatedBrandMark mark(38, Qt::white, Qt::black, 30, time.clock());
    mark.show();
    time.advance(140); // v = 0.1: one page
    EXPECT_EQ(mark.pageAngles().size(), 1u);
    time.advance(1400);
    mark.advance();
    EXPECT_FALSE(mark.isAnimating());
    EXPECT_TRUE(mark.replayPending());
    // Nothing moves the fake clock during this wait, so the pause has to elapse in the running
    // event loop; the value 30 keeps that short.
    ASSERT_TRUE(testing::spinUntil([&] { return mark.isAnimating(); }));
    EXPECT_FALSE(mark.replayPending());

    // A tap during the pause plays at once and drops the pending replay.
    time.advance(1400);
    mark.advance();
    ASSERT_TRUE(mark.replayPending());
    tap(mark);
    EXPECT_FALSE(mark.replayPending());
    EXPECT_TRUE(mark.isAnimating());

    // Without a pause value the mark plays a single time: no replay is pending after its end.
    AnimatedBrandMark once(36, Qt::white, Qt::black, std::nullopt, time.clock());
    once.show();
    time.advance(1500);
    once.advance();
    EXPECT_FALSE(once.replayPending());
}

TEST_F(AnimatedMarksTest, PulsingDotFadesAndStopsWhenPaused)
{
    PulsingDot dot(false, 12, time.clock());
    EXPECT_TRUE(dot.isAnimating());
    EXPECT_EQ(dot.dotColor(), QColor::fromRgba(PulsingDot::kRecordingColor));
    EXPECT_DOUBLE_EQ(dot.opacity(), 1.0);
    // One fade takes 900 ms, so 450 ms is v = 0.5 and the opacity 0.675.
    time.advance(450);
    EXPECT_NEAR(dot.opacity(), 1.0 - 0.65 * 0.5, 1e-9);
    time.advance(900); // 1350 ms: on the way back, v = 0.5
    EXPECT_NEAR(dot.opacity(), 1.0 - 0.65 * 0.5, 1e-9);

    time.advance(225); // v = 0.25 on the way back
    // 1575 ms is 1.75 fades, hence 0.25 on the way back. The opacity is compared with itself, so
    // the test does not depend on the easing there.
    const double held = dot.opacity();
    dot.setPaused(true);
    time.advance(300);
    EXPECT_DOUBLE_EQ(dot.opacity(), held);
    EXPECT_FALSE(dot.isAnimating());
    EXPECT_EQ(dot.dotColor(), lightAppPalette().controlMuted);

    dot.setPaused(false);
    EXPECT_TRUE(dot.isAnimating());
    setAnimationsDisabled(true);
    EXPECT_FALSE(dot.isAnimating());
}

TEST_F(AnimatedMarksTest, PulsingDotDrawsFramesOnlyWhileOnScreen)
{
    QWidget window;
    // The window owns the dot. Animating means that its value follows the clock, repainting that
    // frames are being requested; the second also needs the dot to be visible and not paused.
    auto* dot = new PulsingDot(false, 12, time.clock(), &window);
    EXPECT_TRUE(dot->isAnimating());
    EXPECT_FALSE(dot->isRepainting());
    window.show();
    EXPECT_TRUE(dot->isRepainting());
    // Hidden with what holds it, as the recording bar is when nothing records.
    window.hide();
    EXPECT_FALSE(dot->isRepainting());
    EXPECT_TRUE(dot->isAnimating());
    window.show();
    EXPECT_TRUE(dot->isRepainting());
    dot->hide();
    EXPECT_FALSE(dot->isRepainting());
    dot->show();
    dot->setPaused(true);
    EXPECT_FALSE(dot->isRepainting());
}

} // namespace
} // namespace brivane
