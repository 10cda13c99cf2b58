// The colour and timing helpers every screen shares: alpha replacement and the named curves,
// each for painters (transform) and for Qt animations (easingCurve).

#include "app/ui/art/easing.h"
#include "app/ui/theme/app_palette.h"

#include <QColor>
#include <QEasingCurve>

#include <gtest/gtest.h>

#include <string>

using namespace brivane;

namespace {

TEST(WithAlpha, ReplacesTheOpacityAndKeepsTheChannels)
{
    struct Case {
        QColor color;
        double alpha;
        double expected;
        const char* why;
    };
    const Case cases[] = {
        {QColor(10, 20, 30), 0.5, 0.5, "opaque colour at half strength"},
        {QColor(10, 20, 30, 64), 0.8, 0.8, "a translucent colour is replaced, not scaled"},
        {QColor(10, 20, 30, 64), 1.0, 1.0, "one makes it opaque"},
        {QColor(10, 20, 30), 0.0, 0.0, "zero makes it clear"},
        {QColor(10, 20, 30), -0.3, 0.0, "below zero is clamped"},
        {QColor(10, 20, 30), 1.7, 1.0, "above one is clamped"},
    };
    for (const Case& c : cases) {
        const QColor result = withAlpha(c.color, c.alpha);
        EXPECT_NEAR(result.alphaF(), c.expected, 1e-4) << c.why;
        EXPECT_EQ(result.rgb(), c.color.rgb()) << c.why;
    }
}

TEST(Easing, NamedCurvesMatchTheirControlPointsForPaintersAndAnimations)
{
    struct Curve {
        const char* name;
        const CubicEasing& easing;
        double x1, y1, x2, y2;
    };
    const Curve curves[] = {
        {"ease in-out", kEaseInOut, 0.42, 0.0, 0.58, 1.0},
        {"ease in-out cubic", kEaseInOutCubic, 0.645, 0.045, 0.355, 1.0},
        {"ease out cubic", kEaseOutCubic, 0.215, 0.61, 0.355, 1.0},
    };
    for (const Curve& curve : curves) {
        const QEasingCurve animation = curve.easing.easingCurve();
        EXPECT_EQ(animation.type(), QEasingCurve::BezierSpline) << curve.name;
        EXPECT_DOUBLE_EQ(animation.valueForProgress(0), 0) << curve.name;
        EXPECT_DOUBLE_EQ(animation.valueForProgress(1), 1) << curve.name;
        for (const double s : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            // The point of the Bezier at parameter s; both forms must pass through it.
            const double u = 1 - s;
            const double x = 3 * u * u * s * curve.x1 + 3 * u * s * s * curve.x2 + s * s * s;
            const double y = 3 * u * u * s * curve.y1 + 3 * u * s * s * curve.y2 + s * s * s;
            const std::string at = std::string(curve.name) + " at x=" + std::to_string(x);
            EXPECT_NEAR(curve.easing.transform(x), y, 1e-7) << at;
            EXPECT_NEAR(animation.valueForProgress(x), y, 1e-3) << at;
        }
    }
}

TEST(Easing, EaseOutCubicRunsAheadOfLinearAndSettlesFlat)
{
    for (const double x : {0.1, 0.25, 0.5, 0.75, 0.9})
        EXPECT_GT(kEaseOutCubic.transform(x), x) << x;
    // Most of the way is covered early; the last tenth of the time moves less than a percent.
    EXPECT_GT(kEaseOutCubic.transform(0.5), 0.85);
    EXPECT_LT(1 - kEaseOutCubic.transform(0.9), 0.01);
}

} // namespace
