// The recogniser on drawn strokes: which kind each stroke becomes and the properties of the
// clean points that replace it, degenerate input that must give nothing without failing, and
// the stages on their own (preparation, closed-loop test, arrow, line and open-path tests and
// the builders) where their thresholds and snaps decide.

#include "app/ink/shapes/shape_recognition.h"
#include "app/ink/shapes/shape_recognition_stages.h"
#include "app/ink/shapes/tests/test_strokes.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace brivane::shapes {
namespace {

using namespace brivane::shapes::testing;

constexpr double kPi = std::numbers::pi;

double edgeDirection(QPointF a, QPointF b)
{
    return std::atan2(b.y() - a.y(), b.x() - a.x());
}

Stroke straightStroke(QPointF from, double length, double angleDegrees, int n)
{
    Stroke out;
    for (int i = 0; i < n; ++i)
        out.push_back(polar(from, length * i / (n - 1), rad(angleDegrees)));
    return out;
}

// One barb drawn back from the tip at `barbDegrees` to the shaft.
Stroke arrowStroke(QPointF tail, QPointF tip, double barbLength, double barbDegrees)
{
    const double back = edgeDirection(tip, tail) + rad(barbDegrees);
    return through({tail, tip, polar(tip, barbLength, back)});
}

Stroke wobblyLoop()
{
    Stroke loop;
    for (int i = 0; i < 200; ++i) {
        const double t = 2 * kPi * i / 199;
        loop.push_back(polar({300, 300}, 60 + 10 * std::sin(2 * t) + 8 * std::sin(5 * t + 1), t));
    }
    return loop;
}

const Stroke& circleStroke()
{
    // Drawn a little past its start, as a hand closes a circle.
    static const Stroke stroke = jittered(arcStroke({300, 300}, 60, 0.3, 2 * kPi + 0.15, 130), 0.4, 1);
    return stroke;
}

Stroke ellipseStroke(double tiltDegrees)
{
    Stroke ellipse;
    for (int i = 0; i < 150; ++i) {
        const double t = 2 * kPi * i / 149 + 0.2;
        ellipse.push_back(QPointF(300, 300) + rotateVector({90 * std::cos(t), 45 * std::sin(t)}, rad(tiltDegrees)));
    }
    return jittered(ellipse, 0.4, 8);
}

struct Drawn {
    const char* name;
    Stroke stroke;
    std::optional<InkShapeKind> kind;
};

std::vector<Drawn> drawnStrokes()
{
    return {
        {"circle", circleStroke(), InkShapeKind::circle},
        // Its raw length is over 1.1 times the circle's; the outline test smooths the shake away.
        {"shaky circle", jittered(arcStroke({300, 300}, 60, 0.3, 2 * kPi, 400), 2, 1), InkShapeKind::circle},
        {"line at 43 degrees", jittered(straightStroke({100, 100}, 200, 43, 80), 0.4, 2), InkShapeKind::line},
        {"line at 37 degrees", jittered(straightStroke({100, 100}, 200, 37, 80), 0.4, 2), InkShapeKind::line},
        {"100 by 90", jittered(through({{100, 100}, {200, 100}, {200, 190}, {100, 190}, {100, 100}}), 0.5, 3),
         InkShapeKind::square},
        {"100 by 85", jittered(through({{100, 100}, {200, 100}, {200, 185}, {100, 185}, {100, 100}}), 0.5, 3),
         InkShapeKind::rectangle},
        {"quarter arc", jittered(arcStroke({200, 200}, 100, rad(180), rad(90), 70), 0.4, 4), InkShapeKind::arc},
        {"arrow with one barb", jittered(arrowStroke({100, 300}, {300, 306}, 40, 30), 0.4, 5), InkShapeKind::arrow},
        {"ten-cornered star", jittered(through(closed(starCorners({300, 300}, 5, 90, 38, rad(-90)))), 0.4, 6),
         InkShapeKind::star},
        {"wobbly loop", jittered(wobblyLoop(), 0.4, 7), InkShapeKind::freeform},
        {"ellipse", ellipseStroke(0), InkShapeKind::ellipse},
        {"triangle", jittered(through({{200, 100}, {260, 204}, {140, 204}, {200, 100}}), 0.4, 10),
         InkShapeKind::triangle},
        {"L with a sharp corner", jittered(through({{100, 100}, {101, 200}, {200, 201}}), 0.4, 9),
         InkShapeKind::polyline},
        {"zigzag of 9 vertices",
         jittered(through({{0, 0}, {40, 60}, {80, 0}, {120, 60}, {160, 0}, {200, 60}, {240, 0}, {280, 60}, {320, 0}}),
                  0.3, 11),
         std::nullopt},
    };
}

TEST(ShapeRecognition, KindsOfDrawnStrokes)
{
    for (const Drawn& d : drawnStrokes()) {
        SCOPED_TRACE(d.name);
        const std::optional<RecognizedShape> shape = recognizeShape(d.stroke, 1);
        ASSERT_EQ(shape.has_value(), d.kind.has_value());
        if (!shape)
            continue;
        EXPECT_EQ(inkShapeKindName(shape->kind), inkShapeKindName(*d.kind));
        EXPECT_GE(shape->points.size(), 2u);
        EXPECT_LE(largestStep(shape->points), 3); // about 2 apart; ellipses step evenly in angle
    }
}

TEST(ShapeRecognition, CircleIsExactAndClosed)
{
    const std::optional<RecognizedShape> shape = recognizeShape(circleStroke(), 1);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->kind, InkShapeKind::circle);
    ASSERT_GE(shape->points.size(), 49u);
    EXPECT_EQ(shape->points.front(), shape->points.back());
    const QPointF centre = centroid(Points(shape->points.begin(), shape->points.end() - 1));
    // The fit centres on the drawn points, so the overlap past the start pulls it a little.
    EXPECT_LT(distance(centre, {300, 300}), 2.5);
    const double radius = distance(shape->points.front(), centre);
    EXPECT_NEAR(radius, 60, 1);
    for (const QPointF& p : shape->points)
        EXPECT_NEAR(distance(p, centre), radius, 1e-6);
}

