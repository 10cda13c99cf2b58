// What notebooks give an AI request: page pictures cropped to what is written on them, and the
// text of PDF pages.

#include "app/library/tests/pdf_text_index_fixture.h"
#include "app/notebook/ink_points.h"
#include "app/notebook/page_content_store.h"
#include "app/pages/pdf/pdf_engine.h"
#include "app/shell/source_text_loading.h"

#include <QImage>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Fills one notebook, "n1", through plain SQL rows and then runs the real loader and renderer over
// the same database, asset store and shared PDF engine.
class AiSourceLoadingTest : public PdfTextIndexFixture {
protected:
    void SetUp() override
    {
        // The content store is built over the base fixture's database, so the base set-up has to
        // run first.
        PdfTextIndexFixture::SetUp();
        content = std::make_shared<PageContentStore>(db);
    }
    void addPage(const QString& id, const QString& background)
    {
        // The index is the number of pages stored so far, so pages line up in the order the test
        // adds them: the first gets index 0 and is reported as page 1. The count covers the whole
        // table, which fits as long as a test uses a single notebook.
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) "
                            "VALUES (?, 'n1', (SELECT count(*) FROM pages), ?)"),
             {id, background}, {{QStringLiteral("pages"), UpdateKind::insert}});
    }
    // A pen line from one corner of `box` to the other.
    void addStroke(const QString& pageId, QRectF box)
    {
        // Two opposite corners are enough to make the bounds of the ink equal to the box, apart
        // from the width of the pen.
        const std::vector<InkPoint> points{{box.left(), box.top(), 0.5, 0}, {box.right(), box.bottom(), 0.5, 10}};
        // The running number keeps stroke ids apart, also for two strokes on one page:
        // "corner-s1", then "full-s2".
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                            "VALUES (?, ?, 0, 'pen', 4278190080, 2, ?)"),
             {pageId + QStringLiteral("-s") + QString::number(++strokes), pageId, encodeInkPoints(points)},
             {{QStringLiteral("strokes"), UpdateKind::insert}});
    }
    void addPhoto(const QString& pageId, QRectF box)
    {
        // The id is made from the page alone, so a page can take one photo by this helper. Nothing
        // here stores an asset named 'gone': the size of the picture has to follow from the box in
        // the row, not from the photo's own pixels.
        exec(QStringLiteral("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) "
                            "VALUES (?, ?, 'gone', ?, ?, ?, ?, 0)"),
             {pageId + QStringLiteral("-i"), pageId, box.x(), box.y(), box.width(), box.height()},
             {{QStringLiteral("page_images"), UpdateKind::insert}});
    }
    AiSourceReaders readers()
    {
        // There is no recordings repository here, so these readers serve the note, PDF and image
        // kinds only. The engine is the shared one, whose open documents the tests ask for
        // afterwards.
        return AiSourceReaders{nullptr, AiPageRenderer::source(db, content, assets), &PdfEngine::shared()};
    }
    SourceText load(AiSourceKind kind)
    {
        return await(loadAiSourceText(readers(), StudySource{QStringLiteral("n1"), kind, QStringLiteral("Physics")}));
    }

    std::shared_ptr<PageContentStore> content;
    // Counts the strokes added in this test, for their ids.
    int strokes = 0;
};

// A missing picture is reported but does not stop the test, since a fatal assertion cannot be used
// in a function that returns a value. The empty bytes then decode to a null image, whose size
// fails the caller's checks too.
QSize pictureSize(const SourceTextPiece& piece)
{
    EXPECT_TRUE(piece.imageBytes.has_value());
    return QImage::fromData(piece.imageBytes.value_or(QByteArray()), "JPEG").size();
}

