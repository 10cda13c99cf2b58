// The neighbouring page's peek: which neighbour shows for which pull, where it stands, at what
// size, where a PDF page takes its picture from, and that a neighbour shows its ink.

#include "app/editor/pane/neighbour_page_peek.h"
#include "app/editor/pane/tests/pane_fixture.h"
#include "app/library/page_preview.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "platform/providers/provider_container.h"

#include <vector>

namespace brivane {
namespace {

using namespace brivane::testing;

// Drives a peek overlay through a viewport whose fields the tests set by hand, and checks its two
// sheets: visibility, geometry, thumbnail and ink. A pull goes from the viewport's page-turn
// offset through its listeners to the peek, which places and shows a sheet on one side. Pictures
// and strokes arrive asynchronously from providers overridden in a ProviderContainer, so those
// tests spin the event loop before looking. The container has to outlive the peek that watches it.
NotebookPage makePage(const char* id, qint64 index, double width = 595, double height = 842)
{
    NotebookPage page;
    page.id = QString::fromLatin1(id);
    page.pageIndex = index;
    page.background = PageBackground::ruled;
    page.width = width;
    page.height = height;
    return page;
}

class NeighbourPagePeekTest : public PaneFixture {
protected:
    InkViewport viewport;
    // A child of the window, yet deleted early by the tests or by TearDown; Qt takes a deleted
    // child off its parent's list, so the window does not delete it a second time.
    NeighbourPagePeek* peek = nullptr;

    // The peek listens to the viewport, which goes before the window it is shown in.
    void TearDown() override { delete peek; }

    void SetUp() override
    {
        PaneFixture::SetUp();
        // An A4 page fitted exactly: (611 - 16) / 595 = (858 - 16) / 842 = 1.
        viewport.viewSize = QSizeF(611, 858);
        // Centres the page: 611 - 595 and 858 - 842 both leave 16 pixels, 8 on either side.
        viewport.pan = QPointF(8, 8);
        peek = new NeighbourPagePeek(&viewport, &window);
        peek->setGeometry(0, 0, 611, 858);
        peek->show();
        // Indexes 0 and 2 leave index 1 for the current page.
        peek->setNeighbours(makePage("p1", 0), makePage("p3", 2));
    }