TEST(ShapeRecognition, EllipseKeepsItsAxesAndSnapsThemLevel)
{
    for (auto [tilt, expectedTilt] : {std::pair{5.0, 0.0}, std::pair{-7.5, 0.0}, std::pair{20.0, 20.0}}) {
        SCOPED_TRACE(tilt);
        const std::optional<RecognizedShape> shape = recognizeShape(ellipseStroke(tilt), 1);
        ASSERT_TRUE(shape);
        ASSERT_EQ(shape->kind, InkShapeKind::ellipse);
        EXPECT_EQ(shape->points.front(), shape->points.back());
        const std::optional<FittedEllipse> e = fitEllipse(Points(shape->points.begin(), shape->points.end() - 1));
        ASSERT_TRUE(e);
        EXPECT_NEAR(std::max(e->a, e->b), 90, 1.5);
        EXPECT_NEAR(std::min(e->a, e->b), 45, 1.5);
        EXPECT_NEAR(std::remainder(e->rotation - rad(expectedTilt), kPi / 2), 0, expectedTilt == 0 ? 1e-6 : rad(1));
    }
}

TEST(ShapeRecognition, LinesKeepStartAndLengthAndSnapTo45Degrees)
{
    for (auto [drawn, expected] :
         {std::pair{43.0, 45.0}, std::pair{37.0, 37.0}, std::pair{-3.0, 0.0}, std::pair{94.0, 90.0}}) {
        SCOPED_TRACE(drawn);
        const Stroke stroke = jittered(straightStroke({100, 100}, 200, drawn, 80), 0.4, 2);
        const std::optional<RecognizedShape> shape = recognizeShape(stroke, 1);
        ASSERT_TRUE(shape);
        ASSERT_EQ(shape->kind, InkShapeKind::line);
        const QPointF from = shape->points.front(), to = shape->points.back();
        EXPECT_LT(distance(from, {100, 100}), 1.5);
        EXPECT_NEAR(distance(from, to), 200, 1.5);
        const double angle = edgeDirection(from, to);
        if (expected == drawn)
            EXPECT_NEAR(angle, rad(drawn), rad(1));
        else
            EXPECT_NEAR(angle, rad(expected), 1e-9);
    }
}

