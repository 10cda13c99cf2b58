// The ink layers' bitmaps: appended strokes are drawn over the old bitmap, removals repaint
// only their area (or everything when that is most of it), the sharp zoomed bitmap appears
// from 1.25 times the fit scale and covers only what is visible, and a lecture replay fades
// the strokes it has not reached yet.

#include "app/ink/layers/ink_layer_raster.h"
#include "app/ink/layers/tests/layer_fixtures.h"
#include "app/ink/playback_binding.h"
#include "app/notebook/stroke_painter.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::alphaAt;
using testing::LayerPage;
using testing::lineStroke;
using testing::listOf;

// Checks ink painting at two levels. The StrokeRaster tests pass paintStrokeRaster its own
// previous result together with a new stroke list, so each call can build on the bitmap of the one
// before. The InkLayerTest cases call build on an InkLayerState again and again while the page's
// strokes, the viewport or the playback change, then look at its base and zoomed bitmaps. State
// carries over from step to step, so the order within a test matters. Single alpha values show
// where ink lies, and planted red pixels show which parts of a bitmap were left alone.
const QRectF kArea(0, 0, 200, 100);
// Pixels per page point: the 200 x 100 area becomes 400 x 200 pixels, and a line at page y 60 is
// looked up at pixel row 120.
constexpr double kScale = 2;

// A pixel (page point times the scale) marked opaque red: it survives only where the bitmap
// was neither cleared nor drawn again.
void mark(InkLayerRaster& raster, QPointF pagePoint)
{
    raster.image.setPixelColor((pagePoint * kScale).toPoint(), Qt::red);
}
bool marked(const InkLayerRaster& raster, QPointF pagePoint)
{
    return raster.image.pixelColor((pagePoint * kScale).toPoint()) == QColor(Qt::red);
}

TEST(StrokeRaster, AppendingDrawsOnlyTheNewStrokesOverTheOldBitmap)
{
    const StrokePtr a = lineStroke("a", {10, 10}, {60, 10});
    const StrokePtr b = lineStroke("b", {10, 60}, {60, 60});
    const auto first = listOf({a});
    std::optional<InkLayerRaster> raster = paintStrokeRaster(std::nullopt, first, kArea, kScale);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->image.size(), QSize(400, 200));
    EXPECT_EQ(alphaAt(raster->image, 70, 20), 255);
    // Pixel (70, 120) is page point (35, 60), where stroke b will run; it has to be empty now for
    // the later 255 to mean anything.
    EXPECT_EQ(alphaAt(raster->image, 70, 120), 0);

    // The same list again: the very same bitmap.
    const qint64 key = raster->image.cacheKey();
    // The raster is moved in and the result assigned back, so the bitmap has one owner throughout.
    // A QImage's cache key changes when its pixels are altered, so an equal key means nothing was
    // painted. This has to be checked before mark(), which writes a pixel itself.
    raster = paintStrokeRaster(std::move(raster), first, kArea, kScale);
    EXPECT_EQ(raster->image.cacheKey(), key);

    mark(*raster, {150, 90}); // far from both strokes
    const auto second = listOf({a, b});
    raster = paintStrokeRaster(std::move(raster), second, kArea, kScale);
    ASSERT_TRUE(raster);
    EXPECT_TRUE(marked(*raster, {150, 90})) << "the old bitmap was redrawn instead of drawn over";
    EXPECT_EQ(alphaAt(raster->image, 70, 20), 255);
    EXPECT_EQ(alphaAt(raster->image, 70, 120), 255);
    // The raster carries the list it shows, which is what the next call has to start from.
    EXPECT_EQ(raster->strokes, second);
}

