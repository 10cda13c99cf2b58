// The page background element over the real asset providers: what it opens for which page, its
// status, the rasters it hands the canvas, when it checks (viewport changes outside gestures,
// frames), what goes with it, and the placeholder that stands in for the picture.

#include "app/editor/backgrounds/page_background_layer.h"
#include "app/editor/backgrounds/page_background_placeholder.h"

#include "app/core/tests/database_fixture.h"
#include "app/ink/canvas/viewport_navigation.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "app/pages/pdf/tests/pdf_test_files.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/providers.h"

#include <QThreadPool>

namespace brivane {
namespace {

using testing::await;
using Status = PageBackgroundLayer::Status;

// Compares red, green and blue separately and ignores alpha; each may be off by the tolerance.
bool near(QRgb pixel, QColor expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
        qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Fixture with a real asset store, PDF engine and provider container around one layer. Tests
// create the layer with open() and then usually call settle() before looking at its renders.
class PageBackgroundLayerTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        const QString root = folder.path() + QStringLiteral("/data");
        QDir().mkpath(root);
        assets = std::make_shared<AssetStore>(db, root);
        const QString source = folder.path() + QStringLiteral("/picked.pdf");
        // The two pages differ in colour, so a single corner pixel tells which page was rendered.
        testing::writeTestPdf(
            source, {{QStringLiteral("one"), Qt::red, Qt::blue}, {QStringLiteral("two"), Qt::green, Qt::green}});
        pdfId = await(assets->storeAsset(source, AssetKind::pdf)).id;
        // The container holds a plain pointer to the engine, so the engine has to outlive it;
        // TearDown resets the container while the engine member still exists.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db), assetStoreProvider.overrideWithValue(assets),
            pdfEngineProvider.overrideWithValue(&engine)});
        screen.resize(611, 858);
        screen.show();
        // The page is 595 x 842, which leaves 16 pixels over in each direction (611 - 595 and 858
        // - 842).
        resizeViewport(viewport, QSizeF(611, 858)); // A4 fitted at scale 1, on a screen of ratio 1
    }
    void TearDown() override
    {
        // Renders under way finish before the engine, the providers and the database go.
        if (layer) {
            EXPECT_TRUE(testing::spinUntil([&] { return !layer->rendering(); }, 20000));
        }
        layer.reset();
        // Pool work ends first, then the events it may have queued are handled while the container
        // and the database still exist.
        QThreadPool::globalInstance()->waitForDone();
        testing::drainEvents();
        container.reset();
        DatabaseTest::TearDown();
    }

    // The page size stays at its default, which the expectations below take to be 595 x 842.
    NotebookPage page(PageBackground background, std::optional<QString> assetId,
                      std::optional<qint64> pageNumber = std::nullopt)
    {
        NotebookPage p;
        p.id = QStringLiteral("p1");
        p.background = background;
        p.backgroundAssetId = std::move(assetId);
        p.backgroundPageNumber = pageNumber;
        return p;
    }
    // A fresh layer; what the previous one watched is gone first.
    void open(const NotebookPage& p)
    {
        layer.reset();
        // The layer's subscription must already be gone here, otherwise its provider would still
        // be in use and the next open() could get the earlier document again.
        container->flushAutoDispose();
        notifications = 0;
        layer = std::make_unique<PageBackgroundLayer>(container.get(), p, &viewport, &screen);
        // The listener is added after construction, so the count covers only what happens from
        // here on.
        layer->addListener([this] { ++notifications; });
    }
    QString storePhoto(int w, int h)
    {
        const QString source = folder.path() + QStringLiteral("/photo.png");
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(source);
        return await(assets->storeAsset(source, AssetKind::image)).id;
    }
    // Status alone is not enough to wait for: a PDF page is ready before its base render has even
    // started, so the queued check has to run before rendering() means anything. A failed ASSERT
    // leaves only this helper, not the calling test.
    void settle()
    {
        ASSERT_TRUE(testing::spinUntil([&] { return layer->status() != Status::loading; }, 20000));
        testing::drainEvents(); // the check one turn after the source arrived
        ASSERT_TRUE(testing::spinUntil([&] { return !layer->rendering(); }, 20000));
    }
    // Needs an opened PDF page, since pdfRenders() is null before that. dropPdfDetail() raises the
    // same counter, so read it before the detail is dropped.
    int tileRequests() const { return layer->pdfRenders()->detail.requests; }

    std::shared_ptr<AssetStore> assets;
    QString pdfId;
    PdfEngine engine;
    std::unique_ptr<ProviderContainer> container;
    QWidget screen;
    InkViewport viewport;
    // Declared after the container, screen and viewport, so it is destroyed before them, as the
    // layer requires.
    std::unique_ptr<PageBackgroundLayer> layer;
    int notifications = 0;
};

