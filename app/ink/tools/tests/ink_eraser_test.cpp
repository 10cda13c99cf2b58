// The eraser drag in both modes: what it cuts or removes along the whole swept segment, the one
// edit a gesture leaves, and that undo and redo put the page back exactly.

#include "app/ink/tools/ink_eraser.h"
#include "app/ink/tools/tests/tool_fixture.h"
#include "app/notebook/stroke_painter.h"

#include <cmath>

namespace brivane {
namespace {

using namespace brivane::testing;

class EraserTest : public ToolFixture { };

TEST_F(EraserTest, CuttingAStrokeInTheMiddleLeavesTwoPiecesAndOneUndoRestoresItExactly)
{
    // 21 points over 200 page points lie 10 apart, with one exactly at x = 200 where the eraser
    // passes.
    const StrokePtr cut = makeStroke("s", 7, line({100, 100}, {300, 100}, 21));
    const StrokePtr other = makeStroke("o", 3, line({100, 400}, {300, 400}, 5));
    load({cut, other});
    const PageSnapshot before = snapshot();

    // The gesture starts 40 above the stroke and ends 40 below it, so the cut can only come from
    // the segment between the two samples.
    beginErase(controller, {200, 60}, 8, InkEraserMode::partial);
    eraseAt(controller, {200, 140}); // one step straight across
    ASSERT_EQ(controller.strokes().size(), 3u);
    // The untouched stroke has zIndex 3 and the pieces inherit 7, so it comes first and the pieces
    // follow at 1 and 2.
    EXPECT_EQ(controller.strokes()[0], other);
    // A point is erased when the eraser's circle reaches the drawn ink, so the limit is the radius
    // plus half the stroke's drawn width; every surviving point must lie beyond it.
    const double reach = 8 + strokeExtentWidth(*cut) / 2;
    for (size_t i = 1; i < 3; ++i) {
        const InkStroke& piece = *controller.strokes()[i];
        EXPECT_TRUE(piece.id.startsWith("new-"));
        EXPECT_EQ(piece.zIndex, 7);
        EXPECT_EQ(piece.colorArgb, cut->colorArgb);
        EXPECT_EQ(piece.baseWidth, cut->baseWidth);
        EXPECT_EQ(piece.penType, cut->penType);
        EXPECT_EQ(piece.lineStyle, cut->lineStyle);
        EXPECT_EQ(piece.audioLink, cut->audioLink);
        EXPECT_GE(piece.points.size(), 2);
        for (const InkPoint& p : piece.points)
            EXPECT_GT(std::abs(p.x - 200), reach);
    }
    EXPECT_TRUE(controller.undoStack().empty()); // nothing recorded while the eraser moves

    endErase(controller);
    // However many samples a gesture has, it leaves one edit, with the original as removed and the
    // pieces still on the page as added.
    ASSERT_EQ(controller.undoStack().size(), 1u);
    const InkEdit& edit = controller.undoStack().back();
    EXPECT_EQ(idsOf(edit.strokesRemoved), QStringList{"s"});
    EXPECT_EQ(idsOf(edit.strokesAdded),
              idsOf(std::vector<StrokePtr>(controller.strokes().begin() + 1, controller.strokes().end())));
    const PageSnapshot after = snapshot();

    controller.undoInkEdit();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(controller.strokes()[1], cut); // the very stroke comes back
    controller.redoInkEdit();
    EXPECT_EQ(snapshot(), after);

    // Saves finish later than the calls that cause them, so the store is read only after waiting.
    waitForSaves();
    EXPECT_EQ(store->finished.size(), 3); // the gesture, its undo, its redo
    EXPECT_EQ(store->finished.front(), "page:" + describeEdit(edit));
}

TEST_F(EraserTest, AFastFlickErasesAlongTheWholeSegmentBetweenSamples)
{
    // The upright stroke at x = 200 is 180 away from either sample, far beyond a radius of 4; only
    // the line between them at y = 150 meets it.
    load({makeStroke("v", 1, line({200, 50}, {200, 250}, 11))});
    beginErase(controller, {20, 150}, 4, InkEraserMode::stroke);
    // The press alone reaches nothing, so the removal below is the work of the swept segment.
    EXPECT_EQ(controller.strokes().size(), 1u);
    eraseAt(controller, {380, 150}); // both samples far from the stroke
    EXPECT_TRUE(controller.strokes().empty());
}

TEST_F(EraserTest, APieceMadeAndErasedAgainInOneGestureIsInNeitherList)
{
    load({makeStroke("s", 1, line({100, 100}, {300, 100}, 21))});
    // The first sweep at x = 200 splits the stroke into a left and a right piece, both new within
    // this gesture.
    beginErase(controller, {200, 60}, 5, InkEraserMode::partial);
    eraseAt(controller, {200, 140});
    ASSERT_EQ(controller.strokes().size(), 2u);
    // The left piece is found by its position, so the test does not depend on the order of the two
    // pieces.
    const QString left =
        controller.strokes()[0]->points[0].x < 200 ? controller.strokes()[0]->id : controller.strokes()[1]->id;
    // Sweep along the right piece, removing all of it.
    eraseAt(controller, {210, 140});
    // The step before this one ran at y = 140, too far below to touch anything; this one comes up
    // into the right piece near its start.
    eraseAt(controller, {210, 100}); // cuts the right piece again, making a newer piece
    eraseAt(controller, {320, 100});
    endErase(controller);

    ASSERT_EQ(controller.strokes().size(), 1u);
    EXPECT_EQ(controller.strokes()[0]->id, left);
    // The edit holds the net change only: pieces created and erased before endErase appear neither
    // as added nor as removed, so undo has nothing but the original to restore.
    const InkEdit& edit = controller.undoStack().back();
    EXPECT_EQ(idsOf(edit.strokesRemoved), QStringList{"s"});
    EXPECT_EQ(idsOf(edit.strokesAdded), QStringList{left});
    controller.undoInkEdit();
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"s"});
}