// Five pages are stored: 1 a small note, 2 empty, 3 full of ink, 4 a photo, 5 a PDF page. Pages 1,
// 3 and 4 are expected back, each with its own kind of crop.
TEST_F(AiSourceLoadingTest, NotesArePicturesOfWhatIsOnEachPage)
{
    addPage(QStringLiteral("corner"), QStringLiteral("ruled"));
    addStroke(QStringLiteral("corner"), QRectF(540, 790, 30, 20)); // a small note, bottom right
    addPage(QStringLiteral("empty"), QStringLiteral("grid"));
    addPage(QStringLiteral("full"), QStringLiteral("blank"));
    addStroke(QStringLiteral("full"), QRectF(20, 20, 555, 800));
    addPage(QStringLiteral("photos"), QStringLiteral("dotted"));
    addPhoto(QStringLiteral("photos"), QRectF(100, 100, 200, 150));
    storePdf(QStringLiteral("doc"), {QStringLiteral("Printed")});
    addPdfPage(QStringLiteral("printed"), QStringLiteral("doc"), qint64(1));

    const SourceText text = load(AiSourceKind::note);
    EXPECT_EQ(text.title, QStringLiteral("Physics"));
    // The empty page and the PDF page give no picture; the others keep their page numbers.
    ASSERT_EQ(text.pieces.size(), 3);
    struct Expected {
        int page;
        QSize size;
        int slack; // the pen's own width, scaled
    };
    // In pixels these are 248 by 208, 901 by 1280 and 928 by 728. Fitting the small note to 1280
    // would take a scale of about 20 (1280 / 62), so the limit of 4 decides there; the full page
    // needs only about 1.5 (1280 / 834), so the long side decides.
    const std::vector<Expected> expected{
        // The note and its padding (16 pt, kept inside the page) at the largest scale, 4.
        {1, QSize(4 * (30 + 32), 4 * (20 + 32)), 12},
        // The whole ink area fits 1280 px on its longer side.
        {3, QSize(qRound(587.0 * 1280 / 834), 1280), 6},
        // A photo-only page is cut to its photos.
        {4, QSize(4 * 232, 4 * 182), 1},
    };
    for (qsizetype i = 0; i < text.pieces.size(); ++i) {
        const SourceTextPiece& piece = text.pieces[i];
        EXPECT_EQ(piece.page, expected[size_t(i)].page);
        EXPECT_TRUE(piece.text.isEmpty());
        EXPECT_EQ(piece.mimeType, QStringLiteral("image/jpeg"));
        const QSize size = pictureSize(piece);
        EXPECT_LE(std::max(size.width(), size.height()), 1280);
        const Expected& want = expected[size_t(i)];
        EXPECT_NEAR(size.width(), want.size.width(), want.slack) << "page " << want.page;
        EXPECT_NEAR(size.height(), want.size.height(), want.slack) << "page " << want.page;
    }
    // The PDF document opened for the page behind the ink was closed again.
    EXPECT_FALSE(await(PdfEngine::shared().openDocumentPaths()).contains(assetPath(QStringLiteral("doc"))));
}

// The four pages p0 to p3 get the numbers 1 to 4 and all carry ink, so a page can be left out only
// because of the options.
TEST_F(AiSourceLoadingTest, RenderingKeepsToTheAskedPagesAndCount)
{
    for (int i = 0; i < 4; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        addPage(id, QStringLiteral("blank"));
        addStroke(id, QRectF(100, 100, 50, 50));
    }
    auto numbers = [](const QList<AiRenderedPage>& pages) {
        QList<int> out;
        for (const AiRenderedPage& page : pages)
            out.append(page.pageNumber);
        return out;
    };
    const AiPageRenderer renderer = AiPageRenderer::reading(db, content, assets);
    EXPECT_EQ(numbers(await(renderPagesForAi(renderer, QStringLiteral("n1"), AiRenderOptions{2, std::nullopt, false}))),
              (QList<int>{1, 2}));
    // The chosen pages keep their place in the notebook: p1 and p3 come back as 2 and 4, not as 1
    // and 2.
    EXPECT_EQ(numbers(await(renderPagesForAi(
                  renderer, QStringLiteral("n1"),
                  AiRenderOptions{20, QSet<QString>{QStringLiteral("p1"), QStringLiteral("p3")}, false}))),
              (QList<int>{2, 4}));
}

