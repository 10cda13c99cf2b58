// The ruler: its body and edge tests, projection onto an edge, snapping, turning about a pivot,
// and moving it with one or two pointers.

#include "app/ink/tools/ink_ruler_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace brivane {
namespace {

// Exercises the ruler on three levels: plain geometry with a ruler set by hand, the turning and
// snapping functions, and whole gestures played through a viewport. The gesture tests run as grab,
// move, release, and share one RulerPointers record that remembers where the ruler's fingers were
// last seen. The ruler keeps a raw angle beside the snapped one it shows, and several tests depend
// on the two differing. Page y grows downward, so a positive angle turns from +x towards +y.
constexpr double kPi = std::numbers::pi;
double deg(double d)
{
    return d * kPi / 180;
}

// Sets the centre and angle directly, with no snapping, and leaves rawAngle at its default. Tests
// that care about the raw angle set it themselves.
InkRuler rulerAt(QPointF centre, double angle)
{
    InkRuler r;
    r.centre = centre;
    r.angle = angle;
    r.placed = true;
    return r;
}

void expectNear(QPointF a, QPointF b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

TEST(RulerToolTest, BodyAndEdgeTestsInTheRulersFrame)
{
    const InkRuler level = rulerAt({300, 400}, 0);
    const InkRuler turned = rulerAt({300, 400}, deg(90)); // long axis points down the page
    const double hl = InkRuler::kHalfLength, hw = InkRuler::kHalfWidth;
    // The ruler's own frame has x along its length and y across it, with the + edge at y =
    // +kHalfWidth. At 90 degrees frame x points down the page and frame y points to page -x, which
    // is why the + edge of the turned ruler is on the left. The body test has no tolerance, but
    // the edge test reaches 10 past the edge and past the ends: 9 beyond still names a side, 11
    // beyond gives nullopt.
    struct Case {
        const char* name;
        const InkRuler& ruler;
        QPointF point;
        bool onBody;
        std::optional<int> edge; // with tolerance 10
    } cases[] = {
        {"centre", level, {300, 400}, true, std::nullopt},
        {"just inside the + edge", level, {300, 400 + hw - 3}, true, 1},
        {"just outside the - edge", level, {300, 400 - hw - 9}, false, -1},
        {"far outside", level, {300, 400 + hw + 11}, false, std::nullopt},
        {"at the end", level, {300 + hl - 0.01, 400 + hw - 0.01}, true, 1},
        {"within tolerance past the end", level, {300 + hl + 9, 400 - hw}, false, -1},
        {"beyond the end", level, {300 + hl + 11, 400 - hw}, false, std::nullopt},
        {"turned: + edge is on the left", turned, {300 - hw + 1, 450}, true, 1},
        {"turned: along its length", turned, {300, 400 + hl - 1}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isOnRuler(c.ruler, c.point), c.onBody);
        EXPECT_EQ(rulerEdgeSide(c.ruler, c.point, 10), c.edge);
    }
}

TEST(RulerToolTest, ProjectionKeepsThePositionAlongTheRulerAndLandsOnTheEdge)
{
    const InkRuler r = rulerAt({300, 400}, deg(30));
    const QPointF p(350, 380);
    // Both edges get the same point, so the side comes from the edge argument and not from where
    // the point lies. Only the coordinate across the ruler may change.
    for (int edge : {1, -1}) {
        const QPointF q = projectOntoRulerEdge(r, edge, p);
        const QPointF frameP = toRulerFrame(r, p), frameQ = toRulerFrame(r, q);
        EXPECT_NEAR(frameQ.x(), frameP.x(), 1e-9);
        EXPECT_NEAR(frameQ.y(), edge * InkRuler::kHalfWidth, 1e-9);
        expectNear(fromRulerFrame(r, frameQ), q);
    }
    // The point starts at y = -50, beyond the - edge, and still lands on the + edge, with x = 20
    // kept.
    expectNear(projectOntoRulerEdge(rulerAt({0, 0}, 0), 1, {20, -50}), {20, InkRuler::kHalfWidth});
}

TEST(RulerToolTest, AnglesSnapToMultiplesOf45DegreesWithinOneAndAHalfDegrees)
{
    // The zone is 1.5 degrees to either side of each multiple: 1.4 goes to 0 while 1.6 stays.
    // Angles are not wrapped into one turn, so 359 becomes 360 and not 0, and -181.6 stays because
    // it is 1.6 away from -180.
    struct Case {
        double in, out; // degrees
    } cases[] = {{0, 0},     {1.4, 0},   {1.6, 1.6},   {43, 43},     {44, 45},         {46.49, 45}, {46.6, 46.6},
                 {-44, -45}, {89.0, 90}, {135.2, 135}, {180.9, 180}, {-181.6, -181.6}, {359, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(snapRulerAngle(deg(c.in)), deg(c.out), 1e-12);
    }
    EXPECT_EQ(snapRulerAngle(deg(44)), kPi / 4); // exactly
}

TEST(RulerToolTest, TurningMovesTheCentreAboutThePivotAndSmallTurnsAddUp)
{
    InkRuler r = rulerAt({300, 400}, 0);
    int notified = 0;
    r.addListener([&] { ++notified; });
    // A turn of zero must not notify, or listeners would be told of a change that did not happen.
    rotateRuler(r, {200, 400}, 0);
    EXPECT_EQ(notified, 0);
    rotateRuler(r, {200, 400}, deg(90));
    EXPECT_NEAR(r.angle, deg(90), 1e-12);
    // The centre starts 100 to the right of the pivot, and a quarter turn puts it 100 below: (300,
    // 400) becomes (200, 500). Angle and centre both change, yet listeners hear of it once.
    expectNear(r.centre, {200, 500});
    EXPECT_EQ(notified, 1);

    InkRuler slow = rulerAt({0, 0}, 0);
    // Small turns must add to the raw angle. The raw angle here is 44 and the shown one 45; if
    // each 0.4 were added to the shown angle, it would snap back to 45 every time and the ruler
    // could never leave.
    rotateRuler(slow, {0, 0}, deg(44));
    EXPECT_EQ(slow.angle, kPi / 4);
    for (int i = 0; i < 6; ++i)
        rotateRuler(slow, {0, 0}, deg(0.4)); // raw 46.4: still held at 45
    EXPECT_NEAR(slow.angle, kPi / 4, 1e-12);
    rotateRuler(slow, {0, 0}, deg(0.4)); // raw 46.8: leaves the snap zone
    EXPECT_NEAR(slow.angle, deg(46.8), 1e-12);

    InkRuler moved = rulerAt({10, 10}, 0);
    translateRuler(moved, {5, -3});
    EXPECT_EQ(moved.centre, QPointF(15, 7));
}

TEST(RulerToolTest, AFirstShownRulerSitsLevelAtThePageCentre)
{
    InkRuler r;
    // A page with no width has no usable centre, so the call reports false and leaves the ruler
    // unplaced. A later call with a real page size can then still place it.
    EXPECT_FALSE(placeRulerIfNeeded(r, {0, 842}));
    EXPECT_FALSE(r.placed);
    EXPECT_TRUE(placeRulerIfNeeded(r, {595, 842}));
    EXPECT_EQ(r.centre, QPointF(297.5, 421));
    EXPECT_EQ(r.angle, 0);
    r.centre = {10, 10};
    EXPECT_FALSE(placeRulerIfNeeded(r, {595, 842})); // stays where it was left
    EXPECT_EQ(r.centre, QPointF(10, 10));
}

// Fixture for gestures on a level ruler at (297.5, 421). Positions are written in page points and
// passed through view(), because the pointer functions take view coordinates.
class RulerPointerTest : public ::testing::Test {
protected:
    InkViewport viewport;
    InkRuler ruler = rulerAt({297.5, 421}, 0);
    RulerPointers pointers;
    void SetUp() override
    {
        // Zoom and pan are assigned after the view size, so these exact values are the ones the
        // tests run with.
        viewport.setViewSize(QSizeF(611, 858));
        viewport.zoom = 2; // view = page x 2
        viewport.pan = QPointF(0, 0);
    }
    QPointF view(QPointF page) const { return viewport.pageToView(page); }
    // The three flags are, in order, pen, touch and busy, as the refused presses in the first
    // pointer test show. A mouse press has all three false.
    static RulerPress touch() { return {false, true, false}; }
};

TEST_F(RulerPointerTest, OneFingerDragsTheRulerByThePagePointsItMoved)
{
    EXPECT_FALSE(grabRulerOnDown(pointers, ruler, viewport, 1, view({100, 100}), touch()));              // off the body
    EXPECT_FALSE(grabRulerOnDown(pointers, ruler, viewport, 1, view({300, 421}), {true, false, false})); // a pen
    EXPECT_FALSE(grabRulerOnDown(pointers, ruler, viewport, 1, view({300, 421}), {false, true, true}));  // busy
    ASSERT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 1, view({300, 421}), touch()));
    // The finger moves (20, -10) in the view, which at zoom 2 is (10, -5) on the page: the centre
    // goes from (297.5, 421) to (307.5, 416).
    moveRulerPointers(pointers, ruler, viewport, 1, view({300, 421}) + QPointF(20, -10));
    expectNear(ruler.centre, {307.5, 416});
    moveRulerPointers(pointers, ruler, viewport, 7, QPointF(0, 0)); // not a ruler pointer
    expectNear(ruler.centre, {307.5, 416});
    EXPECT_TRUE(releaseRulerPointer(pointers, ruler, 1));
    EXPECT_FALSE(releaseRulerPointer(pointers, 1));
}

TEST_F(RulerPointerTest, TwoFingersMoveByTheirMidpointAndTurnByTheirAngle)
{
    ASSERT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 1, view({250, 421}), touch()));
    ASSERT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 2, view({350, 421}), touch())); // joins anywhere
    // Once the ruler is held, further presses return true so that nothing else acts on them, but
    // they are not recorded. The size check below shows that only the first two pointers steer the
    // ruler.
    EXPECT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 3, view({300, 421}), touch())); // third: swallowed
    EXPECT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 4, view({300, 421}), {false, false, false})); // mouse
    EXPECT_EQ(pointers.lastViewPositions.size(), 2);

    // The second finger swings a quarter turn about the first.
    moveRulerPointers(pointers, ruler, viewport, 2, view({250, 521}));
    EXPECT_NEAR(ruler.angle, deg(90), 1e-12);
    // The midpoint moved from (300, 421) to (250, 471): the centre (297.5, 421) moves by (-50, 50)
    // to (247.5, 471), then turns a quarter about (250, 471).
    expectNear(ruler.centre, {250, 468.5});
    EXPECT_TRUE(isOnRuler(ruler, {250, 521}));
    EXPECT_TRUE(releaseRulerPointer(pointers, ruler, 2));
    EXPECT_TRUE(releaseRulerPointer(pointers, ruler, 1));
    EXPECT_TRUE(pointers.lastViewPositions.isEmpty());
}