TEST(StrokeRaster, ErasingASmallStrokeRepaintsOnlyItsBoundsAndErasingMostRedrawsAll)
{
    const StrokePtr small = lineStroke("small", {20, 20}, {30, 20});       // bounds 18..32 x 18..22
    const StrokePtr crossing = lineStroke("crossing", {0, 23}, {200, 23}); // runs through them
    // 90 wide around y 70, so it reaches from y 25 past the bottom edge: about three quarters of
    // the area. All three marks lie above y 25, outside this stroke.
    const StrokePtr wide = lineStroke("wide", {20, 70}, {180, 70}, InkTool::pen, 0xFF000000, 90);
    std::optional<InkLayerRaster> raster =
        paintStrokeRaster(std::nullopt, listOf({small, crossing, wide}), kArea, kScale);
    ASSERT_TRUE(raster);
    // Lands on pixel row 32, while the small stroke's bounds start at row 36. The gap leaves room
    // for a cleared area rounded outwards by a pixel.
    mark(*raster, {25, 16}); // just above the small stroke's bounds
    mark(*raster, {24, 19}); // inside them
    mark(*raster, {190, 5}); // far away

    raster = paintStrokeRaster(std::move(raster), listOf({crossing, wide}), kArea, kScale);
    ASSERT_TRUE(raster);
    EXPECT_FALSE(marked(*raster, {24, 19})) << "the erased stroke's area was not cleared";
    EXPECT_EQ(alphaAt(raster->image, 50, 40), 0) << "the erased stroke is still there";
    EXPECT_TRUE(marked(*raster, {25, 16}));
    EXPECT_TRUE(marked(*raster, {190, 5})) << "more than the erased stroke's area was repainted";
    // Row 43 is page y 21.5: inside the cleared 18..22 and also under the crossing line at y 23.
    // Clearing takes that line's pixels too, so strokes that stay must be painted again within the
    // area.
    EXPECT_EQ(alphaAt(raster->image, 50, 43), 255) << "a stroke crossing the cleared area lost its pixels";

    // The wide stroke's bounds cover most of the bitmap: everything is drawn again.
    raster = paintStrokeRaster(std::move(raster), listOf({crossing}), kArea, kScale);
    ASSERT_TRUE(raster);
    // Clearing just the wide stroke's bounds, from y 25 down, would have kept both marks. Their
    // loss is what tells a full redraw from a partial one.
    EXPECT_FALSE(marked(*raster, {190, 5}));
    EXPECT_FALSE(marked(*raster, {25, 16}));
    EXPECT_EQ(alphaAt(raster->image, 300, 46), 255);
    EXPECT_EQ(alphaAt(raster->image, 300, 140), 0);
}

TEST(StrokeRaster, NoStrokesOrNoAreaGiveNoBitmap)
{
    const StrokePtr a = lineStroke("a", {10, 10}, {60, 10});
    EXPECT_FALSE(paintStrokeRaster(std::nullopt, listOf({}), kArea, kScale));
    EXPECT_FALSE(paintStrokeRaster(std::nullopt, nullptr, kArea, kScale));
    EXPECT_FALSE(paintStrokeRaster(std::nullopt, listOf({a}), QRectF(0, 0, 0, 0), kScale));
    auto raster = paintStrokeRaster(std::nullopt, listOf({a}), kArea, kScale);
    // Unlike the calls above, this one starts from an existing bitmap: losing the last stroke must
    // give no raster, not an empty image.
    EXPECT_FALSE(paintStrokeRaster(std::move(raster), listOf({}), kArea, kScale));
}

TEST(StrokeRaster, AStrokeReplacedUnderItsIdIsRepaintedAtItsNewPlace)
{
    const StrokePtr a = lineStroke("a", {10, 10}, {60, 10});
    std::optional<InkLayerRaster> raster = paintStrokeRaster(std::nullopt, listOf({a}), kArea, kScale);
    // Same id, different stroke object. Comparing lists by id alone would find no change and leave
    // the ink at y 10.
    const StrokePtr moved = lineStroke("a", {10, 80}, {60, 80});
    raster = paintStrokeRaster(std::move(raster), listOf({moved}), kArea, kScale);
    EXPECT_EQ(alphaAt(raster->image, 70, 20), 0);
    EXPECT_EQ(alphaAt(raster->image, 70, 160), 255);
}

