// Notebook covers without a cover of their own show their first page. A library grid shows many
// of them, and the same page again after each scroll or repaint, so the verdict is: painting 100
// first-page previews of one 500-stroke page at 200 pixels wide must cost at most 1.2 times
// painting those strokes once onto an image of the same size, in the same run. That holds only
// when the page is read once for all previews and its picture is painted once per size. The
// previews paint as their paint events do, into one painter; Qt's own cost of setting up a
// painter per widget is the same for any widget and is left out.

#include "app/library/page_preview.h"
#include "app/notebook/stroke_painter.h"
#include "bench/handwriting_pages.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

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

} // namespace