TEST(ShapeRecognition, NearSquareBecomesALevelSquareOfTheMeanSide)
{
    const Stroke stroke = jittered(through({{100, 100}, {200, 100}, {200, 190}, {100, 190}, {100, 100}}), 0.5, 3);
    const std::optional<RecognizedShape> shape = recognizeShape(stroke, 1);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->kind, InkShapeKind::square);
    const Points corners = outlineCorners(shape->points, true);
    ASSERT_EQ(corners.size(), 4u);
    for (size_t j = 0; j < 4; ++j)
        EXPECT_NEAR(distance(corners[j], corners[(j + 1) % 4]), 95, 1.5);
    EXPECT_NEAR(corners[0].y(), corners[1].y(), 1e-9);
    EXPECT_NEAR(corners[1].x(), corners[2].x(), 1e-9);
    EXPECT_LT(distance(centroid(corners), {150, 145}), 1);
}

TEST(ShapeRecognition, QuarterArcSweepsExactly90Degrees)
{
    const std::optional<RecognizedShape> shape =
        recognizeShape(jittered(arcStroke({200, 200}, 100, rad(180), rad(90), 70), 0.4, 4), 1);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->kind, InkShapeKind::arc);
    const std::optional<FittedArc> arc = fitArc(shape->points);
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->sweep, rad(90), 1e-9);
    EXPECT_NEAR(arc->radius, 100, 1.5);
    EXPECT_NEAR(shape->points.front().y(), arc->centre.y(), 1e-6); // the start snapped to 180 degrees
    EXPECT_NEAR(shape->points.back().x(), arc->centre.x(), 1e-6);
}

TEST(ShapeRecognition, ArcsAreNotTakenForLines)
{
    // Shallow arcs of 30 degrees and more pass the line's band; they are arcs all the same.
    for (double sweep : {35.0, 45.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(sweep);
        const std::optional<RecognizedShape> shape =
            recognizeShape(jittered(arcStroke({300, 300}, 100, rad(200), rad(sweep), 80), 0.4, 11), 1);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->kind, InkShapeKind::arc);
    }
    // 25 degrees is no arc, 340 a closed loop.
    std::optional<RecognizedShape> shape =
        recognizeShape(jittered(arcStroke({300, 300}, 100, rad(200), rad(25), 40), 0.4, 11), 1);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, InkShapeKind::line);
    shape = recognizeShape(jittered(arcStroke({300, 300}, 100, rad(200), rad(340), 200), 0.4, 11), 1);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, InkShapeKind::circle);
}

TEST(ShapeRecognition, ArrowGetsTwoSymmetricBarbs)
{
    for (double barb : {30.0, -30.0}) { // either side of the shaft
        SCOPED_TRACE(barb);
        const Stroke stroke = jittered(arrowStroke({100, 300}, {300, 306}, 40, barb), 0.4, 5);
        const std::optional<RecognizedShape> shape = recognizeShape(stroke, 1);
        ASSERT_TRUE(shape);
        ASSERT_EQ(shape->kind, InkShapeKind::arrow);
        const QPointF tail = shape->points.front();
        EXPECT_LT(distance(tail, {100, 300}), 1);
        // The shaft keeps its length and is snapped level; the barbs are 28 degrees off it.
        const QPointF tip = *std::max_element(shape->points.begin(), shape->points.end(), [&](QPointF a, QPointF b) {
            return distance(a, tail) < distance(b, tail);
        });
        EXPECT_DOUBLE_EQ(tip.y(), tail.y());
        EXPECT_NEAR(tip.x() - tail.x(), distance({100, 300}, {300, 306}), 1.5);
        const auto contains = [&](QPointF p) {
            return std::any_of(shape->points.begin(), shape->points.end(),
                               [&](QPointF q) { return distance(p, q) < 1e-9; });
        };
        const QPointF b2 = shape->points.back();
        const double h = distance(b2, tip);
        EXPECT_NEAR(h, 40, 1.5);
        EXPECT_NEAR(edgeDirection(tip, b2), rad(-152), 1e-9);
        EXPECT_TRUE(contains(polar(tip, h, rad(152))));
    }
}

