// The editor's photo cache: one load per photo, placeholders while loading and after a
// failure (never retried), and loads that end after disposal storing nothing.

#include "app/notebook/page_image_cache.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace brivane {
namespace {

using testing::spinUntil;

class PageImageCacheTest : public ::testing::Test {
protected:
    // The photo is twice as wide as it is high and larger than the cap, so the first test can
    // check both the scaling and the kept proportions. The asset ids choose the outcome: one
    // resolves to a real file, one to a path where no file exists, and other ids to no path at
    // all.
    void SetUp() override
    {
        QImage photo(3000, 1500, QImage::Format_RGB32);
        photo.fill(Qt::red);
        ASSERT_TRUE(photo.save(dir.filePath(QStringLiteral("red.png"))));
        cache = std::make_shared<PageImageCache>([this](QString assetId) -> QCoro::Task<std::optional<QString>> {
            ++resolves;
            if (assetId == QStringLiteral("red"))
                co_return dir.filePath(QStringLiteral("red.png"));
            if (assetId == QStringLiteral("missingFile"))
                co_return dir.filePath(QStringLiteral("gone.png"));
            co_return std::nullopt;
        });
        cache->addListener([this] { ++notified; });
    }

    QTemporaryDir dir;
    std::shared_ptr<PageImageCache> cache;
    // Counts the calls of the resolver, which tells one shared load from a repeated one.
    int resolves = 0;
    int notified = 0;
};

TEST_F(PageImageCacheTest, LoadsOnceAndCapsTheLongerSide)
{
    EXPECT_FALSE(cache->pageImageFor(QStringLiteral("red")));
    // The second request comes while the first load is still running and must join it, or resolves
    // would reach 2.
    EXPECT_FALSE(cache->pageImageFor(QStringLiteral("red")));
    ASSERT_TRUE(spinUntil([&] { return notified == 1; }));
    EXPECT_EQ(resolves, 1);
    const auto image = cache->pageImageFor(QStringLiteral("red"));
    ASSERT_TRUE(image);
    // The longer side drops from 3000 to 2048, and the shorter one follows: 1500 * 2048 / 3000 =
    // 1024.
    EXPECT_EQ(image->size(), QSize(2048, 1024));
}

TEST_F(PageImageCacheTest, FailuresStayPlaceholdersAndAreNotRetried)
{
    for (const char* id : {"missingFile", "noRow"}) {
        const QString assetId = QString::fromLatin1(id);
        EXPECT_FALSE(cache->pageImageFor(assetId));
        ASSERT_TRUE(spinUntil([&] { return cache->hasFailed(assetId); }));
        EXPECT_FALSE(cache->pageImageFor(assetId));
    }
    // Each id was asked for twice but resolved once, and each failure notified the listeners just
    // as a finished load does.
    EXPECT_EQ(resolves, 2);
    EXPECT_EQ(notified, 2);

    QImage canvas(10, 10, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        const PageImageElement element{
            QStringLiteral("i"), QStringLiteral("p"), QStringLiteral("noRow"), 0, 0, 10, 10, 0};
        paintPageImage(*cache, painter, element, QRectF(0, 0, 10, 10));
    }
    EXPECT_LT(qGray(canvas.pixel(5, 5)), 255); // the grey placeholder
}

TEST_F(PageImageCacheTest, LoadEndingAfterDisposalStoresNothing)
{
    EXPECT_FALSE(cache->pageImageFor(QStringLiteral("red")));
    cache->dispose();
    // Waiting for the load to end matters: checking right after dispose() would pass even if the
    // late result were stored afterwards.
    ASSERT_TRUE(spinUntil([&] { return !cache->isLoading(QStringLiteral("red")); }));
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(cache->pageImageFor(QStringLiteral("red")));
}

} // namespace
} // namespace brivane
