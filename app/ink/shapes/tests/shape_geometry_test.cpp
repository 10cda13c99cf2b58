// The measures, smoothers, simplification, fits and corner finders the recogniser judges
// strokes by, each checked against values worked out by hand, where a slightly wrong formula
// (an unwrapped index, a swapped axis, a missing clamp) would still give plausible shapes.

#include "app/ink/shapes/shape_geometry.h"
#include "app/ink/shapes/tests/test_strokes.h"

#include <gtest/gtest.h>

#include <numbers>

namespace brivane::shapes {
namespace {

using namespace brivane::shapes::testing;

constexpr double kPi = std::numbers::pi;

void expectPoint(QPointF actual, QPointF expected, double within = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), within);
    EXPECT_NEAR(actual.y(), expected.y(), within);
}

void expectPoints(const Points& actual, const Points& expected, double within = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        expectPoint(actual[i], expected[i], within);
    }
}

TEST(ShapeGeometry, MeasuresAndPrimitives)
{
    const Points l{{0, 0}, {3, 4}, {3, 10}};
    EXPECT_DOUBLE_EQ(pathLength(l), 11);
    EXPECT_DOUBLE_EQ(pathLength({{1, 1}}), 0);
    EXPECT_EQ(cumulativeLengths(l), (std::vector<double>{0, 5, 11}));
    EXPECT_DOUBLE_EQ(boundingDiagonal(l), std::hypot(3, 10));
    expectPoint(centroid(l), {2, 14.0 / 3});
    EXPECT_DOUBLE_EQ(closedPerimeter(l), 11 + std::hypot(3, 10));

    EXPECT_DOUBLE_EQ(turnAngle({0, 0}, {1, 0}, {2, 0}), 0);
    EXPECT_NEAR(turnAngle({0, 0}, {1, 0}, {1, 5}), kPi / 2, 1e-12);
    EXPECT_NEAR(turnAngle({0, 0}, {1, 0}, {0, 0}), kPi, 1e-12);
    EXPECT_DOUBLE_EQ(turnAngle({1, 0}, {1, 0}, {3, 3}), 0); // a zero-length leg

    // Beyond either end the distance is to the end point, not to the infinite line.
    EXPECT_DOUBLE_EQ(pointSegmentDistance({5, 3}, {0, 0}, {10, 0}), 3);
    EXPECT_DOUBLE_EQ(pointSegmentDistance({13, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(pointSegmentDistance({-3, -4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(pointSegmentDistance({3, 4}, {0, 0}, {0, 0}), 5);

    expectPoint(rotateVector({1, 0}, kPi / 2), {0, 1}, 1e-12); // y down: +90 degrees turns right to down
    EXPECT_NEAR(wrapAngle(3 * kPi / 2), -kPi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(wrapAngle(-kPi), kPi); // (-pi, pi]
}

TEST(ShapeGeometry, InterpolateSegmentCutsIntoPiecesOfAtMostTwo)
{
    EXPECT_EQ(interpolateSegment({0, 0}, {5, 0}), (Points{{0, 0}, {5.0 / 3, 0}, {10.0 / 3, 0}}));
    EXPECT_EQ(interpolateSegment({0, 0}, {4, 0}, true), (Points{{0, 0}, {2, 0}, {4, 0}}));
    EXPECT_EQ(interpolateSegment({2, 2}, {2, 2}), (Points{{2, 2}}));
    EXPECT_EQ(interpolateSegment({2, 2}, {2, 2}, true), (Points{{2, 2}, {2, 2}}));
}

TEST(ShapeGeometry, MeanDistanceToPolygonCountsTheClosingEdgeOnlyWhenClosed)
{
    const Points vertices{{0, 0}, {10, 0}, {10, 10}};
    const Points onClosingEdge{{5, 5}, {2, 2}};
    EXPECT_NEAR(meanDistanceToPolygon(onClosingEdge, vertices, true), 0, 1e-12);
    EXPECT_NEAR(meanDistanceToPolygon(onClosingEdge, vertices, false), (5 + 2) / 2.0, 1e-12);
}

TEST(ShapeGeometry, ResampleByLengthCarriesTheSpacingAcrossCorners)
{
    const Points l{{0, 0}, {10, 0}, {10, 10}};
    expectPoints(resampleByLength(l, 5), {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}});
    expectPoints(resampleByLength(l, 4), {{0, 0}, {20.0 / 3, 0}, {10, 10.0 / 3}, {10, 10}});

    // Any polyline: exactly n points, its first and its very last point at the ends.
    const Stroke wobbly = jittered(arcStroke({50, 50}, 40, 0.3, 4, 37), 0.5, 3);
    for (int n : {2, 33, 96, 193}) {
        const Points r = resampleByLength(wobbly, n);
        ASSERT_EQ(r.size(), size_t(n));
        EXPECT_EQ(r.front(), wobbly.front());
        EXPECT_EQ(r.back(), wobbly.back());
    }
}

TEST(ShapeGeometry, SmoothingRadiusCountsTheSamplesInTwoPixels)
{
    const double tau = 1.5;
    const struct {
        double spacing;
        int radius;
    } cases[] = {{0, 2},       {-1, 2},        {tau, 2},      {10 * tau, 2},
                 {tau / 2, 4}, {0.3 * tau, 7}, {tau / 6, 12}, {tau / 100, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(smoothingRadius(c.spacing, tau), c.radius) << c.spacing;
}

TEST(ShapeGeometry, SmoothOpenKeepsTheEndsAndAveragesTheInside)
{
    Points zigzag;
    for (int i = 0; i < 12; ++i)
        zigzag.emplace_back(i, i % 2 ? 3 : 0);
    const Points s = smoothOpen(zigzag, 2);
    for (size_t i : {0u, 1u, 10u, 11u})
        EXPECT_EQ(s[i], zigzag[i]) << i;
    expectPoint(s[2], {2, 6.0 / 5}); // (0 + 3 + 0 + 3 + 0) / 5
    expectPoint(s[3], {3, 9.0 / 5});
    EXPECT_EQ(smoothOpen(zigzag, 6), zigzag); // too short to smooth anywhere
}

TEST(ShapeGeometry, SmoothClosedWrapsTheRing)
{
    // Evenly spaced points on a circle all move the same distance inwards, the first and the
    // last included; the mean of 2k + 1 neighbours lies at r sin((2k+1) pi/n) / ((2k+1) sin(pi/n)).
    const int n = 24, k = 3;
    Points ring;
    for (int j = 0; j < n; ++j)
        ring.push_back(polar({100, 100}, 50, 2 * kPi * j / n));
    const Points s = smoothClosed(ring, k);
    ASSERT_EQ(s.size(), ring.size());
    const double expected = 50 * std::sin((2 * k + 1) * kPi / n) / ((2 * k + 1) * std::sin(kPi / n));
    for (int j = 0; j < n; ++j) {
        SCOPED_TRACE(j);
        expectPoint(s[size_t(j)], polar({100, 100}, expected, 2 * kPi * j / n), 1e-9);
    }
}

TEST(ShapeGeometry, SimplifyPath)
{
    EXPECT_EQ(simplifyPath({{0, 0}, {5, 5}}, 1), (Points{{0, 0}, {5, 5}}));
    Points straight;
    for (int i = 0; i <= 20; ++i)
        straight.emplace_back(i, 2 * i);
    EXPECT_EQ(simplifyPath(straight, 0.01), (Points{{0, 0}, {20, 40}}));
    // Three inner points equally far from the chord: the first one is the split.
    EXPECT_EQ(simplifyPath({{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 0}}, 1.5), (Points{{0, 0}, {1, 2}, {4, 0}}));
    // Not far enough from the chord: only the ends stay.
    EXPECT_EQ(simplifyPath({{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 0}}, 2), (Points{{0, 0}, {4, 0}}));
}

TEST(ShapeGeometry, SnapEdgesToAxes)
{
    expectPoints(snapEdgesToAxes({{0, 0}, {10, 0.5}, {10.3, 10}, {0, 10}}, true),
                 {{0, 0.25}, {10.15, 0.25}, {10.15, 10}, {0, 10}}, 1e-12);

    const Points leaning8{{0, 0}, polar({0, 0}, 20, rad(8))};
    EXPECT_EQ(snapEdgesToAxes(leaning8, false), leaning8);
    const Points leaning6{{0, 0}, polar({0, 0}, 20, rad(-6.5))};
    const Points level = snapEdgesToAxes(leaning6, false);
    EXPECT_DOUBLE_EQ(level[0].y(), level[1].y());
    const Points steep{{0, 0}, polar({0, 0}, 20, rad(96))}; // 6 degrees off vertical
    const Points upright = snapEdgesToAxes(steep, false);
    EXPECT_DOUBLE_EQ(upright[0].x(), upright[1].x());

    // Open: the last-to-first edge is no edge.
    const Points open{{0, 0}, {10, 20}, {0.5, 0}};
    EXPECT_EQ(snapEdgesToAxes(open, false), open);
}

TEST(ShapeGeometry, FitEllipse)
{
    Points line;
    for (int i = 0; i < 30; ++i)
        line.emplace_back(3 * i, 2 * i + 7);
    EXPECT_FALSE(fitEllipse(line));

    const QPointF centre(120, 80);
    const double rotation = rad(30);
    Points outline;
    for (int j = 0; j < 96; ++j) {
        const double t = 2 * kPi * j / 96;
        outline.push_back(centre + rotateVector({50 * std::cos(t), 20 * std::sin(t)}, rotation));
    }
    const std::optional<FittedEllipse> e = fitEllipse(outline);
    ASSERT_TRUE(e);
    expectPoint(e->centre, centre, 1e-9);
    EXPECT_NEAR(e->a, 50, 1e-6);
    EXPECT_NEAR(e->b, 20, 1e-6);
    EXPECT_NEAR(std::remainder(e->rotation - rotation, kPi), 0, 1e-9);
    EXPECT_NEAR(ellipseFitError(*e, outline), 0, 1e-6);
    EXPECT_EQ(countEllipseBumps(outline, *e, boundingDiagonal(outline), 1), 0);
}

TEST(ShapeGeometry, EllipseMeasures)
{
    const FittedEllipse e{{10, 10}, 20, 10, rad(90)}; // the a axis points down
    EXPECT_NEAR(ellipseRadiusRatio(e, {10, 30}), 1, 1e-12);
    EXPECT_NEAR(ellipseRadiusRatio(e, {20, 10}), 1, 1e-12);
    EXPECT_NEAR(ellipseRadiusRatio(e, {30, 10}), 2, 1e-12);
    EXPECT_NEAR(ellipseRadiusRatio(e, {10, 10}), 0, 1e-12);
    // Distances along the rays from the centre: 2 beyond the end of a, 1 inside b, 0 at the centre.
    EXPECT_NEAR(ellipseFitError(e, {{10, 32}, {19, 10}, {10, 10}}), (2 + 1 + 0) / 3.0, 1e-12);

    EXPECT_NEAR(ellipsePerimeter({{0, 0}, 7, 7, 0}), 2 * kPi * 7, 1e-12);
    EXPECT_NEAR(ellipsePerimeter({{0, 0}, 2, 1, 0}), 9.688448, 1e-5);
}

TEST(ShapeGeometry, CountEllipseBumpsSeesOneBumpPerCorner)
{
    const Points square = resampleByLength(through({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 1), 96);
    const std::optional<FittedEllipse> e = fitEllipse(square);
    ASSERT_TRUE(e);
    EXPECT_EQ(countEllipseBumps(square, *e, boundingDiagonal(square), 1), 4);

    // Four waves on a circle of radius 50 swing the residual by twice their height in page
    // units; the threshold is 0.035 S + tau = 5.95 here: a swing of 5 is no bump, of 7 one.
    for (auto [height, bumps] : {std::pair{2.5, 0}, std::pair{3.5, 4}}) {
        Points wavy;
        for (int j = 0; j < 96; ++j) {
            const double t = 2 * kPi * j / 96;
            wavy.push_back(polar({0, 0}, 50 + height * std::cos(4 * t), t));
        }
        const FittedEllipse circle{{0, 0}, 50, 50, 0};
        EXPECT_EQ(countEllipseBumps(wavy, circle, 100 * std::sqrt(2.0), 1), bumps) << height;
    }
}

TEST(ShapeGeometry, FitArc)
{
    const Points quarter = arcStroke({50, 60}, 40, rad(180), rad(90), 40);
    const std::optional<FittedArc> a = fitArc(quarter);
    ASSERT_TRUE(a);
    expectPoint(a->centre, {50, 60}, 1e-6);
    EXPECT_NEAR(a->radius, 40, 1e-6);
    EXPECT_NEAR(std::abs(a->start), kPi, 1e-6);
    EXPECT_NEAR(a->sweep, rad(90), 1e-6); // increasing angle: positive
    EXPECT_NEAR(arcLength(*a), 40 * kPi / 2, 1e-5);
    EXPECT_NEAR(arcFitError(*a, quarter), 0, 1e-6);
    EXPECT_NEAR(arcFitError(*a, {{50, 10}, {50, 90}, {50, 60}}), (10 + 10 + 40) / 3.0, 1e-6);

    const std::optional<FittedArc> backwards = fitArc(arcStroke({0, 0}, 40, rad(90), rad(-120), 50));
    ASSERT_TRUE(backwards);
    EXPECT_NEAR(backwards->sweep, rad(-120), 1e-6);

    // Forward 90 degrees and back: by 10 it is still an arc, by 20 it goes back on itself.
    for (auto [back, isArc] : {std::pair{10.0, true}, std::pair{20.0, false}}) {
        Points there = arcStroke({0, 0}, 40, 0, rad(90), 46);
        const Points again = arcStroke({0, 0}, 40, rad(90), rad(-back), 10);
        there.insert(there.end(), again.begin() + 1, again.end());
        EXPECT_EQ(fitArc(there).has_value(), isArc) << back;
    }
    Points collinear;
    for (int i = 0; i < 10; ++i)
        collinear.emplace_back(i, i);
    EXPECT_FALSE(fitArc(collinear));
}

TEST(ShapeGeometry, FindClosedCorners)
{
    const auto corners = [](const Stroke& drawn) {
        const Points samples = resampleByLength(drawn, 96);
        return findClosedCorners(samples, boundingDiagonal(samples), 1);
    };
    const std::optional<Points> triangle =
        corners(jittered(through({{100, 20}, {170, 140}, {30, 140}, {100, 20}}), 0.4, 1));
    ASSERT_TRUE(triangle);
    EXPECT_EQ(triangle->size(), 3u);

    const std::optional<Points> star =
        corners(jittered(through(closed(starCorners({100, 100}, 5, 80, 32, rad(-90)))), 0.4, 2));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->size(), 10u);
    EXPECT_TRUE(isStarOutline(*star));

    Stroke heptagon;
    for (int j = 0; j <= 7; ++j)
        heptagon.push_back(polar({100, 100}, 80, rad(-90) + 2 * kPi * j / 7));
    EXPECT_FALSE(corners(jittered(through(heptagon), 0.4, 3)));
}

TEST(ShapeGeometry, IsStarOutline)
{
    EXPECT_TRUE(isStarOutline(starCorners({0, 0}, 5, 80, 32, 0)));
    EXPECT_TRUE(isStarOutline(starCorners({0, 0}, 4, 80, 32, 0)));
    EXPECT_TRUE(isStarOutline(starCorners({0, 0}, 6, 80, 32, 0)));
    EXPECT_FALSE(isStarOutline(starCorners({0, 0}, 7, 80, 32, 0))); // 14 corners
    EXPECT_FALSE(isStarOutline(starCorners({0, 0}, 5, 80, 66, 0))); // too shallow
    Points odd = starCorners({0, 0}, 5, 80, 32, 0);
    odd.pop_back();
    EXPECT_FALSE(isStarOutline(odd));
    Points uneven = starCorners({0, 0}, 5, 80, 32, 0);
    uneven[4] = polar({0, 0}, 50, rad(144)); // one tip far too short
    EXPECT_FALSE(isStarOutline(uneven));
}

TEST(ShapeGeometry, FindOpenCorners)
{
    const auto corners = [](const Stroke& drawn) {
        const Points samples = resampleByLength(drawn, 96);
        return findOpenCorners(samples, boundingDiagonal(samples), 1);
    };
    // A short hook at either end is no vertex of the polyline.
    for (const Stroke& hooked : {through({{104, 8}, {100, 0}, {100, 200}, {200, 200}}),
                                 through({{100, 0}, {100, 200}, {200, 200}, {196, 208}})}) {
        const std::optional<Points> v = corners(hooked);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->size(), 3u);
        EXPECT_LT(distance((*v)[1], {100, 200}), 2); // the nearest of samples 3.3 apart
    }
    Stroke zigzag;
    for (int i = 0; i < 9; ++i)
        zigzag.emplace_back(40 * i, i % 2 ? 60 : 0);
    EXPECT_FALSE(corners(through(zigzag)));
}

TEST(ShapeGeometry, CornersAreSharp)
{
    const Points l{{0, 0}, {0, 100}, {100, 100}};
    EXPECT_TRUE(cornersAreSharp(through(l, 1), l, 1));
    EXPECT_TRUE(cornersAreSharp(arcStroke({0, 0}, 50, 0, 2, 40), {{50, 0}, {0, 50}}, 1)); // no inner vertex

    // The same L with its corner rounded by a radius of 25.
    Points rounded = through({{0, 0}, {0, 75}}, 1);
    const Points bend = arcStroke({25, 75}, 25, kPi, -kPi / 2, 30);
    rounded.insert(rounded.end(), bend.begin(), bend.end());
    const Points leg = through({{25, 100}, {100, 100}}, 1);
    rounded.insert(rounded.end(), leg.begin() + 1, leg.end());
    EXPECT_FALSE(cornersAreSharp(rounded, l, 1));
}

} // namespace
} // namespace brivane::shapes
