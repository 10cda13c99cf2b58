// The lasso: which items a loop takes, selecting versus erasing, and what a selection drag,
// duplicate and delete leave behind: one edit each, undone exactly.

#include "app/ink/tools/ink_lasso.h"
#include "app/ink/tools/tests/tool_fixture.h"

namespace brivane {
namespace {

using namespace brivane::testing;

// A closed square loop from (left, top) with side `side`, a point every 2 page points.
std::vector<QPointF> squareLoop(double left, double top, double side)
{
    std::vector<QPointF> points;
    // The first corner is repeated at the end so that corners[c + 1] exists for the fourth side.
    const QPointF corners[] = {
        {left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}, {left, top}};
    for (int c = 0; c < 4; ++c) {
        // Each side stops one step short of the next corner, which the next side adds, so no point
        // appears twice. A side of 100 gives 50 points and the loop 200, ending 2 short of its
        // start; the lasso has to close it.
        const int steps = int(side / 2);
        for (int i = 0; i < steps; ++i)
            points.push_back(corners[c] + (corners[c + 1] - corners[c]) * (double(i) / steps));
    }
    return points;
}

class LassoTest : public ToolFixture {
protected:
    // Runs a whole gesture and answers what finishLasso does: true when the loop took something.
    // The list needs at least one point, as the first is the press.
    bool lasso(const std::vector<QPointF>& points, bool erases)
    {
        beginLasso(controller, points.front(), erases);
        for (size_t i = 1; i < points.size(); ++i)
            addLassoPoint(controller, points[i]);
        return finishLasso(controller);
    }
    // Lists strokes, then text boxes, then photos, each in the page's order. The selection's own
    // containers therefore do not affect the comparisons.
    QStringList selectedIds() const
    {
        QStringList ids;
        if (const auto& s = controller.selection()) {
            for (const auto& x : controller.strokes())
                if (s->strokeIds.contains(x->id))
                    ids << x->id;
            for (const auto& x : controller.textBoxes())
                if (s->textBoxIds.contains(x->id))
                    ids << x->id;
            for (const auto& x : controller.images())
                if (s->imageIds.contains(x->id))
                    ids << x->id;
        }
        return ids;
    }
};

TEST_F(LassoTest, ALoopTakesItemsByTheInclusionRules)
{
    // The loop is the square 100..200 on both axes.
    load({makeStroke("half", 1, {{150, 150}, {160, 150}, {250, 150}, {260, 150}}),
          makeStroke("less", 2, {{150, 160}, {250, 160}, {260, 160}, {270, 160}}),
          makeStroke("inside", 3, line({120, 120}, {180, 180}, 5)),
          makeStroke("outside", 4, line({300, 300}, {400, 300}, 5))},
         {makeTextBox("centreIn", 60, 140, 160, 10),    // centre (140, 146.5), mostly outside
          makeTextBox("centreOut", 150, 100, 200, 10)}, // centre (250, 106.5)
         {makeImage("imgIn", 110, 110, 60, 60, 1), makeImage("imgOut", 170, 170, 100, 100, 2)});
    // A stroke is taken when at least half of its points are inside: "half" has 2 of 4, "less"
    // only 1 of 4. A text box goes by its centre. The photos' centres are at (140, 140), inside,
    // and (220, 220), outside.
    EXPECT_TRUE(lasso(squareLoop(100, 100, 100), false));
    EXPECT_EQ(selectedIds(), QStringList({"half", "inside", "centreIn", "imgIn"}));
    EXPECT_TRUE(controller.lassoPoints.empty());
    // Selecting changes nothing on the page, so there is nothing to undo.
    EXPECT_TRUE(controller.undoStack().empty());
    const InkSelection& s = *controller.selection();
    EXPECT_EQ(s.offset, QPointF(0, 0));
    EXPECT_EQ(s.scale, 1.0);
    // Strokes 0 and 2 are "half" and "inside"; the bounds must span the whole of each taken item,
    // including the parts outside the loop.
    EXPECT_EQ(s.bounds,
              controller.selectionBounds({controller.strokes()[0], controller.strokes()[2]},
                                         {controller.textBoxes()[0]}, {controller.images()[0]}));
}

TEST_F(LassoTest, DegenerateLoopsTakeNothingButATapPicksTheTopPhoto)
{
    // The upper photo covers 90 to 140 on both axes and the lower one 50 to 250, so (100, 100) is
    // on both and (200, 200) on the lower one only. The stroke starts right at the tapped spot,
    // yet a tap never picks it.
    load({makeStroke("s", 1, line({100, 100}, {103, 101}, 4))}, {},
         {makeImage("below", 50, 50, 200, 200, 1), makeImage("top", 90, 90, 50, 50, 2)});
    struct Case {
        const char* name;
        std::vector<QPointF> loop;
        bool erases;
        QStringList taken;
    } cases[] = {
        {"tap on overlapping photos", {{100, 100}}, false, {"top"}},
        {"tap on the lower photo", {{200, 200}}, false, {"below"}},
        {"tap beside the photos", {{400, 400}}, false, {}},
        {"erasing tap", {{100, 100}}, true, {}},
        {"under 1.5 apart", {{100, 100}, {100.6, 100}, {101.2, 100.4}, {100.4, 101}}, false, {"top"}},
        {"box under 4", {{99, 99}, {102.5, 99}, {102.5, 102.5}, {99, 102.5}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lasso(c.loop, c.erases), !c.taken.isEmpty());
        EXPECT_EQ(selectedIds(), c.taken);
        // No case may change the page, which is also why it is loaded just once for all of them.
        EXPECT_EQ(controller.strokes().size(), 1u);
        EXPECT_EQ(controller.images().size(), 2u);
    }
}

TEST_F(LassoTest, AnEraseLassoRemovesStrokesBoxesAndPhotosInOneUndoableEdit)
{
    load({makeStroke("in", 1, line({120, 120}, {180, 180}, 5)), makeStroke("out", 2, line({300, 300}, {400, 300}, 5))},
         {makeTextBox("box", 120, 130, 50, 10)}, {makeImage("img", 110, 110, 60, 60, 1)});
    const PageSnapshot before = snapshot();
    // All three kinds lie in the loop; the text box's centre is at (145, 136.5). They must leave
    // in one edit, so a single undo restores the page.
    EXPECT_TRUE(lasso(squareLoop(100, 100, 100), true));
    // Erasing takes the items directly and leaves no selection behind.
    EXPECT_FALSE(controller.selection());
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"out"});
    EXPECT_TRUE(controller.textBoxes().empty());
    EXPECT_TRUE(controller.images().empty());
    ASSERT_EQ(controller.undoStack().size(), 1u);
    controller.undoInkEdit();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LassoTest, LassoPointsCloserThanHalfAPointAreDroppedAndANewLassoClearsTheSelection)
{
    const StrokePtr s = makeStroke("s", 1, line({120, 120}, {180, 180}, 5));
    load({s});
    controller.setSelection({s}, {}, {});
    beginLasso(controller, {10, 10}, false);
    EXPECT_FALSE(controller.selection());
    // Distances are compared squared against 0.25: 0.4 and 0.2 give 0.16 + 0.04 = 0.2, too close
    // to the last kept point.
    addLassoPoint(controller, {10.4, 10.2}); // 0.2 squared: dropped
    addLassoPoint(controller, {10.5, 10.5}); // 0.5 squared: kept
    EXPECT_EQ(controller.lassoPoints.size(), 2u);
    controller.clearLasso();
    // Once the lasso is cleared there is no last point to extend, so a late sample must not start
    // a new loop.
    addLassoPoint(controller, {50, 50}); // no lasso running
    EXPECT_TRUE(controller.lassoPoints.empty());
}

// Adds a viewport in which page and view coordinates are equal, so the tests can use the same
// numbers for pointer positions and page points.
class SelectionDragTest : public LassoTest {
protected:
    InkViewport viewport;
    void SetUp() override
    {
        // The view is 16 larger than the 595 by 842 page each way, which makes the fitting scale
        // exactly 1.
        viewport.setViewSize(QSizeF(611, 858)); // fit scale 1: page points are view pixels
        viewport.pan = QPointF(0, 0);
    }
    void select(const std::vector<StrokePtr>& s, const std::vector<TextBoxPtr>& b = {},
                const std::vector<ImagePtr>& i = {})
    {
        controller.setSelection(s, b, i);
    }
};

TEST_F(SelectionDragTest, GrabbingByHandleFrameOrNothing)
{
    const StrokePtr s = makeStroke("s", 1, line({100, 100}, {200, 200}, 5), 2); // bounds 98.5..201.5
    load({s});
    ASSERT_EQ(viewport.viewScale(), 1);
    // Without a selection there is nothing to grab, even on top of a stroke.
    EXPECT_FALSE(grabSelection(controller, viewport, {150, 150}));
    select({s});
    struct Case {
        QPointF at;
        std::optional<SelectionGrabKind> kind;
    } cases[] = {{{150, 150}, SelectionGrabKind::move},
                 {{91, 91}, SelectionGrabKind::move},
                 {{90, 150}, std::nullopt},
                 {{209.5, 209.5}, SelectionGrabKind::scale},
                 {{228, 209.5}, SelectionGrabKind::scale},
                 {{236, 209.5}, std::nullopt},
                 {{209.4, 150}, SelectionGrabKind::move}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        const std::optional<SelectionGrab> grab = grabSelection(controller, viewport, c.at);
        ASSERT_EQ(grab.has_value(), c.kind.has_value());
        if (grab) {
            EXPECT_EQ(grab->kind, *c.kind);
            EXPECT_EQ(grab->pressView, c.at);
            if (grab->kind == SelectionGrabKind::scale) {
                // The vector runs from the bounds' top left to their bottom right, 201.5 - 98.5 =
                // 103, without the frame's margin of 8.
                EXPECT_EQ(grab->handleVector, QPointF(103, 103));
            }
        }
    }
    EXPECT_EQ(selectionGrabKindName(SelectionGrabKind::scale), "_Grab.scale");
}

TEST_F(SelectionDragTest, MovingStopsAtThePageEdgesAndACommittedMoveUndoesExactly)
{
    const StrokePtr s = makeStroke("s", 1, line({100, 100}, {200, 200}, 5), 2);
    const TextBoxPtr b = makeTextBox("b", 120, 300, 100);
    const ImagePtr i = makeImage("i", 50, 400, 100, 80, 1);
    load({s}, {b}, {i});
    const PageSnapshot before = snapshot();
    // The photo sets the left and bottom limits, the text box the right one at 120 + 100 = 220,
    // and the stroke's ink the top.
    select({s}, {b}, {i}); // bounds 50..220 x 98.5..480
    const QRectF bounds = controller.selection()->bounds;
    const SelectionGrab grab = *grabSelection(controller, viewport, {150, 150});

    dragSelection(controller, viewport, grab, {150 - 500, 150});
    // The pointer went 500 to the left, but the bounds start at 50, so the offset stops at -50.
    EXPECT_EQ(controller.selection()->offset, QPointF(-bounds.left(), 0)); // stops at the left edge
    EXPECT_TRUE(controller.selectionMoving());
    dragSelection(controller, viewport, grab, {150 + 1000, 150 + 1000});
    // To the right 595 - 220 = 375 is left and downwards 842 - 480 = 362; each axis is limited on
    // its own.
    EXPECT_EQ(controller.selection()->offset, QPointF(595 - bounds.right(), 842 - bounds.bottom()));
    EXPECT_TRUE(controller.undoStack().empty()); // nothing is written during the drag
    // The offset is always taken from the press at (150, 150), giving (10, -20); the two clamped
    // drags before leave no trace in it.
    dragSelection(controller, viewport, grab, {160, 130});
    commitSelectionDrag(controller);

    ASSERT_EQ(controller.undoStack().size(), 1u);
    EXPECT_FALSE(controller.selectionMoving());
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"s"});
    // The commit writes the offset into the items: 100 + 10 here, 100 - 20 below, and likewise for
    // the text box and photo.
    EXPECT_EQ(controller.strokes()[0]->points[0].x, 110);
    EXPECT_EQ(controller.strokes()[0]->points[0].y, 80);
    EXPECT_EQ(controller.textBoxes()[0]->x, 130);
    EXPECT_EQ(controller.images()[0]->y, 380);
    EXPECT_EQ(controller.images()[0]->zIndex, 1);
    const InkSelection& moved = *controller.selection();
    // The offset now lives in the items and the bounds, so it returns to zero; keeping it would
    // shift the selection twice.
    EXPECT_EQ(moved.offset, QPointF(0, 0));
    EXPECT_EQ(moved.scale, 1.0);
    EXPECT_EQ(moved.bounds, bounds.translated(10, -20));
    const InkEdit& edit = controller.undoStack().back();
    // Moved items keep their ids, so the same ids stand in both lists, the old versions as removed
    // and the new ones as added.
    EXPECT_EQ(idsOf(edit.strokesAdded), idsOf(edit.strokesRemoved));
    EXPECT_EQ(idsOf(edit.imagesAdded), QStringList{"i"});

    controller.undoInkEdit();
    EXPECT_EQ(snapshot(), before);
    controller.redoInkEdit();
    EXPECT_EQ(controller.textBoxes()[0]->x, 130);
}