// A page without a number shows the first page, and numbers outside the document go to the nearest
// end: 0 gives page one (red), 9 gives page two (green).
TEST_F(PageBackgroundLayerTest, APdfPageShowsItsPageOfTheDocumentUnderTheInk)
{
    struct Case {
        std::optional<qint64> pageNumber;
        QColor corner;
    } cases[] = {{std::nullopt, Qt::red}, {2, Qt::green}, {0, Qt::red}, {9, Qt::green}};
    for (const Case& c : cases) {
        // In the trace, -1 stands for a page without a number.
        SCOPED_TRACE(c.pageNumber.value_or(-1));
        open(page(PageBackground::pdf, pdfId, c.pageNumber));
        EXPECT_EQ(layer->status(), Status::loading);
        EXPECT_TRUE(layer->rasters().empty());
        settle();
        EXPECT_EQ(layer->status(), Status::ready);
        const auto rasters = layer->rasters();
        ASSERT_EQ(rasters.size(), 1u); // the base, fitted at scale 1
        EXPECT_EQ(rasters[0].second, QRectF(0, 0, 595, 842));
        EXPECT_EQ(rasters[0].first.size(), QSize(595, 842));
        EXPECT_TRUE(near(rasters[0].first.pixel(5, 5), c.corner));
        EXPECT_GT(notifications, 0);
    }
}

TEST_F(PageBackgroundLayerTest, TilesWaitForTheEndOfAGestureAndComeOncePerView)
{
    open(page(PageBackground::pdf, pdfId));
    settle();
    zoomAt(viewport, QPointF(305.5, 429), 2); // a viewport change outside a gesture checks at once
    // No event loop has run since the zoom, so a pending tile proves that the check ran inside the
    // viewport call. At zoom 2 the wanted scale is 2.0, above the threshold of 1.25 x 1.0.
    ASSERT_TRUE(layer->pdfRenders()->detail.pending);
    EXPECT_EQ(layer->pdfRenders()->detail.pending->scale, 2.0);
    settle();
    ASSERT_EQ(layer->rasters().size(), 2u); // base, then the tile over it
    EXPECT_EQ(layer->rasters()[1].second, layer->pdfRenders()->detail.stored->rect);
    EXPECT_EQ(tileRequests(), 1);

    setViewportInteracting(viewport, true);
    for (int i = 0; i < 4; ++i) {
        // The tile covers exactly the visible part, so the first pan already uncovers some of the
        // page; only the running gesture holds back a new request.
        panBy(viewport, QPointF(-25, -40));
        testing::drainEvents();
        layer->afterFrame();
    }
    EXPECT_EQ(tileRequests(), 1);
    setViewportInteracting(viewport, false);
    testing::drainEvents();
    layer->afterFrame();
    // The end of the gesture, the queued check and the frame may each ask for the same area and
    // scale. A request equal to the pending one is skipped, so the count rises by one only.
    EXPECT_EQ(tileRequests(), 2);
    settle();
    // Nothing moved: the held tile covers the view at the wanted scale.
    setViewportInteracting(viewport, true);
    setViewportInteracting(viewport, false);
    testing::drainEvents();
    layer->afterFrame();
    EXPECT_EQ(tileRequests(), 2);

    // Back at zoom 1 the wanted scale equals the base, below the threshold, so the check drops the
    // tile within this call.
    resetZoom(viewport);
    EXPECT_EQ(layer->rasters().size(), 1u); // the detail is dropped at once
    EXPECT_FALSE(layer->pdfRenders()->detail.pending);
}

TEST_F(PageBackgroundLayerTest, AFrameAfterTheViewIsResizedPicksUpTheNewFit)
{
    open(page(PageBackground::pdf, pdfId));
    settle();
    EXPECT_EQ(layer->pdfRenders()->base.stored->scale, 1.0);
    // The same 16 pixels stay over: 1206 - 16 = 1190 = 2 x 595 and 1700 - 16 = 1684 = 2 x 842, so
    // the fit scale becomes 2. The held base has scale 1.0 and no longer matches.
    resizeViewport(viewport, QSizeF(1206, 1700));
    layer->afterFrame();
    ASSERT_TRUE(layer->pdfRenders()->base.pending);
    EXPECT_DOUBLE_EQ(layer->pdfRenders()->base.pending->scale, 2.0);
    settle();
    EXPECT_EQ(layer->rasters().at(0).first.size(), QSize(1190, 1684));
}

