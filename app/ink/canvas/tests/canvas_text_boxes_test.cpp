// Text-tool taps and the geometry of the box editor: where a new box lands on the page, which
// box a tap opens, that a tap while typing only finishes the box, that opening a box does not
// change it, and the limits of the move handle and of the keyboard scroll.

#include "app/ink/canvas/canvas_text_boxes.h"
#include "app/ink/canvas/viewport_navigation.h"
#include "app/ink/ink_tool_settings.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::FakeInkPageStore;

TextBoxPtr storedBox(const QString& id, double x, double y, double width, double fontSize = 18)
{
    PageTextBox box;
    box.id = id;
    box.pageId = "page";
    box.x = x;
    box.y = y;
    box.width = width;
    box.body = "Notes";
    box.fontSize = fontSize;
    box.colorArgb = 0xFF1F1F1F;
    return std::make_shared<const PageTextBox>(box);
}

TEST(TextBoxPlace, NewBoxesFitThePage)
{
    struct Case {
        QPointF tap;
        QPointF corner;
        double width;
    } cases[] = {
        {{500, 300}, {459, 300 - 0.65 * 18}, 120}, // near the right edge
        {{100, 300}, {100, 300 - 0.65 * 18}, 479},
        {{20, 5}, {20, 0}, 559},         // never above the page
        {{-3, 900}, {0, 842 - 18}, 579}, // nor left of it or below its last line
    };
    for (const Case& c : cases) {
        const NewTextBoxPlace place = newTextBoxPlace(c.tap, QSizeF(595, 842), 18);
        EXPECT_DOUBLE_EQ(place.topLeft.x(), c.corner.x());
        EXPECT_DOUBLE_EQ(place.topLeft.y(), c.corner.y());
        EXPECT_DOUBLE_EQ(place.width, c.width);
    }
    EXPECT_DOUBLE_EQ(newTextBoxPlace({50, 50}, QSizeF(90, 100), 18).width, 80) << "at least 80 wide";
}

TEST(TextBoxPlace, MoveHandleLimits)
{
    EXPECT_EQ(clampTextBoxCorner({-10, -5}, QSizeF(595, 842)), QPointF(0, 0));
    EXPECT_EQ(clampTextBoxCorner({900, 900}, QSizeF(595, 842)), QPointF(571, 830));
    EXPECT_EQ(clampTextBoxCorner({10, 10}, QSizeF(20, 8)), QPointF(0, 0));
}

TEST(TextBoxPlace, KeyboardClearance)
{
    // A box whose bottom (plus 40) lies under the strip above a 300-pixel keyboard moves up.
    EXPECT_DOUBLE_EQ(keyboardClearancePan(QRectF(0, 500, 100, 40), 800, 300), (800 - 300 - 8) - 580);
    EXPECT_DOUBLE_EQ(keyboardClearancePan(QRectF(0, 100, 100, 40), 800, 300), 0);
    // A box too tall for the strip keeps its top in view.
    EXPECT_DOUBLE_EQ(keyboardClearancePan(QRectF(0, 100, 100, 600), 800, 300), 8 - 60);
    EXPECT_DOUBLE_EQ(keyboardClearancePan(QRectF(0, 47.7, 100, 40), 800, 300), 0) << "under half a pixel";
}

class TextTapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resizeViewport(viewport, QSizeF(611, 858)); // fit scale 1, page at (8, 8)
        settings.tool = InkTool::text;
        controller.setLoadedContent({}, {first, second}, {});
    }
    void TearDown() override { brivane::testing::await(controller.waitForSaves()); }
    QPointF view(QPointF page) const { return viewport.pageToView(page); }

    std::shared_ptr<FakeInkPageStore> store = std::make_shared<FakeInkPageStore>();
    InkToolSettings settings;
    InkCanvasController controller{"page", store, settings, {}, {}};
    InkViewport viewport;
    TextBoxPtr first = storedBox("first", 100, 100, 200);
    TextBoxPtr second = storedBox("second", 150, 110, 200); // overlaps the first
};

TEST_F(TextTapTest, ATapOpensTheFirstBoxWithinTolerance)
{
    // Without a layout source the rectangle is the estimate: width by 18 x 1.3 per line.
    EXPECT_EQ(textBoxAt(controller, {160, 115}, 0), first) << "overlap: the earlier box wins";
    EXPECT_EQ(textBoxAt(controller, {95, 100}, 8), first) << "8 points left of the box";
    EXPECT_EQ(textBoxAt(controller, {92, 100}, 8), first) << "the grown left edge is inclusive";
    EXPECT_EQ(textBoxAt(controller, {358, 120}, 8), nullptr) << "the grown right edge is exclusive";
    handleTextTap(controller, settings, viewport, view({97, 105}));
    ASSERT_TRUE(controller.editedTextBox());
    EXPECT_EQ(controller.editedTextBox()->id, "first");
}

