// The PDF engine on its worker: renders at the asked size on white, clipped tiles of a larger
// drawing, the limit of open documents (least recently used first out, reopened on demand),
// page texts, and the failures of missing, damaged and password-locked files.

#include "app/pages/pdf/pdf_engine.h"
#include "app/pages/pdf/tests/pdf_test_files.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace brivane {
namespace {

using testing::await;

bool near(QRgb pixel, QColor expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
        qAbs(qBlue(pixel) - expected.blue()) <= tolerance && qAlpha(pixel) == 255;
}

class PdfEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("two.pdf"));
        testing::writeTestPdf(path,
                              {{QStringLiteral("first page"), Qt::red, Qt::blue},
                               {QStringLiteral("second page"), Qt::green, Qt::green, QSizeF(842, 595)}});
    }
    QString copyOf(const QString& name)
    {
        const QString copy = folder.filePath(name);
        QFile::copy(path, copy);
        return copy;
    }
    PdfOpenFailure openFailure(const QString& file, const QString& password = {})
    {
        try {
            await(engine.open(file, password));
        } catch (const PdfOpenError& e) {
            return e.failure();
        }
        ADD_FAILURE() << "opened " << file.toStdString();
        return PdfOpenFailure::unreadable;
    }

    QTemporaryDir folder;
    QString path;
    PdfEngine engine;
};

TEST_F(PdfEngineTest, OpensWithPageSizesInPoints)
{
    const PdfDocumentInfo info = await(engine.open(path));
    ASSERT_EQ(info.pageCount(), 2);
    EXPECT_NEAR(info.pageSizes[0].width(), 595, 0.5);
    EXPECT_NEAR(info.pageSizes[0].height(), 842, 0.5);
    EXPECT_NEAR(info.pageSizes[1].width(), 842, 0.5);
}

TEST_F(PdfEngineTest, RendersTheWholePageAtTheAskedSizeOnOpaqueWhite)
{
    const std::optional<QImage> image = await(engine.render(path, {}, 0, QSize(300, 424)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(300, 424));
    EXPECT_TRUE(near(image->pixel(20, 20), Qt::red));
    EXPECT_TRUE(near(image->pixel(280, 20), Qt::blue));
    EXPECT_TRUE(near(image->pixel(280, 410), Qt::white)); // never painted: white, not transparent
}

TEST_F(PdfEngineTest, RendersAClippedTileOfTheFullSizeDrawing)
{
    // The page drawn 4 times its size; the tile straddles x = 300 points (1200 pixels).
    const std::optional<QImage> tile = await(engine.render(path, {}, 0, QSize(2380, 3368), QRect(1180, 400, 40, 30)));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->size(), QSize(40, 30));
    // The edge lies exactly 20 pixels in: the tile is neither shifted nor scaled.
    EXPECT_TRUE(near(tile->pixel(0, 15), Qt::red));
    EXPECT_TRUE(near(tile->pixel(18, 15), Qt::red));
    EXPECT_TRUE(near(tile->pixel(21, 15), Qt::blue));
    EXPECT_TRUE(near(tile->pixel(39, 29), Qt::blue));
    // A tile below the middle of the page is white.
    const std::optional<QImage> low = await(engine.render(path, {}, 0, QSize(2380, 3368), QRect(100, 3000, 20, 20)));
    ASSERT_TRUE(low);
    EXPECT_TRUE(near(low->pixel(10, 10), Qt::white));
}

TEST_F(PdfEngineTest, PageIndexIsClampedIntoTheDocument)
{
    for (const int index : {-3, 1, 7}) {
        const std::optional<QImage> image = await(engine.render(path, {}, index, QSize(100, 100)));
        ASSERT_TRUE(image) << index;
        EXPECT_TRUE(near(image->pixel(10, 10), index < 1 ? QColor(Qt::red) : QColor(Qt::green))) << index;
    }
}