TEST(ShapeRecognition, StarOutlineKeepsTenCornersWithItsTopUp)
{
    const Stroke stroke = jittered(through(closed(starCorners({300, 300}, 5, 90, 38, rad(-86)))), 0.4, 6);
    const std::optional<RecognizedShape> shape = recognizeShape(stroke, 1);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->kind, InkShapeKind::star);
    EXPECT_EQ(shape->points.front(), shape->points.back());
    const Points corners = outlineCorners(shape->points, true);
    ASSERT_EQ(corners.size(), 10u);
    const QPointF centre = centroid(corners);
    const auto top =
        std::min_element(corners.begin(), corners.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    EXPECT_NEAR(top->x(), centre.x(), 1e-9);
    for (size_t j = 0; j < 10; ++j)
        EXPECT_NEAR(distance(corners[j], centre), distance(corners[j % 2], centre), 1e-9);
}

TEST(ShapeRecognition, WobblyLoopStaysFreeformButSmoothAndClosed)
{
    const Stroke stroke = jittered(wobblyLoop(), 0.4, 7);
    const std::optional<RecognizedShape> shape = recognizeShape(stroke, 1);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->kind, InkShapeKind::freeform);
    ASSERT_GE(shape->points.size(), 25u);
    EXPECT_EQ(shape->points.front(), shape->points.back());
    EXPECT_LE(largestStep(shape->points), 2.5);
    // It follows the drawn loop: close to it everywhere, closer on average.
    const Stroke drawn = closed(stroke);
    EXPECT_LT(meanDistanceToPolygon(shape->points, drawn, false), 1);
    for (const QPointF& p : shape->points)
        EXPECT_LT(meanDistanceToPolygon({p}, drawn, false), 3);
}

// A regular polygon with its corners rounded off by `cornerRadius`, closed.
Stroke roundedPolygon(QPointF centre, int corners, double radius, double cornerRadius)
{
    const double inset = (radius * std::cos(kPi / corners) - cornerRadius) / std::cos(kPi / corners);
    Stroke out;
    for (int k = 0; k < corners; ++k) {
        const double at = -kPi / 2 + 2 * kPi * k / corners;
        const QPointF corner = polar(centre, inset, at), next = polar(centre, inset, at + 2 * kPi / corners);
        const Stroke bend = arcStroke(corner, cornerRadius, at - kPi / corners, 2 * kPi / corners, 20);
        out.insert(out.end(), bend.begin(), bend.end() - 1);
        const Stroke side =
            through({polar(corner, cornerRadius, at + kPi / corners), polar(next, cornerRadius, at + kPi / corners)});
        out.insert(out.end(), side.begin(), side.end() - 1);
    }
    return closed(out);
}

TEST(ShapeRecognition, FewCornersWinOverAnAcceptableEllipseWhenTheyFitBetter)
{
    // A rounded triangle drawn by finger: the ellipse passes its tests too and fits worse, but
    // not twice as badly; with at most 4 corners that is enough for the polygon.
    const Stroke stroke = jittered(roundedPolygon({300, 300}, 3, 80, 10), 0.3, 3);
    const std::optional<RecognizedShape> shape = recognizeShape(stroke, 9);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, InkShapeKind::triangle);
}

TEST(ShapeRecognition, ManyCornersNeedTwiceTheEllipsesFit)
{
    // Drawn by finger, a hexagon passes the ellipse's tests as well (its six bumps stay under
    // the wider threshold); it still wins, fitting more than twice as well.
    Stroke corners;
    for (int j = 0; j <= 6; ++j)
        corners.push_back(polar({300, 300}, 80, rad(-90) + j * kPi / 3));
    const std::optional<RecognizedShape> shape = recognizeShape(jittered(through(corners), 0.3, 4), 5);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, InkShapeKind::polygon);
    EXPECT_EQ(outlineCorners(shape->points, true).size(), 6u);
}

