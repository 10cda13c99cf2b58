// Polygon kinds and outlines from found corners: squares and rectangles with their level snap
// and their square rule, regular polygons and crossing star polygons with their upright snap,
// star outlines, the fallback to axis-snapped corners, and the closed densified outline.

#include "app/ink/shapes/polygon_shapes.h"
#include "app/ink/shapes/tests/test_strokes.h"

#include <gtest/gtest.h>

#include <numbers>

namespace brivane::shapes {
namespace {

using namespace brivane::shapes::testing;

constexpr double kPi = std::numbers::pi;

Points rotatedRectangle(QPointF centre, double width, double height, double angle)
{
    Points corners;
    for (QPointF c : {QPointF(-width / 2, -height / 2), QPointF(width / 2, -height / 2), QPointF(width / 2, height / 2),
                      QPointF(-width / 2, height / 2)})
        corners.push_back(centre + rotateVector(c, angle));
    return corners;
}

double edgeDirection(QPointF a, QPointF b)
{
    return std::atan2(b.y() - a.y(), b.x() - a.x());
}

void expectPointNear(QPointF actual, QPointF expected, double within = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), within);
    EXPECT_NEAR(actual.y(), expected.y(), within);
}

// Every outline starts and ends at the same point, in pieces of at most 2.
void expectClosedOutline(const RecognizedShape& shape)
{
    ASSERT_GE(shape.points.size(), 4u);
    EXPECT_EQ(shape.points.front(), shape.points.back());
    EXPECT_LE(largestStep(shape.points), 2 + 1e-9);
}

TEST(PolygonShapes, SquaresAndRectangles)
{
    const struct {
        double width, height, angle;
        InkShapeKind kind;
        double expectedAngle; // of the first side, modulo 90 degrees
        double side;          // of a square
    } cases[] = {
        // Level within 7 degrees: made level, the box of the drawn corners.
        {100, 100, rad(5), InkShapeKind::square, 0, 100 * (std::cos(rad(5)) + std::sin(rad(5)))},
        {100, 100, rad(-6.5), InkShapeKind::square, 0, 100 * (std::cos(rad(6.5)) + std::sin(rad(6.5)))},
        {100, 100, rad(20), InkShapeKind::square, rad(20), 100}, // stays at 20
        {100, 100, rad(45), InkShapeKind::square, rad(45), 100}, // a diamond stays one
        {100, 90, 0, InkShapeKind::square, 0, 95},               // sides within 12 %: the mean
        {100, 85, 0, InkShapeKind::rectangle, 0, 0},
        {60, 140, rad(3), InkShapeKind::rectangle, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.angle);
        const Points corners = rotatedRectangle({200, 300}, c.width, c.height, c.angle);
        ASSERT_TRUE(isRightAngledQuad(corners));
        const RecognizedShape shape = buildPolygonShape(corners);
        EXPECT_EQ(shape.kind, c.kind);
        expectClosedOutline(shape);
        const Points found = outlineCorners(shape.points, true);
        ASSERT_EQ(found.size(), 4u);
        const double angle = edgeDirection(found[0], found[1]);
        EXPECT_NEAR(std::remainder(angle - c.expectedAngle, kPi / 2), 0, 1e-9);
        if (c.kind == InkShapeKind::square) {
            for (size_t j = 0; j < 4; ++j)
                EXPECT_NEAR(distance(found[j], found[(j + 1) % 4]), c.side, 1e-6);
        }
        expectPointNear(centroid(found), {200, 300});
    }
}

TEST(PolygonShapes, FitRectangleOrderDoesNotDependOnTheDrawingDirection)
{
    const Points clockwise{{10, 10}, {110, 12}, {109, 70}, {11, 69}};
    const Points counter{{11, 69}, {109, 70}, {110, 12}, {10, 10}};
    const Points a = fitRectangle(clockwise), b = fitRectangle(counter);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, (Points{{10, 10}, {110, 10}, {110, 70}, {10, 70}}));
}