TEST_F(SelectionDragTest, ASelectionWiderThanThePageCannotMoveLeftOfItsEdge)
{
    const StrokePtr wide = makeStroke("wide", 1, line({20, 100}, {700, 100}, 5), 2);
    load({wide});
    select({wide});
    moveSelection(controller, {-100, 0}, QSizeF(595, 842));
    // The bounds run from 18.5 to 701.5, wider than the page, so the left and right limits
    // contradict each other. The left edge wins: the offset is -18.5 whichever way the selection
    // is pushed.
    EXPECT_EQ(controller.selection()->offset.x(), -controller.selection()->bounds.left());
    moveSelection(controller, {100, 0}, QSizeF(595, 842));
    EXPECT_EQ(controller.selection()->offset.x(), -controller.selection()->bounds.left());
}

TEST_F(SelectionDragTest, ScalingStaysBetweenItsLimits)
{
    // The scale is held between a lower limit from the longer side and an upper one from the room
    // to the page's edges. At the right edge (595 - 395) / 100 = 2; downwards 12 / 60 = 0.2, and
    // for a side of 200 the floor of 0.1 is higher than 12 / 200. For a side of 8 the lower limit
    // would be 1.5, but it is capped at 1, so a small item neither shrinks nor is forced to grow.
    struct Case {
        const char* name;
        QRectF item; // an image's rectangle
        double requested;
        double scale;
    } cases[] = {
        {"up to ten", {10, 10, 20, 20}, 50, 10},
        {"up to the right edge", {395, 10, 100, 20}, 5, 2},
        {"up to the bottom edge", {10, 642, 20, 100}, 5, 2},
        {"down to 12 points", {10, 10, 60, 30}, 0.01, 0.2},
        {"down to a tenth", {10, 10, 200, 30}, 0.01, 0.1},
        {"a small one does not shrink", {10, 10, 8, 8}, 0.5, 1},
        {"within the limits", {10, 10, 100, 100}, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr image = makeImage("i", c.item.x(), c.item.y(), c.item.width(), c.item.height(), 1);
        load({}, {}, {image});
        select({}, {}, {image});
        scaleSelection(controller, QSizeF(595, 842), c.requested);
        EXPECT_DOUBLE_EQ(controller.selection()->scale, c.scale);
        EXPECT_TRUE(controller.selectionMoving());
    }
}

TEST_F(SelectionDragTest, ACommittedScaleScalesEveryItemAndKeepsFontSizesWithinLimits)
{
    struct Case {
        double fontSize;
        double width;
        double scale;
        double committedSize;
    } cases[] = {{18, 200, 0.1, 4}, {24, 20, 10, 200}, {18, 100, 2, 36}};
    // Font sizes are held between 4 and 200 at commit: 18 * 0.1 = 1.8 becomes 4, 24 * 10 = 240
    // becomes 200, and 18 * 2 = 36 is kept. The width follows the scale regardless.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const TextBoxPtr box = makeTextBox("b", 0, 0, c.width, c.fontSize);
        load({}, {box});
        select({}, {box});
        // The handle lies 8 beyond the box's lower right corner, whose height is one line of 1.3
        // times the font size.
        const SelectionGrab grab =
            *grabSelection(controller, viewport, QPointF(c.width, c.fontSize * 1.3) + QPointF(8, 8));
        ASSERT_EQ(grab.kind, SelectionGrabKind::scale);
        // Pull the handle along its own direction to the requested scale.
        dragSelection(controller, viewport, grab, grab.pressView + grab.handleVector * (c.scale - 1));
        // Moving the handle by its vector times (scale - 1) makes the diagonal exactly `scale`
        // times as long; for 0.1 it is pulled back by nine tenths.
        EXPECT_NEAR(controller.selection()->scale, c.scale, 1e-9);
        commitSelectionDrag(controller);
        EXPECT_NEAR(controller.textBoxes()[0]->fontSize, c.committedSize, 1e-9);
        EXPECT_NEAR(controller.textBoxes()[0]->width, c.width * c.scale, 1e-9);
        EXPECT_EQ(controller.textBoxes()[0]->id, "b");
    }

    const StrokePtr s = makeStroke("s", 1, line({100, 100}, {200, 100}, 3), 2);
    load({s});
    select({s});
    scaleSelection(controller, QSizeF(595, 842), 2);
    commitSelectionDrag(controller);
    const InkStroke& scaled = *controller.strokes()[0];
    EXPECT_EQ(scaled.baseWidth, 4);
    // The top left of the bounds, 98.5 with the ink's width, stays fixed; the point at 200 is
    // 101.5 from it and lands at 301.5. Pressure, times and the audio link are not geometry and
    // must not change.
    EXPECT_DOUBLE_EQ(scaled.points[2].x, 98.5 + (200 - 98.5) * 2);
    EXPECT_EQ(scaled.points[2].pressure, s->points[2].pressure);
    EXPECT_EQ(scaled.points[2].timeMs, s->points[2].timeMs);
    EXPECT_EQ(scaled.audioLink, s->audioLink);
}