TEST(ShapeRecognition, DegenerateInputNeverFails)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(recognizeShape({}, 1));
    EXPECT_FALSE(recognizeShape({{10, 10}}, 1));
    EXPECT_FALSE(recognizeShape(Stroke(50, QPointF(5, 5)), 1));
    EXPECT_FALSE(recognizeShape({{5, 5}, {5.0005, 5.0005}, {5.0009, 5}}, 1)); // within 0.001
    EXPECT_FALSE(recognizeShape({{0, 0}, {5, 6}}, 1));                        // diagonal below 8
    EXPECT_FALSE(recognizeShape({{0, 0}, {nan, 3}, {100, 0}}, 1));
    EXPECT_FALSE(recognizeShape({{0, 0}, {inf, 3}, {100, 0}}, 1));
    // The whole stroke within the end hook radius of its end leaves one point: a small curl
    // that ends at its middle, all within 5 of the end while the hook radius is 0.5 S = 7.07.
    Stroke curl = arcStroke({50, 50}, 5, 0, 5.5, 30);
    curl.push_back(QPointF(50, 50));
    EXPECT_FALSE(recognizeShape(curl, 5));
    EXPECT_TRUE(recognizeShape(curl, 1)); // with a finer tolerance it is judged

    const std::optional<RecognizedShape> two = recognizeShape({{0, 0}, {100, 0}}, 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->kind, InkShapeKind::line);
    EXPECT_EQ(two->points.front(), QPointF(0, 0));
    EXPECT_EQ(two->points.back(), QPointF(100, 0));

    // Odd tolerances are taken as none at all.
    for (double tau : {0.0, -3.0, nan, inf}) {
        const std::optional<RecognizedShape> circle = recognizeShape(circleStroke(), tau);
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->kind, InkShapeKind::circle);
    }
}

TEST(ShapeRecognition, KindNames)
{
    EXPECT_EQ(inkShapeKindName(InkShapeKind::circle), "InkShapeKind.circle");
    EXPECT_EQ(inkShapeKindName(InkShapeKind::freeform), "InkShapeKind.freeform");
    EXPECT_EQ(inkShapeKindName(InkShapeKind::arrow), "InkShapeKind.arrow");
    EXPECT_EQ(inkShapeKindName(InkShapeKind::polyline), "InkShapeKind.polyline");
}

TEST(ShapeRecognitionStages, PreparationDropsDuplicatesAndTheEndHook)
{
    // Compared with the last point kept, not with the previous point.
    EXPECT_EQ(dropNearDuplicates({{0, 0}, {0.0009, 0}, {0.0018, 0}, {0.0021, 0}, {5, 5}}),
              (Points{{0, 0}, {0.0018, 0}, {5, 5}}));

    // A flick within 3 tau of the end becomes one end point, the centroid of the run.
    Points hooked = through({{0, 0}, {100, 0}}, 2.5);
    hooked.insert(hooked.end(), {{101, 2}, {102, 1}, {101, 0}});
    Points collapsed = collapseEndHook(hooked, boundingDiagonal(hooked), 1);
    ASSERT_EQ(collapsed.size(), hooked.size() - 3);
    EXPECT_EQ(collapsed.front(), QPointF(0, 0));
    EXPECT_EQ(collapsed[collapsed.size() - 2], QPointF(97.5, 0));
    const QPointF expected = centroid({{100, 0}, {101, 2}, {102, 1}, {101, 0}});
    EXPECT_NEAR(collapsed.back().x(), expected.x(), 1e-12);
    EXPECT_NEAR(collapsed.back().y(), expected.y(), 1e-12);
    // A point exactly 3 tau from the end belongs to the run.
    hooked = through({{0, 0}, {100, 0}}, 2);
    hooked.insert(hooked.end(), {{101, 2}, {102, 1}, {101, 0}});
    collapsed = collapseEndHook(hooked, boundingDiagonal(hooked), 1);
    ASSERT_EQ(collapsed.size(), hooked.size() - 4);
    EXPECT_EQ(collapsed[collapsed.size() - 2], QPointF(96, 0));

    const Points clean = through({{0, 0}, {100, 0}}, 5);
    EXPECT_EQ(collapseEndHook(clean, 100, 1), clean); // the second-last point is 5 away
    EXPECT_EQ(collapseEndHook(clean, 100, 0), clean);
    EXPECT_EQ(collapseEndHook({{0, 0}, {2, 0}, {1, 1}}, 100, 1).size(), 1u); // all within 3 of the end
}

