// Text boxes: their style by font, the layout cache that reuses a layout until the box object
// changes, the rectangles that selection uses, and painting that skips the box being typed.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_page_painting.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "app/notebook/text_box_layout.h"
#include "app/ui/theme/app_fonts.h"

#include <QImage>

#include <gtest/gtest.h>

namespace brivane {
namespace {

// Each call returns a new object at corner (40, 50) with width 300, and the rectangle and pixel
// checks below count on those numbers. The object is const, so a test that needs another width or
// colour copies the struct, changes the copy and wraps it again.
TextBoxPtr box(const QString& id, const QString& body, InkTextFont font = InkTextFont::sans, bool bold = false,
               double size = 18)
{
    PageTextBox b;
    b.id = id;
    b.pageId = "page";
    b.x = 40;
    b.y = 50;
    b.width = 300;
    b.body = body;
    b.font = font;
    b.fontSize = size;
    b.colorArgb = 0xFF1F1F1F;
    b.bold = bold;
    return std::make_shared<const PageTextBox>(b);
}

TEST(TextBoxStyle, FamiliesWeightsAndVariations)
{
    // For bold text the print family carries 700 in weight alone and leaves weightVariation unset,
    // while sans, a variable font, must also carry 700 in weightVariation.
    const TextBoxTextStyle print = textBoxTextStyle(*box("a", "x", InkTextFont::print, true));
    EXPECT_EQ(print.family, "PatrickHand");
    EXPECT_EQ(print.weight, 700);
    EXPECT_FALSE(print.weightVariation);
    const TextBoxTextStyle sans = textBoxTextStyle(*box("a", "x", InkTextFont::sans, true));
    EXPECT_EQ(sans.family, "Nunito");
    EXPECT_EQ(sans.weightVariation, 700);
    const TextBoxTextStyle mono = textStyleFor(InkTextFont::mono, 0xFF000000, 20, false);
    EXPECT_EQ(mono.family, "JetBrainsMono");
    EXPECT_EQ(mono.weightVariation, 400);
    // The line height is a quarter more than the size: 20 x 1.25 = 25.
    EXPECT_EQ(mono.lineHeight, 25);
    EXPECT_EQ(textFontFamily(InkTextFont::title), "DMSerifDisplay");
    EXPECT_FALSE(textFontIsVariable(InkTextFont::title));
    EXPECT_EQ(textFontFamily(InkTextFont::serif), "Lora");
    EXPECT_EQ(textFontFamily(InkTextFont::handwriting), "Caveat");
}

class TextBoxLayoutTest : public ::testing::Test {
protected:
    // Layouts are measured with the bundled families, so these must be registered before a test
    // lays out any text.
    void SetUp() override { registerBundledFonts(); }
    InkToolSettings settings;
    // The settings are declared before the controller because members are built in declaration
    // order and the controller takes them in its constructor.
    InkCanvasController controller{"page", std::make_shared<testing::FakeInkPageStore>(), settings, {}, {}};
    TextLayoutCache cache;
};

TEST_F(TextBoxLayoutTest, LayoutsAreReusedUntilTheBoxObjectChanges)
{
    const TextBoxPtr first = box("a", "hello");
    cache.layoutFor(first);
    // The same pointer again must not add to the count.
    cache.layoutFor(first);
    EXPECT_EQ(cache.layoutsMade(), 1);
    PageTextBox recoloured = *first;
    recoloured.colorArgb = 0xFFD32F2F;
    // The id and the text are unchanged, but this is another object, so a second layout is made.
    cache.layoutFor(std::make_shared<const PageTextBox>(recoloured));
    EXPECT_EQ(cache.layoutsMade(), 2);
    cache.layoutFor(box("b", "other"));
    // Only box a is in the list, so the layout of box b has to go and one entry remains.
    cache.pruneTextLayouts({first});
    EXPECT_EQ(cache.size(), 1);
}

TEST_F(TextBoxLayoutTest, LinesAreAQuarterTallerThanTheSizeAndWrapAtTheWidth)
{
    const LaidOutText& two = cache.layoutFor(box("a", "one\ntwo"));
    // One line at size 18 is 18 x 1.25 = 22.5 high, so the line break in the text gives 45.
    EXPECT_DOUBLE_EQ(two.height, 2 * 22.5);
    PageTextBox narrow = *box("b", "many words that cannot fit on one line of this box");
    narrow.width = 80;
    const LaidOutText& wrapped = cache.layoutFor(std::make_shared<const PageTextBox>(narrow));
    // The tolerance turns "greater than" into "at least three lines", 67.5, despite rounding.
    EXPECT_GT(wrapped.height, 3 * 22.5 - 1e-9);
    EXPECT_LE(wrapped.width, 80 + 1e-9);
}

TEST_F(TextBoxLayoutTest, RectanglesAreAtLeast24WideOrEstimatedWithoutALayoutSource)
{
    const TextBoxPtr word = box("a", "i");
    // This must run before the layout source is set: the estimate takes the full box width of 300
    // and 18 x 1.3 = 23.4 for each line.
    EXPECT_EQ(textBoxRect(controller, box("a", "one\ntwo")), QRectF(40, 50, 300, 18 * 1.3 * 2)); // 46.8
    controller.textLayoutSource = &cache;
    const QRectF rect = textBoxRect(controller, word);
    // A single "i" at size 18 is narrower than 24, so the minimum applies, while the height is now
    // the measured 22.5 and no longer the estimated 23.4.
    EXPECT_EQ(rect.width(), 24);
    EXPECT_DOUBLE_EQ(rect.height(), 22.5);
}

TEST_F(TextBoxLayoutTest, PaintingSkipsTheBoxBeingTypedAndReusesLayouts)
{
    const TextBoxPtr shown = box("shown", "Shown");
    const TextBoxPtr typed = box("typed", "Typed");
    controller.setLoadedContent({}, {shown, typed}, {});
    controller.beginTextEdit(*typed, *typed);
    InkViewport viewport;
    viewport.setViewSize(QSizeF(611, 858));
    QImage image(611, 858, QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < 2; ++round) {
        // Clearing the image each round means the pixel check below sees only the second round,
        // the one painted from the reused layout.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintTextBoxes(painter, controller, viewport, cache);
    }
    // One layout after two rounds proves both points: the shown box was laid out once, and the
    // typed box not at all.
    EXPECT_EQ(cache.layoutsMade(), 1);
    EXPECT_EQ(cache.size(), 1);
    bool inked = false;
    // The scan covers x 48 to 127 and y 58 to 87, around the start of the shown text, and stops at
    // the first pixel that is not fully transparent, so it depends on no exact glyph shape.
    for (int y = 50; y < 80 && !inked; ++y) {
        for (int x = 40; x < 120 && !inked; ++x)
            inked = qAlpha(image.pixel(x + 8, y + 8)) > 0;
    }
    EXPECT_TRUE(inked);
    controller.takePendingTextEdit();
}

} // namespace
} // namespace brivane