TEST_F(PageBackgroundLayerTest, APhotoPageIsLoadingUntilItsFirstDecodeThenCoversThePage)
{
    open(page(PageBackground::image, storePhoto(1200, 900)));
    EXPECT_EQ(layer->status(), Status::loading);
    settle();
    EXPECT_EQ(layer->status(), Status::ready);
    ASSERT_EQ(layer->rasters().size(), 1u);
    // The base's longer side is 842 x 1 x 1 = 842, below the photo's natural 1200; the other side
    // follows as 900 x 842 / 1200 = 631.5, rounded to 632.
    EXPECT_EQ(layer->rasters()[0].first.size(), QSize(842, 632));
    // The rectangle is the whole page, whatever the photo's proportions.
    EXPECT_EQ(layer->rasters()[0].second, QRectF(0, 0, 595, 842));

    // The view asks for 842 x 2 = 1684 pixels, cut to the natural 1200, which still exceeds
    // 1052.5. The detail is then the photo at its full size.
    zoomAt(viewport, QPointF(305.5, 429), 2); // wanted 1200 > 1.25 x 842
    settle();
    ASSERT_EQ(layer->rasters().size(), 2u);
    EXPECT_EQ(layer->rasters()[1].first.size(), QSize(1200, 900));
    EXPECT_EQ(layer->rasters()[1].second, QRectF(0, 0, 595, 842));
    resetZoom(viewport);
    EXPECT_EQ(layer->rasters().size(), 1u);
}

TEST_F(PageBackgroundLayerTest, AnUndecodablePhotoIsUnavailableAndNotTriedAgain)
{
    const QString source = folder.path() + QStringLiteral("/broken.png");
    testing::writeBytes(source, "not an image");
    open(page(PageBackground::image, await(assets->storeAsset(source, AssetKind::image)).id));
    settle();
    EXPECT_EQ(layer->status(), Status::unavailable);
    EXPECT_TRUE(layer->rasters().empty());
    // The zoom goes to 2, 4 and back to 1, so the checks pass through views that would want a
    // detail as well as one that needs only the base.
    for (double factor : {2.0, 2.0, 0.25}) {
        zoomAt(viewport, QPointF(305.5, 429), factor);
        testing::drainEvents();
        layer->afterFrame();
    }
    EXPECT_EQ(layer->photoRenders()->base.requests, 1);
    // Even dropping a detail raises this counter, so zero shows that a failed photo leaves the
    // check before the detail is considered.
    EXPECT_EQ(layer->photoRenders()->detail.requests, 0);
}

TEST_F(PageBackgroundLayerTest, WhatOpensNothingAndWhatCannotBeOpened)
{
    // Drawn templates and pages without an asset have no file layer.
    for (const NotebookPage& p : {page(PageBackground::ruled, pdfId), page(PageBackground::pdf, std::nullopt),
                                  page(PageBackground::image, std::nullopt)}) {
        // The ruled page does carry an asset id; its background kind alone keeps the file from
        // being opened.
        open(p);
        testing::drainEvents();
        EXPECT_EQ(layer->status(), Status::none);
        EXPECT_TRUE(layer->rasters().empty());
        EXPECT_FALSE(layer->pdfRenders() || layer->photoRenders());
    }
    // An asset without its row, or a PDF that cannot be read, leaves the page without picture.
    open(page(PageBackground::pdf, QStringLiteral("gone")));
    settle();
    EXPECT_EQ(layer->status(), Status::unavailable);
    open(page(PageBackground::image, QStringLiteral("gone")));
    settle();
    EXPECT_EQ(layer->status(), Status::unavailable);
    // The asset's row stays and only the file's bytes change, so the path still resolves and the
    // failure comes from reading the document.
    testing::writeBytes(*await(assets->resolveAssetPath(pdfId)), "damaged");
    open(page(PageBackground::pdf, pdfId));
    settle();
    EXPECT_EQ(layer->status(), Status::unavailable);
    EXPECT_TRUE(layer->rasters().empty());
}

