// Pictures of asset backgrounds: the region arithmetic of PDF renders, the thumbnail providers
// with their keep-alive set and failures, the document provider, and the newest-request-wins
// loaders of the canvas layers.

#include "app/core/tests/database_fixture.h"
#include "app/pages/pdf/page_layer_renders.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "app/pages/pdf/tests/pdf_test_files.h"
#include "platform/providers/providers.h"

#include <QUuid>

namespace brivane {
namespace {

using testing::await;

// Checks PDF and photo backgrounds at three levels: direct renders and decodes, the providers read
// through a container, and the layer objects that hold a base and a detail picture. A two-page PDF
// goes through a real AssetStore, and the container is overridden with the fixture's own database,
// store and engine, so providers and direct calls work on the same data. Colours are compared with
// near(), which allows 12 steps per channel by default but demands full opacity. The layer tests
// start several loads before awaiting them, then read request counters and callback counts to see
// which results were kept.
bool near(QRgb pixel, QColor expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
        qAbs(qBlue(pixel) - expected.blue()) <= tolerance && qAlpha(pixel) == 255;
}

// Page 1 is red left of x = 300 points and blue right of it; page 2 is landscape and green. Where
// a pixel's colour is checked, it therefore tells which page or which side was drawn.
class BackgroundsTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        QDir().mkpath(root);
        assets = std::make_shared<AssetStore>(db, root);
        const QString source = folder.path() + QStringLiteral("/picked.pdf");
        testing::writeTestPdf(source,
                              {{QStringLiteral("one"), Qt::red, Qt::blue},
                               {QStringLiteral("two"), Qt::green, Qt::green, QSizeF(842, 595)}});
        // From here on the tests use the store's path for this asset, not the picked file, so
        // damaging pdfPath reaches what the providers read.
        pdfId = await(assets->storeAsset(source, AssetKind::pdf)).id;
        pdfPath = *await(assets->resolveAssetPath(pdfId));
        // The engine is handed over as a plain pointer, so the container must be gone before the
        // fixture's engine member is destroyed.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db), assetStoreProvider.overrideWithValue(assets),
            pdfEngineProvider.overrideWithValue(&engine)});
    }
    void TearDown() override
    {
        // The providers go first, while the database they were given is still set up.
        container.reset();
        DatabaseTest::TearDown();
    }
    QString storePhoto(int w, int h)
    {
        // The size is part of the file name, so photos of different sizes in one test do not
        // overwrite each other's source.
        const QString source = folder.path() + QStringLiteral("/photo-%1x%2.png").arg(w).arg(h);
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(source);
        return await(assets->storeAsset(source, AssetKind::image)).id;
    }
    std::shared_ptr<const PdfDocumentHandle> document() { return await(openPdfDocument(engine, pdfPath)); }

    // Watches the provider until it settles; the subscription ends with the call.
    template <class T>
    AsyncValue<T> settle(const TypedProvider<AsyncValue<T>>& provider)
    {
        // The callback does nothing; the subscription itself matters, since a provider without a
        // listener may be disposed between two polls of the loop below.
        auto subscription = container->listen(provider, [](const auto&, const auto&) {});
        testing::spinUntil([&] { return !container->read(provider).isLoading(); });
        return container->read(provider);
    }

    QString root;
    std::shared_ptr<AssetStore> assets;
    QString pdfId;
    QString pdfPath;
    PdfEngine engine;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(BackgroundsTest, RegionRendersCoverWholePixelsAroundTheAskedRectangle)
{
    struct Case {
        QRectF asked;
        double scale;
        QRectF covered;
        QSize pixels;
    };
    // The covered rectangle grows outwards to whole pixels. In the first case 595 * 0.5 = 297.5
    // pixels become 298, which is 596 points. In the second the x range 10.3 to 15.5 becomes 10 to
    // 16, and the y range 20.7 to 23.8 becomes 20 to 24. The third already lies on whole pixels
    // and stays as asked.
    const std::vector<Case> cases{
        {QRectF(0, 0, 595, 842), 0.5, QRectF(0, 0, 596, 842), QSize(298, 421)},
        {QRectF(10.3, 20.7, 5.2, 3.1), 1, QRectF(10, 20, 6, 4), QSize(6, 4)},
        {QRectF(100, 200, 50, 25), 2, QRectF(100, 200, 50, 25), QSize(100, 50)},
    };
    const auto doc = document();
    for (const Case& c : cases) {
        const std::optional<PdfRegionImage> region = await(renderPdfRegion(doc, 1, c.asked, c.scale));
        ASSERT_TRUE(region) << c.asked.x();
        EXPECT_EQ(region->rect, c.covered);
        EXPECT_EQ(region->image.size(), c.pixels);
        EXPECT_EQ(region->scale, c.scale);
    }
    // A rectangle without pixels gives nothing.
    EXPECT_FALSE(await(renderPdfRegion(doc, 1, QRectF(50, 50, 0, 10), 2)));
    EXPECT_FALSE(await(renderPdfRegion(doc, 1, QRectF(50, 50, -4, 10), 2)));
    EXPECT_FALSE(await(renderPdfRegion(doc, 1, QRectF(50, 50, 10, 10), 0)));
}

