// Page previews and notebook covers over a real database, in an offscreen window: the painter's
// layers and scale, what the first-page sheet shows for empty, portrait and landscape notebooks,
// a page whose photo asset is gone, one read and one picture for many previews of a page, and
// which cover a notebook gets for each stored cover and photo.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/cover_art.h"
#include "app/library/notebook_cover.h"
#include "app/library/page_preview.h"
#include "app/library/tests/library_fixture.h"
#include "app/notebook/page_content_store.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QWidget>

namespace brivane {
namespace {

using testing::spinUntil;

// Builds an immutable stroke of eleven evenly spaced points with both ends included; from (100,
// 100) to (500, 100) they lie 40 apart. The fourth value of each point climbs from 0 to 100 in
// steps of 10.
StrokePtr line(const QString& id, const QString& pageId, QPointF from, QPointF to, double width = 10)
{
    InkStroke stroke;
    stroke.id = id;
    stroke.pageId = pageId;
    stroke.colorArgb = 0xFF000000;
    stroke.baseWidth = width;
    stroke.penType = InkPenType::ballpoint;
    std::vector<InkPoint> points;
    // Dividing by 10.0 keeps the fraction; an integer division would put the first ten points on
    // `from` and only the last on `to`.
    for (int i = 0; i <= 10; ++i) {
        const QPointF at = from + (to - from) * (i / 10.0);
        points.push_back(InkPoint{at.x(), at.y(), 0.5, i * 10});
    }
    stroke.points = InkPoints(std::span<const InkPoint>(points));
    return std::make_shared<const InkStroke>(std::move(stroke));
}

// Height is not set here and keeps the default of PageTextBox. Bold black text at size 40 is still
// about 20 high when a page is drawn at half scale, so a search for dark pixels can find it.
TextBoxPtr textBox(const QString& id, const QString& pageId, QPointF at, const QString& body)
{
    PageTextBox box;
    box.id = id;
    box.pageId = pageId;
    box.x = at.x();
    box.y = at.y();
    box.width = 300;
    box.body = body;
    box.fontSize = 40;
    box.colorArgb = 0xFF000000;
    box.bold = true;
    return std::make_shared<const PageTextBox>(std::move(box));
}

// A new QImage has undefined pixels, so the fill must come before any painting. Whatever a painter
// leaves untouched then reads as white.
QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Darkest grey level in a rectangle of the image.
int darkest(const QImage& image, QRect area)
{
    // Starts at the brightest grey, so an empty area gives 255. The area has to lie inside the
    // image, as pixel() has no meaningful answer beyond it.
    int least = 255;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence `<=`: a
    // 50 x 4 area reads exactly 200 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            least = std::min(least, qGray(image.pixel(x, y)));
    return least;
}

// Each layer has its own colour, so one pixel tells which layer is on top there: red background,
// blue photo, black stroke.
TEST(PagePreviewPainterTest, StretchesTheBackgroundAndDrawsInPagePoints)
{
    PagePreviewContent content;
    content.page.id = QStringLiteral("p");
    content.page.background = PageBackground::image;
    // 30 x 40 has other proportions than the page. Fitted without stretching it would be 119 x 159
    // on the 119 x 168 canvas and, if centred, leave strips of over 4 pixels above and below,
    // where the two corner checks look.
    QImage photo(30, 40, QImage::Format_RGB32);
    photo.fill(Qt::red);
    content.background = photo;
    QImage placed(10, 10, QImage::Format_RGB32);
    placed.fill(Qt::blue);
    // At 0.2 this covers x 80 to 100 and y 120 to 140, so the pixel checked at (90, 130) is its
    // centre.
    content.images.emplace_back(QRectF(400, 600, 100, 100), placed);
    content.strokes.push_back(line(QStringLiteral("s"), QStringLiteral("p"), {100, 100}, {500, 100}));

    QImage image = canvas(QSize(119, 168)); // 0.2 of 595 x 842
    QPainter painter(&image);
    PagePreviewPainter(content, nullptr).paint(painter, image.size());
    // Painting is finished before the pixels are read back.
    painter.end();

    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0)) << "the background reaches the corners";
    EXPECT_EQ(image.pixel(117, 166), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(90, 130), qRgb(0, 0, 255)) << "the photo at (400, 600) x 0.2";
    // A width of 10 points becomes 2 pixels around y = 20, and x = 60 is halfway between the ends
    // at 20 and 100.
    EXPECT_LT(qGray(image.pixel(60, 20)), 40) << "the stroke at y = 100 x 0.2";
    EXPECT_EQ(image.pixel(60, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(110, 20), qRgb(255, 0, 0)) << "the stroke ends at x = 500 x 0.2";
}

// Tests fill the database, then make a container with the overrides they need, and only then show
// widgets, which are built on that container. Loading is asynchronous, so they spin until a result
// is there before checking it.
class PagePreviewTest : public testing::LibraryDatabaseTest {
protected:
    QWidget window;
    std::unique_ptr<ProviderContainer> container;
    // Rises only with a container from makeCountingContainer().
    int strokeReads = 0;

