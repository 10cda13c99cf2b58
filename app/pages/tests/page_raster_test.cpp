// Page rendering (sizes, the 4096 cap, crops, PDF and photo backgrounds, templates) and the
// export to a file with its progress, cancel and clean-up.

#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/pages/pdf_export.h"
#include "app/pages/pdf_writer.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>

namespace brivane {
namespace {

using testing::await;

// Builds a page in memory with no database row. The defaults are A4 in points, 595 x 842, so a
// render at scale 1 has one pixel per point.
NotebookPage pageOf(PageBackground background, double w = 595, double h = 842)
{
    NotebookPage page;
    page.id = QStringLiteral("p");
    page.background = background;
    page.width = w;
    page.height = h;
    return page;
}

TEST(RasterGeometry, SizesCapsAndCrops)
{
    // A crop that is not set means the whole page; w and h are the pixel sizes expected.
    struct Case {
        NotebookPage page;
        double scale;
        std::optional<QRectF> crop;
        int w, h;
    };
    // At 150/72 the page gives 1239.6 x 1754.2, rounded to 1240 x 1754. Scale 10 would give 5950 x
    // 8420, so the longer side is held at 4096 and the other follows: 595 x 4096 / 842 = 2894. An
    // empty page still gets one pixel each way. A crop that misses the page falls back to the
    // whole page, and a PDF background ignores its crop. The cap also holds for crops: 10 x 5 at
    // scale 1000 becomes 4096 x 2048, not 10000 x 5000.
    const std::vector<Case> cases{
        {pageOf(PageBackground::ruled), 150.0 / 72, std::nullopt, 1240, 1754},
        {pageOf(PageBackground::ruled), 10, std::nullopt, 2894, 4096},
        {pageOf(PageBackground::ruled, 0, 0), 2, std::nullopt, 1, 1},
        {pageOf(PageBackground::ruled), 1, QRectF(10, 10, 100, 50), 100, 50},
        {pageOf(PageBackground::ruled), 1, QRectF(-500, -500, 100, 100), 595, 842},
        {pageOf(PageBackground::pdf), 1, QRectF(10, 10, 100, 50), 595, 842},
        {pageOf(PageBackground::ruled), 1000, QRectF(0, 0, 10, 5), 4096, 2048},
    };
    for (const Case& c : cases) {
        const RasterGeometry g = rasterGeometry(c.page, c.scale, c.crop);
        EXPECT_EQ(g.width, c.w);
        EXPECT_EQ(g.height, c.h);
    }
}

// Encodes a plain image of one colour. JPEG is lossy even at quality 95, so the tests compare
// colours with thresholds instead of exact values.
QByteArray jpegOf(QColor color, int w = 64, int h = 64)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// Gives each test a database holding notebook 'n' and a data folder of its own. Pages can be
// rendered straight from memory with render(), or stored with addPage() and exported through
// service().
class RasterTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        // Asset paths in the database are relative to root, so a file for "assets/doc.pdf" has to
        // be put in this folder.
        QDir().mkpath(root + QStringLiteral("/assets"));
        assets = std::make_shared<AssetStore>(db, root);
        content = std::make_shared<PageContentStore>(db);
        // The page rows name this notebook as their owner, so it goes in before them.
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n', 'N', 0, 0)"));
    }
    // Adds the database row and no file; a test that wants the asset drawn writes the file itself.
    // The byte size is 1 whatever the file holds.
    void addAsset(const QString& id, const QString& kind, const QString& relative)
    {
        exec(QStringLiteral(
                 "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES (?, ?, ?, 1, 0)"),
             {id, kind, relative});
    }
    // Width and height are left to the table's defaults. An asset or page number that is not given
    // is stored as NULL.
    void addPage(const QString& id, qint64 index, const QString& background, std::optional<QString> asset = {},
                 std::optional<qint64> number = {})
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id, "
                            "background_page_number) VALUES (?, 'n', ?, ?, ?, ?)"),
             {id, index, background, asset ? SqlValue(*asset) : SqlValue(), number ? SqlValue(*number) : SqlValue()});
    }
    // Renders at scale 1 without a crop and decodes the JPEG again, so pixel (x, y) of the result
    // is point (x, y) of the page. A render without a result fails the test and gives a null
    // image.
    QImage render(const NotebookPage& page, std::vector<ImagePtr> images = {}, const AppLocalizations* texts = nullptr)
    {
        PageRaster raster(assets, std::make_shared<JpegEncoder>());
        const auto result = await(rasterizePage(raster, page, {}, {}, std::move(images), 90, 1, std::nullopt, texts));
        EXPECT_TRUE(result.has_value());
        return result ? QImage::fromData(result->bytes, "JPEG") : QImage();
    }
    // Quality and scale keep the service's own defaults.
    PdfExportService service() { return PdfExportService{db, content, assets}; }

    QString root;
    std::shared_ptr<AssetStore> assets;
    std::shared_ptr<PageContentStore> content;
    std::unique_ptr<AppLocalizations> en = lookupAppTexts(QStringLiteral("en"));
};