TEST_F(RulerPointerTest, TurningSlowlyPast45DegreesHoldsItUntilTheRawAnglePasses46AndAHalf)
{
    const QPointF pivot(300, 421);
    // Puts the second finger 50 page points from the pivot at the given angle, so the line between
    // the fingers has exactly that angle.
    auto fingerAt = [&](double degrees) {
        return view(pivot + 50 * QPointF(std::cos(deg(degrees)), std::sin(deg(degrees))));
    };
    ASSERT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 5, view(pivot), touch()));
    ASSERT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 6, fingerAt(0), touch()));
    double held = 0;
    // The turn arrives in half-degree steps, as a slow hand would make it. Halves add up without
    // rounding, so the last step is exactly 46, one degree past 45 and still inside the snap zone.
    for (double a = 0.5; a <= 46.0 + 1e-9; a += 0.5) {
        moveRulerPointers(pointers, ruler, viewport, 6, fingerAt(a));
        held = a;
    }
    EXPECT_EQ(held, 46.0);
    EXPECT_NEAR(ruler.angle, kPi / 4, 1e-9);
    // At raw 47 the ruler is 2 degrees past 45, so it shows the full 47 and has lost nothing of
    // the turn made while it was held.
    moveRulerPointers(pointers, ruler, viewport, 6, fingerAt(47));
    EXPECT_NEAR(ruler.angle, deg(47), 1e-9);
}