TEST(StrokeRaster, AMarkersMitredCornerIsClearedWithItsStroke)
{
    // A sharp corner: the square-capped, mitred marker line reaches past half its width.
    InkStroke s = *lineStroke("m", {40, 20}, {100, 40}, InkTool::pen, 0xFF000000, 8);
    const std::vector<InkPoint> corner{{40, 20, 0.5, 0}, {100, 40, 0.5, 10}, {40, 60, 0.5, 20}};
    s.points = InkPoints(std::span<const InkPoint>(corner));
    s.penType = InkPenType::marker;
    const StrokePtr marker = std::make_shared<const InkStroke>(s);
    const StrokePtr keep = lineStroke("k", {150, 90}, {190, 90});
    // Widens the plain stroke bounds to the area the painting covers. With the narrower bounds,
    // the tip of the corner could stay behind after the removal.
    const StrokeBounds bounds = [](const StrokePtr& stroke) {
        return paintedStrokeArea(*stroke, strokeBounds(*stroke));
    };
    std::optional<InkLayerRaster> raster =
        paintStrokeRaster(std::nullopt, listOf({marker, keep}), kArea, kScale, bounds);
    raster = paintStrokeRaster(std::move(raster), listOf({keep}), kArea, kScale, bounds);
    // Counts inked pixels left of column 260, page x 130. The kept stroke starts at x 150, so any
    // ink here is the marker's. The corner's angle is about 36.9 degrees, so a full mitre would
    // reach 4 / sin(18.4°), some 12.6 points, past x 100: about column 225, well inside the range.
    int left = 0;
    for (int y = 0; y < raster->image.height(); ++y)
        for (int x = 0; x < 260; ++x)
            left += alphaAt(raster->image, x, y) > 0;
    EXPECT_EQ(left, 0);
}

class InkLayerTest : public ::testing::Test {
protected:
    LayerPage page;
    // The flag selects the strokes a layer takes: false for pen strokes, true for highlighter
    // strokes.
    InkLayerState pen{false};
    InkLayerState highlighter{true};

    void load(std::vector<StrokePtr> strokes) { page.controller.setLoadedContent(std::move(strokes), {}, {}); }
};

TEST_F(InkLayerTest, APageWithoutStrokesHasNoBitmaps)
{
    load({});
    EXPECT_FALSE(pen.build(page.controller, page.viewport, nullptr, 1));
    EXPECT_EQ(pen.base(), nullptr);
    EXPECT_EQ(pen.zoomed(), nullptr);
}

TEST_F(InkLayerTest, EachLayerKeepsItsOwnStrokesAndItsListWhileThoseDoNotChange)
{
    const StrokePtr yellow = lineStroke("h", {10, 10}, {90, 10}, InkTool::highlighter, 0x80FFFF00, 14);
    load({yellow, lineStroke("p", {10, 40}, {90, 40})});
    pen.build(page.controller, page.viewport, nullptr, 1);
    highlighter.build(page.controller, page.viewport, nullptr, 1);
    ASSERT_NE(highlighter.base(), nullptr);
    ASSERT_EQ(highlighter.base()->strokes->size(), 1u);
    EXPECT_EQ(highlighter.base()->strokes->front(), yellow);
    const StrokeList before = highlighter.base()->strokes;

    InkEdit edit;
    edit.strokesAdded.push_back(lineStroke("q", {10, 70}, {90, 70}));
    page.controller.recordInkEdit(edit);
    // The edit adds a pen stroke only, so the highlighter layer reports no changed area and must
    // keep the list it already has.
    EXPECT_FALSE(highlighter.build(page.controller, page.viewport, nullptr, 1)) << "nothing changed for it";
    EXPECT_EQ(highlighter.base()->strokes, before);
    const std::optional<QRectF> changed = pen.build(page.controller, page.viewport, nullptr, 1);
    ASSERT_TRUE(changed);
    // For an added stroke the reported area is that stroke's bounds, in page points, and not the
    // whole page.
    EXPECT_EQ(*changed, page.controller.boundsOf(edit.strokesAdded.front()));
    EXPECT_EQ(pen.base()->strokes->size(), 2u);
}

