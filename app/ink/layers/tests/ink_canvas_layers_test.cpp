// The layer stack: what each change asks to repaint (a pen sample only the live stroke's new
// part, a finished stroke only its bounds), painting the layers in order from the caches, a
// partial repaint that matches the full one, and listeners that move and go with the stack.

#include "app/ink/layers/ink_canvas_layers.h"
#include "app/ink/layers/ink_layer_raster.h"
#include "app/ink/layers/tests/layer_fixtures.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::LayerPage;
using testing::lineStroke;

// Wires a layer stack to one page and records the rectangles it asks to repaint. Tests change the
// page, send the notifier that belongs to the change, and look at what was asked for. An empty
// rectangle stands for the whole view.
class CanvasLayersTest : public ::testing::Test {
protected:
    CanvasLayersTest()
    {
        sources.controller = &page.controller;
        sources.viewport = &page.viewport;
        sources.settings = &page.settings;
        sources.colors = InkCanvasColors{Qt::blue, Qt::red, Qt::black, Qt::white, Qt::white, Qt::gray};
        layers = std::make_unique<InkCanvasLayers>(sources, [this](const QRectF& rect) { repaints.push_back(rect); });
        // Loaded after the stack exists, so the stack hears of it like of a later change. The
        // repaints this causes are still in the list when a test starts, which is why tests clear
        // it first.
        page.controller.setLoadedContent({lineStroke("a", {100, 100}, {400, 100})}, {}, {});
        // Magenta is none of the colours in use, so a pixel the layers did not touch can be told
        // apart.
        canvas.fill(Qt::magenta);
    }

    // A null `exposed` means the whole canvas. The canvas is not cleared here; a test that
    // compares two paints has to fill it in between.
    QImage paint(QRect exposed = QRect())
    {
        QPainter painter(&canvas);
        layers->paint(painter, exposed.isNull() ? canvas.rect() : exposed);
        return canvas;
    }
    // The one repaint asked for since the last call.
    QRectF takeRepaint()
    {
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. After a
        // failure with no repaints the line below must not call `back()` on an empty list, hence
        // the fallback.
        EXPECT_EQ(repaints.size(), 1u);
        const QRectF rect = repaints.empty() ? QRectF() : repaints.back();
        repaints.clear();
        return rect;
    }
    // Adds a sample as a pen would and notifies once. The first call starts the live stroke.
    void addLivePoint(QPointF p)
    {
        auto& points = page.controller.live.points;
        if (!points)
            points.emplace();
        // The pressure stays at 0.5, which keeps the stroke's width rule unchanged, and the times
        // run 0, 8, 16 and so on.
        points->push_back(InkPoint{p.x(), p.y(), 0.5, qint64(points->size() * 8)});
        page.controller.overlayNotifier().notifyListeners();
    }

    // Declared before `layers` and so destroyed after it: the stack takes its listeners off the
    // page's notifiers and calls back into `repaints`, and both have to exist until then.
    LayerPage page;
    InkCanvasLayerSources sources;
    std::vector<QRectF> repaints;
    std::unique_ptr<InkCanvasLayers> layers;
    QImage canvas{611, 858, QImage::Format_ARGB32_Premultiplied};
};

// The samples lie 5 apart, so the stroke ends up 400 long. A rectangle under 30 wide therefore
// shows that the cost of a sample does not grow with the stroke. The limit starts with the sixth
// point.
TEST_F(CanvasLayersTest, APenSampleRepaintsOnlyTheLiveStrokesNewPart)
{
    page.controller.live.tool = InkTool::pen;
    page.controller.live.width = 2.5;
    page.controller.live.colorArgb = 0xFF000000;
    repaints.clear();
    addLivePoint({50, 300});
    EXPECT_TRUE(takeRepaint().contains(QPointF(50, 300)));
    for (int i = 1; i <= 80; ++i) {
        addLivePoint({50 + 5.0 * i, 300.0 + (i % 2)});
        const QRectF rect = takeRepaint();
        ASSERT_FALSE(rect.isEmpty()) << i;
        EXPECT_TRUE(rect.contains(QPointF(50 + 5.0 * i, 300))) << i;
        if (i > 4) {
            EXPECT_LT(rect.width(), 30) << i;
        }
    }
    // Lifting the pen repaints the whole stroke, where it disappears.
    page.controller.live.points.reset();
    // The points are already gone when the stack is told, so it has to remember what area the
    // stroke took.
    page.controller.overlayNotifier().notifyListeners();
    const QRectF gone = takeRepaint();
    EXPECT_TRUE(gone.contains(QRectF(50, 299, 400, 2)));
}