    // Leaves the container null, because each test chooses its own overrides.
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        window.resize(800, 600);
        // Texts and theme go on the window, the parent of every preview and cover made here,
        // before any of those children exist.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.show();
    }
    // Order matters: the widgets were built on the container and go first, then the container that
    // was given the database, then the database fixture.
    void TearDown() override
    {
        // Direct children only, since each deletes its own descendants; a recursive list would
        // still hold pointers to widgets already deleted with their parents.
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        container.reset();
        LibraryDatabaseTest::TearDown();
    }

    // Adds the test database to the given overrides, so it must run after SetUp() has prepared
    // `db`.
    void makeContainer(std::vector<Override> extra = {})
    {
        extra.push_back(appDatabaseProvider.overrideWithValue(db));
        container = std::make_unique<ProviderContainer>(std::move(extra));
    }
    // A container that counts the reads of strokes through the real store.
    void makeCountingContainer()
    {
        makeContainer({pagePreviewStrokesProvider.overrideWith(
            [this](Ref ref, PagePreviewKey key) -> QCoro::Task<std::vector<StrokePtr>> {
                // Counted when the provider's body runs, not when a preview asks, so previews
                // served by one shared result add nothing.
                ++strokeReads;
                // The shared pointer sits in the coroutine's frame and keeps the store alive while
                // the load is suspended.
                const std::shared_ptr<PageContentStore> store = ref.watch(pageContentStoreProvider);
                auto loading = store->loadPageStrokes(key.first);
                co_return co_await loading;
            })});
    }

    // The defaults give a blank A4 portrait page in points. background_page_number is not among
    // the columns, which the PDF test relies on. The last argument of exec() names the table and
    // the kind of change made.
    void addPage(const QString& id, const QString& notebookId, int index, double width = 595, double height = 842,
                 const QString& background = QStringLiteral("blank"), const SqlValue& assetId = {})
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id, "
                            "width, height) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {id, notebookId, index, background, assetId, width, height},
             {{QStringLiteral("pages"), UpdateKind::insert}});
    }
    // Saves through a store of its own on the same database and waits until that is done, so a
    // read started afterwards finds the edit.
    void write(const QString& pageId, InkEdit edit)
    {
        PageContentStore store(db);
        testing::await(store.persistPageChanges(pageId, std::move(edit)));
    }
    // Exists in memory only and writes no row; the title is "Algebra" whatever the notebook is
    // called in the database. Summaries with equal id and updatedMs stand for the same revision of
    // the notebook.
    NotebookSummary summary(const QString& id, qint64 updatedMs = 1000, std::optional<QString> cover = std::nullopt,
                            std::optional<QString> coverAssetId = std::nullopt)
    {
        NotebookSummary notebook;
        notebook.id = id;
        notebook.title = QStringLiteral("Algebra");
        notebook.updatedAt = QDateTime::fromMSecsSinceEpoch(updatedMs);
        notebook.cover = std::move(cover);
        notebook.coverAssetId = std::move(coverAssetId);
        return notebook;
    }
    // Needs a container. The window owns the preview, and it is returned while its page may still
    // be loading, so callers wait before they look at the content.
    FirstPagePreview* showFirstPage(const NotebookSummary& notebook, QSize size = {140, 200})
    {
        auto* preview = new FirstPagePreview(*container, &window);
        preview->setGeometry(QRect(QPoint(10, 10), size));
        preview->show();
        preview->setNotebook(notebook);
        return preview;
    }
    // False while there is no page preview yet. The count must match exactly, so a preview that
    // picks up a second stroke no longer passes for 1.
    static bool loaded(const FirstPagePreview* preview, size_t strokes)
    {
        return preview->preview() && preview->preview()->source()->content().strokes.size() == strokes;
    }
    static QImage render(QWidget* widget)
    {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // DrawChildren without DrawWindowBackground leaves the white fill where nothing paints.
        // The call paints at once and works for a hidden window too.
        widget->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }
};

