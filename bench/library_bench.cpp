// Notebook covers without a cover of their own show their first page. A library grid shows many
// of them, and the same page again after each scroll or repaint, so the verdict is: painting 100
// first-page previews of one 500-stroke page at 200 pixels wide must cost at most 1.2 times
// painting those strokes once onto an image of the same size, in the same run. That holds only
// when the page is read once for all previews and its picture is painted once per size. The
// previews paint as their paint events do, into one painter; Qt's own cost of setting up a
// painter per widget is the same for any widget and is left out.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_lists.h"
#include "app/library/library_providers.h"
#include "app/library/notebooks_body.h"
#include "app/library/notebooks_screen.h"
#include "app/library/page_preview.h"
#include "app/library/tag_repository.h"
#include "app/notebook/stroke_painter.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_theme.h"
#include "bench/handwriting_pages.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace brivane;

constexpr int kPreviews = 100;
constexpr int kStrokes = 500;
constexpr QSize kBox(200, 283); // an A4 page 200 pixels wide

NotebookPage firstPage()
{
    NotebookPage page;
    page.id = QStringLiteral("page");
    page.background = PageBackground::blank;
    return page;
}

NotebookSummary notebook(int index)
{
    NotebookSummary summary;
    summary.id = QStringLiteral("n%1").arg(index);
    summary.updatedAt = QDateTime::fromMSecsSinceEpoch(1000);
    return summary;
}

QImage boxImage()
{
    QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The reference: the page's strokes painted once at the previews' scale.
double paintStrokesOnce(const std::vector<StrokePtr>& strokes)
{
    QImage image = boxImage();
    QElapsedTimer clock;
    clock.start();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kBox.width() / 595.0, kBox.width() / 595.0);
    for (const StrokePtr& stroke : strokes)
        paintStroke(painter, *stroke);
    painter.end();
    const double elapsed = double(clock.nsecsElapsed());
    benchmark::DoNotOptimize(image.constBits());
    return elapsed;
}

// 100 covers of notebooks whose first page is the same page, in a fresh container each round
// (nothing read or painted before), loaded, then painted once each.
double paintPreviews(const std::vector<StrokePtr>& strokes)
{
    ProviderContainer container({
        firstPageProvider.overrideWith(
            [](Ref&, const QString&) { return AsyncValue<std::optional<NotebookPage>>::data(firstPage()); }),
        pagePreviewStrokesProvider.overrideWith(
            [strokes](Ref, PagePreviewKey) -> QCoro::Task<std::vector<StrokePtr>> { co_return strokes; }),
        pagePreviewTextBoxesProvider.overrideWith(
            [](Ref, PagePreviewKey) -> QCoro::Task<std::vector<TextBoxPtr>> { co_return {}; }),
        pagePreviewImagesProvider.overrideWith(
            [](Ref, PagePreviewKey) -> QCoro::Task<std::vector<ImagePtr>> { co_return {}; }),
    });
    QWidget window;
    std::vector<FirstPagePreview*> previews;
    for (int i = 0; i < kPreviews; ++i) {
        auto* preview = new FirstPagePreview(container, &window);
        preview->setGeometry(QRect(QPoint((i % 10) * kBox.width(), (i / 10) * kBox.height()), kBox));
        preview->setNotebook(notebook(i));
        previews.push_back(preview);
    }
    testing::spinUntil([&] {
        for (FirstPagePreview* preview : previews)
            if (!preview->preview() || preview->preview()->source()->content().strokes.size() != strokes.size())
                return false;
        return true;
    });
    // Each preview paints as its paint event does, into one image of the box's size.
    QImage image = boxImage();
    QElapsedTimer clock;
    clock.start();
    {
        QPainter painter(&image);
        for (FirstPagePreview* preview : previews)
            preview->preview()->source()->paint(painter, kBox, nullptr, kPageSheetRadius);
    }
    const double elapsed = double(clock.nsecsElapsed());
    benchmark::DoNotOptimize(image.constBits());
    return elapsed;
}

// The verdict: both take turns in each round, so both see the same machine; the best of each
// over the rounds is compared (limit 1.2).
void BM_HundredFirstPagePreviewsOverOnePaint(benchmark::State& state)
{
    const std::vector<StrokePtr> strokes = bench::handwritingPage(kStrokes);
    double bestPreviews = 1e30;
    double bestStrokes = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            bestStrokes = std::min(bestStrokes, paintStrokesOnce(strokes));
            bestPreviews = std::min(bestPreviews, paintPreviews(strokes));
        }
    }
    const double ratio = bestPreviews / bestStrokes;
    state.counters["previews_ms"] = bestPreviews / 1e6;
    state.counters["strokes_ms"] = bestStrokes / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("%d first-page previews of a %d-stroke page: %.2f ms; the strokes painted once: %.2f ms; "
                "ratio %.2f (limit 1.2) %s\n",
                kPreviews, kStrokes, bestPreviews / 1e6, bestStrokes / 1e6, ratio, ratio <= 1.2 ? "PASS" : "FAIL");
    if (ratio > 1.2)
        state.SkipWithError("100 first-page previews cost more than 1.2 times painting their strokes once");
}
BENCHMARK(BM_HundredFirstPagePreviewsOverOnePaint)->Unit(benchmark::kMillisecond)->Iterations(1);

