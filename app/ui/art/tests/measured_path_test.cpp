#include "app/ui/art/decorations.h"
#include "app/ui/art/measured_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace brivane {
namespace {

constexpr double kPi = std::numbers::pi;

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

void expectPoint(std::optional<QPointF> actual, QPointF expected, double tolerance = 1e-6)
{
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->x(), expected.x(), tolerance);
    EXPECT_NEAR(actual->y(), expected.y(), tolerance);
}

TEST(MeasuredPathTest, MeasuresEveryContourOnItsOwn)
{
    QPainterPath path = polyline({{0, 0}, {30, 0}, {30, 40}}); // 70 long, open
    path.moveTo(100, 100);                                     // a stray move-to is no contour
    path.moveTo(200, 0);
    path.lineTo(210, 0);
    path.lineTo(210, 10);
    path.closeSubpath(); // 10 + 10 + sqrt(200)
    const MeasuredPath measured(path);
    ASSERT_EQ(measured.contourCount(), 2);
    EXPECT_DOUBLE_EQ(measured.length(0), 70);
    EXPECT_NEAR(measured.length(1), 20 + std::sqrt(200.0), 1e-9);
    EXPECT_FALSE(measured.isClosed(0));
    EXPECT_TRUE(measured.isClosed(1));
    EXPECT_EQ(measured.length(2), 0);
    EXPECT_FALSE(measured.pointAt(2, 0).has_value());
    EXPECT_EQ(MeasuredPath(QPainterPath()).contourCount(), 0);
}

TEST(MeasuredPathTest, MeasuresCurvesCloselyAndFollowsThem)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 50, 50);
    const MeasuredPath measured(circle);
    ASSERT_EQ(measured.contourCount(), 1);
    // Qt's cubic arcs deviate from the true circle by about 0.03 %.
    EXPECT_NEAR(measured.length(0), 2 * kPi * 50, 0.1);
    for (double d = 0; d < measured.length(0); d += 17) {
        const QPointF p = *measured.pointAt(0, d);
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 50, 0.05) << d;
        // On a circle the direction of travel is perpendicular to the radius.
        const QPointF tangent = *measured.tangentAt(0, d);
        EXPECT_NEAR(std::hypot(tangent.x(), tangent.y()), 1, 1e-9);
        EXPECT_NEAR(tangent.x() * p.x() + tangent.y() * p.y(), 0, 0.05 * 50);
    }
    // A quarter of the way along, a quarter of the circle is behind.
    const QPointF start = *measured.pointAt(0, 0);
    const QPointF quarter = *measured.pointAt(0, measured.length(0) / 4);
    const double turned =
        std::abs(std::remainder(std::atan2(quarter.y(), quarter.x()) - std::atan2(start.y(), start.x()), 2 * kPi));
    EXPECT_NEAR(turned, kPi / 2, 0.01);
}

TEST(MeasuredPathTest, PointsAndTangentsClampToTheContour)
{
    const MeasuredPath measured(polyline({{0, 0}, {30, 0}, {30, 40}}));
    expectPoint(measured.pointAt(0, -5), {0, 0});
    expectPoint(measured.pointAt(0, 15), {15, 0});
    expectPoint(measured.pointAt(0, 30), {30, 0});
    expectPoint(measured.pointAt(0, 50), {30, 20});
    expectPoint(measured.pointAt(0, 500), {30, 40});
    expectPoint(measured.tangentAt(0, 10), {1, 0});
    expectPoint(measured.tangentAt(0, 45), {0, 1});
    expectPoint(measured.tangentAt(0, 1000), {0, 1});
}

TEST(MeasuredPathTest, DegenerateEndsStillHaveADirection)
{
    // The first control point sits on the start, so the curve's derivative vanishes there;
    // the direction comes from the curve just after it.
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(0, 0, 10, 0, 10, 10);
    const MeasuredPath measured(path);
    expectPoint(measured.tangentAt(0, 0), {1, 0}, 0.01);
    expectPoint(measured.tangentAt(0, measured.length(0)), {0, 1}, 1e-9);
    // Qt drops segments that go nowhere: a lone point is no contour.
    QPainterPath dot;
    dot.moveTo(5, 5);
    dot.lineTo(5, 5);
    EXPECT_EQ(MeasuredPath(dot).contourCount(), 0);
    EXPECT_FALSE(pointOnPath(dot, 0.5).has_value());
}