TEST_F(PagePreviewTest, ANotebookWithoutPagesShowsAnEmptyA4Sheet)
{
    addNotebook(QStringLiteral("n"), QStringLiteral("Empty"));
    makeContainer();
    FirstPagePreview* preview = showFirstPage(summary(QStringLiteral("n")), {200, 400});
    // preview() is also null while the page is being looked up, so the null check below proves
    // something only once the lookup has an answer.
    ASSERT_TRUE(spinUntil([&] { return container->read(firstPageProvider(QStringLiteral("n"))).hasValue(); }));
    EXPECT_EQ(preview->preview(), nullptr);
    EXPECT_EQ(preview->sheet()->aspectRatio(), kA4AspectRatio);
    const QRect box = preview->sheet()->box()->geometry();
    // 200 x 842 / 595 is 283, and the 117 pixels left of 400 put the top at 58.
    EXPECT_EQ(box, QRect(0, 58, 200, 283)) << "200 wide, 200 / (595 / 842) high, centred";
}

TEST_F(PagePreviewTest, ALandscapeFirstPageGivesASheetWiderThanHighCentredInTheBox)
{
    addNotebook(QStringLiteral("n"), QStringLiteral("Wide"));
    // The page with index 1 is inserted first, so a preview that went by insertion order would
    // show the wrong, portrait page.
    addPage(QStringLiteral("second"), QStringLiteral("n"), 1);
    addPage(QStringLiteral("first"), QStringLiteral("n"), 0, 842, 595);
    makeContainer();
    FirstPagePreview* preview = showFirstPage(summary(QStringLiteral("n")), {140, 200});
    ASSERT_TRUE(spinUntil([&] { return preview->preview() != nullptr; }));
    EXPECT_EQ(preview->preview()->source()->page()->id, "first");
    const QRect box = preview->sheet()->box()->geometry();
    EXPECT_GT(box.width(), box.height());
    // The full width of 140 is used, which makes the sheet about 99 high, centred on half of 200.
    EXPECT_EQ(box.width(), 140);
    EXPECT_NEAR(box.center().y(), 100, 1);
    EXPECT_EQ(preview->preview()->size(), box.size());
}

