// Photos and PDFs turned into page descriptions on a real database and asset folder, and the
// removal of the import's own temporary files (and of nothing else).

#include "app/core/tests/database_fixture.h"
#include "app/pages/import/import_files.h"
#include "app/pages/import/page_importer.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;

// Writes real image and PDF files, runs them through PageImporter, and compares the returned page
// specs with the rows in the assets table and the files in the asset folder. The fixture wires the
// importer to the test database, an asset root and the real reader; one test swaps that reader for
// a scripted one to reach a PDF without pages. Picked files sit in a sibling of the asset root, so
// a stored copy and the user's original can be checked apart. The photo size rule and the removal
// of temporary files are tested without the database.
void writePhoto(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The suffix of the path picks the format, so a .jpg is really encoded as JPEG. A failed
    // assertion returns from this helper only; the calling test records the failure and runs on.
    ASSERT_TRUE(image.save(path));
}

// A PDF whose pages have the given sizes in points.
void writePdf(const QString& path, const std::vector<QSizeF>& sizes)
{
    QPdfWriter writer(path);
    // The first page takes its size when the painter begins, so this comes before the painter is
    // made. The list must not be empty, because front() is read unchecked.
    writer.setPageSize(QPageSize(sizes.front(), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Beginning to paint already opens page one. Calling newPage for the first size too would
        // turn three sizes into four pages.
        if (i > 0) {
            // A new size applies from the next page on, so it is set before newPage.
            writer.setPageSize(QPageSize(sizes[i], QPageSize::Point));
            writer.newPage();
        }
        painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(i + 1));
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are flushed when the file closes at the end of this helper, so the importer can
    // read them right after it returns.
    file.write(bytes);
}

// Gives the same answers a broken reader would, to reach paths real files cannot.
class ScriptedReader final : public PageSourceReader {
public:
    QCoro::Task<std::vector<QSizeF>> readPdfPageSizes(QString) const override
    {
        std::vector<QSizeF> copy = sizes;
        co_return copy;
    }
    // Left empty, this plays a PDF that can be read but has no pages.
    std::vector<QSizeF> sizes;
};

class PageImporterTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // Runs first because db, handed to the repository and the asset store below, belongs to
        // the base fixture.
        DatabaseTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        picked = folder.path() + QStringLiteral("/Pictures");
        QDir().mkpath(root);
        QDir().mkpath(picked);
        importer.repository = std::make_shared<NotebookRepository>(db);
        importer.assets = std::make_shared<AssetStore>(db, root);
        importer.reader = std::make_shared<PageSourceReader>();
    }
    // A missing folder lists as empty, so a test for "nothing stored" holds whether or not the
    // assets folder was ever created.
    QStringList storedFiles() const { return QDir(root + QStringLiteral("/assets")).entryList(QDir::Files); }

    QString root;
    QString picked;
    PageImporter importer;
};

TEST(PhotoPageSize, LongerSideIs842)
{
    // The aspect is width divided by height: 2.0 gives 842 by 421, 0.5 gives 421 by 842, and 4/3
    // gives 842 / (4/3) = 631.5 for the height. NaN, zero, negative and infinite aspects fall back
    // to a square.
    const std::vector<std::tuple<double, double, double>> cases{
        {2.0, 842, 421}, {0.5, 421, 842},  {1.0, 842, 842},      {std::nan(""), 842, 842},
        {0.0, 842, 842}, {-3.0, 842, 842}, {INFINITY, 842, 842}, {4.0 / 3.0, 842, 631.5}};
    for (const auto& [aspect, width, height] : cases) {
        SCOPED_TRACE(aspect);
        const QSizeF size = photoPageSize(aspect);
        EXPECT_DOUBLE_EQ(size.width(), width);
        EXPECT_DOUBLE_EQ(size.height(), height);
    }
}

TEST_F(PageImporterTest, PhotosBecomeImagePagesInTheirProportions)
{
    writePhoto(picked + QStringLiteral("/wide.png"), 800, 400);
    writePhoto(picked + QStringLiteral("/tall.jpg"), 300, 600);
    // The second photo's display name differs from its file name on disk, so the original_name
    // check below shows which of the two is stored.
    const std::vector<NewPageSpec> specs =
        await(importer.pagesFromPhotos({{QStringLiteral("wide.png"), picked + QStringLiteral("/wide.png")},
                                        {QStringLiteral("Tall Photo.jpg"), picked + QStringLiteral("/tall.jpg")}}));
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].background, PageBackground::image);
    EXPECT_DOUBLE_EQ(specs[0].width, 842);
    EXPECT_DOUBLE_EQ(specs[0].height, 421);
    EXPECT_DOUBLE_EQ(specs[1].width, 421);
    EXPECT_DOUBLE_EQ(specs[1].height, 842);
    EXPECT_FALSE(specs[0].backgroundPageNumber.has_value());
    // "Tall Photo.jpg" sorts before "wide.png", so the rows run opposite to the specs: row 1
    // belongs to specs[0].
    const SqlRows rows = query(QStringLiteral("SELECT id, kind, original_name FROM assets ORDER BY original_name"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0, 2).toText(), QStringLiteral("Tall Photo.jpg"));
    EXPECT_EQ(rows.at(1, 1).toText(), QStringLiteral("image"));
    EXPECT_EQ(rows.at(1, 0).toText(), *specs[0].assetId);
    EXPECT_EQ(storedFiles().size(), 2);
    // The import copies; the picked files have to stay where the user keeps them.
    EXPECT_TRUE(QFile::exists(picked + QStringLiteral("/wide.png")));
    EXPECT_TRUE(QFile::exists(picked + QStringLiteral("/tall.jpg")));
}