TEST_F(EraserTest, AStrokeErasedDownToSinglePointsVanishesAndUndoBringsItBack)
{
    const StrokePtr shortStroke = makeStroke("s", 1, line({100, 100}, {106, 100}, 3));
    load({shortStroke});
    // The points at x = 100, 103 and 106 are at most 3 from the eraser's centre, so a press with
    // no movement already takes them all. No piece is left to add, and the edit holds just the
    // removal.
    beginErase(controller, {103, 100}, 8, InkEraserMode::partial);
    endErase(controller);
    EXPECT_TRUE(controller.strokes().empty());
    const InkEdit& edit = controller.undoStack().back();
    EXPECT_TRUE(edit.strokesAdded.empty());
    EXPECT_EQ(idsOf(edit.strokesRemoved), QStringList{"s"});
    controller.undoInkEdit();
    ASSERT_EQ(controller.strokes().size(), 1u);
    // Compares the pointers: undo puts back the same stroke object, not an equal copy.
    EXPECT_EQ(controller.strokes()[0], shortStroke);
}

TEST_F(EraserTest, StrokeModeRemovesWholeStrokesAndADotWithinRadiusPlusHalfItsWidth)
{
    // A dot of width 4 (pen: extent 6) at (100, 100); radius 5 reaches 5 + 3 = 8.
    struct Case {
        // The dot is at x = 100, so 107.99 is 7.99 away and within reach, while 108.2 is 8.2 away
        // and just beyond it.
        double eraserX;
        bool removed;
    } cases[] = {{107.9, true}, {107.99, true}, {108.2, false}, {120, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eraserX);
        const StrokePtr dot = makeStroke("dot", 1, {{100, 100}}, 4);
        const StrokePtr keep = makeStroke("keep", 2, line({400, 400}, {500, 400}, 3));
        // Loading again puts both strokes back, so a dot removed in one case is there for the
        // next.
        load({dot, keep});
        beginErase(controller, {c.eraserX, 100}, 5, InkEraserMode::stroke);
        endErase(controller);
        EXPECT_EQ(idsOf(controller.strokes()), c.removed ? QStringList{"keep"} : QStringList({"dot", "keep"}));
    }
}