TEST_F(PageBackgroundLayerTest, ALayerThatGoesStopsListeningAndReleasesItsDocument)
{
    const auto& documentProvider = assetPdfDocumentProvider(pdfId);
    open(page(PageBackground::pdf, pdfId));
    settle();
    zoomAt(viewport, QPointF(305.5, 429), 3);
    // The rest of the test means something only if a tile is really under way when the layer goes.
    ASSERT_TRUE(layer->rendering());
    layer.reset(); // with a tile under way
    EXPECT_FALSE(viewport.hasListeners());
    auto other = await(openPdfDocument(engine, *await(assets->resolveAssetPath(pdfId))));
    // Once this later request is answered, the abandoned tile has been rendered too, and draining
    // the events lets its result arrive with no layer left to take it.
    await(renderPdfRegion(other, 1, QRectF(0, 0, 1, 1), 1)); // the engine answers in order
    testing::drainEvents();
    container->flushAutoDispose();
    // The document provider goes only if neither the layer nor the abandoned render still keeps it
    // in use.
    EXPECT_FALSE(container->exists(documentProvider));
}

// Texts and theme are installed on the screen widget, and the placeholder finds them from there as
// its child.
class PageBackgroundPlaceholderTest : public PageBackgroundLayerTest {
protected:
    void SetUp() override
    {
        PageBackgroundLayerTest::SetUp();
        installAppTexts(&screen, lookupAppTexts(QStringLiteral("en")));
        installAppTheme(&screen, lightAppTheme());
    }
    // The screen owns the placeholder, so one that is not deleted outlives the layer in TearDown.
    // A child added to a parent already on screen stays hidden until show(), and a hidden
    // placeholder does not spin.
    PageBackgroundPlaceholder* place()
    {
        auto* placeholder = new PageBackgroundPlaceholder(layer.get(), &screen);
        placeholder->setGeometry(0, 0, 200, 120);
        placeholder->show();
        return placeholder;
    }
    // What the placeholder paints by itself, over transparency.
    static QImage painted(QWidget* widget)
    {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Leaving out DrawWindowBackground keeps the widget's background off the image, so any
        // pixel that is not transparent was painted by the placeholder.
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    static int paintedPixels(const QImage& image, QRect area)
    {
        int count = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
        // bounds.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    }
};

TEST_F(PageBackgroundPlaceholderTest, ASpinnerWhileLoadingTheMessageWhenUnavailableNothingWhenReady)
{
    const QRect ring(100 - 15, 60 - 15, 30, 30); // 28 x 28 and a pixel of antialiasing around
    open(page(PageBackground::image, storePhoto(400, 300)));
    auto* placeholder = place();
    EXPECT_TRUE(placeholder->testAttribute(Qt::WA_TransparentForMouseEvents));
    // childAt() passes over widgets that are transparent for mouse events.
    EXPECT_EQ(screen.childAt(100, 60), nullptr); // clicks reach what lies below
    ASSERT_EQ(placeholder->shownStatus(), Status::loading);
    EXPECT_TRUE(placeholder->spinning());
    const QImage loading = painted(placeholder);
    EXPECT_GT(paintedPixels(loading, ring), 0);
    // Equal counts for the whole widget and for the ring's square mean that nothing was painted
    // outside it.
    EXPECT_EQ(paintedPixels(loading, QRect(0, 0, 200, 120)), paintedPixels(loading, ring)); // all inside 28 x 28

    settle();
    EXPECT_EQ(placeholder->shownStatus(), Status::ready);
    EXPECT_FALSE(placeholder->spinning());
    EXPECT_EQ(paintedPixels(painted(placeholder), QRect(0, 0, 200, 120)), 0);

    const QString source = folder.path() + QStringLiteral("/broken.png");
    testing::writeBytes(source, "not an image");
    // This placeholder is tied to the layer that open() is about to destroy and would not follow
    // the new one.
    delete placeholder;
    open(page(PageBackground::image, await(assets->storeAsset(source, AssetKind::image)).id));
    placeholder = place();
    settle();
    ASSERT_EQ(placeholder->shownStatus(), Status::unavailable);
    EXPECT_FALSE(placeholder->spinning());
    // The text runs wider than the ring, on the centre line.
    const QImage message = painted(placeholder);
    EXPECT_GT(paintedPixels(message, QRect(0, 50, 70, 20)), 0);
    EXPECT_GT(paintedPixels(message, QRect(130, 50, 70, 20)), 0);
    // Rows 0 to 39 stay empty, so the message has not wrapped into a tall block.
    EXPECT_EQ(paintedPixels(message, QRect(0, 0, 200, 40)), 0);

    layer.reset(); // a placeholder that outlives its layer shows nothing
    EXPECT_EQ(placeholder->shownStatus(), Status::none);
    EXPECT_EQ(paintedPixels(painted(placeholder), QRect(0, 0, 200, 120)), 0);
}

} // namespace
} // namespace brivane