// The same ruled page is rendered twice. Without the texts the template is left out and the pixel
// stays pure white; with them the margin line passes through x = 56. The limit of 250 leaves room
// for a faint line blurred by JPEG.
TEST_F(RasterTest, TemplatesNeedTheCatalogue)
{
    const NotebookPage ruled = pageOf(PageBackground::ruled);
    EXPECT_EQ(qGray(render(ruled).pixel(56, 400)), 255);
    EXPECT_LT(qRed(render(ruled, {}, en.get()).pixel(56, 400)), 250); // the margin line
}

TEST_F(RasterTest, TextBoxesKeepTheirLineBreaksAsInTheEditor)
{
    // Two short lines, 40 px type: the editor puts the second line 50 px (1.25 x 40) below the
    // first. Rows with ink must show both lines, one band each.
    auto box = std::make_shared<const PageTextBox>(PageTextBox{QStringLiteral("t"), QStringLiteral("p"), 50, 100, 400,
                                                               QStringLiteral("Hi\nHi"), InkTextFont::sans, 40,
                                                               qint64(0xFF000000), false});
    // Reads the painted pixels before any JPEG encoding, so compression noise cannot pass for ink.
    PageRaster raster(assets, std::make_shared<JpegEncoder>());
    const auto pixels =
        await(paintPagePixels(raster, pageOf(PageBackground::blank), {}, {box}, {}, 1, std::nullopt, nullptr));
    ASSERT_TRUE(pixels.has_value());
    // QImage does not copy this buffer, so pixels has to outlive image.
    const QImage image(reinterpret_cast<const uchar*>(pixels->rgba.constData()), pixels->width, pixels->height,
                       QImage::Format_RGBA8888);
    // Counts the rows from top up to, but not including, bottom that hold at least one dark pixel.
    // The inner break makes a row count once however much ink it has, and x runs over the box's
    // width, 50 to 449.
    const auto inkRows = [&image](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 50; x < 450; ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // The box starts at y = 100 and a line is 50 px high, so the first line lies in rows 100-149
    // and the second in 150-199. Were the line break lost, the second band would be empty.
    EXPECT_GT(inkRows(100, 150), 10) << "the first line";
    EXPECT_GT(inkRows(150, 200), 10) << "the second line, below the first";
    EXPECT_EQ(inkRows(200, 300), 0) << "nothing past the two lines";
}

// Uses the PDF writer to make the background, so the file has to be finished before the first
// render reads it.
TEST_F(RasterTest, PdfBackgroundIsRenderedWithClampedPageNumbers)
{
    // A two-page PDF: a red page, then a blue one.
    PdfWriter writer = startPdfFile(root + QStringLiteral("/assets/doc.pdf"));
    writePdfImagePage(writer, jpegOf(Qt::red), 64, 64, 842, 595);
    writePdfImagePage(writer, jpegOf(Qt::blue), 64, 64, 842, 595);
    finishPdfFile(writer, QDateTime::currentDateTime(), QString());
    addAsset(QStringLiteral("doc"), QStringLiteral("pdf"), QStringLiteral("assets/doc.pdf"));
    NotebookPage page = pageOf(PageBackground::pdf);
    page.backgroundAssetId = QStringLiteral("doc");
    // Numbers count from 1 and are clamped to the document: 0 gives page 1, which is red, and 9
    // gives page 2, the last, which is blue.
    for (const auto& [number, red] : {std::pair<qint64, bool>{0, true}, {1, true}, {2, false}, {9, false}}) {
        page.backgroundPageNumber = number;
        const QRgb pixel = render(page).pixel(300, 400);
        EXPECT_EQ(qRed(pixel) > 200, red) << number;
        EXPECT_EQ(qBlue(pixel) > 200, !red) << number;
    }
    // An asset id without a row gives a white page, not a failed render.
    page.backgroundAssetId = QStringLiteral("missing");
    EXPECT_EQ(qGray(render(page).pixel(300, 400)), 255);
}

TEST_F(RasterTest, PhotosAreDrawnAndBrokenOnesLeftOut)
{
    QFile file(root + QStringLiteral("/assets/green.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpegOf(Qt::green));
    file.close();
    addAsset(QStringLiteral("g"), QStringLiteral("image"), QStringLiteral("assets/green.jpg"));
    // This path climbs above root, where the test writes no file.
    addAsset(QStringLiteral("out"), QStringLiteral("image"), QStringLiteral("../green.jpg"));
    auto element = [](const char* asset, double x, double w) {
        return std::make_shared<const PageImageElement>(
            PageImageElement{QStringLiteral("i"), QStringLiteral("p"), QString::fromLatin1(asset), x, 100, w, 100, 0});
    };
    // The three boxes are a good photo at x 100-200, the unusable path at x 300-400 and a photo of
    // zero width. The last two must not stop the first from being drawn.
    const QImage image =
        render(pageOf(PageBackground::blank), {element("g", 100, 100), element("out", 300, 100), element("g", 450, 0)});
    EXPECT_GT(qGreen(image.pixel(150, 150)), 200);
    EXPECT_LT(qRed(image.pixel(150, 150)), 60);
    // The middle of the second box is still paper white.
    EXPECT_EQ(qGray(image.pixel(350, 150)), 255);
}

TEST_F(RasterTest, ExportWritesAReadablePdfAndReportsProgress)
{
    // Three pages are stored but the set passed below picks one, so the total in the progress
    // reports is 1 and not 3.
    for (int i = 0; i < 3; ++i)
        addPage(QStringLiteral("p%1").arg(i), i, QStringLiteral("ruled"));
    const QString destination = folder.path() + QStringLiteral("/out/Notes.pdf");
    QDir().mkpath(folder.path() + QStringLiteral("/out"));
    std::vector<std::pair<int, int>> steps;
    await(exportPdfToFile(
        service(), [] { return false; }, en.get(), QStringLiteral("n"), destination, QStringLiteral("Città"),
        [&](int done, int total) { steps.emplace_back(done, total); }, QSet<qint64>{1}));
    // Progress starts with a report of zero pages done, before the first page, and then comes once
    // per page written.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    QFile file(destination);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The title is hex UTF-16 after the FEFF mark: C is 0043, i 0069, t 0074 and à 00E0.
    EXPECT_TRUE(bytes.contains("/Title <FEFF004300690074007400E0>"));
    EXPECT_TRUE(bytes.contains("/Width 1240 /Height 1754"));
    EXPECT_TRUE(bytes.contains("/Count 1 "));
    // No working file may stay beside the result.
    EXPECT_EQ(QDir(folder.path() + QStringLiteral("/out")).entryList(QDir::Files), QStringList{"Notes.pdf"});
    // The structure check needs an outside tool. It comes last because the skip leaves the test at
    // once, after the other checks have run.
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed: the checks above ran, the file's structure was not checked";
    QProcess check;
    check.start(qpdf, {QStringLiteral("--check"), destination});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0);
}

TEST_F(RasterTest, CancelAndFailureKeepWhatWasThereAndLeaveNothingOfTheirOwn)
{
    for (int i = 0; i < 5; ++i)
        addPage(QStringLiteral("p%1").arg(i), i, QStringLiteral("grid"));
    const QString out = folder.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString destination = out + QStringLiteral("/Existing.pdf");
    {
        // The file is closed at the end of this block, so its text is on disk before the export
        // starts.
        QFile existing(destination);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    int pagesDone = 0;
    // Cancel turns true once two pages are reported, and the export asks again before it writes a
    // third. The count therefore stops at 2 of 5.
    EXPECT_THROW(await(exportPdfToFile(
                     service(), [&] { return pagesDone >= 2; }, en.get(), QStringLiteral("n"), destination,
                     QStringLiteral("T"), [&](int done, int) { pagesDone = done; })),
                 PdfExportCancelled);
    EXPECT_EQ(pagesDone, 2);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Existing.pdf"});
    QFile existing(destination);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The old file keeps its content, so a partly written export never takes the destination's
    // place.
    EXPECT_EQ(existing.readAll(), "keep me");

    try {
        // No page matches 42, so the selection is empty. The cancel and progress functions are
        // empty too, and the export has to accept that.
        await(exportPdfToFile(service(), {}, en.get(), QStringLiteral("n"), destination, QStringLiteral("T"), {},
                              QSet<qint64>{42}));
        ADD_FAILURE() << "an empty selection must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Nessuna pagina da esportare");
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Existing.pdf"});
}

TEST_F(RasterTest, ProvidersBuildTheServiceOverOneDatabase)
{
    // Replaces the database provider alone; the service and its stores are built by their real
    // providers on top of it.
    ProviderContainer container({appDatabaseProvider.overrideWithValue(db)});
    const auto exportService = container.read(pdfExportServiceProvider);
    EXPECT_EQ(exportService->database, db);
    // Compares addresses: the page store must use this very database object, not a second one.
    EXPECT_EQ(&exportService->content->database(), db.get());
    EXPECT_EQ(exportService->quality, 85);
    // This is 150 / 72, the step from points to pixels at 150 dpi.
    EXPECT_DOUBLE_EQ(exportService->scale(), 2.0833333333333335);
}

} // namespace
} // namespace brivane