TEST_F(BackgroundsTest, ATileAtZoomShowsItsOwnPartOfThePage)
{
    // At scale 3 the colour edge at x = 300 points falls 30 pixels into a tile from x = 290.
    const std::optional<PdfRegionImage> tile = await(renderPdfRegion(document(), 1, QRectF(290, 100, 20, 10), 3));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->image.size(), QSize(60, 30));
    // The edge is at (300 - 290) * 3 = 30; columns 28 and 31 keep clear of pixels in which both
    // colours may mix.
    EXPECT_TRUE(near(tile->image.pixel(28, 15), Qt::red));
    EXPECT_TRUE(near(tile->image.pixel(31, 15), Qt::blue));
    // Page numbers outside the document show its first or last page.
    const auto first = await(renderPdfRegion(document(), 0, QRectF(10, 10, 10, 10), 1));
    const auto last = await(renderPdfRegion(document(), 9, QRectF(10, 10, 10, 10), 1));
    ASSERT_TRUE(first && last);
    EXPECT_TRUE(near(first->image.pixel(5, 5), Qt::red));
    EXPECT_TRUE(near(last->image.pixel(5, 5), Qt::green));
}

TEST_F(BackgroundsTest, PdfPageThumbnailsAre360WideWithClampedPageNumbers)
{
    // Heights follow the page's shape: 360 * 842 / 595 gives 509 and 360 * 595 / 842 gives 254.
    // Page 0 is shown as page 1, and page 3 as page 2.
    const struct {
        qint64 page;
        QSize size;
        QColor corner;
    } cases[] = {{1, QSize(360, 509), Qt::red}, {0, QSize(360, 509), Qt::red}, {3, QSize(360, 254), Qt::green}};
    for (const auto& c : cases) {
        const AsyncValue<QImage> value = settle(pdfPageThumbnailProvider({pdfId, c.page}));
        ASSERT_TRUE(value.hasValue()) << c.page << exceptionMessage(value.error()).toStdString();
        EXPECT_EQ(value.value().size(), c.size) << c.page;
        EXPECT_TRUE(near(value.value().pixel(5, 5), c.corner)) << c.page;
        // The coloured part does not reach the bottom of the page, so white here shows that the
        // thumbnail holds the full height and not just a cropped top.
        EXPECT_TRUE(near(value.value().pixel(5, c.size.height() - 5), Qt::white)) << c.page;
    }
}