TEST_F(SelectionDragTest, ADragEndingWhereItStartedOrCancelledRecordsNothing)
{
    const StrokePtr s = makeStroke("s", 1, line({100, 100}, {200, 200}, 5), 2);
    load({s});
    select({s});
    const SelectionGrab grab = *grabSelection(controller, viewport, {150, 150});
    dragSelection(controller, viewport, grab, {180, 150});
    // Back at the press point the offset is zero again, so the commit has nothing to write and
    // merely ends the drag.
    dragSelection(controller, viewport, grab, {150, 150});
    commitSelectionDrag(controller);
    EXPECT_TRUE(controller.undoStack().empty());
    EXPECT_FALSE(controller.selectionMoving());

    // The grab still holds, since the commit above left the selection and its bounds as they were.
    dragSelection(controller, viewport, grab, {180, 170});
    revertSelectionDrag(controller);
    EXPECT_TRUE(controller.undoStack().empty());
    EXPECT_EQ(controller.selection()->offset, QPointF(0, 0));
    EXPECT_FALSE(controller.selectionMoving());
    // The same stroke object is still on the page: a reverted drag never replaced it.
    EXPECT_EQ(controller.strokes()[0], s);
}

TEST_F(SelectionDragTest, DuplicateAddsMovedCopiesThatBecomeTheSelection)
{
    const StrokePtr s = makeStroke("s", 4, line({100, 100}, {200, 200}, 5), 2);
    const StrokePtr other = makeStroke("other", 9, line({300, 700}, {310, 700}, 2));
    const TextBoxPtr b = makeTextBox("b", 120, 300, 100);
    const ImagePtr i = makeImage("i", 50, 400, 100, 80, 3);
    load({s, other}, {b}, {i});
    const PageSnapshot before = snapshot();
    select({s}, {b}, {i});
    duplicateSelection(controller, QSizeF(595, 842));

    ASSERT_EQ(controller.strokes().size(), 3u);
    const InkStroke& copy = *controller.strokes()[2];
    EXPECT_TRUE(copy.id.startsWith("new-"));
    // The copy goes above the page's highest stroke, 9, and not just above its original at 4.
    // Photos are numbered separately, so the copied photo gets 3 + 1 = 4.
    EXPECT_EQ(copy.zIndex, 10);
    // A copy does not keep the recording link of its original, whereas a moved or scaled stroke
    // does.
    EXPECT_FALSE(copy.audioLink);
    // Copies are shifted by 16 both ways when there is room, so they do not hide their originals.
    EXPECT_EQ(copy.points[0].x, 116);
    EXPECT_EQ(copy.points[0].y, 116);
    EXPECT_EQ(controller.textBoxes()[1]->x, 136);
    EXPECT_EQ(controller.images()[1]->zIndex, 4);
    // The copied photo refers to the same stored asset as the original.
    EXPECT_EQ(controller.images()[1]->assetId, i->assetId);
    // The copies replace the originals as the selection, so a drag can follow at once.
    EXPECT_EQ(selectedIds(), QStringList({copy.id, controller.textBoxes()[1]->id, controller.images()[1]->id}));
    ASSERT_EQ(controller.undoStack().size(), 1u);
    controller.undoInkEdit();
    EXPECT_EQ(snapshot(), before);

    // Near the right and bottom edges the copy stays on the page.
    const ImagePtr corner = makeImage("c", 500, 760, 90, 80, 1);
    load({}, {}, {corner});
    select({}, {}, {corner});
    duplicateSelection(controller, QSizeF(595, 842));
    // The photo ends at 590 by 840, leaving 5 to the right and 2 below, so the shift shrinks to
    // (5, 2).
    EXPECT_EQ(controller.images()[1]->x, 505);
    EXPECT_EQ(controller.images()[1]->y, 762);
}