// New points normally leave the painted part alone. Two changes break that: a rule that alters
// widths already drawn, and a list that no longer continues the old one.
TEST_F(CanvasLayersTest, AChangeOfTheWidthRuleRepaintsTheWholeLiveStroke)
{
    page.controller.live.tool = InkTool::pen;
    page.controller.live.width = 2.5;
    for (int i = 0; i < 20; ++i)
        addLivePoint({50 + 5.0 * i, 300});
    repaints.clear();
    auto& points = *page.controller.live.points;
    // The 20 samples before it all have pressure 0.5 and reach from 50 to 145; with this one at
    // 160 the whole span of 110 has to be repainted.
    points.push_back(InkPoint{160, 300, 0.9, 400}); // the pressure starts to vary: every width changes
    page.controller.overlayNotifier().notifyListeners();
    EXPECT_TRUE(takeRepaint().contains(QRectF(50, 299, 110, 2)));

    // The new points lie near (10, 10) and the old ones ran to (160, 300). The repaint has to
    // cover both, or the old stroke would stay on screen.
    points.assign({{10, 10, 0.5, 0}, {20, 20, 0.5, 5}}); // replaced by a recognised shape
    page.controller.overlayNotifier().notifyListeners();
    const QRectF replaced = takeRepaint();
    EXPECT_TRUE(replaced.contains(QRectF(10, 10, 150, 290)));
}

// The added stroke spans 100 by 20 points, so the limits of 120 and 40 leave a margin for its
// width but rule out a repaint of the page.
TEST_F(CanvasLayersTest, AFinishedStrokeRepaintsItsBoundsAndTheViewEverything)
{
    paint();
    repaints.clear();
    InkEdit edit;
    edit.strokesAdded.push_back(lineStroke("b", {100, 500}, {200, 520}));
    page.controller.recordInkEdit(edit);
    const QRectF rect = takeRepaint();
    EXPECT_TRUE(rect.contains(page.controller.boundsOf(edit.strokesAdded.front())));
    EXPECT_LT(rect.width(), 120);
    EXPECT_LT(rect.height(), 40);

    // Zooming moves everything on screen, so no smaller rectangle would do.
    page.viewport.zoom = 1.5;
    page.viewport.notifyListeners();
    EXPECT_TRUE(takeRepaint().isEmpty()) << "a view change repaints everything";
}

// Things that move have to be repainted in two places, where they were and where they are. The
// tests check that both are covered and, with an upper limit, that not much else is.
TEST_F(CanvasLayersTest, TheEraserLassoHoverAndSelectionRepaintWhereTheyWereAndAre)
{
    repaints.clear();
    page.controller.eraserRadius = 10;
    page.controller.eraserPosition = QPointF(100, 100);
    page.controller.overlayNotifier().notifyListeners();
    takeRepaint();
    page.controller.eraserPosition = QPointF(130, 100);
    page.controller.overlayNotifier().notifyListeners();
    QRectF rect = takeRepaint();
    // Radius 10 around x 100 and then 130 spans 90 to 140, which is 50 wide; the limit of 60
    // leaves a little for the ring.
    EXPECT_TRUE(rect.contains(QRectF(90, 90, 50, 20)));
    EXPECT_LT(rect.width(), 60);

    page.controller.eraserPosition.reset();
    page.controller.overlayNotifier().notifyListeners();
    takeRepaint();
    for (QPointF p : {QPointF(300, 300), QPointF(400, 300), QPointF(400, 400)}) {
        page.controller.lassoPoints.push_back(p);
        page.controller.overlayNotifier().notifyListeners();
    }
    repaints.clear();
    // The outline is closed back to its first point. A new point removes the closing edge from
    // (400, 400) and adds two edges, so (300, 300) belongs to the area although it did not change.
    page.controller.lassoPoints.push_back(QPointF(350, 420));
    page.controller.overlayNotifier().notifyListeners();
    rect = takeRepaint();
    EXPECT_TRUE(rect.contains(QRectF(300, 300, 100, 120))); // first, last before and new point
    page.controller.clearLasso();
    EXPECT_TRUE(takeRepaint().contains(QRectF(300, 300, 100, 120)));

    page.settings.tool = InkTool::pen;
    layers->setHoverPosition(QPointF(50, 50));
    EXPECT_TRUE(takeRepaint().contains(QPointF(50, 50)));
    // The hover position comes through the stack's own setter, not from a notifier. The old and
    // new footprints around x 50 and 60 must be joined in one request.
    layers->setHoverPosition(QPointF(60, 50));
    rect = takeRepaint();
    EXPECT_TRUE(rect.contains(QRectF(48, 48, 14, 4)));
    EXPECT_LT(rect.width(), 20);

    const StrokePtr stroke = page.controller.strokes().front();
    page.controller.setSelection({stroke}, {}, {});
    // Dropped here because selecting asks for repaints of its own, and `takeRepaint` expects
    // exactly one.
    repaints.clear();
    const QRectF before = page.controller.selection()->bounds;
    // A drag step as the selection tool makes it: a new offset, then the selection notifier.
    const_cast<InkSelection&>(*page.controller.selection()).offset = QPointF(0, 40);
    page.controller.selectionNotifier().notifyListeners();
    rect = takeRepaint();
    // The selection moved down by 40, so the area reaches 40 + 8 below the old bounds; the 8 on
    // the sides is room for the frame.
    EXPECT_TRUE(rect.contains(before.adjusted(-8, -8, 8, 48)));
    EXPECT_LT(rect.height(), before.height() + 40 + 60);
}