TEST(ShapeRecognitionStages, DetectClosedLoop)
{
    const double s = 100 * std::sqrt(2.0);
    // Ends 0.19 S apart: closed as drawn.
    Points gap = through({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0.19 * s}});
    std::optional<Points> loop = detectClosedLoop(gap, s);
    ASSERT_TRUE(loop);
    EXPECT_EQ(*loop, gap);
    // 0.21 S apart, nothing coming back: open.
    gap.back() = QPointF(0, 0.21 * s);
    EXPECT_FALSE(detectClosedLoop(gap, s));

    // An overshoot is cut at the point after 60 % of the length nearest to the start.
    const Points overshoot = through({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, -1}, {0, -40}}, 1);
    loop = detectClosedLoop(overshoot, s);
    ASSERT_TRUE(loop);
    ASSERT_LT(loop->size(), overshoot.size());
    EXPECT_TRUE(std::equal(loop->begin(), loop->end(), overshoot.begin()));
    EXPECT_LT(distance(loop->back(), {0, 0}), 1e-9);
    // Unless more than 35 % of the length lies after that point.
    const Points tail = through({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {0, -240}}, 1);
    EXPECT_FALSE(detectClosedLoop(tail, s));
}

TEST(ShapeRecognitionStages, ArrowRejections)
{
    EXPECT_FALSE(recognizeArrow(arrowStroke({100, 300}, {300, 300}, 40, 85), 1));  // barb at 85 degrees
    EXPECT_FALSE(recognizeArrow(arrowStroke({100, 300}, {300, 300}, 40, 8), 1));   // folded onto the shaft
    EXPECT_FALSE(recognizeArrow(arrowStroke({100, 300}, {300, 300}, 130, 30), 1)); // barb longer than 0.6
    EXPECT_FALSE(recognizeArrow(arrowStroke({100, 300}, {300, 300}, 5, 30), 1));   // barb shorter than 0.06
    EXPECT_FALSE(recognizeArrow(through({{100, 300}, {300, 300}}), 1));            // ends at its farthest point
    EXPECT_FALSE(recognizeArrow(through({{100, 300}, {200, 340}, {300, 300}, {270, 290}}), 1)); // bent shaft

    // Barb lengths are held within 0.1 and 0.35 of the shaft.
    const std::optional<RecognizedShape> longBarb = recognizeArrow(arrowStroke({100, 300}, {300, 300}, 100, 30), 1);
    ASSERT_TRUE(longBarb);
    EXPECT_NEAR(distance(longBarb->points.back(), {300, 300}), 70, 1e-9);
    const std::optional<RecognizedShape> shortBarb = recognizeArrow(arrowStroke({100, 300}, {300, 300}, 14, 30), 1);
    ASSERT_TRUE(shortBarb);
    EXPECT_NEAR(distance(shortBarb->points.back(), {300, 300}), 20, 1e-9);
}

TEST(ShapeRecognitionStages, OpenPathPolylineHasExactLegs)
{
    const Stroke drawn = jittered(through({{100, 100}, {101, 200}, {200, 201}}), 0.4, 9);
    const std::optional<RecognizedShape> shape = recognizeOpenPath(drawn, boundingDiagonal(drawn), 1);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->kind, InkShapeKind::polyline);
    const Points vertices = outlineCorners(shape->points, false);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(vertices[0].x(), vertices[1].x());
    EXPECT_DOUBLE_EQ(vertices[1].y(), vertices[2].y());
    EXPECT_LT(distance(vertices[1], {101, 200}), 2);

    // The same L with a rounded corner is no polyline.
    Points rounded = through({{100, 100}, {100, 170}}, 2);
    const Points bend = arcStroke({130, 170}, 30, kPi, -kPi / 2, 25);
    rounded.insert(rounded.end(), bend.begin() + 1, bend.end());
    const Points leg = through({{130, 200}, {200, 200}}, 2);
    rounded.insert(rounded.end(), leg.begin() + 1, leg.end());
    const std::optional<RecognizedShape> soft = recognizeOpenPath(rounded, boundingDiagonal(rounded), 1);
    EXPECT_FALSE(soft && soft->kind == InkShapeKind::polyline);
}