TEST_F(TextTapTest, ATapWhileTypingOnlyFinishesTheBox)
{
    handleTextTap(controller, settings, viewport, view({400, 600}));
    ASSERT_TRUE(controller.editedTextBox());
    EXPECT_EQ(controller.editedTextBox()->x, 400);
    controller.setEditedTextBody("hello");
    handleTextTap(controller, settings, viewport, view({120, 105}));
    EXPECT_FALSE(controller.editedTextBox()) << "the tap that ends an edit opens nothing";
    EXPECT_EQ(controller.undoStack().size(), 1u);
    EXPECT_EQ(controller.textBoxes().size(), 3u);
    handleTextTap(controller, settings, viewport, view({120, 105}));
    EXPECT_EQ(controller.editedTextBox()->id, "first");
}

TEST_F(TextTapTest, TapsOffThePageAndEmptyBoxesLeaveNoTrace)
{
    handleTextTap(controller, settings, viewport, QPointF(3, 3));
    EXPECT_FALSE(controller.editedTextBox());
    handleTextTap(controller, settings, viewport, view({400, 600}));
    controller.setEditedTextBody("  \n ");
    handleTextTap(controller, settings, viewport, view({400, 600}));
    EXPECT_TRUE(controller.undoStack().empty());
    EXPECT_EQ(controller.textBoxes().size(), 2u);
}

TEST_F(TextTapTest, OpeningABoxKeepsItAsStored)
{
    // Scaled selections may leave boxes far larger than the tool's 72-point limit, and any
    // colour: opening and finishing such a box must not change it.
    TextBoxPtr big = storedBox("big", 50, 400, 300, 200);
    PageTextBox tinted = *storedBox("tinted", 50, 700, 300);
    tinted.colorArgb = 0x801E4FD8;
    controller.setLoadedContent({}, {big, std::make_shared<const PageTextBox>(tinted)}, {});
    editTextBox(controller, settings, big);
    EXPECT_EQ(settings.textSize, 72) << "the tool takes the clamped size";
    EXPECT_EQ(*controller.editedTextBox(), *big);
    controller.commitPendingTextEdit();
    editTextBox(controller, settings, controller.textBoxes()[1]);
    EXPECT_EQ(settings.penColor, 0xFF1E4FD8);
    EXPECT_EQ(controller.editedTextBox()->colorArgb, 0x801E4FD8);
    controller.commitPendingTextEdit();
    EXPECT_TRUE(controller.undoStack().empty());
}

TEST_F(TextTapTest, CreatingTakesTheToolStyleAndClearsTheSelection)
{
    settings.textFont = InkTextFont::mono;
    settings.textSize = 24;
    settings.textBold = true;
    settings.penColor = 0xFFD32F2F;
    controller.setSelection({}, {first}, {});
    createTextBox(controller, settings, {30, 40}, 200);
    EXPECT_FALSE(controller.selection());
    const PageTextBox& box = *controller.editedTextBox();
    EXPECT_EQ(box.font, InkTextFont::mono);
    EXPECT_EQ(box.fontSize, 24);
    EXPECT_TRUE(box.bold);
    EXPECT_EQ(box.colorArgb, 0xFFD32F2F);
    EXPECT_EQ(box.pageId, "page");
    EXPECT_TRUE(box.body.isEmpty());
}

TEST(TextEditorPlacement, ToolbarGoesBelowNearTheTop)
{
    InkViewport v;
    resizeViewport(v, QSizeF(611, 858));
    PageTextBox box;
    box.x = 10;
    box.y = 20;
    box.width = 100;
    EXPECT_TRUE(placeTextEditor(box, v).toolbarBelow) << "corner at view y 28";
    box.y = 36;
    EXPECT_FALSE(placeTextEditor(box, v).toolbarBelow) << "corner at view y 44";
    zoomAt(v, QPointF(0, 0), 2);
    const TextEditorPlacement placement = placeTextEditor(box, v);
    EXPECT_DOUBLE_EQ(placement.fieldWidth, 2 * 103);
    EXPECT_EQ(placement.fieldTopLeft, v.pageToView(QPointF(10, 36)));
}

} // namespace
} // namespace brivane
