/*
 * Checks the timing code under the art: the easing curves, the phase helper, the animation
 * controller, the reduced-motion switch and the page angles derived from a progress value. Curves
 * are compared with points computed directly from the Bezier formula. The controller reads a fake
 * clock, so its values at a given time can be worked out by hand. The page angles are checked
 * through the same easing curve, which makes the easing tests the first place to look when several
 * fail together.
 */
#include "app/ui/art/animation_clock.h"
#include "app/ui/art/brand_painters.h"
#include "app/ui/art/easing.h"
#include "app/ui/art/feature_demo_kit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <numbers>

namespace brivane {
namespace {

constexpr double kPi = std::numbers::pi;

// Evaluates the Bezier at parameter s, for checking the solver from the other side.
QPointF bezierAt(double x1, double y1, double x2, double y2, double s)
{
    // The end points are fixed at (0, 0) and (1, 1): the u cubed term vanishes and the s cubed
    // term has weight 1.
    const double u = 1 - s;
    return {3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s, 3 * u * u * s * y1 + 3 * u * s * s * y2 + s * s * s};
}

TEST(EasingTest, SolvesTheCurveAndPinsItsEnds)
{
    EXPECT_EQ(kEaseInOut.transform(0), 0);
    EXPECT_EQ(kEaseInOut.transform(1), 1);
    EXPECT_EQ(kEaseInOut.transform(-0.5), 0);
    EXPECT_EQ(kEaseInOut.transform(1.5), 1);
    EXPECT_NEAR(kEaseInOut.transform(0.5), 0.5, 1e-9); // symmetric curve
    for (const double s : {0.05, 0.2, 0.37, 0.61, 0.9}) {
        // The solver goes from x to y and must find s itself. Here s is given, so x and y follow
        // without solving, and transform(x) has to return that y. The numbers are the control
        // points of the curve under test.
        const QPointF a = bezierAt(0.42, 0, 0.58, 1, s);
        EXPECT_NEAR(kEaseInOut.transform(a.x()), a.y(), 1e-7) << s;
        const QPointF b = bezierAt(0.645, 0.045, 0.355, 1, s);
        EXPECT_NEAR(kEaseInOutCubic.transform(b.x()), b.y(), 1e-7) << s;
    }
}

TEST(EasingTest, DemoPhaseRestsOutsideItsInterval)
{
    EXPECT_EQ(demoPhase(0.1, 0.2, 0.4), 0);
    EXPECT_EQ(demoPhase(0.2, 0.2, 0.4), 0);
    EXPECT_EQ(demoPhase(0.4, 0.2, 0.4), 1);
    EXPECT_EQ(demoPhase(0.9, 0.2, 0.4), 1);
    EXPECT_NEAR(demoPhase(0.3, 0.2, 0.4), 0.5, 1e-9);
    // 0.25 is a quarter of the way from 0.2 to 0.4, so a linear phase would give exactly 0.25.
    EXPECT_LT(demoPhase(0.25, 0.2, 0.4), 0.25); // eased: slow start
}

struct FakeClock {
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1000);
    AnimationClock clock() const
    {
        // Copying the pointer lets the closure outlive this object and still read later advances.
        auto time = now;
        return [time] { return *time; };
    }
    void advance(qint64 ms) { *now += ms; }
};

TEST(AnimationControllerTest, RunsOnceLoopsAndPulses)
{
    FakeClock time;
    AnimationController controller(time.clock(), 1000);
    EXPECT_EQ(controller.value(), 0);
    EXPECT_FALSE(controller.hasRun());
    EXPECT_FALSE(controller.isAnimating());

    controller.forward();
    time.advance(250);
    EXPECT_DOUBLE_EQ(controller.value(), 0.25);
    EXPECT_TRUE(controller.isAnimating());
    // 2250 ms of a 1000 ms run: the value is held at 1 and the run counts as finished, without any
    // tick in between.
    time.advance(2000);
    EXPECT_EQ(controller.value(), 1);
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_TRUE(controller.hasRun());

    // The value was left at 1; the expected 0.25 below counts from 0.
    controller.setValue(0);
    controller.repeat();
    // 1.25 periods wrap to 0.25, where forward() would have stopped at 1.
    time.advance(1250);
    EXPECT_DOUBLE_EQ(controller.value(), 0.25);
    EXPECT_TRUE(controller.isAnimating());

    controller.setValue(0);
    controller.repeatReverse();
    time.advance(700);
    EXPECT_DOUBLE_EQ(controller.value(), 0.7);
    time.advance(600); // 1.3 on the forth-and-back line
    // 1.3 folds back to 2 - 1.3 = 0.7. The subtraction is not exact in binary, hence the small
    // tolerance.
    EXPECT_NEAR(controller.value(), 0.7, 1e-12);
    controller.stop();
    time.advance(300);
    EXPECT_NEAR(controller.value(), 0.7, 1e-12); // held where it stopped
    EXPECT_FALSE(controller.isAnimating());
}

TEST(ReducedMotionTest, OverrideWinsAndIsAnnounced)
{
    QSignalSpy spy(&ReducedMotion::instance(), &ReducedMotion::changed);
    setAnimationsDisabled(true);
    EXPECT_TRUE(animationsDisabled());
    setAnimationsDisabled(false);
    EXPECT_FALSE(animationsDisabled());
    setAnimationsDisabled(std::nullopt);
    // The test environment does not set BRIVANE_REDUCE_MOTION.
    EXPECT_FALSE(animationsDisabled());
    // One signal per call, including the last one, which leaves the answer at false.
    EXPECT_EQ(spy.count(), 3);
}

TEST(PageAnglesTest, BadgeAndMarkStaggerTheirPages)
{
    EXPECT_TRUE(badgePageAngles(0).empty());
    EXPECT_TRUE(badgePageAngles(1).empty());
    EXPECT_TRUE(markPageAngles(0).empty());
    EXPECT_TRUE(markPageAngles(1).empty());

    const std::vector<double> badge = badgePageAngles(0.5);
    ASSERT_EQ(badge.size(), 3u);
    // At 0.5 the pages are 0.78125, 0.5 and 0.21875 through their own turns: each trails the one
    // before by 0.28125. Easing is applied to that share, then scaled to a half turn.
    EXPECT_NEAR(badge[0], kPi * kEaseInOutCubic.transform(0.78125), 1e-12);
    EXPECT_NEAR(badge[1], kPi * kEaseInOutCubic.transform(0.5), 1e-12);
    EXPECT_NEAR(badge[2], kPi * kEaseInOutCubic.transform(0.21875), 1e-12);

    // At 0.1 the mark's second page has not started; at 0.5 both turn.
    EXPECT_EQ(markPageAngles(0.1).size(), 1u);
    EXPECT_EQ(markPageAngles(0.5).size(), 2u);
    // Near the end only the late page is still turning; finished pages drop out.
    const std::vector<double> late = badgePageAngles(0.99);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_GT(late[0], kPi * 0.9);
}

} // namespace
} // namespace brivane