    void pull(double offset)
    {
        // Setting the offset tells nobody by itself; the peek reacts to the notification, so other
        // viewport fields have to be set before pull() is called.
        viewport.pageTurnOffset = offset;
        viewport.notifyListeners();
    }
};

TEST_F(NeighbourPagePeekTest, ShowsTheNeighbourTowardsWhichThePageIsPulled)
{
    // The peek covers the whole view, so it must let the mouse through to what lies beneath.
    EXPECT_TRUE(peek->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(peek->previousSheet()->isVisible()) << "no pull, no neighbour";
    EXPECT_FALSE(peek->nextSheet()->isVisible());

    pull(-100);
    EXPECT_TRUE(peek->nextSheet()->isVisible());
    EXPECT_FALSE(peek->previousSheet()->isVisible());
    EXPECT_EQ(peek->nextSheet()->page()->id, "p3");

    // The pull changes sign without passing through 0, so the sheet shown before has to be hidden
    // in the same update.
    pull(60);
    EXPECT_TRUE(peek->previousSheet()->isVisible());
    EXPECT_FALSE(peek->nextSheet()->isVisible());
    EXPECT_EQ(peek->previousSheet()->page()->id, "p1");

    pull(0);
    EXPECT_FALSE(peek->previousSheet()->isVisible());
    EXPECT_FALSE(peek->nextSheet()->isVisible());
}

TEST_F(NeighbourPagePeekTest, NeighboursStandTwentyFourPixelsBeyondTheCurrentPage)
{
    pull(-100);
    const QRectF current = viewport.pageRectInView(); // (8, -92) 595 x 842
    ASSERT_EQ(current, QRectF(8, -92, 595, 842));
    // The next page starts below the pulled one: -92 + 842 + 24 = 774.
    EXPECT_EQ(neighbourPageRect(viewport, {595, 842}, true), QRectF(8, 774, 595, 842));
    EXPECT_EQ(peek->nextSheet()->geometry(), QRect(8, 774, 595, 842));

    pull(60);
    // The pull moves the current page's top to 8 + 60 = 68; the previous page ends 24 above that
    // and is 842 high, so its top is at -798.
    EXPECT_EQ(neighbourPageRect(viewport, {595, 842}, false), QRectF(8, 68 - 24 - 842, 595, 842));
    EXPECT_EQ(peek->previousSheet()->geometry(), QRect(8, -798, 595, 842));
}

TEST_F(NeighbourPagePeekTest, ALandscapeNeighbourIsScaledByItsOwnFit)
{
    viewport.viewSize = QSizeF(800, 900);
    viewport.zoom = 2;
    viewport.pan = QPointF(-300, 8);
    peek->setNeighbours(std::nullopt, makePage("wide", 1, 842, 595));
    // This notification also brings the new view size, zoom and pan to the peek.
    pull(-40);
    // Its own fit: min(784 / 842, 884 / 595); the current A4 page's would be min(784 / 595, 884 / 842).
    const double scale = std::min(784.0 / 842, 884.0 / 595) * 2;
    const QRectF rect = neighbourPageRect(viewport, {842, 595}, true);
    // The width limits the fit: 784 / 842 is about 0.931, doubled by the zoom to 1.862, which
    // gives a sheet 1568 wide and about 1108 high.
    EXPECT_NEAR(rect.width(), 842 * scale, 1e-9);
    EXPECT_NEAR(rect.height(), 595 * scale, 1e-9);
    EXPECT_NEAR(rect.top(), viewport.pageRectInView().bottom() + 24, 1e-9);
    EXPECT_EQ(rect.left(), -300) << "panned across like the current page, within its slack";
    EXPECT_EQ(peek->nextSheet()->size(), QSize(qRound(842 * scale), qRound(595 * scale)));
    EXPECT_TRUE(peek->nextSheet()->isVisible());
}

TEST_F(NeighbourPagePeekTest, NothingShowsWithoutNeighboursWhateverThePull)
{
    // Replaces the pages given in SetUp, so this also checks that neighbours can be withdrawn.
    peek->setNeighbours(std::nullopt, std::nullopt);
    pull(-200);
    EXPECT_FALSE(peek->nextSheet()->isVisible());
    pull(200);
    EXPECT_FALSE(peek->previousSheet()->isVisible());
}

TEST_F(NeighbourPagePeekTest, APdfPageWithoutPageNumberShowsThumbnailOfPageOne)
{
    std::vector<std::pair<QString, qint64>> asked;
    QImage picture(36, 51, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The override records the key it is asked for and answers with the red picture, so no PDF is
    // read. The list is declared before the scope and so outlives the lambda that refers to it.
    ProviderContainer scope({pdfPageThumbnailProvider.overrideWith(
        [&asked, picture](Ref, std::pair<QString, qint64> key) -> QCoro::Task<QImage> {
            asked.push_back(key);
            co_return picture;
        })});
    NotebookPage pdfPage = makePage("pdf", 2);
    pdfPage.background = PageBackground::pdf;
    pdfPage.backgroundAssetId = QStringLiteral("asset-1");
    peek->setThumbnailScope(&scope);
    peek->setNeighbours(std::nullopt, pdfPage);
    // Nothing is pulled in this test: the picture has to load while the sheet is still hidden.
    EXPECT_TRUE(spinUntil([&] { return !peek->nextSheet()->backgroundImage().isNull(); }));
    ASSERT_FALSE(asked.empty());
    // The page's own index is 2, so the 1 is the fallback page number and not derived from the
    // index.
    EXPECT_EQ(asked.front(), std::make_pair(QStringLiteral("asset-1"), qint64(1)));
    EXPECT_TRUE(peek->previousSheet()->backgroundImage().isNull()) << "no previous page, no picture";
    // The peek goes before the scope it watches.
    delete peek;
    // Cleared so that the delete in TearDown does nothing.
    peek = nullptr;
}

TEST_F(NeighbourPagePeekTest, ANeighbourShowsItsInkReadAgainWhenTheNeighboursChange)
{
    std::vector<PagePreviewKey> asked;
    ProviderContainer scope({pagePreviewStrokesProvider.overrideWith(
        [&asked](Ref, PagePreviewKey key) -> QCoro::Task<std::vector<StrokePtr>> {
            asked.push_back(key);
            InkStroke stroke;
            stroke.id = QStringLiteral("s");
            stroke.pageId = key.first;
            stroke.colorArgb = 0xFF000000;
            stroke.baseWidth = 20;
            stroke.penType = InkPenType::ballpoint;
            // A level line at y = 400 from x = 100 to 500, 20 wide, so (300, 400) lies in its
            // middle and (300, 300) well clear of it.
            stroke.points = InkPoints{{100, 400, 0.5, 0}, {300, 400, 0.5, 10}, {500, 400, 0.5, 20}};
            co_return std::vector<StrokePtr>{std::make_shared<const InkStroke>(std::move(stroke))};
        })});
    // The neighbours were set in SetUp, before there was a scope; setting the scope afterwards
    // must start the reads too.
    peek->setThumbnailScope(&scope);
    pull(-100);
    NeighbourPageSheet* sheet = peek->nextSheet();
    ASSERT_TRUE(spinUntil([&] { return sheet->preview()->content().strokes.size() == 1; }));
    // The image starts transparent and the render flags leave out the window background, so the
    // white found below was painted by the sheet or its children.
    QImage image(sheet->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    sheet->render(&image, {}, {}, QWidget::DrawChildren);
    EXPECT_LT(qGray(image.pixel(300, 400)), 40) << "the stroke at its place (scale 1)";
    EXPECT_EQ(image.pixel(300, 300), qRgb(255, 255, 255));

    // The same neighbours keep their read; others get a new revision and are read afresh.
    const size_t reads = asked.size();
    peek->setNeighbours(makePage("p1", 0), makePage("p3", 2));
    EXPECT_EQ(asked.size(), reads);
    peek->setNeighbours(makePage("p3", 2), makePage("p5", 4));
    // One read per neighbour. Page p3 counts again although it was read before as the next page,
    // because its key now carries another revision.
    ASSERT_TRUE(spinUntil([&] { return asked.size() == reads + 2; }));
    EXPECT_NE(asked.back().second, asked.front().second);
    delete peek;
    peek = nullptr;
}

} // namespace
} // namespace brivane