TEST_F(EraserTest, WholeStrokeEraseIsOneEditThatUndoesExactly)
{
    const StrokePtr a = makeStroke("a", 1, line({100, 100}, {200, 100}, 5));
    const StrokePtr b = makeStroke("b", 2, line({100, 200}, {200, 200}, 5));
    const StrokePtr c = makeStroke("c", 3, line({100, 300}, {200, 300}, 5));
    load({a, b, c});
    const PageSnapshot before = snapshot();
    // Starts 20 above a. The second step crosses a at y = 100, the third crosses b at y = 200, and
    // c at y = 300 stays 80 away.
    beginErase(controller, {150, 80}, 6, InkEraserMode::stroke);
    eraseAt(controller, {150, 150});
    eraseAt(controller, {150, 220}); // crosses a, then b
    endErase(controller);
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"c"});
    ASSERT_EQ(controller.undoStack().size(), 1u);
    // Both strokes go into one edit, listed in the order they were hit, although separate samples
    // removed them.
    EXPECT_EQ(idsOf(controller.undoStack().back().strokesRemoved), QStringList({"a", "b"}));
    EXPECT_TRUE(controller.undoStack().back().strokesAdded.empty());
    controller.undoInkEdit();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EraserTest, AGestureThatTouchesNothingRecordsNothingAndOneThatDoesClearsRedo)
{
    load({makeStroke("a", 1, line({100, 100}, {200, 100}, 5)), makeStroke("b", 2, line({100, 300}, {200, 300}, 5))});
    // This erase and its undo only prepare the test: they leave one redo entry for the empty
    // gesture to preserve.
    beginErase(controller, {150, 100}, 6, InkEraserMode::stroke);
    endErase(controller);
    controller.undoInkEdit();
    ASSERT_EQ(controller.redoStack().size(), 1u);

    int notified = 0;
    const int listener = controller.addListener([&] { ++notified; });
    // Both samples are hundreds of points from any stroke, so the whole gesture must pass without
    // a notification, an undo entry or a loss of redo.
    beginErase(controller, {500, 700}, 6, InkEraserMode::partial);
    eraseAt(controller, {520, 720});
    endErase(controller);
    controller.removeListener(listener);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(controller.undoStack().empty());
    EXPECT_EQ(controller.redoStack().size(), 1u);

    // This press lands on b, so a real edit is recorded; the edits waiting for redo no longer fit
    // the page and are dropped.
    beginErase(controller, {150, 300}, 6, InkEraserMode::partial);
    endErase(controller);
    EXPECT_EQ(controller.undoStack().size(), 1u);
    EXPECT_TRUE(controller.redoStack().empty());
}

TEST_F(EraserTest, BeginningAnEraseClearsTheSelectionAndTheCursorFollowsTheLastSample)
{
    const StrokePtr a = makeStroke("a", 1, line({100, 100}, {200, 100}, 5));
    load({a});
    controller.setSelection({a}, {}, {});
    int overlay = 0;
    // Added after setSelection, so it counts the eraser's own overlay updates: one each for begin,
    // move and end.
    controller.overlayNotifier().addListener([&] { ++overlay; });
    beginErase(controller, {400, 400}, 6, InkEraserMode::partial);
    EXPECT_FALSE(controller.selection());
    EXPECT_EQ(controller.eraserPosition, QPointF(400, 400));
    EXPECT_EQ(controller.eraserRadius, 6);
    eraseAt(controller, {410, 400});
    EXPECT_EQ(controller.eraserPosition, QPointF(410, 400));
    endErase(controller);
    // The cursor goes away with the gesture, so an empty position means that no eraser is down.
    EXPECT_FALSE(controller.eraserPosition);
    EXPECT_EQ(overlay, 3);
}

