// The layer painters: cursor footprints, ruler ticks and angle labels, the photo decode size,
// where the selection's action bar goes, the lasso outline, the cached layer's multiply and
// its sharp part, and the tool icons.

#include "app/ink/ink_ruler.h"
#include "app/ink/layers/canvas_painters.h"
#include "app/ink/layers/ink_layer_raster.h"
#include "app/ink/layers/tests/layer_fixtures.h"
#include "app/notebook/image_decoding.h"
#include "app/notebook/page_image_cache.h"

#include <gtest/gtest.h>

#include <numbers>

namespace brivane {
namespace {

using testing::LayerPage;

// One tool setup and the footprint it should give on screen; an empty `expected` means that the
// tool shows no footprint.
struct CursorCase {
    const char* name;
    InkTool tool;
    // Goes into the pen width, the highlighter width and the eraser radius alike, so the tool
    // picks which of them matters.
    double width;
    double zoom;
    std::optional<QSizeF> expected;
    InkEraserMode eraserMode = InkEraserMode::partial;
};

// The expected sizes come from a few rules. A pen of 2.5 would be 2.5 across at zoom 1 but is
// raised to 3, while at zoom 4 it reaches 10 and needs no minimum. A highlighter is a quarter as
// high as it is wide: 14 gives 3.5, and 8 would give 2 and is raised to 3. The eraser's 8 is a
// radius, so it measures 16 even at zoom 3.
TEST(ToolCursor, FootprintsFollowTheToolWidthAndTheScale)
{
    const CursorCase cases[] = {
        {"pen at least 1.5 in radius", InkTool::pen, 2.5, 1, QSizeF(3, 3)},
        {"pen zoomed", InkTool::pen, 2.5, 4, QSizeF(10, 10)},
        {"highlighter 14", InkTool::highlighter, 14, 1, QSizeF(14, 3.5)},
        {"highlighter 8: at least 3 high", InkTool::highlighter, 8, 1, QSizeF(8, 3)},
        {"highlighter at least 4 wide", InkTool::highlighter, 2, 1, QSizeF(4, 3)},
        {"eraser keeps its size on screen", InkTool::eraser, 8, 3, QSizeF(16, 16)},
        {"lasso eraser", InkTool::eraser, 8, 1, std::nullopt, InkEraserMode::lasso},
        {"text", InkTool::text, 0, 1, std::nullopt},
        {"hand", InkTool::hand, 0, 1, std::nullopt},
    };
    for (const CursorCase& c : cases) {
        // A fresh page per case, so that no setting carries over from the case before.
        LayerPage page;
        page.viewport.zoom = c.zoom;
        page.settings.tool = c.tool;
        page.settings.penWidth = c.width;
        page.settings.highlighterWidth = c.width;
        page.settings.eraserRadius = c.width;
        page.settings.eraserMode = c.eraserMode;
        const std::optional<QRectF> rect = toolCursorRect(QPointF(100, 50), page.settings, page.viewport);
        // Has to be an ASSERT: the checks below dereference `expected` and rely on both being
        // present or absent together.
        ASSERT_EQ(rect.has_value(), c.expected.has_value()) << c.name;
        if (rect) {
            EXPECT_NEAR(rect->width(), c.expected->width(), 1e-9) << c.name;
            EXPECT_NEAR(rect->height(), c.expected->height(), 1e-9) << c.name;
            EXPECT_EQ(rect->center(), QPointF(100, 50)) << c.name;
        }
    }
    // Without a pointer position there is nothing to draw, whatever the tool.
    LayerPage page;
    EXPECT_FALSE(toolCursorRect(std::nullopt, page.settings, page.viewport));
}

// The ruler runs from 0 to 170 mm. Below 3 pixels per millimetre there is a tick every 5 mm, which
// makes 170 / 5 + 1 = 35; from 3 on there is one per millimetre, 171 in total. Tens are 6 long,
// the fives between them 4 and the rest 2.
TEST(Ruler, MillimetreTicksNeedThreePixelsPerMillimetre)
{
    const std::vector<RulerTick> coarse = rulerTicks(2.9);
    EXPECT_EQ(coarse.size(), 35u);
    for (const RulerTick& tick : coarse)
        EXPECT_EQ(tick.length, tick.millimetre % 10 == 0 ? 6 : 4) << tick.millimetre;

    const std::vector<RulerTick> fine = rulerTicks(3);
    // Stops the test on a wrong count, because the lines below index up to 170. In the fine list a
    // tick's index is also its millimetre.
    ASSERT_EQ(fine.size(), 171u);
    EXPECT_EQ(fine[0].length, 6);
    EXPECT_EQ(fine[1].length, 2);
    EXPECT_EQ(fine[5].length, 4);
    EXPECT_EQ(fine[170].millimetre, 170);
}

// A ruler turned by half a circle lies the same way, so angles fold into 0 to 179. For example
// -0.5 radians is -28.65 degrees, plus 180 is 151.35, which rounds to 151. Rounding comes before
// the last fold: 179.6 becomes 180 and therefore 0, while 179.4 stays 179.
TEST(Ruler, AngleLabelsAreWholeDegreesFrom0To179)
{
    const std::pair<double, const char*> cases[] = {
        {-0.5, "151"},
        {std::numbers::pi, "0"},
        {0, "0"},
        {std::numbers::pi / 4, "45"},
        {-std::numbers::pi / 2, "90"},
        {3 * std::numbers::pi / 2, "90"},
        {179.6 * std::numbers::pi / 180, "0"},
        {179.4 * std::numbers::pi / 180, "179"},
    };
    for (const auto& [angle, degrees] : cases)
        EXPECT_EQ(rulerAngleLabel(angle), QString::fromLatin1(degrees) + QChar(0x00B0)) << angle;
}

// Ties `paintRuler` to `rulerRectInView`: a pixel painted beyond that rectangle would be left
// behind by a repaint that is limited to it. The tilt of 0.3 radians makes the bounding box differ
// from the body, so an untilted rectangle would not pass.
TEST(Ruler, PaintsItsBodyWhereItsRectangleSays)
{
    LayerPage page;
    InkRuler ruler;
    ruler.centre = QPointF(300, 400);
    ruler.angle = 0.3;
    QImage canvas(611, 858, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&canvas);
        paintRuler(painter, ruler, page.viewport, RulerColors{Qt::white, Qt::gray, Qt::black});
    }
    // Rounded outwards, so that antialiased pixels on a fractional edge still count as inside.
    const QRect covers = rulerRectInView(ruler, page.viewport).toAlignedRect();
    int inside = 0, outside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            (covers.contains(x, y) ? inside : outside) += qAlpha(canvas.pixel(x, y)) > 0;
    // Far below the full body of about 36,000 pixels, which leaves room for changes to the ruler's
    // look; the check is that a body is there at all.
    EXPECT_GT(inside, 20000); // about 510 x 71 points of body
    EXPECT_EQ(outside, 0);
    EXPECT_GT(qAlpha(canvas.pixel(300, 400)), 200);
}

// The shorter side follows in proportion: 4000 x 3000 becomes 2048 wide and 3000 * 2048 / 4000 =
// 1536 high. It does not drop below one pixel, as 1 x 5000 shows, where the width would come to
// 0.41. A photo that already fits, like 2048 x 100, keeps its size.
TEST(PhotoDecodeSize, TheLongerSideIsAtMost2048Pixels)
{
    const std::pair<QSize, QSize> cases[] = {
        {{4000, 3000}, {2048, 1536}}, {{3000, 1}, {2048, 1}}, {{2048, 100}, {2048, 100}}, {{1, 5000}, {1, 2048}}};
    for (const auto& [natural, decoded] : cases)
        EXPECT_EQ(longestSideRule(kMaxPagePhotoSide)(natural), decoded) << natural.width() << "x" << natural.height();
}

// Vertically, the bar's bottom goes 10 above the target: 200 - 10 - 40 = 150. With the target's
// top at 20 that would be -30, so the bar moves to 19 below the bottom edge, 120 + 19 = 139. In a
// canvas 200 high a target ending at 180 would put it at 199, where 40 more do not fit, and it
// ends up 6 inside the target's top, at 26.
TEST(SelectionActions, TheBarSitsAboveTheFrameElseBelowItsHandleElseInsideItsTop)
{
    // Horizontally, the bar is centred on the target and then kept 6 from the canvas edges. A
    // target centred on 810 would start it at 710, which is cut to 800 - 200 - 6 = 594. When the
    // bar is wider than the canvas both limits cannot hold, and the left one wins with 6.
    const QSizeF bar(200, 40);
    struct Case {
        const char* name;
        QSizeF available;
        QRectF target;
        QPointF expected;
    } cases[] = {
        {"above, centred", {800, 600}, {300, 200, 200, 100}, {300, 150}},
        {"near the top: below the scale handle", {800, 600}, {300, 20, 200, 100}, {300, 139}},
        {"near top and bottom: inside the top", {800, 200}, {300, 20, 200, 160}, {300, 26}},
        {"near the left edge", {800, 600}, {-50, 200, 100, 50}, {6, 150}},
        {"near the right edge", {800, 600}, {760, 200, 100, 50}, {594, 150}},
        {"wider than the canvas", {150, 600}, {0, 200, 100, 50}, {6, 150}},
        {"taller than the canvas", {800, 30}, {300, 0, 200, 30}, {300, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeSelectionActions(c.available, bar, c.target), c.expected) << c.name;
}

// A dash is 6 long and a gap 4. The 100 long contour gives dashes starting at 0, 10 and so on up
// to 90; the 25 long one gives 0 to 6, 10 to 16 and 20 to 25, its last dash cut off where the
// contour ends.
TEST(DashedPath, DashesSixLongEveryTenAlongEachContour)
{
    QPainterPath line(QPointF(0, 0));
    line.lineTo(100, 0);
    line.moveTo(0, 50);
    line.lineTo(25, 50);
    // A dash is a subpath of its own, so the polygons can be counted and indexed as dashes, in
    // contour order.
    const QList<QPolygonF> dashes = dashedPath(line).toSubpathPolygons();
    ASSERT_EQ(dashes.size(), 13); // 10 on the first contour, 3 on the second
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(dashes[i].first().x(), 10 * i, 1e-9);
        EXPECT_NEAR(dashes[i].last().x(), 10 * i + 6, 1e-9);
    }
    EXPECT_NEAR(dashes[12].first().x(), 20, 1e-9);
    EXPECT_NEAR(dashes[12].last().x(), 25, 1e-9);

    // The first dash uses 4 of its 6 along the top and the other 2 down the side, so it ends at
    // (4, 2) and keeps the corner as a point of its own instead of cutting across.
    QPainterPath corner(QPointF(0, 0)); // a dash bends round a corner
    corner.lineTo(4, 0);
    corner.lineTo(4, 8);
    const QPolygonF first = dashedPath(corner).toSubpathPolygons().first();
    // An ASSERT, because a dash without the corner point would have just two entries to index.
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[1], QPointF(4, 0));
    EXPECT_EQ(first[2], QPointF(4, 2));
}

// Paints the overlay of the page's controller onto a transparent canvas, so that a pixel's alpha
// tells whether the overlay touched it. Blue is passed as the normal colour and red as the danger
// colour.
class GestureOverlayTest : public ::testing::Test {
protected:
    LayerPage page;
    QImage canvas{300, 200, QImage::Format_ARGB32_Premultiplied};