TEST_F(PageImporterTest, AnUnreadablePhotoStopsTheImportBeforeAnythingIsStored)
{
    // The good photo comes first on purpose: an importer that stored each photo as it went would
    // leave one row and one file behind.
    writePhoto(picked + QStringLiteral("/good.png"), 10, 10);
    writeFile(picked + QStringLiteral("/broken.jpg"), "not a picture");
    EXPECT_THROW(
        await(importer.pagesFromPhotos({{QStringLiteral("good.png"), picked + QStringLiteral("/good.png")},
                                        {QStringLiteral("broken.jpg"), picked + QStringLiteral("/broken.jpg")}})),
        ImportFormatError);
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
    EXPECT_TRUE(storedFiles().isEmpty());
    // An empty selection is a caller's mistake, not a bad file, hence the different exception
    // type.
    EXPECT_THROW(await(importer.pagesFromPhotos({})), std::invalid_argument);
}

TEST_F(PageImporterTest, PdfBecomesOnePagePerPdfPage)
{
    const QString pdf = picked + QStringLiteral("/Lecture 3.pdf");
    writePdf(pdf, {QSizeF(595, 842), QSizeF(842, 595), QSizeF(612, 792)});
    const std::vector<NewPageSpec> specs = await(importer.pagesFromPdf(pdf, QStringLiteral("Lecture 3.pdf")));
    ASSERT_EQ(specs.size(), 3u);
    for (size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(specs[i].background, PageBackground::pdf);
        // PDF page numbers count from 1, while the specs are indexed from 0. All pages share the
        // single stored asset.
        EXPECT_EQ(specs[i].backgroundPageNumber, qint64(i + 1));
        EXPECT_EQ(specs[i].assetId, specs[0].assetId);
    }
    // These sizes went through a written and reread PDF, so a point of difference is allowed;
    // photo sizes come from plain arithmetic and are compared more strictly.
    EXPECT_NEAR(specs[1].width, 842, 1);
    EXPECT_NEAR(specs[1].height, 595, 1);
    EXPECT_NEAR(specs[2].width, 612, 1);
    const SqlRows rows = query(QStringLiteral("SELECT kind, original_name, relative_path FROM assets"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0, 0).toText(), QStringLiteral("pdf"));
    EXPECT_EQ(rows.at(0, 1).toText(), QStringLiteral("Lecture 3.pdf"));
    EXPECT_TRUE(rows.at(0, 2).toText().endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PageImporterTest, PdfsThatAreNotPdfsOrHaveNoPagesStoreNothing)
{
    const QString fake = picked + QStringLiteral("/fake.pdf");
    writeFile(fake, "<html>not a pdf</html>");
    EXPECT_THROW(await(importer.pagesFromPdf(fake, QStringLiteral("fake.pdf"))), ImportFormatError);

    auto reader = std::make_shared<ScriptedReader>();
    // The same fake file now gets past the reading step, since the scripted reader ignores the
    // path.
    importer.reader = reader;
    try {
        await(importer.pagesFromPdf(fake, QStringLiteral("fake.pdf")));
        // Without this, an import that throws nothing would pass the test silently.
        ADD_FAILURE() << "no failure";
    } catch (const ImportFormatError& e) {
        EXPECT_STREQ(e.what(), "Il PDF non ha pagine");
    }
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST(DeleteAssetFiles, RemovesOnlyFilesInsideTheTemporaryFolder)
{
    QTemporaryDir folder;
    const QString temp = folder.path() + QStringLiteral("/tmp");
    const QString home = folder.path() + QStringLiteral("/home");
    QDir().mkpath(temp + QStringLiteral("/conversions"));
    QDir().mkpath(home);
    // "tmp2" begins with the same characters as "tmp", so a bare prefix comparison would wrongly
    // count it as inside.
    QDir().mkpath(temp + QStringLiteral("2"));
    writeFile(temp + QStringLiteral("/conversions/1-2.pdf"), "%PDF-");
    writeFile(temp + QStringLiteral("/scan.jpg"), "x");
    writeFile(home + QStringLiteral("/Notes.docx"), "mine");
    writeFile(home + QStringLiteral("/target.pdf"), "mine too");
    writeFile(temp + QStringLiteral("2/lookalike.pdf"), "mine");
    QFile::link(home + QStringLiteral("/target.pdf"), temp + QStringLiteral("/link.pdf"));
    QFile::link(home, temp + QStringLiteral("/homelink"));

    // Each path is judged by where its folder really lies: "conversions/../scan.jpg" stays inside
    // and goes, "../home/Notes.docx" leaves, and "homelink/target.pdf" looks inside but reaches
    // home through the link. The last part is not followed, so link.pdf is removed and its target
    // kept. Missing and empty paths are passed over.
    deleteAssetFiles({temp + QStringLiteral("/conversions/1-2.pdf"), temp + QStringLiteral("/conversions/../scan.jpg"),
                      home + QStringLiteral("/Notes.docx"), temp + QStringLiteral("/../home/Notes.docx"),
                      temp + QStringLiteral("/homelink/target.pdf"), temp + QStringLiteral("/link.pdf"),
                      temp + QStringLiteral("2/lookalike.pdf"), temp + QStringLiteral("/missing.pdf"), QString()},
                     temp);

    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("/conversions/1-2.pdf")));
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("/scan.jpg")));
    EXPECT_FALSE(QFileInfo(temp + QStringLiteral("/link.pdf")).isSymLink()); // the link itself goes
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Notes.docx")));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/target.pdf")));
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("2/lookalike.pdf")));
    // Only files are removed; the folder stays even when emptied.
    EXPECT_TRUE(QDir(temp + QStringLiteral("/conversions")).exists());
}

} // namespace
} // namespace brivane