TEST(EraserGeometryTest, ResamplingInsertsEvenlySpacedPointsWithInterpolatedPressureAndTime)
{
    const std::vector<InkPoint> two{{0, 0, 0.2, 0}, {10, 0, 0.6, 5}};
    const std::vector<InkPoint> out = resampleStroke(two, 4); // ceil(10 / 4) = 3 pieces
    ASSERT_EQ(out.size(), 4u);
    EXPECT_DOUBLE_EQ(out[1].x, 10.0 / 3);
    // Pressure is linear along the segment: two thirds of the way from 0.2 to 0.6 is about 0.467.
    EXPECT_DOUBLE_EQ(out[2].pressure, 0.2 + 0.4 * 2 / 3);
    EXPECT_EQ(out[1].timeMs, 2); // 1.67 rounds to 2
    EXPECT_EQ(out[2].timeMs, 3); // 3.33 rounds to 3
    EXPECT_EQ(out.back(), two.back());

    // A single point has no segment to divide, and the 1-point gap in the next case is already
    // under the spacing of 4, so both come back unchanged.
    const std::vector<InkPoint> one{{1, 2, 0.5, 0}};
    EXPECT_EQ(resampleStroke(one, 1), one);
    const std::vector<InkPoint> close{{0, 0, 0.5, 0}, {1, 0, 0.5, 1}};
    EXPECT_EQ(resampleStroke(close, 4), close);
}

TEST(EraserGeometryTest, SplittingAnswersNoneWhenUntouchedAndTheSurvivingRuns)
{
    const StrokePtr s = makeStroke("s", 1, line({0, 0}, {100, 0}, 11), 2);
    const QRectF bounds = strokeBounds(*s);
    EXPECT_FALSE(splitStrokeAtEraser(*s, {50, 30}, {50, 40}, bounds, 5));                     // the sweep box misses
    // The bounds are stretched down by 20 so that the quick box test passes and the exact distance
    // has to decide: the sweep runs 9 away from points that a radius of 5 plus half the ink's
    // width does not reach.
    EXPECT_FALSE(splitStrokeAtEraser(*s, {50, 9}, {60, 9}, bounds.adjusted(0, 0, 0, 20), 5)); // near, not within reach
    // Only the point at x = 50 is hit, as its neighbours are 10 away; the runs 0 to 40 and 60 to
    // 100 survive.
    const auto middle = splitStrokeAtEraser(*s, {50, -20}, {50, 20}, bounds, 5);
    ASSERT_TRUE(middle);
    ASSERT_EQ(middle->size(), 2u);
    EXPECT_EQ(middle->front().front().x, 0);
    EXPECT_EQ(middle->back().back().x, 100);
    // The sweep covers the entire stroke. An empty list means nothing survived, which callers must
    // tell apart from none, meaning untouched.
    const auto all = splitStrokeAtEraser(*s, {-10, 0}, {110, 0}, bounds, 5);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->empty());
}

TEST(EraserGeometryTest, SegmentDistanceIsZeroForProperCrossingsOnly)
{
    // The diagonals cross at (5, 5), inside both segments.
    EXPECT_EQ(segmentToSegmentDistance({0, 0}, {10, 10}, {0, 10}, {10, 0}), 0);
    EXPECT_DOUBLE_EQ(segmentToSegmentDistance({0, 0}, {10, 0}, {5, 3}, {5, 8}), 3);
    EXPECT_DOUBLE_EQ(segmentToSegmentDistance({0, 0}, {10, 0}, {5, 0}, {5, 8}), 0); // touching end
    // A segment of no length counts as its one point: 3 across and 4 down give 5.
    EXPECT_DOUBLE_EQ(pointToSegmentDistance({3, 4}, {0, 0}, {0, 0}), 5);
    // The nearest spot on the line, x = -3, lies before the segment's start, so the distance runs
    // to the end at (0, 0).
    EXPECT_DOUBLE_EQ(pointToSegmentDistance({-3, 4}, {0, 0}, {10, 0}), 5);
}

} // namespace
} // namespace brivane