// The pen line crosses the highlighter at (250, 200), which makes the order visible there. Alpha
// 0x80 of yellow over white leaves 255 * (1 - 128 / 255) = 127 in blue and red at 255.
TEST_F(CanvasLayersTest, PaintsTheLayersInOrderFromTheCaches)
{
    page.controller.setLoadedContent({lineStroke("h", {100, 200}, {400, 200}, InkTool::highlighter, 0x80FFFF00, 20),
                                      lineStroke("p", {250, 150}, {250, 250})},
                                     {}, {});
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white)) << "the page";
    EXPECT_EQ(image.pixelColor(605, 850), QColor(Qt::magenta)) << "outside the page is left alone";
    const QColor marked = image.pixelColor(150, 200);
    EXPECT_EQ(marked.red(), 255);
    EXPECT_NEAR(marked.blue(), 127, 1) << "the highlighter multiplied over white paper";
    EXPECT_EQ(image.pixelColor(250, 200), QColor(Qt::black)) << "pen ink above the highlighter";
    ASSERT_NE(layers->inkRaster(false, false), nullptr);
    ASSERT_NE(layers->inkRaster(true, false), nullptr);
    // The second argument asks for the sharp bitmap, which is not made at zoom 1.
    EXPECT_EQ(layers->inkRaster(false, true), nullptr);
}

// The zooms and the fractional pan are chosen to misalign page and pixels, where a bitmap drawn in
// part could be sampled differently from one drawn whole.
TEST_F(CanvasLayersTest, APartialRepaintDrawsTheSamePixelsAsAFullOne)
{
    for (double zoom : {1.0, 1.1, 2.0}) {
        page.viewport.zoom = zoom;
        page.viewport.pan = QPointF(-20.3, -7.6);
        page.viewport.notifyListeners();
        canvas.fill(Qt::magenta);
        const QImage full = paint();
        // Without this the pixels of the full paint would still be there and hide whatever the
        // partial one left out.
        canvas.fill(Qt::magenta);
        const QRect exposed(120, 60, 90, 70);
        const QImage part = paint(exposed);
        int differ = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                // The painter has no clip set, so the layers themselves have to keep to the
                // exposed rectangle.
                if (!exposed.contains(x, y)) {
                    differ += part.pixelColor(x, y) != QColor(Qt::magenta);
                    continue;
                }
                const QColor a = full.pixelColor(x, y), b = part.pixelColor(x, y);
                // The channel differences are summed, and up to 3 is accepted as rounding.
                differ +=
                    std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 3;
            }
        EXPECT_EQ(differ, 0) << "zoom " << zoom;
    }
}