TEST_F(BackgroundsTest, ThumbnailsOfAMissingAssetFailWithItsId)
{
    // Only the row is deleted by this statement, so the failure has to come from looking up the
    // id.
    exec(QStringLiteral("DELETE FROM assets WHERE id = ?"), {pdfId});
    const AsyncValue<QImage> pdf = settle(pdfPageThumbnailProvider({pdfId, 1}));
    ASSERT_TRUE(pdf.hasError());
    EXPECT_EQ(exceptionMessage(pdf.error()), QStringLiteral("Asset ") + pdfId + QStringLiteral(" non trovato"));
    EXPECT_TRUE(settle(assetImageThumbnailProvider(QStringLiteral("gone"))).hasError());
    EXPECT_TRUE(settle(assetPdfDocumentProvider(pdfId)).hasError());
    EXPECT_EQ(exceptionMessage(settle(assetFilePathProvider(QStringLiteral("x"))).error()),
              QStringLiteral("Asset x non trovato"));
}

TEST_F(BackgroundsTest, APdfThatCannotBeReadFailsItsThumbnail)
{
    // The asset row stays, so the path still resolves and the failure comes from opening the file.
    // SetUp has not opened it in the engine, so no document from before the damage is held there.
    testing::writeBytes(pdfPath, "damaged");
    const AsyncValue<QImage> value = settle(pdfPageThumbnailProvider({pdfId, 1}));
    ASSERT_TRUE(value.hasError());
    EXPECT_EQ(exceptionMessage(value.error()), QStringLiteral("PDF non leggibile"));
}

TEST_F(BackgroundsTest, PhotoThumbnailsAreNeverWiderThan360)
{
    const AsyncValue<QImage> small = settle(assetImageThumbnailProvider(storePhoto(300, 200)));
    ASSERT_TRUE(small.hasValue());
    EXPECT_EQ(small.value().size(), QSize(300, 200));
    // Scaled down by width: 3000 * 360 / 4000 = 270. The small photo above keeps its size, as 300
    // is already below the limit.
    const AsyncValue<QImage> large = settle(assetImageThumbnailProvider(storePhoto(4000, 3000)));
    ASSERT_TRUE(large.hasValue());
    EXPECT_EQ(large.value().size(), QSize(360, 270));
}

TEST_F(BackgroundsTest, AThumbnailNobodyShowsIsKeptAndComesBackAtOnce)
{
    const auto& provider = pdfPageThumbnailProvider({pdfId, 1});
    ASSERT_TRUE(settle(provider).hasValue());
    container->flushAutoDispose();
    // The subscription inside settle() has ended, so the flush drops the provider. Without this
    // check the value below could simply be the provider's own old state.
    ASSERT_FALSE(container->exists(provider));
    // Watched again: the kept image is the value at once, with no render in between.
    auto subscription = container->listen(provider, [](const auto&, const auto&) {});
    // Read without spinning the event loop first: a new render would still be loading at this
    // point.
    const AsyncValue<QImage> again = container->read(provider);
    EXPECT_FALSE(again.isLoading());
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(again.value().width(), kThumbnailWidth);
}

TEST(ThumbnailKeepAlive, KeepsTheNewest24)
{
    ThumbnailKeepAlive kept;
    auto key = [](int i) { return ThumbnailKeepAlive::Key{QStringLiteral("pdf"), QStringLiteral("a"), i}; };
    // Keys 0 to 23 fill all 24 places. Taking key 0 leaves it in the set but moves it to the
    // newest end, so key 1 is the oldest and is the one pushed out when key 24 arrives.
    for (int i = 0; i < 24; ++i)
        kept.keep(key(i), QImage(1, 1, QImage::Format_RGB32));
    ASSERT_TRUE(kept.take(key(0))); // shown again: now the newest
    kept.keep(key(24), QImage(1, 1, QImage::Format_RGB32));
    EXPECT_EQ(kept.size(), kThumbnailKeepAliveLimit);
    EXPECT_FALSE(kept.take(key(1)));
    EXPECT_TRUE(kept.take(key(0)));
    EXPECT_TRUE(kept.take(key(24)));
    kept.keep(key(24), QImage(2, 2, QImage::Format_RGB32)); // the same key is kept once
    EXPECT_EQ(kept.size(), kThumbnailKeepAliveLimit);
    EXPECT_EQ(kept.take(key(24))->width(), 2);
    // The same id and number are kept under "pdf"; the kind is part of the key, so an image does
    // not match them.
    EXPECT_FALSE(kept.take(ThumbnailKeepAlive::Key{QStringLiteral("image"), QStringLiteral("a"), 0}));
}