    void paint()
    {
        // Clearing first makes the picture show the current gesture alone, even when a test paints
        // more than once.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintGestureOverlay(painter, page.controller, page.viewport, Qt::blue, Qt::red);
    }
    // Counts pixels with even the faintest coverage, so a result of zero means that nothing was
    // drawn.
    int painted() const
    {
        int count = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                count += qAlpha(canvas.pixel(x, y)) > 0;
        return count;
    }
};

// Two points enclose no area, yet the line between them must show while the lasso is being
// started. The pixel 4 below the line and the one 4 left of its start must stay clear, which
// bounds the pen's thickness and its end.
TEST_F(GestureOverlayTest, ALassoOfOnePointDrawsNothingAndOfTwoADegenerateOutline)
{
    page.controller.lassoPoints = {QPointF(100, 100)};
    paint();
    EXPECT_EQ(painted(), 0);

    page.controller.lassoPoints = {QPointF(100, 100), QPointF(200, 100)};
    page.controller.lassoErases = true;
    paint();
    EXPECT_GT(qAlpha(canvas.pixel(150, 100)), 100);
    EXPECT_EQ(canvas.pixelColor(150, 100).red(), 255) << "an erasing lasso is drawn in the danger colour";
    EXPECT_EQ(qAlpha(canvas.pixel(150, 104)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(96, 100)), 0);
}

// Both gestures are stored in page points and shown at zoom 2. The eraser at (50, 50) with radius
// 10 is therefore a circle around (100, 100) with radius 20.
TEST_F(GestureOverlayTest, TheEraserCircleAndTheLiveStroke)
{
    page.controller.eraserPosition = QPointF(50, 50);
    page.controller.eraserRadius = 10;
    page.viewport.zoom = 2;
    paint();
    // The disc inside is a faint fill of alpha 34; the pixel at 119, just inside the edge at 120,
    // must be stronger because the ring lies there.
    EXPECT_EQ(qAlpha(canvas.pixel(100, 100)), 34);
    EXPECT_EQ(qAlpha(canvas.pixel(100, 125)), 0); // radius 20 pixels at zoom 2
    EXPECT_GT(qAlpha(canvas.pixel(100, 119)), 34);

    page.controller.eraserPosition.reset();
    // From (10, 20) to (60, 20) the stroke shows at y 40 between x 20 and 120. Its width of 4
    // becomes about 8 pixels, so (70, 40) is solid and (70, 50) is clear.
    page.controller.live.points = std::vector<InkPoint>{{10, 20, 0.5, 0}, {60, 20, 0.5, 10}};
    page.controller.live.tool = InkTool::pen;
    page.controller.live.penType = InkPenType::ballpoint;
    page.controller.live.width = 4;
    page.controller.live.colorArgb = 0xFF000000;
    paint();
    EXPECT_EQ(qAlpha(canvas.pixel(70, 40)), 255);
    EXPECT_EQ(qAlpha(canvas.pixel(70, 50)), 0);
}

// A raster of one flat colour for `rect`. The sizes are cut to whole pixels, so callers pass a
// rectangle and scale whose product is whole. The last members stay empty, which leaves no list of
// inked tiles and so has the whole bitmap drawn.
InkLayerRaster filled(QRectF rect, double scale, QColor color)
{
    QImage image(int(rect.width() * scale), int(rect.height() * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return InkLayerRaster{image, rect, scale, nullptr, {}, {}};
}

// Multiplying yellow with grey 128 keeps red and green at 128 and takes blue to 0; without
// multiplying, the opaque yellow replaces the grey. The pixel at x 600 lies beyond the page's
// width of 595 and must keep its grey in both modes.
TEST(StrokeLayer, TheHighlighterLayerMultipliesAndTheSharpPartReplacesTheBase)
{
    LayerPage page;
    QImage canvas(611, 858, QImage::Format_ARGB32_Premultiplied);
    const InkLayerRaster yellow = filled(QRectF(0, 0, 595, 842), 1, QColor(255, 255, 0));
    for (bool multiply : {true, false}) {
        canvas.fill(QColor(128, 128, 128));
        QPainter painter(&canvas);
        paintStrokeLayer(painter, &yellow, nullptr, page.viewport, multiply);
        painter.end();
        EXPECT_EQ(canvas.pixelColor(100, 100), multiply ? QColor(128, 128, 0) : QColor(255, 255, 0));
        EXPECT_EQ(canvas.pixelColor(600, 100), QColor(128, 128, 128)) << "drawn outside the page";
    }

    page.viewport.zoom = 2;
    const InkLayerRaster base = filled(QRectF(0, 0, 595, 842), 1, Qt::red);
    // The sharp raster covers page points 0 to 100, which is 0 to 200 on screen at zoom 2. It is
    // transparent on purpose: at (150, 150) the white canvas must show, because the red base may
    // not be drawn beneath it. The two pixels at 250 lie outside it, one to the right and one
    // below, and get the base.
    const InkLayerRaster sharp = filled(QRectF(0, 0, 100, 100), 2, Qt::transparent);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    paintStrokeLayer(painter, &base, &sharp, page.viewport, false);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(150, 150), QColor(Qt::white)) << "the base shows through the sharp part";
    EXPECT_EQ(canvas.pixelColor(250, 150), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(150, 250), QColor(Qt::red));
}

// Skipping tiles without ink is purely a saving. A transparent pixel leaves the backdrop unchanged
// when it is multiplied in, so leaving it out must give an identical image.
TEST(StrokeLayer, DrawingOnlyTheInkedTilesLooksTheSameAsDrawingEverything)
{
    LayerPage page;
    page.viewport.pan = QPointF(287.5, 8.25); // half pixels: the bitmap is still copied at whole ones
    const auto strokes = testing::listOf({
        testing::lineStroke("a", {40, 40}, {300, 60}, InkTool::highlighter, 0x80FFFF00, 14),
        testing::lineStroke("b", {100, 500}, {120, 700}, InkTool::highlighter, 0x8000EEFF, 20),
    });
    std::optional<InkLayerRaster> tiled = paintStrokeRaster(std::nullopt, strokes, QRectF(0, 0, 595, 842), 1);
    ASSERT_TRUE(tiled);
    EXPECT_FALSE(tiled->inked.isEmpty());
    // The lower stroke ends at y 700 and is 20 wide, so the tiles can stop well before the page's
    // end at 842.
    EXPECT_LT(tiled->inked.boundingRect().height(), 842) << "the empty bottom is no tile";
    InkLayerRaster whole = *tiled;
    // An empty region means that the tiles are not known, and the whole bitmap is drawn.
    whole.inked = QRegion();

    auto render = [&](const InkLayerRaster& raster) {
        QImage canvas(900, 860, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(200, 120, 60));
        QPainter painter(&canvas);
        for (int y = 0; y < 860; y += 7)
            painter.fillRect(0, y, 900, 2, QColor(40, 80, 160)); // something to multiply with
        paintStrokeLayer(painter, &raster, nullptr, page.viewport, true);
        return canvas;
    };
    // Compared without a tolerance: at a half pixel pan, a tile placed or filtered differently
    // from the whole bitmap would show up here.
    EXPECT_EQ(render(*tiled), render(whole));
}

// The flag in a case says whether the ink colour must appear. The eraser is drawn but has no ink
// in it, so `showsInk` is false there for another reason than for text and hand, which leave the
// icon blank.
TEST(ToolIcons, EveryDrawingToolShowsItsInkColourAndTextAndHandDrawNothing)
{
    const std::tuple<InkTool, InkPenType, bool> cases[] = {
        {InkTool::pen, InkPenType::fountain, true},     {InkTool::pen, InkPenType::ballpoint, true},
        {InkTool::pen, InkPenType::marker, true},       {InkTool::highlighter, InkPenType::fountain, true},
        {InkTool::eraser, InkPenType::fountain, false}, {InkTool::lasso, InkPenType::fountain, true},
        {InkTool::text, InkPenType::fountain, false},   {InkTool::hand, InkPenType::fountain, false},
    };
    std::vector<QImage> drawn;
    for (const auto& [tool, type, showsInk] : cases) {
        QImage icon(56, 56, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        paintToolIcon(painter, QRectF(0, 0, 56, 56), tool, type, QColor(0, 200, 0), QColor(40, 40, 40), Qt::blue);
        painter.end();
        int painted = 0, ink = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                painted += qAlpha(icon.pixel(x, y)) > 0;
                // An exact match, alpha included, so antialiased edge pixels do not count and the
                // ink needs at least one fully covered pixel.
                ink += icon.pixelColor(x, y) == QColor(0, 200, 0);
            }
        const bool draws = tool != InkTool::text && tool != InkTool::hand;
        EXPECT_EQ(painted > 0, draws) << enumName(inkToolNames, tool).toStdString();
        EXPECT_EQ(ink > 0, showsInk) << enumName(inkToolNames, tool).toStdString() << " " << int(type);
        // Blank icons are left out, because text and hand would compare as equal below.
        if (draws)
            drawn.push_back(icon);
    }
    // Compares the six drawn icons pairwise, 15 pairs in all, so that two tools cannot end up with
    // the same picture.
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_NE(drawn[i], drawn[j]) << i << " and " << j << " look the same";
}

// The ring's red occurs in none of the other colours passed in, so finding it proves an outline.
// The run without a ring checks that it is absent by default, and the run with one that the ink is
// not covered up by it.
TEST(ToolIcons, AnInkOutlineRingsTheInkPartsAndLeavesTheirColourInside)
{
    const QColor ink(0, 200, 0), body(40, 40, 40), ring(220, 0, 0);
    const std::pair<InkTool, InkPenType> cases[] = {
        {InkTool::pen, InkPenType::fountain},   {InkTool::pen, InkPenType::ballpoint},
        {InkTool::pen, InkPenType::marker},     {InkTool::highlighter, InkPenType::fountain},
        {InkTool::lasso, InkPenType::fountain},
    };
    for (const auto& [tool, type] : cases) {
        SCOPED_TRACE(enumName(inkToolNames, tool).toStdString() + " " + std::to_string(int(type)));
        for (bool ringed : {false, true}) {
            QImage icon(56, 56, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::transparent);
            QPainter painter(&icon);
            paintToolIcon(painter, QRectF(0, 0, 56, 56), tool, type, ink, body, Qt::blue,
                          ringed ? std::optional<QColor>(ring) : std::nullopt);
            painter.end();
            int inked = 0, rung = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) {
                    inked += icon.pixelColor(x, y) == ink;
                    rung += icon.pixelColor(x, y) == ring;
                }
            EXPECT_GT(inked, 0) << ringed;
            EXPECT_EQ(rung > 0, ringed);
        }
    }
    // A near-black ink against a dark blue gets the outline colour offered, here white; a strong
    // red against a near-white stands out by itself and gets none.
    EXPECT_EQ(inkOutlineFor(QColor(0x1F, 0x1F, 0x1F), QColor(0x25, 0x2A, 0x49), Qt::white), QColor(Qt::white));
    EXPECT_EQ(inkOutlineFor(QColor(0xD3, 0x2F, 0x2F), QColor(0xFC, 0xF9, 0xF6), Qt::black), std::nullopt);
}

} // namespace
} // namespace brivane