TEST_F(InkLayerTest, TheSharpBitmapStartsAtOneAndAQuarterTimesTheFitScaleAndCoversTheVisiblePart)
{
    load({lineStroke("a", {10, 10}, {500, 700})});
    page.viewport.zoom = 1.2;
    pen.build(page.controller, page.viewport, nullptr, 1);
    ASSERT_NE(pen.base(), nullptr);
    EXPECT_EQ(pen.base()->rect, QRectF(0, 0, 595, 842));
    // The base bitmap follows the fit scale, not the zoom: it stays at 1.0 although the view is
    // zoomed to 1.2.
    EXPECT_DOUBLE_EQ(pen.base()->scale, 1.0);
    EXPECT_EQ(pen.zoomed(), nullptr);

    page.viewport.zoom = 1.25;
    EXPECT_TRUE(pen.build(page.controller, page.viewport, nullptr, 1));
    ASSERT_NE(pen.zoomed(), nullptr);
    EXPECT_DOUBLE_EQ(pen.zoomed()->scale, 1.25);
    // The view is 611 x 858; at 1.25 pixels per point it shows 488.8 x 686.4 points, which gives
    // an image of exactly the view's size.
    EXPECT_NEAR(pen.zoomed()->rect.width(), 611 / 1.25, 1e-9);
    EXPECT_NEAR(pen.zoomed()->rect.height(), 858 / 1.25, 1e-9);
    EXPECT_EQ(pen.zoomed()->image.size(), QSize(611, 858));

    // While the view moves the sharp bitmap stays put; strokes still come in.
    page.viewport.interacting = true;
    page.viewport.pan = QPointF(-100, -100);
    const QRectF held = pen.zoomed()->rect;
    InkEdit edit;
    edit.strokesAdded.push_back(lineStroke("b", {20, 20}, {80, 20}));
    page.controller.recordInkEdit(edit);
    pen.build(page.controller, page.viewport, nullptr, 1);
    EXPECT_EQ(pen.zoomed()->rect, held);
    EXPECT_EQ(pen.zoomed()->strokes->size(), 2u);
    page.viewport.interacting = false;
    pen.build(page.controller, page.viewport, nullptr, 1);
    // Once the interaction ends, the next build moves the bitmap to the view: a pan of -100 at
    // scale 1.25 puts page x 80 at the left edge.
    EXPECT_NEAR(pen.zoomed()->rect.left(), 80, 1e-9);

    page.viewport.zoom = 1;
    pen.build(page.controller, page.viewport, nullptr, 1);
    EXPECT_EQ(pen.zoomed(), nullptr);
}

TEST_F(InkLayerTest, TheBaseBitmapFollowsTheDeviceRatioUpTo4096PixelsOnItsLongSide)
{
    load({lineStroke("a", {10, 10}, {500, 700})});
    pen.build(page.controller, page.viewport, nullptr, 2);
    EXPECT_EQ(pen.base()->image.size(), QSize(1190, 1684));
    page.viewport.viewSize = QSizeF(2400, 3400); // fit 4.0, 8 pixels per point at ratio 2
    pen.build(page.controller, page.viewport, nullptr, 2);
    // Uncapped, the height would be 842 x 8 = 6736 pixels. At 4096 the base has only about 4.9
    // pixels per point, too few for this view.
    EXPECT_EQ(pen.base()->image.height(), 4096);
    EXPECT_NE(pen.zoomed(), nullptr) << "beyond the cap the sharp bitmap takes over already at zoom 1";
}