TEST_F(RulerPointerTest, FingersTurningAcrossTheBackDirectionTurnALittle)
{
    ruler.angle = deg(178);
    ruler.centre = {297.5, 421};
    const QPointF a(297.5, 421);
    ASSERT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 1, view(a), touch()));
    // The line between the fingers points almost straight back, where atan2 jumps between -180 and
    // +180 degrees. Moving from (-50, -1) to (-50, 1) changes the angle from about -178.9 to
    // 178.9, and this must count as about -2.3 degrees and not as +357.7. The ruler ends near
    // 175.7, outside the snap zone of 180.
    ASSERT_TRUE(grabRulerOnDown(pointers, ruler, viewport, 2, view(a + QPointF(-50, -1)), touch()));
    moveRulerPointers(pointers, ruler, viewport, 2, view(a + QPointF(-50, 1)));
    EXPECT_NEAR(ruler.angle, deg(178) - 2 * std::atan(1.0 / 50), 1e-9);
}

TEST(RulerWheelTest, EachWheelStepTurnsOneDegreeInItsSign)
{
    InkRuler r = rulerAt({0, 0}, 0);
    // The wheel adds to the raw angle, so the test starts it from a known value.
    r.rawAngle = 0.0;
    turnRulerByWheel(r, {0, 0}, 120);
    EXPECT_EQ(r.angle, 0); // one degree: still held by the snap
    turnRulerByWheel(r, {0, 0}, 120);
    EXPECT_NEAR(r.angle, deg(2), 1e-12);
    // Three steps back take the raw angle from 2 to -1, which is shown as 0. The raw value is
    // checked as well, because the shown angle alone could not tell -1 from 0.
    turnRulerByWheel(r, {0, 0}, -120);
    turnRulerByWheel(r, {0, 0}, -120);
    turnRulerByWheel(r, {0, 0}, -120);
    EXPECT_EQ(r.angle, 0); // raw -1 degree
    EXPECT_NEAR(*r.rawAngle, deg(-1), 1e-12);
    // A wheel event without vertical movement must leave the angle as it is and not count as a
    // step in either direction.
    turnRulerByWheel(r, {0, 0}, 0);
    EXPECT_NEAR(*r.rawAngle, deg(-1), 1e-12);
}

} // namespace
} // namespace brivane