TEST_F(PdfEngineTest, TheTwentyFifthDocumentClosesTheLeastRecentlyUsed)
{
    std::vector<QString> paths;
    for (int i = 0; i < 25; ++i)
        paths.push_back(copyOf(QStringLiteral("copy-%1.pdf").arg(i)));
    for (int i = 0; i < 24; ++i)
        await(engine.open(paths[size_t(i)]));
    EXPECT_EQ(await(engine.openDocumentPaths()).size(), 24);
    // Using the first one again makes the second the least recently used.
    ASSERT_TRUE(await(engine.render(paths[0], {}, 0, QSize(10, 10))));
    await(engine.open(paths[24]));
    const QStringList open = await(engine.openDocumentPaths());
    EXPECT_EQ(open.size(), PdfEngine::kOpenDocumentLimit);
    EXPECT_FALSE(open.contains(paths[1]));
    EXPECT_TRUE(open.contains(paths[0]));
    EXPECT_EQ(open.back(), paths[24]);
    // A closed document opens again when it is asked for.
    ASSERT_TRUE(await(engine.render(paths[1], {}, 0, QSize(10, 10))));
    EXPECT_EQ(await(engine.openDocumentPaths()).back(), paths[1]);
    engine.close(paths[1]);
    EXPECT_FALSE(await(engine.openDocumentPaths()).contains(paths[1]));
}

TEST_F(PdfEngineTest, FailuresOfOpening)
{
    EXPECT_EQ(openFailure(folder.filePath(QStringLiteral("absent.pdf"))), PdfOpenFailure::missing);
    const QString junk = folder.filePath(QStringLiteral("junk.pdf"));
    testing::writeBytes(junk, "this is not a PDF at all");
    EXPECT_EQ(openFailure(junk), PdfOpenFailure::unreadable);
    EXPECT_FALSE(await(engine.render(junk, {}, 0, QSize(10, 10))));
    EXPECT_TRUE(await(engine.openDocumentPaths()).isEmpty()); // failures are not kept open
    // The message names the failure and nothing of the call.
    EXPECT_STREQ(PdfOpenError(PdfOpenFailure::passwordRequired).what(), "PDF protetto da password");
}

TEST_F(PdfEngineTest, AnEncryptedPdfOpensOnlyWithItsPassword)
{
    if (testing::qpdfTool().isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const QString locked = folder.filePath(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(testing::encryptPdf(path, locked, QStringLiteral("s3cret")));
    EXPECT_EQ(openFailure(locked), PdfOpenFailure::passwordRequired);
    EXPECT_EQ(openFailure(locked, QStringLiteral("wrong")), PdfOpenFailure::passwordRequired);
    EXPECT_EQ(await(engine.open(locked, QStringLiteral("s3cret"))).pageCount(), 2);
    const std::optional<QImage> image = await(engine.render(locked, QStringLiteral("s3cret"), 0, QSize(100, 141)));
    ASSERT_TRUE(image);
    EXPECT_TRUE(near(image->pixel(10, 10), Qt::red));
    const PdfPageTexts texts = await(engine.pageTexts(locked, QStringLiteral("s3cret"), {2}));
    EXPECT_TRUE(texts.at(2).contains(QStringLiteral("second page")));
    EXPECT_THROW(await(engine.pageTexts(locked, {}, {1})), PdfOpenError);
}

TEST_F(PdfEngineTest, PageTextsAreReadFromADocumentOfTheirOwn)
{
    const PdfPageTexts texts = await(engine.pageTexts(path, {}, {2, 0, 1, 3}));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("first page")));
    EXPECT_TRUE(texts.at(2).contains(QStringLiteral("second page")));
    EXPECT_TRUE(texts.at(0).isEmpty());
    EXPECT_TRUE(texts.at(3).isEmpty());
    EXPECT_TRUE(await(engine.openDocumentPaths()).isEmpty()); // closed before it returned
}

} // namespace
} // namespace brivane