TEST_F(InkLayerTest, AReplayFadesStrokesItHasNotReachedAndRestoresThemWhenPassed)
{
    auto linked = [](const QString& id, double y, QString recording, int atMs) {
        InkStroke s = *lineStroke(id, {10, y}, {90, y}, InkTool::pen, 0xFF112233);
        s.audioLink = StrokeAudioLink{std::move(recording), std::chrono::milliseconds(atMs)};
        return std::make_shared<const InkStroke>(std::move(s));
    };
    const StrokePtr early = linked("early", 10, "rec", 500);
    const StrokePtr late = linked("late", 40, "rec", 2000);
    const StrokePtr other = linked("other", 70, "another", 9000);
    // The third stroke is linked to another recording, so this replay must not fade it, although
    // its time of 9000 lies after the position.
    load({early, late, other});
    PlaybackBinding playback;
    playback.recordingId = "rec";
    playback.position = std::chrono::milliseconds(1000);
    // The binding is filled by hand, so the count has to be kept in step with the position: at
    // 1000 ms only the stroke at 500 has been passed.
    playback.passedCount = 1;

    pen.build(page.controller, page.viewport, &playback, 1);
    const StrokeList shown = pen.base()->strokes;
    ASSERT_EQ(shown->size(), 3u);
    EXPECT_EQ((*shown)[0], early);
    EXPECT_EQ((*shown)[2], other);
    // Held on to so that the step back in time below can check for this very object, not just an
    // equal one.
    const StrokePtr faded = (*shown)[1];
    EXPECT_NE(faded, late);
    EXPECT_EQ(quint32(faded->colorArgb), 0x2E112233u); // 255 x 0.18 = 45.9 -> 46
    EXPECT_EQ(alphaAt(pen.base()->image, 50, 40), 46);
    EXPECT_EQ(alphaAt(pen.base()->image, 50, 10), 255);

    playback.position = std::chrono::milliseconds(2500);
    playback.passedCount = 2;
    ASSERT_TRUE(pen.build(page.controller, page.viewport, &playback, 1));
    EXPECT_EQ((*pen.base()->strokes)[1], late);
    EXPECT_EQ(alphaAt(pen.base()->image, 50, 40), 255);

    playback.position = std::chrono::milliseconds(100);
    playback.passedCount = 0;
    pen.build(page.controller, page.viewport, &playback, 1);
    EXPECT_EQ((*pen.base()->strokes)[1], faded) << "the faded copy is made once per stroke";
    // Going from 255 down to 46 works only if the old pixels are cleared first; drawing a faint
    // stroke over an opaque one would leave 255.
    EXPECT_EQ(alphaAt(pen.base()->image, 50, 10), 46);

    // The stroke replaced under its id (moved down): its faded copy follows it.
    const StrokePtr movedLate = linked("late", 55, "rec", 2000);
    page.controller.setCanvasStrokes({early, movedLate, other});
    pen.build(page.controller, page.viewport, &playback, 1);
    EXPECT_EQ(alphaAt(pen.base()->image, 50, 40), 0);
    EXPECT_EQ(alphaAt(pen.base()->image, 50, 55), 46);
}

TEST(FadedStroke, KeepsTheColourAndRoundsTheAlpha)
{
    InkStroke s;
    // Only the top byte may change: 0xFF becomes 46, or 0x2E, and an alpha of zero stays zero. The
    // colour bytes are not scaled along with it.
    for (auto [argb, expected] : {std::pair<quint32, quint32>{0xFF1F1F1F, 0x2E1F1F1F},
                                  {0x80FFFF00, 0x17FFFF00}, // 128 x 0.18 = 23.04
                                  {0x00FF0000, 0x00FF0000}}) {
        // Widened from unsigned, so a colour with its top bit set stays positive in the 64-bit
        // field; the check narrows it back to 32 bits.
        s.colorArgb = qint64(argb);
        EXPECT_EQ(quint32(fadedStroke(s).colorArgb), expected) << std::hex << argb;
    }
}

} // namespace
} // namespace brivane