TEST_F(SelectionDragTest, DeleteRemovesTheSelectionInOneUndoableEdit)
{
    const StrokePtr s = makeStroke("s", 1, line({100, 100}, {200, 200}, 5), 2);
    const StrokePtr keep = makeStroke("keep", 2, line({300, 700}, {310, 700}, 2));
    const TextBoxPtr b = makeTextBox("b", 120, 300, 100);
    const ImagePtr i = makeImage("i", 50, 400, 100, 80, 1);
    load({s, keep}, {b}, {i});
    const PageSnapshot before = snapshot();
    deleteSelection(controller); // nothing selected: nothing happens
    EXPECT_TRUE(controller.undoStack().empty());
    select({s}, {b}, {i});
    int selectionChanges = 0;
    // Added after selecting, so it counts only the notifications that the delete itself causes.
    controller.selectionNotifier().addListener([&] { ++selectionChanges; });
    deleteSelection(controller);
    EXPECT_FALSE(controller.selection());
    EXPECT_GE(selectionChanges, 1);
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"keep"});
    EXPECT_TRUE(controller.textBoxes().empty());
    EXPECT_TRUE(controller.images().empty());
    ASSERT_EQ(controller.undoStack().size(), 1u);
    controller.undoInkEdit();
    EXPECT_EQ(snapshot(), before);
    waitForSaves();
    // Just two saves, the delete and its undo: the first call, with nothing selected, wrote
    // nothing.
    EXPECT_EQ(store->finished, QStringList({"page:-s -b -i", "page:+s +b +i"}));
}

} // namespace
} // namespace brivane