// The bounding box of the pixels in `image` that `match` accepts; empty when there are none.
template <class Match>
QRect pixelBounds(const QImage& image, Match match)
{
    // A null rectangle joined with another gives the other, so the first match starts the box.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// One view to paint under; `selected` adds the pen stroke's selection, whose bitmap is then drawn
// over it.
struct PlacementCase {
    qreal pixelRatio;
    double zoom;
    QPointF pan;
    bool selected;
};

// Where the cached bitmaps match the device they are copied pixel for pixel; they must still
// land where the viewport maps their strokes, on a screen of any pixel ratio and with the
// selection's bitmap over its strokes.
TEST_F(CanvasLayersTest, StoredInkLandsWhereThePageMapsAtAnyPixelRatio)
{
    const StrokePtr pen = lineStroke("p", {150, 300}, {250, 300});
    const StrokePtr highlighter = lineStroke("h", {150, 400}, {250, 400}, InkTool::highlighter, 0x80FFFF00, 20);
    page.controller.setLoadedContent({pen, highlighter}, {}, {});
    const PlacementCase cases[] = {
        {1, 1, {0, 0}, false},       {2, 1, {0, 0}, false},        {2, 1, {0, 0}, true},
        {1, 1.25, {-40, -60}, true}, {2, 1.25, {-40, -60}, false}, {2, 2, {-150, -300}, true},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "ratio " << c.pixelRatio << ", zoom " << c.zoom << ", selected " << c.selected);
        page.viewport.zoom = c.zoom;
        page.viewport.pan = c.pan;
        page.viewport.notifyListeners();
        // The cases share one page, so a selection made by an earlier one has to be cleared.
        if (c.selected)
            page.controller.setSelection({pen}, {}, {});
        else
            page.controller.clearSelection();
        layers->setDevicePixelRatio(c.pixelRatio);
        // Sized in device pixels, 1222 x 1716 at ratio 2. With the ratio set on the image the
        // painter works in view units, so the layers are still asked for 611 x 858.
        QImage device(QSize(611, 858) * c.pixelRatio, QImage::Format_ARGB32_Premultiplied);
        device.setDevicePixelRatio(c.pixelRatio);
        device.fill(Qt::white);
        {
            QPainter painter(&device);
            layers->paint(painter, QRect(0, 0, 611, 858));
        }
        // Device pixels of each stroke's middle line and its ends.
        auto expected = [&](QPointF from, QPointF to) {
            return QRectF(page.viewport.pageToView(from) * c.pixelRatio, page.viewport.pageToView(to) * c.pixelRatio);
        };
        // The two filters keep the strokes apart. Black ink is dark in red and blue; yellow over
        // white keeps red high and lowers blue. Blue over white keeps its blue at 255 and so
        // passes neither, which leaves a selection frame out.
        const QRect ink = pixelBounds(device, [](QColor p) { return p.red() < 90 && p.blue() < 90; });
        const QRectF penLine = expected({150, 300}, {250, 300});
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().y(), penLine.center().y(), 1.5);
        EXPECT_NEAR(ink.left(), penLine.left(), 3 * c.zoom * c.pixelRatio);
        EXPECT_NEAR(ink.right(), penLine.right(), 3 * c.zoom * c.pixelRatio);
        // A selection bitmap placed off its stroke would show as a second line and make this box
        // taller than 6 page points.
        EXPECT_LT(ink.height(), 6 * c.zoom * c.pixelRatio) << "one stroke, not two apart";
        const QRect marked = pixelBounds(device, [](QColor p) { return p.red() > 200 && p.blue() < 200; });
        const QRectF marker = expected({150, 400}, {250, 400});
        ASSERT_FALSE(marked.isEmpty());
        EXPECT_NEAR(marked.center().y(), marker.center().y(), 1.5);
        EXPECT_NEAR(marked.left(), marker.left(), 2 * c.zoom * c.pixelRatio);
        // The marker is 20 page points wide, so at zoom 1.25 and ratio 2 it must be 50 device
        // pixels high, give or take 4.
        EXPECT_NEAR(marked.height(), 20 * c.zoom * c.pixelRatio, 2 * c.pixelRatio);
    }
}

// While the view is moving the older bitmap is stretched instead. The view does not change between
// the last two paints; ending the interaction is what allows the sharp bitmap, made at the zoom of
// 2.
TEST_F(CanvasLayersTest, TheSharpBitmapWaitsUntilTheViewRests)
{
    paint();
    page.viewport.interacting = true;
    page.viewport.zoom = 2;
    page.viewport.notifyListeners();
    paint();
    EXPECT_EQ(layers->inkRaster(false, true), nullptr);
    page.viewport.interacting = false;
    page.viewport.notifyListeners();
    paint();
    // Checked by an ASSERT, as the next line reads through the pointer.
    ASSERT_NE(layers->inkRaster(false, true), nullptr);
    EXPECT_DOUBLE_EQ(layers->inkRaster(false, true)->scale, 2);
}

// Only the viewport is exchanged, so the old one must lose its listeners and the new one gain
// them.
TEST_F(CanvasLayersTest, ListenersMoveToNewSourcesAndGoWithTheStack)
{
    InkViewport other;
    other.viewSize = QSizeF(611, 858);
    InkCanvasLayerSources next = sources;
    next.viewport = &other;
    layers->setSources(next);
    EXPECT_FALSE(page.viewport.hasListeners());
    EXPECT_TRUE(other.hasListeners());
    // Destroyed by hand because `other` is local and goes before the fixture's members do; a stack
    // still listening would outlive its viewport.
    layers.reset();
    EXPECT_FALSE(other.hasListeners());
    EXPECT_FALSE(page.controller.overlayNotifier().hasListeners());
    EXPECT_FALSE(page.controller.selectionNotifier().hasListeners());
    EXPECT_FALSE(page.settings.ruler().hasListeners());
    EXPECT_FALSE(page.controller.hasListeners());
}

} // namespace
} // namespace brivane