TEST_F(PagePreviewTest, APageWhosePhotoAssetIsGoneStillShowsItsStrokesAndText)
{
    addNotebook(QStringLiteral("n"), QStringLiteral("Trip"));
    addPage(QStringLiteral("p"), QStringLiteral("n"), 0);
    InkEdit edit;
    edit.strokesAdded.push_back(line(QStringLiteral("s"), QStringLiteral("p"), {50, 100}, {545, 100}, 14));
    edit.textBoxesAdded.push_back(textBox(QStringLiteral("t"), QStringLiteral("p"), {50, 500}, QStringLiteral("WWWW")));
    PageImageElement photo;
    photo.id = QStringLiteral("i");
    photo.pageId = QStringLiteral("p");
    // No asset with this id is ever stored, so loading its thumbnail fails.
    photo.assetId = QStringLiteral("gone");
    photo.x = 50;
    photo.y = 200;
    photo.width = 400;
    photo.height = 200;
    edit.imagesAdded.push_back(std::make_shared<const PageImageElement>(photo));
    write(QStringLiteral("p"), edit);
    makeContainer();

    FirstPagePreview* preview = showFirstPage(summary(QStringLiteral("n")), {298, 421}); // half size
    ASSERT_TRUE(
        spinUntil([&] { return loaded(preview, 1) && preview->preview()->source()->content().textBoxes.size() == 1; }));
    // The image list is empty while the photo loads as well; only after the failure does an empty
    // list show that the photo was dropped.
    ASSERT_TRUE(
        spinUntil([&] { return container->read(assetImageThumbnailProvider(QStringLiteral("gone"))).hasError(); }));
    EXPECT_TRUE(preview->preview()->source()->content().images.empty());

    const QImage image = render(preview);
    const QRect box = preview->sheet()->box()->geometry();
    // The stroke, 14 points wide, covers about y 46.5 to 53.5 here, so the strip from 48 to 51
    // lies inside it.
    EXPECT_LT(darkest(image, QRect(box.left() + 100, box.top() + 48, 50, 4)), 60) << "the stroke at y = 100 / 2";
    EXPECT_LT(darkest(image, QRect(box.left() + 25, box.top() + 250, 80, 25)), 60) << "the text at y = 500 / 2";
    // At half scale the photo would cover x 25 to 225 and y 100 to 200 of the sheet; the area read
    // is well inside that.
    EXPECT_GT(darkest(image, QRect(box.left() + 60, box.top() + 120, 100, 50)), 200) << "no photo where it stood";
}

TEST_F(PagePreviewTest, ManyPreviewsOfAPageShareOneReadAndOnePicture)
{
    addNotebook(QStringLiteral("n"), QStringLiteral("Shared"));
    addPage(QStringLiteral("p"), QStringLiteral("n"), 0);
    InkEdit edit;
    edit.strokesAdded.push_back(line(QStringLiteral("s1"), QStringLiteral("p"), {50, 100}, {545, 100}));
    write(QStringLiteral("p"), edit);
    makeCountingContainer();
    window.hide(); // only the renders below paint

    std::vector<FirstPagePreview*> previews;
    // Same id and same updatedAt for all six, and the same size, so both the read and the picture
    // can be shared.
    for (int i = 0; i < 6; ++i)
        previews.push_back(showFirstPage(summary(QStringLiteral("n"), 1000), {140, 200}));
    ASSERT_TRUE(
        spinUntil([&] { return std::all_of(previews.begin(), previews.end(), [](auto* p) { return loaded(p, 1); }); }));
    for (FirstPagePreview* preview : previews)
        render(preview);
    EXPECT_EQ(strokeReads, 1);
    EXPECT_EQ(container->read(pagePreviewPictureCacheProvider)->picturesMade(), 1);

    // A new updatedAt is a new revision: the page is read again and a new stroke shows.
    InkEdit more;
    more.strokesAdded.push_back(line(QStringLiteral("s2"), QStringLiteral("p"), {50, 300}, {545, 300}));
    write(QStringLiteral("p"), more);
    // Only the first preview moves on, so the count goes from 1 to 2; a read for each preview
    // would give far more.
    previews.front()->setNotebook(summary(QStringLiteral("n"), 2000));
    ASSERT_TRUE(spinUntil([&] { return loaded(previews.front(), 2); }));
    EXPECT_EQ(strokeReads, 2);
    // The database already holds two strokes, so a single one here means the old result was kept.
    EXPECT_TRUE(loaded(previews.back(), 1)) << "the others stay at their revision";
}