TEST(ShapeRecognitionStages, Builders)
{
    // Lines keep their start and length.
    RecognizedShape line = buildLineShape({10, 10}, polar({10, 10}, 51, rad(-47)));
    EXPECT_EQ(line.points.front(), QPointF(10, 10));
    EXPECT_NEAR(edgeDirection(line.points.front(), line.points.back()), rad(-45), 1e-12);
    EXPECT_NEAR(distance(line.points.front(), line.points.back()), 51, 1e-9);
    EXPECT_EQ(line.points.size(), 27u);
    line = buildLineShape({10, 10}, polar({10, 10}, 51, rad(-52.5)));
    EXPECT_NEAR(edgeDirection(line.points.front(), line.points.back()), rad(-52.5), 1e-12);

    // Sweep and start snap to right angles within 8 degrees, each on its own.
    RecognizedShape arc = buildArcShape({{0, 0}, 40, rad(-7), rad(97)});
    std::optional<FittedArc> fitted = fitArc(arc.points);
    ASSERT_TRUE(fitted);
    EXPECT_NEAR(fitted->start, 0, 1e-9);
    EXPECT_NEAR(fitted->sweep, rad(90), 1e-9);
    EXPECT_EQ(arc.points.size(), size_t(std::ceil(kPi / 2 * 40 / 2)) + 1);
    arc = buildArcShape({{0, 0}, 40, rad(20), rad(-130)});
    fitted = fitArc(arc.points);
    ASSERT_TRUE(fitted);
    EXPECT_NEAR(fitted->start, rad(20), 1e-9);
    EXPECT_NEAR(fitted->sweep, rad(-130), 1e-9);
    EXPECT_EQ(buildArcShape({{0, 0}, 2, 0, rad(60)}).points.size(), 9u); // at least 8 steps

    // Axes within 0.85 of each other make a circle of their mean; below, an ellipse.
    RecognizedShape round = buildEllipseShape({{0, 0}, 40, 34.5, rad(30)});
    EXPECT_EQ(round.kind, InkShapeKind::circle);
    for (const QPointF& p : round.points)
        EXPECT_NEAR(distance(p, {0, 0}), 37.25, 1e-9);
    RecognizedShape oval = buildEllipseShape({{0, 0}, 40, 33.5, rad(-8)});
    EXPECT_EQ(oval.kind, InkShapeKind::ellipse);
    EXPECT_NEAR(oval.points[0].y(), 0, 1e-9); // rotation snapped to 0: the a axis level
    EXPECT_NEAR(oval.points[0].x(), 40, 1e-9);
    oval = buildEllipseShape({{0, 0}, 40, 20, rad(9)});
    EXPECT_NEAR(edgeDirection({0, 0}, oval.points[0]), rad(9), 1e-9);
    const RecognizedShape tiny = buildEllipseShape({{0, 0}, 3, 3, 0});
    EXPECT_EQ(tiny.points.size(), 49u);
    EXPECT_EQ(tiny.points.front(), tiny.points.back());

    // A loop of 402 gets n = 201 points smoothed twice with the radius round(201 x 0.008) = 2:
    // on a circle every point moves in by the same factor, twice.
    const Stroke ring = arcStroke({0, 0}, 64, 0, 2 * kPi * 399 / 400, 400);
    const RecognizedShape smooth = buildFreeformShape(ring);
    const double n = std::ceil(closedPerimeter(ring) / 2);
    ASSERT_EQ(smooth.points.size(), size_t(n) + 1);
    const double shrink = std::sin(5 * kPi / n) / (5 * std::sin(kPi / n));
    for (const QPointF& p : smooth.points)
        EXPECT_NEAR(distance(p, {0, 0}), 64 * std::cos(kPi / 400) * shrink * shrink, 0.01);

    // A short freeform loop still gets 24 points, closed.
    const RecognizedShape blob = buildFreeformShape(through({{0, 0}, {10, 0}, {5, 8}}, 1));
    EXPECT_EQ(blob.kind, InkShapeKind::freeform);
    EXPECT_EQ(blob.points.size(), 25u);
    EXPECT_EQ(blob.points.front(), blob.points.back());
}

} // namespace
} // namespace brivane::shapes
