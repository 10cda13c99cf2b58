// Which renders the photo and PDF layers ask for: the size tables, the visible part of the page,
// and the checks over real decodes and renders on a screen of device pixel ratio 2.

#include "app/editor/backgrounds/page_layer_checks.h"

#include "app/ink/canvas/viewport_navigation.h"
#include "app/pages/pdf/tests/pdf_test_files.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace brivane {
namespace {

using testing::await;

TEST(PhotoRenderSizesTest, BaseFitsTheScreenAndADetailIsTheWholePhotoOnceZoomedIn)
{
    struct Case {
        const char* name;
        std::optional<int> natural;
        double fit;
        double zoom;
        PhotoRenderSizes sizes;
    } cases[] = {
        {"A4 fitted at zoom 1", std::nullopt, 1, 1, {1684, std::nullopt}},
        {"a photo smaller than the base", 1500, 1, 1, {1500, std::nullopt}},
        {"zoom 2, natural size unknown", std::nullopt, 1, 2, {1684, 4096}},
        {"zoom 2, natural size known", 3000, 1, 2, {1684, 3000}},
        {"zoom 2, a photo larger than the detail limit", 8000, 1, 2, {1684, 4096}},
        {"1000 x 800 at zoom 2", 1000, 1, 2, {1000, std::nullopt}},
        {"1000 x 800 at zoom 10", 1000, 1, 10, {1000, std::nullopt}},
        {"just below 1.25 x the base", std::nullopt, 1, 1.25, {1684, std::nullopt}},
        {"just above 1.25 x the base", std::nullopt, 1, 1.26, {1684, 4096}},
        {"a large screen: the base stops at 2048", std::nullopt, 2, 1, {2048, 4096}},
        {"a tiny fit still decodes one pixel", std::nullopt, 0.0001, 1, {1, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the scale on screen, fit times zoom, so a large fit alone can call
        // for a detail: fit 2 wants 3368, the base stops at 2048, and 3368 is above 1.25 x 2048 =
        // 2560.
        const PhotoRenderSizes sizes = photoRenderSizes(c.natural, 2, c.fit, 842, c.fit * c.zoom);
        EXPECT_EQ(sizes.base, c.sizes.base);
        EXPECT_EQ(sizes.detail, c.sizes.detail);
    }
}

// The base scale is pixel ratio times fit, 2 x 1, cut so that the longer side keeps to 4096
// pixels; the wanted scale also takes in the zoom. For the page side of 5000 the base drops to
// 0.8192, and the wanted 2.0 is about 2.4 times that, so a tile is due even at zoom 1. Exactly
// 1.25 times the base, 2.5 against 2.0, already counts.
TEST(PdfRenderScalesTest, BaseAtTheFittedResolutionWithinTheLimitAndATileFrom125Percent)
{
    struct Case {
        const char* name;
        double pageLongerSide;
        double zoom;
        double base;
        double wanted;
        bool detail;
    } cases[] = {
        {"A4 fitted at zoom 1", 842, 1, 2.0, 2.0, false},
        {"zoom 2", 842, 2, 2.0, 4.0, true},
        {"exactly 1.25 x the base", 842, 1.25, 2.0, 2.5, true},
        {"below 1.25 x the base", 842, 1.2, 2.0, 2.4, false},
        {"a huge page: the base stays within 4096 pixels", 5000, 1, 4096.0 / 5000, 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfRenderScales scales = pdfRenderScales(2, 1, c.pageLongerSide, c.zoom);
        EXPECT_DOUBLE_EQ(scales.base, c.base);
        EXPECT_DOUBLE_EQ(scales.wanted, c.wanted);
        EXPECT_EQ(scales.detailWanted(), c.detail);
    }
}

// The result is in page units, not view pixels: the view is shifted by pan and turn offset,
// divided by the scale and cut to the page. Zoomed in, the left edge is 300 / 2 = 150 and the
// width 611 / 2 = 305.5. Dragged up, the top is 200 - 8 = 192, which leaves 842 - 192 = 650.
TEST(VisiblePageRectTest, ThePartOfThePageUnderTheView)
{
    struct Case {
        const char* name;
        QSizeF page;
        QSizeF view;
        double zoom;
        QPointF pan;
        double turnOffset;
        QRectF visible;
    } cases[] = {
        {"fitted: the whole page", {595, 842}, {611, 858}, 1, {8, 8}, 0, {0, 0, 595, 842}},
        {"zoomed in", {595, 842}, {611, 858}, 2, {-300, -400}, 0, {150, 200, 305.5, 429}},
        {"pushed past the left edge", {595, 842}, {611, 858}, 1, {-100, 8}, 0, {100, 0, 495, 842}},
        {"dragged up to turn the page", {595, 842}, {611, 858}, 1, {8, 8}, -200, {0, 192, 595, 650}},
        {"page outside the view", {595, 842}, {611, 858}, 1, {700, 0}, 0, {0, 0, 0, 0}},
        {"page without size", {0, 0}, {611, 858}, 1, {8, 8}, 0, {0, 0, 0, 0}},
        {"view without size", {595, 842}, {0, 0}, 1, {0, 0}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InkViewport viewport;
        viewport.pageSize = c.page;
        viewport.viewSize = c.view;
        viewport.zoom = c.zoom;
        viewport.pan = c.pan;
        viewport.pageTurnOffset = c.turnOffset;
        const QRectF visible = visiblePageArea(viewport);
        EXPECT_NEAR(visible.left(), c.visible.left(), 1e-9);
        EXPECT_NEAR(visible.top(), c.visible.top(), 1e-9);
        EXPECT_NEAR(visible.width(), c.visible.width(), 1e-9);
        EXPECT_NEAR(visible.height(), c.visible.height(), 1e-9);
    }
}

constexpr double kDpr = 2;

// An A4 page fitted at scale 1 in a 611 x 858 view.
class LayerCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resizeViewport(viewport, QSizeF(611, 858));
        ASSERT_DOUBLE_EQ(viewport.pageFitScale(), 1.0);
    }
    QString photo(int w, int h)
    {
        const QString path = dir.filePath(QStringLiteral("photo-%1x%2.png").arg(w).arg(h));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path);
        return path;
    }
    std::shared_ptr<PdfLayerRenders> pdfLayer()
    {
        const QString path = dir.filePath(QStringLiteral("page.pdf"));
        testing::writeTestPdf(path, {{QStringLiteral("one"), Qt::red, Qt::blue}});
        auto layer = std::make_shared<PdfLayerRenders>(await(openPdfDocument(engine, path)), 1);
        layer->onChanged = [this] { ++changes; };
        return layer;
    }
    // The photo layer re-checks after each base decode, as the page layer wires it.
    std::shared_ptr<PhotoLayerRenders> photoLayer(const QString& path)
    {
        auto layer = std::make_shared<PhotoLayerRenders>(path);
        // The callback is stored in the layer itself, so a shared pointer held there would keep
        // the layer alive for ever.
        std::weak_ptr<PhotoLayerRenders> weak = layer;
        layer->afterBase = [this, weak] { checkPhotoLayer(weak.lock(), viewport, kDpr); };
        layer->onChanged = [this] { ++changes; };
        return layer;
    }
    template <class Layer>
    void settle(const Layer& layer)
    {
        // Both slots are watched because a finished base may start a detail. An ASSERT in a helper
        // returns only from the helper, so after a timeout the test goes on to its own checks.
        ASSERT_TRUE(testing::spinUntil([&] { return !layer->base.pending && !layer->detail.pending; }, 20000));
    }
    // zoomAt takes a factor, not a target: going from zoom 2 to 3 it gets 1.5. The fixed point is
    // the middle of the 611 x 858 view.
    void zoomTo(double zoom) { zoomAt(viewport, QPointF(305.5, 429), zoom / viewport.zoom); }

    QTemporaryDir dir;
    PdfEngine engine;
    InkViewport viewport;
    int changes = 0;
};

TEST_F(LayerCheckTest, APhotoDetailIsDecodedAtTheNaturalSizeAndDroppedWhenZoomingOut)
{
    auto layer = photoLayer(photo(3000, 2000));
    checkPhotoLayer(layer, viewport, kDpr);
    EXPECT_EQ(layer->base.pending, 1684);
    EXPECT_FALSE(layer->detail.pending);
    settle(layer);
    ASSERT_TRUE(layer->base.stored);
    EXPECT_EQ(layer->base.stored->size(), QSize(1684, 1123));
    EXPECT_EQ(layer->detail.requests, 0);

    zoomTo(2);
    checkPhotoLayer(layer, viewport, kDpr);
    // Zoom 2 wants 3368 pixels, over the threshold of 2105, and the natural size, known since the
    // base decode, holds the detail to 3000 instead of 4096.
    EXPECT_EQ(layer->detail.pending, 3000);
    EXPECT_EQ(layer->base.requests, 1); // the base is still the right size
    checkPhotoLayer(layer, viewport, kDpr);
    EXPECT_EQ(layer->detail.requests, 1); // not asked twice
    settle(layer);
    ASSERT_TRUE(layer->detail.stored);
    EXPECT_EQ(layer->detail.stored->size(), QSize(3000, 2000));

    zoomTo(3); // the same full photo serves every zoom
    checkPhotoLayer(layer, viewport, kDpr);
    EXPECT_EQ(layer->detail.requests, 1);

    const int before = changes;
    zoomTo(1);
    checkPhotoLayer(layer, viewport, kDpr);
    EXPECT_FALSE(layer->detail.stored);
    // Dropping the detail moves the counter on although nothing new is decoded, so this number is
    // not a plain count of decodes.
    EXPECT_EQ(layer->detail.requests, 2); // a decode under way would be discarded
    EXPECT_EQ(changes, before + 1);
    ASSERT_TRUE(layer->base.stored);
}

TEST_F(LayerCheckTest, ZoomedBeforeTheFirstDecodeTheDetailWaitsForTheNaturalSize)
{
    // A view restored at zoom 2: a small photo must not be decoded for a detail it cannot give.
    zoomTo(2);
    auto small = photoLayer(photo(1000, 800));
    checkPhotoLayer(small, viewport, kDpr);
    EXPECT_EQ(small->base.pending, 1684);
    // By the size table alone, zoom 2 with an unknown natural size gives a detail of 4096, so the
    // check itself has to hold it back until the base has arrived.
    EXPECT_FALSE(small->detail.pending);
    settle(small);
    // The decode does not enlarge: 1684 was asked for and the photo's own 1000 x 800 comes back.
    // That must count as the right base from then on, or the zooms below would decode it again.
    EXPECT_EQ(small->base.stored->size(), QSize(1000, 800));
    for (double zoom : {1.0, 2.0, 5.0, 10.0}) {
        zoomTo(zoom);
        checkPhotoLayer(small, viewport, kDpr);
    }
    EXPECT_EQ(small->detail.requests, 0);
    EXPECT_EQ(small->base.requests, 1);

    // A large photo gets its detail right after the base, at its natural size.
    zoomTo(2);
    auto large = photoLayer(photo(3000, 2000));
    checkPhotoLayer(large, viewport, kDpr);
    // Only one check is made by hand; the one that asks for the detail comes from afterBase when
    // the base arrives.
    settle(large);
    EXPECT_EQ(large->detail.requests, 1);
    ASSERT_TRUE(large->detail.stored);
    EXPECT_EQ(large->detail.stored->size(), QSize(3000, 2000));
}

TEST_F(LayerCheckTest, AnUndecodablePhotoFailsOnceAndAsksNothingMore)
{
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    testing::writeBytes(path, "not an image");
    auto layer = photoLayer(path);
    checkPhotoLayer(layer, viewport, kDpr);
    settle(layer);
    // The failure is kept on the layer. Without that, the empty base slot would look like work to
    // do at each of the three checks below.
    EXPECT_TRUE(layer->failed);
    for (double zoom : {1.0, 2.0, 4.0}) {
        zoomTo(zoom);
        checkPhotoLayer(layer, viewport, kDpr);
    }
    EXPECT_EQ(layer->base.requests, 1);
    EXPECT_EQ(layer->detail.requests, 0);
}

TEST_F(LayerCheckTest, APdfPageRendersItsBaseAtTheFittedScaleAndATileOfTheViewWhenZoomed)
{
    auto layer = pdfLayer();
    checkPdfLayer(layer, viewport, kDpr);
    ASSERT_TRUE(layer->base.pending);
    EXPECT_EQ(layer->base.pending->rect, QRectF(0, 0, 595, 842));
    EXPECT_EQ(layer->base.pending->scale, 2.0);
    EXPECT_FALSE(layer->detail.pending);
    settle(layer);
    ASSERT_TRUE(layer->base.stored);
    EXPECT_EQ(layer->base.stored->image.size(), QSize(1190, 1684));

    zoomTo(2);
    checkPdfLayer(layer, viewport, kDpr);
    EXPECT_EQ(layer->base.requests, 1); // the base scale does not follow the zoom
    ASSERT_TRUE(layer->detail.pending);
    EXPECT_EQ(layer->detail.pending->scale, 4.0);
    // The tile is just the visible part, with no border around it, so even a small pan uncovers
    // page outside it.
    EXPECT_EQ(layer->detail.pending->rect, visiblePageArea(viewport));
    settle(layer);
    ASSERT_TRUE(layer->detail.stored);
    EXPECT_EQ(layer->detail.stored->scale, 4.0);

    // Panning: nothing while the gesture runs, one tile for where it ended.
    setViewportInteracting(viewport, true);
    // The three moves add up to 60 and 90 view pixels, or 30 and 45 page units at zoom 2, so the
    // held tile no longer covers the view.
    for (int i = 0; i < 3; ++i) {
        panBy(viewport, QPointF(-20, -30));
        checkPdfLayer(layer, viewport, kDpr);
    }
    EXPECT_EQ(layer->detail.requests, 1);
    setViewportInteracting(viewport, false);
    checkPdfLayer(layer, viewport, kDpr);
    checkPdfLayer(layer, viewport, kDpr);
    EXPECT_EQ(layer->detail.requests, 2);
    settle(layer);
    // A gesture that ends where the held tile still covers the view asks nothing.
    setViewportInteracting(viewport, true);
    setViewportInteracting(viewport, false);
    checkPdfLayer(layer, viewport, kDpr);
    EXPECT_EQ(layer->detail.requests, 2);

    const int before = changes;
    zoomTo(1);
    checkPdfLayer(layer, viewport, kDpr);
    EXPECT_FALSE(layer->detail.stored);
    EXPECT_EQ(changes, before + 1);
    EXPECT_TRUE(layer->base.stored);
}

TEST_F(LayerCheckTest, ZoomingOutWhileATileRendersDiscardsIt)
{
    auto layer = pdfLayer();
    checkPdfLayer(layer, viewport, kDpr);
    settle(layer);
    zoomTo(3);
    checkPdfLayer(layer, viewport, kDpr);
    // There is no settle before this: the tile must still be under way when the zoom goes back, or
    // the test would only cover dropping a stored one.
    ASSERT_TRUE(layer->detail.pending);
    zoomTo(1);
    checkPdfLayer(layer, viewport, kDpr);
    EXPECT_FALSE(layer->detail.pending);
    // A late tile could otherwise arrive after the last check and go unnoticed. Waiting for a
    // render queued behind it, then delivering the pending events, gives it the chance to show up.
    await(renderPdfRegion(layer->document, 1, QRectF(0, 0, 1, 1), 1)); // the engine answers in order
    testing::drainEvents();
    EXPECT_FALSE(layer->detail.stored);
}

TEST_F(LayerCheckTest, APageWithoutSizeOrAViewWithoutSizeAsksNothing)
{
    auto pdf = pdfLayer();
    auto image = photoLayer(photo(100, 100));
    viewport.pageSize = QSizeF(0, 0);
    checkPdfLayer(pdf, viewport, kDpr);
    checkPhotoLayer(image, viewport, kDpr);
    InkViewport unlaidOut; // before the first layout
    checkPdfLayer(pdf, unlaidOut, kDpr);
    checkPhotoLayer(image, unlaidOut, kDpr);
    // Counts are compared because an empty slot alone would not show that no request was ever
    // made.
    EXPECT_EQ(pdf->base.requests + pdf->detail.requests, 0);
    EXPECT_EQ(image->base.requests + image->detail.requests, 0);
}

} // namespace
} // namespace brivane