TEST_F(PagePreviewTest, APdfPageWithoutPageNumberShowsPageOneOfItsDocument)
{
    std::vector<std::pair<QString, qint64>> asked;
    QImage pdfPage(36, 51, QImage::Format_RGB32);
    pdfPage.fill(Qt::green);
    addNotebook(QStringLiteral("n"), QStringLiteral("Slides"));
    exec(QStringLiteral("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) "
                        "VALUES ('doc', 'pdf', 'assets/doc.pdf', 1, 0)"));
    // The page names its document but its page number stays unset, so the number asked for below
    // has to come from the fallback.
    addPage(QStringLiteral("p"), QStringLiteral("n"), 0, 595, 842, QStringLiteral("pdf"), QStringLiteral("doc"));
    makeContainer({pdfPageThumbnailProvider.overrideWith(
        [&asked, pdfPage](Ref, std::pair<QString, qint64> key) -> QCoro::Task<QImage> {
            asked.push_back(key);
            co_return pdfPage;
        })});
    FirstPagePreview* preview = showFirstPage(summary(QStringLiteral("n")));
    ASSERT_TRUE(
        spinUntil([&] { return preview->preview() && !preview->preview()->source()->content().background.isNull(); }));
    // Stops the test before front() is called on an empty vector.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), std::make_pair(QStringLiteral("doc"), qint64(1)));
    const QImage image = render(preview);
    const QPoint centre = preview->sheet()->box()->geometry().center();
    EXPECT_EQ(image.pixel(centre), qRgb(0, 255, 0));
}

// --- Covers ---