TEST(MeasuredPathTest, ExtractCutsInsideLinesAndCurves)
{
    const MeasuredPath lines(polyline({{0, 0}, {30, 0}, {30, 40}}));
    const QPainterPath piece = lines.extract(0, 10, 50);
    const MeasuredPath pieceMeasured(piece);
    ASSERT_EQ(pieceMeasured.contourCount(), 1);
    EXPECT_NEAR(pieceMeasured.length(0), 40, 1e-9);
    expectPoint(pieceMeasured.pointAt(0, 0), {10, 0});
    expectPoint(pieceMeasured.pointAt(0, 40), {30, 20});

    QPainterPath curve;
    curve.moveTo(0, 0);
    curve.cubicTo(0, 60, 100, 60, 100, 0);
    const MeasuredPath measured(curve);
    const double length = measured.length(0);
    const QPainterPath middle = measured.extract(0, length / 4, 3 * length / 4);
    // The cut piece is still one curve, half as long, starting and ending on the original.
    EXPECT_EQ(middle.elementCount(), 1 + 3 * 1);
    const MeasuredPath middleMeasured(middle);
    EXPECT_NEAR(middleMeasured.length(0), length / 2, 0.05);
    expectPoint(middleMeasured.pointAt(0, 0), *measured.pointAt(0, length / 4), 0.05);
    expectPoint(middleMeasured.pointAt(0, middleMeasured.length(0)), *measured.pointAt(0, 3 * length / 4), 0.05);
    // Symmetric curve: the middle of the piece is the apex.
    expectPoint(middleMeasured.pointAt(0, middleMeasured.length(0) / 2), {50, 45}, 0.1);

    EXPECT_TRUE(measured.extract(0, 30, 30).isEmpty());
    EXPECT_TRUE(measured.extract(0, 40, 10).isEmpty());
    EXPECT_TRUE(measured.extract(3, 0, 10).isEmpty());
}

TEST(MeasuredPathTest, PartialPathCutsEachContourAtItsOwnFraction)
{
    QPainterPath path = polyline({{0, 0}, {100, 0}});
    path.moveTo(0, 50);
    path.lineTo(0, 70); // 20 long
    EXPECT_TRUE(partialPath(path, 0).isEmpty());
    EXPECT_TRUE(partialPath(path, -1).isEmpty());
    EXPECT_EQ(partialPath(path, 1), path);
    EXPECT_EQ(partialPath(path, 3), path);

    const MeasuredPath half(partialPath(path, 0.5));
    ASSERT_EQ(half.contourCount(), 2);
    EXPECT_NEAR(half.length(0), 50, 1e-9);
    EXPECT_NEAR(half.length(1), 10, 1e-9);
    expectPoint(half.pointAt(1, 0), {0, 50});
}

TEST(MeasuredPathTest, PointOnPathUsesTheFirstContour)
{
    QPainterPath path = polyline({{0, 0}, {100, 0}});
    path.moveTo(0, 50);
    path.lineTo(0, 500);
    expectPoint(pointOnPath(path, 0.25), {25, 0});
    expectPoint(pointOnPath(path, -1), {0, 0});
    expectPoint(pointOnPath(path, 2), {100, 0});
    EXPECT_FALSE(pointOnPath(QPainterPath(), 0.5).has_value());
}

TEST(MeasuredPathTest, DashesRunFromEachContourStart)
{
    // 20 long: dashes [0,6], [11,17]; then 22 >= 20 ends.
    QPainterPath path = polyline({{0, 0}, {20, 0}});
    // 4 long: one dash of its whole length.
    path.moveTo(0, 10);
    path.lineTo(4, 10);
    const MeasuredPath dashes(dashedPath(path, 6, 5));
    ASSERT_EQ(dashes.contourCount(), 3);
    EXPECT_NEAR(dashes.length(0), 6, 1e-9);
    expectPoint(dashes.pointAt(0, 0), {0, 0});
    EXPECT_NEAR(dashes.length(1), 6, 1e-9);
    expectPoint(dashes.pointAt(1, 0), {11, 0});
    EXPECT_NEAR(dashes.length(2), 4, 1e-9);

    // The last dash of a contour may be shorter: 14 long gives [0,6], [11,14].
    const MeasuredPath shortLast(dashedPath(polyline({{0, 0}, {14, 0}}), 6, 5));
    ASSERT_EQ(shortLast.contourCount(), 2);
    EXPECT_NEAR(shortLast.length(1), 3, 1e-9);
}

} // namespace
} // namespace brivane