TEST(PolygonShapes, AQuadWithA115DegreeTurnIsAPolygon)
{
    // Turns 90, 90, 65, 115: no right-angled quad, and too uneven to be regular.
    const double h = 100 - 100 * std::tan(rad(25));
    const Points quad{{0, 0}, {100, 0}, {100, h}, {0, 100}};
    EXPECT_NEAR(turnAngle(quad[2], quad[3], quad[0]), rad(115), 1e-9);
    EXPECT_FALSE(isRightAngledQuad(quad));
    EXPECT_FALSE(regularizePolygon(quad));
    const RecognizedShape shape = buildPolygonShape({{0, 0.5}, {100, 0}, {100.4, h}, {0, 100}});
    EXPECT_EQ(shape.kind, InkShapeKind::polygon);
    expectClosedOutline(shape);
    // The corners as drawn, with the near-level top and near-vertical sides made exact.
    const Points found = outlineCorners(shape.points, true);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_DOUBLE_EQ(found[0].y(), found[1].y());
    EXPECT_DOUBLE_EQ(found[1].x(), found[2].x());
    EXPECT_DOUBLE_EQ(found[3].x(), found[0].x());
}

TEST(PolygonShapes, RegularPolygonsComeOutExactAndUpright)
{
    // A triangle drawn with its top corner 5 degrees off straight up: equilateral, corner up.
    const QPointF c(200, 200);
    Points triangle;
    for (int j = 0; j < 3; ++j)
        triangle.push_back(polar(c, 60 + (j == 1 ? 3 : 0), rad(-85) + j * 2 * kPi / 3));
    RecognizedShape shape = buildPolygonShape(triangle);
    EXPECT_EQ(shape.kind, InkShapeKind::triangle);
    expectClosedOutline(shape);
    Points found = outlineCorners(shape.points, true);
    ASSERT_EQ(found.size(), 3u);
    const QPointF centre = centroid(found);
    EXPECT_NEAR(found[0].x(), centre.x(), 1e-9); // straight up
    EXPECT_LT(found[0].y(), centre.y());
    for (size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(distance(found[j], found[(j + 1) % 3]), distance(found[0], found[1]), 1e-9);

    // A triangle with its top side 6 degrees off level: the side becomes level.
    triangle.clear();
    for (int j = 0; j < 3; ++j)
        triangle.push_back(polar(c, 60, rad(-30 + 6) + j * 2 * kPi / 3));
    found = outlineCorners(buildPolygonShape(triangle).points, true);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NEAR(found[0].y(), found[2].y(), 1e-9);

    // A hexagon with a flat top within 8 degrees: the top side exactly level.
    Points hexagon;
    for (int j = 0; j < 6; ++j)
        hexagon.push_back(polar(c, 80, rad(-120 + 7) + j * kPi / 3));
    shape = buildPolygonShape(hexagon);
    EXPECT_EQ(shape.kind, InkShapeKind::polygon);
    found = outlineCorners(shape.points, true);
    ASSERT_EQ(found.size(), 6u);
    EXPECT_NEAR(found[0].y(), found[1].y(), 1e-9);
    EXPECT_LT(found[0].y(), c.y());

    // 12 degrees off both references: regular, but left at its drawn angle.
    triangle.clear();
    for (int j = 0; j < 3; ++j)
        triangle.push_back(polar(c, 60, rad(-90 + 12) + j * 2 * kPi / 3));
    const std::optional<Points> tilted = regularizePolygon(triangle);
    ASSERT_TRUE(tilted);
    EXPECT_NEAR(edgeDirection(centroid(*tilted), (*tilted)[0]), rad(-78), 1e-9);
}

TEST(PolygonShapes, UnevenTriangleKeepsItsCornersWithSnappedEdges)
{
    const Points triangle{{0, 0}, {150, 3}, {40, 90}};
    EXPECT_FALSE(regularizePolygon(triangle));
    const RecognizedShape shape = buildPolygonShape(triangle);
    EXPECT_EQ(shape.kind, InkShapeKind::triangle);
    const Points found = outlineCorners(shape.points, true);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_DOUBLE_EQ(found[0].y(), 1.5);
    EXPECT_DOUBLE_EQ(found[1].y(), 1.5);
    EXPECT_EQ(found[2], QPointF(40, 90));
}

TEST(PolygonShapes, FivePointedStarDrawnThroughItsTipsIsAStarPolygon)
{
    // The tips visited two steps at a time, the first 4 degrees off straight up.
    const QPointF c(300, 300);
    Points tips;
    for (int j = 0; j < 5; ++j)
        tips.push_back(polar(c, 90 + (j % 2 ? 2 : -2), rad(-86 + (j % 2 ? 1.5 : -1)) + j * 4 * kPi / 5));
    const std::optional<Points> exact = regularizePolygon(tips);
    ASSERT_TRUE(exact);
    ASSERT_EQ(exact->size(), 5u);
    const QPointF centre = centroid(*exact);
    expectPointNear(centre, centroid(tips), 1e-9);
    for (size_t j = 0; j < 5; ++j) {
        EXPECT_NEAR(distance((*exact)[j], centre), distance((*exact)[0], centre), 1e-9);
        EXPECT_NEAR(wrapAngle(edgeDirection(centre, (*exact)[(j + 1) % 5]) - edgeDirection(centre, (*exact)[j])),
                    rad(144), 1e-9);
    }
    EXPECT_NEAR(edgeDirection(centre, (*exact)[0]), rad(-90), 1e-9);
    EXPECT_EQ(buildPolygonShape(tips).kind, InkShapeKind::polygon);

    // Drawn the other way round the path keeps its direction (k = -2).
    const Points reversed(tips.rbegin(), tips.rend());
    const std::optional<Points> back = regularizePolygon(reversed);
    ASSERT_TRUE(back);
    const QPointF backCentre = centroid(*back);
    EXPECT_NEAR(wrapAngle(edgeDirection(backCentre, (*back)[1]) - edgeDirection(backCentre, (*back)[0])), rad(-144),
                1e-9);
}

TEST(PolygonShapes, StarOutlineBecomesARegularStarWithItsTopUp)
{
    const QPointF c(300, 300);
    Points corners = starCorners(c, 5, 90, 36, rad(-90 + 5));
    corners[2] = polar(c, 84, rad(-90 + 5 + 72)); // a slightly short tip
    corners[5] = polar(c, 39, rad(-90 + 5 + 180));
    const RecognizedShape shape = buildPolygonShape(corners);
    EXPECT_EQ(shape.kind, InkShapeKind::star);
    expectClosedOutline(shape);
    const Points found = outlineCorners(shape.points, true);
    ASSERT_EQ(found.size(), 10u);
    const QPointF centre = centroid(found);
    const QPointF drawnCentre = centroid(corners);
    expectPointNear(centre, drawnCentre, 1e-9);
    double expectedOuter = 0, expectedInner = 0;
    for (size_t j = 0; j < 10; ++j)
        (j % 2 ? expectedInner : expectedOuter) += distance(corners[j], drawnCentre) / 5;
    const double outer = distance(found[0], centre), inner = distance(found[1], centre);
    EXPECT_NEAR(outer, expectedOuter, 1e-9);
    EXPECT_NEAR(inner, expectedInner, 1e-9);
    for (size_t j = 0; j < 10; ++j) {
        EXPECT_NEAR(distance(found[j], centre), j % 2 ? inner : outer, 1e-6) << j;
        // Equal angular steps of 36 degrees, in the drawing direction (increasing angle).
        EXPECT_NEAR(wrapAngle(edgeDirection(centre, found[(j + 1) % 10]) - edgeDirection(centre, found[j])), rad(36),
                    1e-9);
    }
    EXPECT_NEAR(found[0].x(), centre.x(), 1e-9); // the top point straight up
    EXPECT_LT(found[0].y(), centre.y());

    // Starting on an inner corner: the phase follows the first outer one.
    Points shifted(corners.begin() + 1, corners.end());
    shifted.push_back(corners.front());
    const Points star = regularizeStar(shifted);
    EXPECT_NEAR(distance(star[0], centroid(star)), inner, 1e-6);
    EXPECT_NEAR(distance(star[1], centroid(star)), outer, 1e-6);
    EXPECT_NEAR(edgeDirection(centroid(star), star[1]), rad(-90 + 72), 1e-9); // one step from straight up
}

TEST(PolygonShapes, GreatestCommonDivisor)
{
    EXPECT_EQ(greatestCommonDivisor(2, 5), 1);
    EXPECT_EQ(greatestCommonDivisor(2, 6), 2);
    EXPECT_EQ(greatestCommonDivisor(6, 2), 2);
    EXPECT_EQ(greatestCommonDivisor(12, 18), 6);
    EXPECT_EQ(greatestCommonDivisor(7, 0), 7);
}

TEST(PolygonShapes, DensifyClosedPolygon)
{
    const Points outline = densifyClosedPolygon({{0, 0}, {4, 0}, {4, 3}});
    EXPECT_EQ(outline, (Points{{0, 0}, {2, 0}, {4, 0}, {4, 1.5}, {4, 3}, {4 - 4.0 / 3, 2}, {4 - 8.0 / 3, 1}, {0, 0}}));
}

} // namespace
} // namespace brivane::shapes