class NotebookCoverTest : public PagePreviewTest {
protected:
    NotebookCover* showCover(const NotebookSummary& notebook, bool showTitle = false)
    {
        auto* cover = new NotebookCover(*container, &window);
        cover->setGeometry(10, 10, 140, 196);
        cover->show();
        cover->setNotebook(notebook, showTitle);
        return cover;
    }
    // Paints the cover's current preset, background and title straight onto a transparent image,
    // without the widget's own painting. art() must not be null, so this suits only covers that do
    // not show the first page.
    static QImage art(const NotebookCover* cover)
    {
        QImage image(cover->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintCoverArt(painter, cover->size(), cover->art()->preset(), cover->art()->background(),
                      cover->art()->title());
        return image;
    }
};

TEST_F(NotebookCoverTest, EachStoredCoverGetsItsArtOrTheFirstPage)
{
    addNotebook(QStringLiteral("n"), QStringLiteral("Algebra"));
    addPage(QStringLiteral("p"), QStringLiteral("n"), 0);
    // Every asset id yields the same red photo, so the rows below need no stored asset.
    makeContainer({assetImageThumbnailProvider.overrideWith([](Ref, QString) -> QCoro::Task<QImage> {
        QImage photo(50, 70, QImage::Format_RGB32);
        photo.fill(Qt::red);
        co_return photo;
    })});
    // A known preset wins and a photo becomes its background. With a photo but no known preset the
    // art is lilac; with neither, the cover shows the first page, as it does for "Lilac" without a
    // photo.
    const struct {
        std::optional<QString> cover;
        std::optional<QString> photo;
        const char* preset; // none: the first page
    } cases[] = {
        {QStringLiteral("mountains"), std::nullopt, "mountains"},
        {QStringLiteral("ocean"), std::nullopt, "ocean"},
        {QStringLiteral("Lilac"), std::nullopt, nullptr},
        {std::nullopt, std::nullopt, nullptr},
        {std::nullopt, QStringLiteral("a"), "lilac"},
        {QStringLiteral("unknown"), QStringLiteral("a"), "lilac"},
        {QStringLiteral("cherry"), QStringLiteral("a"), "cherry"},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all rows share the same checks.
        SCOPED_TRACE(c.cover.value_or(QStringLiteral("<none>")).toStdString() + " / " +
                     c.photo.value_or(QStringLiteral("<no photo>")).toStdString());
        NotebookCover* cover = showCover(summary(QStringLiteral("n"), 1000, c.cover, c.photo));
        if (!c.preset) {
            EXPECT_EQ(cover->art(), nullptr);
            ASSERT_NE(cover->firstPage(), nullptr);
            EXPECT_TRUE(spinUntil([&] { return cover->firstPage()->preview() != nullptr; }));
        } else {
            EXPECT_EQ(cover->firstPage(), nullptr);
            ASSERT_NE(cover->art(), nullptr);
            EXPECT_STREQ(cover->art()->preset().name, c.preset);
            // Set as soon as the summary has a photo, even before the image has arrived.
            EXPECT_EQ(cover->art()->background().has_value(), c.photo.has_value());
        }
        delete cover;
    }
}

TEST_F(NotebookCoverTest, APhotoWithoutPresetWaitsOnAFlatLayerThenShowsThePhotoWithTheLilacSpine)
{
    addNotebook(QStringLiteral("n"), QStringLiteral("Algebra"));
    QPromise<void> gate; // the photo arrives once the gate is finished
    gate.start();
    makeContainer(
        {assetImageThumbnailProvider.overrideWith([opened = gate.future()](Ref, QString id) -> QCoro::Task<QImage> {
            // Thrown inside the coroutine, this becomes the provider's error and never reaches the
            // gate.
            if (id == QLatin1String("broken"))
                throw std::runtime_error("Asset broken non trovato");
            // The capture is const inside the lambda; this copy can be awaited and lives in the
            // coroutine's frame through the wait.
            QFuture<void> waiting = opened;
            co_await waiting;
            QImage photo(50, 70, QImage::Format_RGB32);
            photo.fill(Qt::red);
            co_return photo;
        })});
    NotebookCover* cover = showCover(summary(QStringLiteral("n"), 1000, std::nullopt, QStringLiteral("a")));
    ASSERT_NE(cover->art(), nullptr);
    ASSERT_TRUE(cover->art()->background().has_value());
    // Makes sure the request is really under way and held at the gate, so the flat colour is
    // checked during loading.
    ASSERT_TRUE(
        spinUntil([&] { return container->read(assetImageThumbnailProvider(QStringLiteral("a"))).isLoading(); }));
    EXPECT_EQ(cover->art()->background()->color.rgba(), kCoverPhotoPlaceholder) << "while it loads";
    EXPECT_TRUE(cover->art()->background()->image.isNull());
    gate.finish();
    ASSERT_TRUE(spinUntil([&] { return !cover->art()->background()->image.isNull(); }));
    const QImage shown = art(cover);
    EXPECT_EQ(shown.pixel(70, 100), qRgb(255, 0, 0));
    const QColor base = QColor::fromRgba(0xFFB9ACDF);
    // 24 percent of the way to the dark colour is about (144, 135, 178), a grey of 144. Plain
    // photo red has a grey of 87, so a photo reaching column 0 would miss the tolerance of 4.
    const QColor edge = lerpColor(base, QColor::fromRgba(0xFF0E1124), 0.24);
    EXPECT_LE(std::abs(qGray(shown.pixel(0, 100)) - qGray(edge.rgb())), 4) << "spine from 0xFFB9ACDF";
    delete cover;

    NotebookCover* broken = showCover(summary(QStringLiteral("n"), 1000, std::nullopt, QStringLiteral("broken")));
    ASSERT_TRUE(
        spinUntil([&] { return container->read(assetImageThumbnailProvider(QStringLiteral("broken"))).hasError(); }));
    EXPECT_EQ(broken->art()->background()->color.rgba(), kCoverPhotoPlaceholder) << "a failed photo stays flat";
    EXPECT_TRUE(broken->art()->background()->image.isNull());
}

// The "sky" preset gives art at once, so no notebook row and no waiting are needed. The title must
// be empty when not asked for, although the summary carries one.
TEST_F(NotebookCoverTest, TheTitleIsPrintedOnlyWhenAskedAndNotEmpty)
{
    makeContainer();
    NotebookSummary titled = summary(QStringLiteral("n"), 1000, QStringLiteral("sky"));
    NotebookCover* cover = showCover(titled, false);
    EXPECT_TRUE(cover->art()->title().isEmpty());
    cover->setNotebook(titled, true);
    EXPECT_EQ(cover->art()->title(), "Algebra");
    titled.title.clear();
    cover->setNotebook(titled, true);
    const QImage untitled = art(cover);
    cover->setNotebook(summary(QStringLiteral("n"), 1000, QStringLiteral("sky")), false);
    // Compares whole images, so even an empty label box would show up as a difference.
    EXPECT_EQ(art(cover), untitled) << "an empty title draws no label";
}

} // namespace
} // namespace brivane