// The pages are numbered 1 "pdf", 2 "ink", 3 "empty" and 4 "skipped". The last one has ink but is
// not asked for, so only the set of ids can keep it out.
TEST_F(AiSourceLoadingTest, ReadingTakesPdfPagesWholeAndTheAskedPagesOnly)
{
    storePdf(QStringLiteral("a"), {QStringLiteral("Alpha one")});
    addPdfPage(QStringLiteral("pdf"), QStringLiteral("a"), qint64(1));
    addPage(QStringLiteral("ink"), QStringLiteral("ruled"));
    addStroke(QStringLiteral("ink"), QRectF(100, 100, 200, 100));
    addPage(QStringLiteral("empty"), QStringLiteral("ruled"));
    addPage(QStringLiteral("skipped"), QStringLiteral("ruled"));
    addStroke(QStringLiteral("skipped"), QRectF(100, 100, 50, 50));

    const QList<PageReadPicture> pictures = await(
        renderPagesForReading(AiPageRenderer::reading(db, content, assets), QStringLiteral("n1"),
                              QSet<QString>{QStringLiteral("pdf"), QStringLiteral("ink"), QStringLiteral("empty")}, 3));
    ASSERT_EQ(pictures.size(), 2); // the empty page gives no picture
    EXPECT_EQ(pictures[0].pageNumber, 1);
    EXPECT_EQ(pictures[1].pageNumber, 2);
    // The PDF page whole at 1600 px on its longer side; the ink cropped to its wide box, at most
    // four times its size.
    const QSize whole = QImage::fromData(pictures[0].jpeg, "JPEG").size();
    // The page is 595 by 842 points, so its height takes the 1600 pixels and the width comes to
    // about 1131.
    EXPECT_EQ(whole.height(), 1600);
    EXPECT_NEAR(double(whole.width()) / whole.height(), 595.0 / 842.0, 0.01);
    const QSize ink = QImage::fromData(pictures[1].jpeg, "JPEG").size();
    EXPECT_GT(ink.width(), ink.height());
    // The box of 200 by 100 grows to 232 by 132 with the padding, about 928 pixels wide at scale
    // 4. The bound of 260 leaves room for the pen's width.
    EXPECT_LE(ink.width(), 4 * 260);
    EXPECT_FALSE(await(PdfEngine::shared().openDocumentPaths()).contains(assetPath(QStringLiteral("a"))));
}

// The notebook's pages are a2, past, a1, l1 and ink, numbered 1 to 5. Only a2 and a1 have text to
// give, and the ones that fail must not stop the others.
TEST_F(AiSourceLoadingTest, PdfNotebooksGiveThePageTextsTheyHave)
{
    storePdf(QStringLiteral("a"), {QStringLiteral("Alpha one"), QStringLiteral("Alpha two")});
    addPdfPage(QStringLiteral("a2"), QStringLiteral("a"), qint64(2));
    addPdfPage(QStringLiteral("past"), QStringLiteral("a"), qint64(9)); // beyond the document's end
    addPdfPage(QStringLiteral("a1"), QStringLiteral("a"), SqlValue());  // no number: its first page
    storePdf(QStringLiteral("lost"), {QStringLiteral("Gone")});
    // The rows stay while the file goes, so the document is known to the database but cannot be
    // opened.
    QFile::remove(assetPath(QStringLiteral("lost")));
    addPdfPage(QStringLiteral("l1"), QStringLiteral("lost"), qint64(1));
    addPage(QStringLiteral("ink"), QStringLiteral("ruled"));
    addStroke(QStringLiteral("ink"), QRectF(10, 10, 10, 10));

    const SourceText text = load(AiSourceKind::pdf);
    ASSERT_EQ(text.pieces.size(), 2);
    EXPECT_EQ(text.pieces[0].page, 1);
    EXPECT_TRUE(text.pieces[0].text.contains(QStringLiteral("Alpha two")));
    // The number is the place in the notebook, not in the document: the first page of "a" is the
    // notebook's third, since the page that gave nothing still counts.
    EXPECT_EQ(text.pieces[1].page, 3);
    EXPECT_TRUE(text.pieces[1].text.contains(QStringLiteral("Alpha one")));
    EXPECT_FALSE(text.pieces[0].imageBytes.has_value());

    // The same notebook asked for as an image gives no pieces at all.
    EXPECT_TRUE(load(AiSourceKind::image).pieces.isEmpty());
}

} // namespace
