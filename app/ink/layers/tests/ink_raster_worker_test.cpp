// Ink painted off the UI thread: a tile holds exactly the pixels of the whole raster there, the
// visible tiles are painted first, a render that a later change superseded never shows, a
// zoom shows the old raster scaled at once and the sharp one when it is done, the repaints a
// finished render asks for keep the frame whole, and the live stroke never waits for a render.

#include "app/ink/layers/ink_canvas_layers.h"
#include "app/ink/layers/ink_layer_raster.h"
#include "app/ink/layers/ink_raster_worker.h"
#include "app/ink/layers/tests/layer_fixtures.h"

#include <QPainter>
#include <QRegion>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace brivane {
namespace {

using testing::alphaAt;
using testing::LayerPage;
using testing::lineStroke;
using testing::spinUntil;

// Strokes across the whole page: a row of short lines every 60 points.
std::vector<StrokePtr> spreadStrokes()
{
    std::vector<StrokePtr> strokes;
    for (int row = 0; row < 13; ++row)
        for (int column = 0; column < 5; ++column) {
            const QPointF from(40 + 110.0 * column, 50 + 60.0 * row);
            strokes.push_back(lineStroke(QStringLiteral("s%1-%2").arg(row).arg(column), from, from + QPointF(80, 10)));
        }
    return strokes;
}

TEST(InkRasterWorkerTest, ATileHoldsThePixelsOfTheWholeRasterThere)
{
    LayerPage page;
    const std::vector<StrokePtr> strokes = spreadStrokes();
    const QRectF rect(30, 20, 500, 700);
    const double scale = 1.7;
    const auto whole = paintStrokeRaster(std::nullopt, testing::listOf(strokes), rect, scale);
    ASSERT_TRUE(whole);
    const StrokeSnapshotPtr snapshot = snapshotOf(strokes);
    for (const QRect pixels : {QRect(0, 0, 256, 256), QRect(256, 512, 256, 256), QRect(600, 900, 250, 290)}) {
        QImage tile(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        ASSERT_TRUE(paintStrokeTile(tile, *snapshot, rect.topLeft(), scale, pixels));
        EXPECT_EQ(tile, whole->image.copy(pixels)) << pixels.x() << "," << pixels.y();
    }
    QImage tile(256, 256, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    EXPECT_FALSE(paintStrokeTile(tile, *snapshot, rect.topLeft(), scale, QRect(0, 0, 256, 256), [] { return true; }));
}

// What runs as the application object goes: the shared pool's queued tiles are dropped, the ones
// painting stop, nothing is delivered afterwards, and a worker made later paints again.
TEST(InkRasterWorkerTest, TheApplicationsEndLeavesNoTilePainting)
{
    const StrokeSnapshotPtr snapshot = snapshotOf(spreadStrokes());
    const auto requestFor = [&](int n) {
        return InkTileRequest{.render = 1,
                              .origin = QPointF(0, 0),
                              .scale = 1.5,
                              .pixels = QRect((n % 4) * 256, (n / 4 % 5) * 256, 256, 256),
                              .strokes = snapshot};
    };
    int delivered = 0;
    InkRasterWorker worker([&](InkTileResult) { ++delivered; });
    constexpr int kTiles = 400;
    for (int n = 0; n < kTiles; ++n)
        worker.queue(requestFor(n));
    finishInkRasterJobs();
    testing::drainEvents();
    const int deliveredBeforeTheEnd = delivered;
    EXPECT_LT(deliveredBeforeTheEnd, kTiles) << "queued tiles were painted after the end";
    // The pool is idle: nothing more arrives however long one waits.
    EXPECT_FALSE(spinUntil([&] { return delivered > deliveredBeforeTheEnd; }, 200));

    int later = 0;
    InkRasterWorker next([&](InkTileResult) { ++later; });
    next.queue(requestFor(0));
    EXPECT_TRUE(spinUntil([&] { return later == 1; })) << "a worker made afterwards paints again";
}

// With one thread the tiles run in the order the layer asks for them.
TEST(InkRasterWorkerTest, TheVisibleTilesArePaintedFirst)
{
    LayerPage page;
    page.controller.setLoadedContent(spreadStrokes(), {}, {});
    page.viewport.zoom = 3;
    page.viewport.pan = page.viewport.clampPanOffset(QPointF(-600, -900)); // the page's middle
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    InkLayerState layer(false);
    enum Kind { sharp, pageInView, pageOutOfView };
    std::vector<Kind> landed;
    QRect inView; // of the page raster, in its pixels
    quint64 pageRender = 0;
    InkRasterWorker worker(
        [&](InkTileResult tile) {
            landed.push_back(tile.render != pageRender            ? sharp
                                 : tile.pixels.intersects(inView) ? pageInView
                                                                  : pageOutOfView);
            layer.takeTile(tile);
        },
        &pool);
    layer.setWorker(&worker, 0);
    layer.build(page.controller, page.viewport, nullptr, 1);
    const InkPendingRaster base = layer.basePending();
    ASSERT_TRUE(base.raster && layer.zoomedPending().raster);
    pageRender = base.render;
    const QRectF visible = visiblePageArea(page.viewport);
    inView = QRectF((visible.topLeft() - base.raster->rect.topLeft()) * base.raster->scale,
                    visible.size() * base.raster->scale)
                 .adjusted(-1, -1, 1, 1)
                 .toAlignedRect();
    ASSERT_TRUE(spinUntil([&] { return !layer.rendering(); }));

    ASSERT_TRUE(layer.base() && layer.zoomed());
    for (Kind kind : {sharp, pageInView, pageOutOfView})
        EXPECT_NE(std::find(landed.begin(), landed.end(), kind), landed.end()) << kind;
    EXPECT_TRUE(std::is_sorted(landed.begin(), landed.end()))
        << "the sharp view first, then the page under the view, then the rest";
}

// Run twice: with the strokes measured in the paint call, and measured on the worker before
// their tiles are planned (as a dense page is).
class BackgroundInkTest : public ::testing::TestWithParam<bool> {
protected:
    BackgroundInkTest()
    {
        sources.controller = &page.controller;
        sources.viewport = &page.viewport;
        sources.settings = &page.settings;
        sources.colors = InkCanvasColors{Qt::blue, Qt::red, Qt::black, Qt::white, Qt::white, Qt::gray};
        page.controller.setLoadedContent(spreadStrokes(), {}, {});
        layers = std::make_unique<InkCanvasLayers>(sources, [this](const QRectF& rect) {
            ++repaints;
            lastRepaint = rect;
            if (onRepaint)
                onRepaint();
        });
        // Every raster through the worker, small as the page is.
        layers->setInlineRasterPoints(0, GetParam() ? 0 : kInlineMeasurePoints);
    }

    QImage paint()
    {
        canvas.fill(Qt::magenta);
        QPainter painter(&canvas);
        layers->paint(painter, canvas.rect());
        return canvas;
    }
    bool settle()
    {
        return spinUntil([&] { return !layers->inkRendering(); });
    }
    void zoomTo(double zoom)
    {
        page.viewport.zoom = zoom;
        page.viewport.pan = page.viewport.clampPanOffset(QPointF(0, 0));
        page.viewport.notifyListeners();
    }
    // Ink where the first stroke of the first row lies, in the view.
    QPoint firstStrokeInView() const { return page.viewport.pageToView(QPointF(80, 55)).toPoint(); }

    LayerPage page;
    InkCanvasLayerSources sources;
    std::unique_ptr<InkCanvasLayers> layers;
    int repaints = 0;
    QRectF lastRepaint;
    std::function<void()> onRepaint;
    QImage canvas{611, 858, QImage::Format_ARGB32_Premultiplied};
};

TEST_P(BackgroundInkTest, ThePageShowsAtOnceAndItsInkWhenTheTilesLand)
{
    QImage frame = paint();
    EXPECT_TRUE(layers->inkRendering());
    EXPECT_EQ(frame.pixelColor(20, 20), QColor(Qt::white)) << "the page is there in the first frame";
    EXPECT_EQ(frame.pixelColor(firstStrokeInView()), QColor(Qt::white)) << "its ink is not yet";
    repaints = 0;
    ASSERT_TRUE(settle());
    EXPECT_GT(repaints, 0) << "landed tiles ask for a repaint";
    frame = paint();
    EXPECT_EQ(frame.pixelColor(firstStrokeInView()), QColor(Qt::black));
}

// An edit made while a render is under way: the tiles painted from the old strokes must not
// bring a removed stroke back, and must not lose an added one.
TEST_P(BackgroundInkTest, EditsDuringARenderShowOnceItLands)
{
    const StrokePtr removed = page.controller.strokes()[7];
    const StrokePtr added = lineStroke("new", {300, 815}, {500, 815});
    struct Case {
        const char* name;
        std::vector<StrokePtr> removes, adds;
    };
    int round = 0;
    for (const Case& c :
         {Case{"removal", {removed}, {}}, Case{"addition", {}, {added}}, Case{"both", {removed}, {added}}}) {
        SCOPED_TRACE(c.name);
        page.controller.setLoadedContent(spreadStrokes(), {}, {});
        page.viewport.setViewSize(QSizeF(611 - 10 * ++round, 858)); // a new scale: a new render each time
        page.viewport.notifyListeners();
        paint();
        ASSERT_TRUE(layers->inkRendering());
        InkEdit edit;
        edit.strokesAdded = c.adds;
        edit.strokesRemoved = c.removes;
        page.controller.recordInkEdit(edit); // before any tile lands: they are all queued
        ASSERT_TRUE(settle());
        const QImage frame = paint();
        const QPointF gone = page.viewport.pageToView(QPointF(300, 115)); // the middle of stroke 7
        EXPECT_EQ(frame.pixelColor(gone.toPoint()), c.removes.empty() ? QColor(Qt::black) : QColor(Qt::white));
        const QPointF written = page.viewport.pageToView(QPointF(400, 815));
        EXPECT_EQ(frame.pixelColor(written.toPoint()), c.adds.empty() ? QColor(Qt::white) : QColor(Qt::black));
    }
}

TEST_P(BackgroundInkTest, AZoomShowsTheOldRasterScaledThenTheSharpOne)
{
    paint();
    ASSERT_TRUE(settle());
    const InkLayerRaster* fit = layers->inkRaster(false, false);
    ASSERT_TRUE(fit);
    const double fitScale = fit->scale;

    zoomTo(2.5);
    QImage frame = paint();
    EXPECT_TRUE(layers->inkRendering());
    EXPECT_EQ(layers->inkRaster(false, true), nullptr) << "the sharp raster is still being painted";
    EXPECT_EQ(frame.pixelColor(firstStrokeInView()), QColor(Qt::black)) << "the page raster, scaled, meanwhile";

    ASSERT_TRUE(settle());
    const InkLayerRaster* sharp = layers->inkRaster(false, true);
    ASSERT_TRUE(sharp);
    EXPECT_DOUBLE_EQ(sharp->scale, 2.5 * fitScale);
    frame = paint();
    EXPECT_EQ(frame.pixelColor(firstStrokeInView()), QColor(Qt::black));
}

// Zoom steps faster than the tiles: the steps passed over never show.
TEST_P(BackgroundInkTest, ASupersededRenderIsDropped)
{
    paint();
    ASSERT_TRUE(settle());
    const double fitScale = layers->inkRaster(false, false)->scale;
    std::vector<double> shownScales;
    onRepaint = [&] {
        if (const InkLayerRaster* sharp = layers->inkRaster(false, true))
            shownScales.push_back(sharp->scale);
    };
    for (double zoom : {2.0, 3.0, 4.0}) {
        zoomTo(zoom);
        paint(); // starts the render of this step
    }
    ASSERT_TRUE(settle());
    ASSERT_FALSE(shownScales.empty());
    for (double scale : shownScales)
        EXPECT_DOUBLE_EQ(scale, 4.0 * fitScale);
}

// A window repaints only what the layers ask for, as the tiles land. Once each step has settled
// (zooms in, a pan while a sharp render is under way, back to the whole page), the frame kept
// that way must be the one a full paint gives: a finished render leaves nothing it changed
// unasked.
TEST_P(BackgroundInkTest, TheRepaintsAskedForKeepTheFrameAFullPaintGives)
{
    paint();
    ASSERT_TRUE(settle());
    QImage screen = paint();
    QRegion asked;
    onRepaint = [&] { asked += lastRepaint.isEmpty() ? screen.rect() : lastRepaint.toAlignedRect(); };
    auto paintAsked = [&] {
        if (asked.isEmpty())
            return;
        QPainter painter(&screen);
        painter.setClipRegion(asked);
        painter.fillRect(screen.rect(), Qt::magenta);
        layers->paint(painter, asked.boundingRect());
        asked = QRegion();
    };
    InkViewport& view = page.viewport;
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"zoom in", [&] { zoomTo(2.5); }},
        {"zoom further", [&] { zoomTo(3.0); }},
        {"pan while the sharp render is painted",
         [&] {
             zoomTo(4.0);
             paintAsked(); // its render starts where the view is now
             view.interacting = true;
             view.pan = view.clampPanOffset(view.pan - QPointF(150, 200));
             view.notifyListeners();
         }},
        {"the pan ends",
         [&] {
             view.interacting = false;
             view.notifyListeners();
         }},
        {"the whole page", [&] { zoomTo(1.0); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        paintAsked();
        ASSERT_TRUE(spinUntil([&] {
            paintAsked();
            return !layers->inkRendering();
        }));
        paintAsked();
        const QImage full = paint();
        EXPECT_TRUE(screen == full);
    }
}

TEST_P(BackgroundInkTest, TheLiveStrokeDoesNotWaitForARender)
{
    paint();
    ASSERT_TRUE(layers->inkRendering());
    page.controller.live.tool = InkTool::pen;
    page.controller.live.width = 4;
    page.controller.live.colorArgb = 0xFFFF0000;
    page.controller.live.penType = InkPenType::ballpoint;
    auto& points = page.controller.live.points.emplace();
    repaints = 0;
    for (int i = 0; i <= 10; ++i) {
        points.push_back(InkPoint{100.0 + 10 * i, 830, 0.5, qint64(i * 8)});
        page.controller.overlayNotifier().notifyListeners();
    }
    EXPECT_EQ(repaints, 11);
    EXPECT_TRUE(lastRepaint.contains(page.viewport.pageToView(QPointF(200, 830))));
    const QImage frame = paint();
    EXPECT_TRUE(layers->inkRendering()) << "the render is still under way";
    EXPECT_EQ(frame.pixelColor(page.viewport.pageToView(QPointF(150, 830)).toPoint()), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Measuring, BackgroundInkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnTheWorker" : "InThePaintCall";
                         });

} // namespace
} // namespace brivane