TEST_F(BackgroundsTest, TheDocumentProviderGivesTheOpenDocument)
{
    const AsyncValue<std::shared_ptr<const PdfDocumentHandle>> value = settle(assetPdfDocumentProvider(pdfId));
    ASSERT_TRUE(value.hasValue());
    EXPECT_EQ(value.value()->info.pageCount(), 2);
    // Takes a page number counted from 1 and gives an index counted from 0, clamped to the two
    // pages: 0 gives index 0 and 5 gives index 1.
    EXPECT_EQ(value.value()->pageIndexOf(0), 0);
    EXPECT_EQ(value.value()->pageIndexOf(5), 1);
    // The document was opened in the fixture's engine, under the store's path, so it takes one of
    // that engine's limited places.
    EXPECT_TRUE(await(engine.openDocumentPaths()).contains(pdfPath));
}

// Gives each test a layer for page 1 and counts its onChanged calls, so a result that was dropped
// shows as a missing count. The layer belongs to the derived fixture and is therefore released
// before the engine in the base fixture.
class PdfLayerTest : public BackgroundsTest {
protected:
    void SetUp() override
    {
        BackgroundsTest::SetUp();
        layer = std::make_shared<PdfLayerRenders>(document(), 1);
        layer->onChanged = [this] { ++changes; };
    }
    std::shared_ptr<PdfLayerRenders> layer;
    int changes = 0;
};

TEST_F(PdfLayerTest, OnlyTheNewerOfTwoDetailRequestsIsStored)
{
    // Both loads are started before either is awaited, so the first is already superseded when its
    // result is taken up.
    auto first = loadPdfDetailTile(layer, QRectF(0, 0, 100, 100), 4);
    auto second = loadPdfDetailTile(layer, QRectF(300, 0, 50, 50), 4);
    EXPECT_EQ(layer->detail.requests, 2);
    ASSERT_TRUE(layer->detail.pending);
    EXPECT_EQ(layer->detail.pending->rect, QRectF(300, 0, 50, 50));
    await(std::move(first));
    await(std::move(second));
    // The superseded result was dropped on arrival: one store, the newer tile.
    ASSERT_TRUE(layer->detail.stored);
    EXPECT_EQ(layer->detail.stored->rect, QRectF(300, 0, 50, 50));
    // The older request covered the red side, so blue proves that the image, and not just the
    // rectangle, comes from the newer one.
    EXPECT_TRUE(near(layer->detail.stored->image.pixel(10, 10), Qt::blue));
    EXPECT_FALSE(layer->detail.pending);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(layer->base.stored);
}

TEST_F(PdfLayerTest, BaseRendersAtTheRequestedSizeAndRepeatsNothingPending)
{
    auto loading = loadPdfBase(layer, QRectF(0, 0, 595, 842), 0.5);
    // Same rectangle and scale as the load still pending, so no second request is counted and the
    // call ends without a render of its own.
    auto repeated = loadPdfBase(layer, QRectF(0, 0, 595, 842), 0.5);
    EXPECT_EQ(layer->base.requests, 1);
    await(std::move(loading));
    await(std::move(repeated));
    ASSERT_TRUE(layer->base.stored);
    EXPECT_EQ(layer->base.stored->image.size(), QSize(298, 421));
    EXPECT_EQ(changes, 1);
}

TEST_F(PdfLayerTest, ARequestWithoutPixelsKeepsTheStoredTile)
{
    await(loadPdfDetailTile(layer, QRectF(10, 10, 20, 20), 2));
    ASSERT_TRUE(layer->detail.stored);
    // Zero width yields no region. The loader must still clear the pending entry, leave the old
    // tile in place and not report a change.
    await(loadPdfDetailTile(layer, QRectF(40, 40, 0, 20), 2));
    ASSERT_TRUE(layer->detail.stored);
    EXPECT_EQ(layer->detail.stored->rect, QRectF(10, 10, 20, 20));
    EXPECT_FALSE(layer->detail.pending);
    EXPECT_EQ(changes, 1);
}

