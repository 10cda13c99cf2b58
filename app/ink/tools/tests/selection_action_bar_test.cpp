// The selection's action bar: where it goes, when it shows, and that its buttons act.

#include "app/ink/tools/selection_action_bar.h"

#include "app/ink/layers/canvas_painters.h"
#include "app/ink/tools/ink_lasso.h"
#include "app/ink/tools/tests/tool_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"

#include <QToolButton>

namespace brivane {
namespace {

using namespace brivane::testing;

// Checks the bar in two steps: first the pure placement function against fixed rectangles, then a
// real bar on a shown canvas, driven by the controller and viewport it listens to. The widget
// tests change the selection, the drag state or the viewport and expect the bar to follow at once,
// without an event loop. The bar's buttons act on the same controller, so their effect is read
// back from its strokes, selection and undo stack.
TEST(SelectionActionBarPlacementTest, AboveBelowOrInsideTheSelectionAndAlwaysOnScreen)
{
    // Across, the bar is centred on the anchor and then kept 6 from the sides. An anchor from 100
    // to 300 gives 200 - 60 = 140; on the right, 340 is cut to 400 - 120 - 6 = 274.
    const QSizeF view(400, 600);
    const QSizeF bar(120, 40);
    // Above leaves a gap of 10: 200 - 40 - 10 = 150. Below leaves 19: 120 + 19 = 139. If neither
    // fits, the bar goes 6 inside the anchor's top, 20 + 6 = 26, but never higher than 6 in the
    // view.
    struct Case {
        const char* name;
        QRectF anchor;
        QPointF topLeft;
    } cases[] = {
        {"centred above", {100, 200, 200, 100}, {140, 150}},
        {"kept off the left edge", {-50, 200, 60, 100}, {6, 150}},
        {"kept off the right edge", {350, 200, 100, 100}, {274, 150}},
        {"no room above: below, clear of the handle", {100, 20, 200, 100}, {140, 139}},
        {"no room above or below: inside the top", {100, 20, 200, 560}, {140, 26}},
        {"taller than the view", {100, -100, 200, 900}, {140, 6}},
        {"inside, but not below the view's bottom", {100, 40, 200, 600}, {140, 46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeSelectionActions(view, bar, c.anchor), c.topLeft);
    }
    // A bar wider than the view still starts 6 pixels in.
    EXPECT_EQ(placeSelectionActions({100, 600}, bar, {0, 200, 100, 100}).x(), 6);
}

class SelectionActionBarTest : public ToolFixture {
protected:
    InkViewport viewport; // outlives the canvas, whose bar listens to it
    QWidget canvas;
    // Owned by the canvas, which is its parent widget, so the tests must not delete it.
    SelectionActionBar* bar = nullptr;
    StrokePtr stroke = makeStroke("s", 1, line({200, 300}, {300, 400}, 5), 2);

    void SetUp() override
    {
        // Fixes the language, so that a label can be compared with its English text.
        installAppTexts(&canvas, lookupAppTexts(QStringLiteral("en")));
        canvas.resize(611, 858);
        viewport.setViewSize(QSizeF(611, 858));
        viewport.pan = QPointF(0, 0);
        bar = new SelectionActionBar(&canvas);
        bar->setSources(&controller, &viewport, true);
        // Qt reports a child as visible only while its parents are visible, so without this every
        // check for a visible bar would fail.
        canvas.show();
        load({stroke});
    }
};

TEST_F(SelectionActionBarTest, ShowsOnlyForAStillSelectionOnAnEditablePageWhileTheViewRests)
{
    EXPECT_FALSE(bar->isVisible());
    controller.setSelection({stroke}, {}, {});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->duplicateButton()->text(), "Duplicate");
    EXPECT_FALSE(bar->deleteButton()->text().isEmpty());
    const QRectF anchor = bar->anchorInView();
    // The anchor reaches 9.5 beyond the stroke's points, which run from (200, 300) to (300, 400),
    // on each side.
    EXPECT_EQ(anchor, QRectF(QPointF(190.5, 290.5), QPointF(309.5, 409.5)));
    // The bar's real size depends on font and style, so the expected place is worked out from it.
    EXPECT_EQ(bar->pos(), placeSelectionActions(QSizeF(611, 858), QSizeF(bar->size()), anchor).toPoint());
    // The bar also claims presses slightly outside its frame: 3 pixels off the corner counts, 6
    // does not.
    EXPECT_TRUE(bar->claimsPress(QPointF(bar->geometry().topLeft()) - QPointF(3, 3)));
    EXPECT_FALSE(bar->claimsPress(QPointF(bar->geometry().topLeft()) - QPointF(6, 6)));

    moveSelection(controller, {10, 0}, viewport.pageSize);
    EXPECT_FALSE(bar->isVisible()); // hidden while dragging
    commitSelectionDrag(controller);
    EXPECT_TRUE(bar->isVisible());

    viewport.interacting = true;
    // interacting is a plain field, so the bar learns of the change only through this call.
    viewport.notifyListeners();
    EXPECT_FALSE(bar->isVisible());
    viewport.interacting = false;
    viewport.notifyListeners();
    EXPECT_TRUE(bar->isVisible());

    bar->setSources(&controller, &viewport, false);
    EXPECT_FALSE(bar->isVisible());
    bar->setSources(&controller, &viewport, true);
    controller.clearSelection();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(SelectionActionBarTest, TheButtonsDuplicateAndDelete)
{
    controller.setSelection({stroke}, {}, {});
    bar->duplicateButton()->click();
    ASSERT_EQ(controller.strokes().size(), 2u);
    // The selection moves to the copy, whose id is not known beforehand. That is why the delete
    // below removes the copy and leaves "s".
    EXPECT_EQ(controller.selection()->strokeIds, QSet<QString>{controller.strokes()[1]->id});
    bar->deleteButton()->click();
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"s"});
    EXPECT_FALSE(controller.selection());
    EXPECT_FALSE(bar->isVisible());
    // Duplicate and delete are separate undo steps.
    EXPECT_EQ(controller.undoStack().size(), 2u);
}

TEST_F(SelectionActionBarTest, ForgetsItsSourcesWhenTheyAreReplaced)
{
    bar->setSources(nullptr, nullptr, true);
    controller.setSelection({stroke}, {}, {});
    EXPECT_FALSE(bar->isVisible());
    // A listener left behind would still call the bar for a controller it no longer shows.
    EXPECT_FALSE(controller.selectionNotifier().hasListeners());
}

} // namespace
} // namespace brivane