// The notebooks screen of a large library: its first full layout (every section, tile and
// target placed and their layouts run) for 1,000 notebooks and 100 folders must cost at most
// 1.5 times creating and placing as many bare SurfaceCards, in the same run. That holds only when
// the screen builds the tiles someone can see rather than all of them.
constexpr int kLibraryNotebooks = 1000;
constexpr int kLibraryFolders = 100;
constexpr QSize kLibraryWindow(1440, 900);

void prepareWindow(QWidget& window)
{
    window.resize(kLibraryWindow);
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    window.show();
}

double layOutBareCards()
{
    QWidget window;
    prepareWindow(window);
    auto* content = new QWidget(&window);
    content->hide();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kLibraryNotebooks + kLibraryFolders; ++i) {
        auto* card = new SurfaceCard(nullptr, content);
        card->setGeometry((i % 6) * 230, (i / 6) * 290, 220, 280);
    }
    content->setGeometry(window.rect());
    content->show();
    QCoreApplication::sendPostedEvents();
    return double(clock.nsecsElapsed());
}

double layOutLibraryScreen()
{
    std::vector<NotebookListEntry> notebooks;
    for (int i = 0; i < kLibraryNotebooks; ++i) {
        NotebookListEntry entry;
        entry.id = QStringLiteral("n%1").arg(i);
        entry.title = QStringLiteral("Notebook %1").arg(i);
        entry.updatedAt = QDateTime::fromMSecsSinceEpoch(1000LL * (kLibraryNotebooks - i));
        entry.createdAt = entry.updatedAt;
        entry.cover = QStringLiteral("ocean");
        notebooks.push_back(entry);
    }
    std::vector<FolderItem> folders;
    for (int i = 0; i < kLibraryFolders; ++i) {
        FolderItem folder;
        folder.id = QStringLiteral("f%1").arg(i);
        folder.name = QStringLiteral("Folder %1").arg(i);
        folders.push_back(folder);
    }
    ProviderContainer container({
        notebookListProvider.overrideWithValue(notebooks),
        folderListProvider.overrideWithValue(folders),
        tagListProvider.overrideWithValue(std::vector<TagItem>{}),
        notebookPageCountsProvider.overrideWithValue(QHash<QString, int>{}),
    });
    QWidget window;
    prepareWindow(window);
    // Hidden, the screen takes the lists without building anything for them.
    auto* screen = new NotebooksScreen(container, std::nullopt, &window);
    screen->hide();
    screen->setGeometry(window.rect());
    testing::spinUntil([&] { return screen->frame().notebooks.hasValue() && !screen->frame().folders.empty(); });
    QElapsedTimer clock;
    clock.start();
    screen->show();
    QCoreApplication::sendPostedEvents();
    const double elapsed = double(clock.nsecsElapsed());
    if (screen->body()->notebookTiles().isEmpty() || screen->body()->folderTiles().isEmpty())
        std::printf("the screen showed no tiles\n");
    return elapsed;
}

void BM_LibraryScreenFirstLayoutOverBareCards(benchmark::State& state)
{
    double bestScreen = 1e30;
    double bestCards = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            bestCards = std::min(bestCards, layOutBareCards());
            bestScreen = std::min(bestScreen, layOutLibraryScreen());
        }
    }
    const double ratio = bestScreen / bestCards;
    state.counters["screen_ms"] = bestScreen / 1e6;
    state.counters["cards_ms"] = bestCards / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("first layout of the notebooks screen with %d notebooks and %d folders: %.2f ms; %d bare cards: "
                "%.2f ms; ratio %.2f (limit 1.5) %s\n",
                kLibraryNotebooks, kLibraryFolders, bestScreen / 1e6, kLibraryNotebooks + kLibraryFolders,
                bestCards / 1e6, ratio, ratio <= 1.5 ? "PASS" : "FAIL");
    if (ratio > 1.5)
        state.SkipWithError("the screen's first layout costs more than 1.5 times as many bare cards");
}
BENCHMARK(BM_LibraryScreenFirstLayoutOverBareCards)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