TEST_F(PdfLayerTest, ResultsArrivingAfterDisposalOrDestructionAreDropped)
{
    // Finished before the disposal, so that there is something to release and the one expected
    // change has already been counted.
    await(loadPdfBase(layer, QRectF(0, 0, 595, 842), 0.25));
    auto late = loadPdfDetailTile(layer, QRectF(0, 0, 100, 100), 2);
    layer->dispose();
    EXPECT_FALSE(layer->base.stored); // disposal releases what the layer held
    EXPECT_FALSE(layer->detail.pending);
    await(std::move(late));
    EXPECT_FALSE(layer->detail.stored);
    EXPECT_EQ(changes, 1);
    // A layer that is gone is not kept alive by its render, and nothing touches it.
    auto other = std::make_shared<PdfLayerRenders>(document(), 1);
    std::weak_ptr<PdfLayerRenders> weak = other;
    auto orphan = loadPdfBase(other, QRectF(0, 0, 595, 842), 1);
    other.reset();
    // Expired while the load is still running: the loader may hold no owning reference across its
    // wait.
    EXPECT_TRUE(weak.expired());
    // Lets the render finish after the layer is gone, so that a use of the dead layer would happen
    // inside this test.
    await(std::move(orphan));
}

TEST_F(BackgroundsTest, PhotoDecodesNeverExceedTheAskOrTheNaturalSize)
{
    const QString path = *await(assets->resolveAssetPath(storePhoto(4000, 3000)));
    const PhotoDecode smaller = await(decodePhotoBackground(path, 1000));
    ASSERT_TRUE(smaller.image);
    // The ask limits the longer side: 3000 * 1000 / 4000 = 750.
    EXPECT_EQ(smaller.image->size(), QSize(1000, 750));
    // The file's own size is reported even when the decode is smaller.
    EXPECT_EQ(smaller.naturalLongerSide, 4000);
    // 5000 is more than the photo has, so it is decoded at 4000 by 3000 and not enlarged.
    const PhotoDecode natural = await(decodePhotoBackground(path, 5000));
    ASSERT_TRUE(natural.image);
    EXPECT_EQ(natural.image->size(), QSize(4000, 3000));
    EXPECT_FALSE(await(decodePhotoBackground(folder.path() + QStringLiteral("/none.png"), 100)).image);
}

TEST_F(BackgroundsTest, PhotoLayerStoresTheNewestAndStopsAfterAFailedBase)
{
    const QString path = *await(assets->resolveAssetPath(storePhoto(800, 600)));
    auto photo = std::make_shared<PhotoLayerRenders>(path);
    int sizeChecks = 0;
    photo->afterBase = [&] { ++sizeChecks; };
    auto first = loadPhotoBase(photo, 100);
    auto second = loadPhotoBase(photo, 400);
    await(std::move(first));
    await(std::move(second));
    ASSERT_TRUE(photo->base.stored);
    EXPECT_EQ(photo->base.stored->size(), QSize(400, 300));
    EXPECT_EQ(photo->naturalLongerSide, 800);
    // Two loads ran, but the hook follows only a base that was stored, and the first was
    // superseded.
    EXPECT_EQ(sizeChecks, 1);

    auto broken = std::make_shared<PhotoLayerRenders>(folder.path() + QStringLiteral("/none.jpg"));
    await(loadPhotoBase(broken, 100));
    EXPECT_TRUE(broken->failed);
    // The failed flag set by the first load stops both the base and the detail loader before they
    // count a request.
    await(loadPhotoBase(broken, 200));
    await(loadPhotoDetail(broken, 300));
    EXPECT_EQ(broken->base.requests, 1); // never decoded again while the layer lives
    EXPECT_EQ(broken->detail.requests, 0);
}

} // namespace
} // namespace brivane
