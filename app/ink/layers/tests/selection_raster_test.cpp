// The selection bitmap: at most 4096 pixels on its long side, kept while the scale moves by
// 2 % or less and the same items stay selected, and drawn again once a selected photo that
// was still decoding arrives.

#include "app/ink/layers/ink_canvas_layers.h"
#include "app/ink/layers/selection_raster.h"
#include "app/ink/layers/tests/layer_fixtures.h"
#include "platform/testing/test_support.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::LayerPage;
using testing::lineStroke;

// Drives a SelectionRaster directly, with a null image cache, so strokes alone decide what is
// drawn. build() returns true when the bitmap changed, including when it went away, and false when
// the old one was kept.
class SelectionRasterTest : public ::testing::Test {
protected:
    LayerPage page;
    TextLayoutCache text;
    SelectionRaster raster;

    // The stroke is loaded as the page's whole content first, then selected from it.
    void select(const StrokePtr& stroke)
    {
        page.controller.setLoadedContent({stroke}, {}, {});
        page.controller.setSelection({stroke}, {}, {});
    }
    bool build(double ratio = 1) { return raster.build(page.controller, page.viewport, nullptr, text, ratio); }
};

TEST_F(SelectionRasterTest, AWideSelectionAtScaleThreeIsCappedAt4096Pixels)
{
    // With a base width of 0 the bounds still reach 2 points past the line on every side: 2000 + 4
    // = 2004 wide and 4 high. At scale 3 that would be 6012 pixels, so the scale drops to 4096 /
    // 2004, about 2.04.
    select(lineStroke("wide", {0, 100}, {2000, 100}, InkTool::pen, 0xFF000000, 0));
    page.viewport.zoom = 3;
    ASSERT_TRUE(build());
    ASSERT_TRUE(raster.image());
    EXPECT_EQ(raster.image()->width(), 4096);
    EXPECT_NEAR(raster.scale(), 4096 / 2004.0, 1e-12);
    EXPECT_EQ(raster.rect(), QRectF(-2, 98, 2004, 4));

    // 2004 pixels are below the cap, so the bitmap now gets the plain scale.
    page.viewport.zoom = 1;
    ASSERT_TRUE(build());
    EXPECT_EQ(raster.image()->width(), 2004);
}

TEST_F(SelectionRasterTest, TheBitmapIsKeptWhileTheScaleChangesByTwoPercentOrLess)
{
    select(lineStroke("a", {100, 100}, {200, 150}));
    page.viewport.zoom = 2;
    ASSERT_TRUE(build());
    // An equal cacheKey shows that the very same pixels are still held, not an equal copy drawn
    // again.
    const qint64 key = raster.image()->cacheKey();
    page.viewport.zoom = 2.04; // 1.96 % of the new scale
    EXPECT_FALSE(build());
    EXPECT_EQ(raster.image()->cacheKey(), key);
    EXPECT_DOUBLE_EQ(raster.scale(), 2);
    // The change counts from the scale the bitmap was drawn at, 2, giving 2.4 %. Counted from the
    // 2.04 asked for last it would be only 0.5 % and the bitmap would stay.
    page.viewport.zoom = 2.05;
    EXPECT_TRUE(build());
    EXPECT_DOUBLE_EQ(raster.scale(), 2.05);

    // Another selection of other items is drawn anew at once.
    const StrokePtr other = lineStroke("b", {300, 300}, {320, 310});
    // The zoom stays at 2.05, so only the changed selection can cause this redraw.
    page.controller.setLoadedContent({page.controller.strokes().front(), other}, {}, {});
    page.controller.setSelection({other}, {}, {});
    EXPECT_TRUE(build());

    page.controller.clearSelection();
    EXPECT_TRUE(build());
    EXPECT_FALSE(raster.image());
    EXPECT_EQ(raster.rect(), QRectF(0, 0, 0, 0));
}

// Resolves after a moment, as the asset table would.
QCoro::Task<std::optional<QString>> resolveTo(QString path, QString)
{
    // The path is a by-value parameter and so lives in the coroutine frame across this wait.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return path;
}

TEST(SelectionPhotos, APhotoStillDecodingIsDrawnIntoTheSelectionOnceItArrives)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("photo.png");
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(QColor(0, 0, 255));
    ASSERT_TRUE(photo.save(file));
    auto cache = std::make_shared<PageImageCache>([file](QString id) { return resolveTo(file, std::move(id)); });

    LayerPage page;
    const auto image =
        std::make_shared<const PageImageElement>(PageImageElement{"i", "page", "asset", 100, 100, 50, 50, 1});
    page.controller.setLoadedContent({}, {}, {image});
    page.controller.setSelection({}, {}, {image});
    int repaints = 0;
    InkCanvasLayerSources sources;
    // The sources hold raw pointers, so page and cache are declared before the layers and outlive
    // them.
    sources.controller = &page.controller;
    sources.viewport = &page.viewport;
    sources.settings = &page.settings;
    sources.imageCache = cache.get();
    InkCanvasLayers layers(sources, [&](const QRectF&) { ++repaints; });

    QImage canvas(611, 858, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        QPainter painter(&canvas);
        layers.paint(painter, canvas.rect());
    };
    // This paint comes before the path has resolved, so the bitmap is made without the photo.
    paint();
    ASSERT_TRUE(layers.selectionRaster().image());
    EXPECT_TRUE(layers.selectionRaster().missing());
    // The placeholder: black at alpha 20 over nothing.
    EXPECT_EQ(qAlpha(layers.selectionRaster().image()->pixel(20, 20)), 20);

    // Repaints asked for so far are dropped; only one caused by the arriving photo may end the
    // wait.
    repaints = 0;
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return repaints > 0; }));
    paint();
    EXPECT_FALSE(layers.selectionRaster().missing());
    EXPECT_EQ(layers.selectionRaster().image()->pixelColor(20, 20), QColor(0, 0, 255));
    const QColor shown = canvas.pixelColor(125, 125); // under the selection frame's faint fill
    EXPECT_GT(shown.blue(), 220);
    EXPECT_LT(shown.red() + shown.green(), 30);
}

} // namespace
} // namespace brivane
