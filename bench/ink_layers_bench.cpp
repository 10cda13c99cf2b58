// The canvas's painted layers, as a frame costs them: a whole frame and one pen move (a new
// sample of the live stroke, then a repaint of only the area the layers ask for), on an empty
// ruled page and on a page of 2,000 stored strokes drawn from the cached rasters. Stored ink
// must cost the frame little: a pen move over the full page should stay within 1.5 x the same
// move over the empty page. Also the finished stroke that the cached layer takes in.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/ink/layers/ink_canvas_layers.h"
#include "app/l10n/app_texts_lookup.h"
#include "bench/bench_support.h"
#include "bench/handwriting_pages.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace brivane;

using bench::DiscardingInkStore;

const bench::HandwritingShape kShape{.everyTwentiethHighlights = true};

StrokePtr wavyStroke(int index, double x0, double y0)
{
    return bench::handwritingStroke(index, x0, y0, kShape);
}

std::vector<StrokePtr> makePage(int count)
{
    return bench::handwritingPage(count, kShape);
}

// One editor pane of 1200 x 900 pixels showing a ruled A4 page.
struct Pane {
    explicit Pane(int strokes, double zoom = 1, InkPenType pen = InkPenType::fountain)
    {
        viewport.viewSize = QSizeF(1200, 900);
        viewport.zoom = zoom;
        viewport.pan = viewport.clampPanOffset(QPointF(0, 0));
        controller.setLoadedContent(makePage(strokes), {}, {});
        InkCanvasLayerSources sources;
        sources.controller = &controller;
        sources.viewport = &viewport;
        sources.settings = &settings;
        sources.textLayout = &text;
        sources.background = PageBackground::ruled;
        sources.texts = texts.get();
        sources.colors = InkCanvasColors{Qt::blue, Qt::red, Qt::black, Qt::white, Qt::white, Qt::gray};
        layers = std::make_unique<InkCanvasLayers>(sources, [this](const QRectF& rect) {
            requested = rect.isEmpty() ? frame.rect() : requested.united(rect.toAlignedRect());
        });
        controller.live.tool = InkTool::pen;
        controller.live.width = 2.5;
        controller.live.colorArgb = 0xFF1E4FD8;
        controller.live.penType = pen;
        paint(frame.rect()); // starts the rasters, which a worker paints
        while (layers->inkRendering())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paint(frame.rect());
    }

    void paint(const QRect& exposed)
    {
        QPainter painter(&frame);
        layers->paint(painter, exposed);
    }

    // One pen sample of a stroke being written across the page, then the frame it asks for.
    void penMove()
    {
        auto& points = controller.live.points;
        if (!points || points->size() >= 200)
            points.emplace();
        const double j = double(points->size());
        points->push_back(InkPoint{100 + 2 * j, 300 + 6 * std::sin(j / 6), 0.5, qint64(j * 8)});
        requested = QRect();
        controller.overlayNotifier().notifyListeners();
        paint(requested);
    }

    std::unique_ptr<AppLocalizations> texts = lookupAppTexts(u"en");
    InkToolSettings settings;
    InkCanvasController controller{"page", std::make_shared<DiscardingInkStore>(), settings, [] {},
                                   [](std::exception_ptr) {}};
    InkViewport viewport;
    TextLayoutCache text;
    QImage frame{1200, 900, QImage::Format_ARGB32_Premultiplied};
    QRect requested;
    std::unique_ptr<InkCanvasLayers> layers;
};

void BM_FullFrame(benchmark::State& state)
{
    Pane pane(int(state.range(0)), double(state.range(1)) / 100);
    for (auto _ : state) {
        pane.paint(pane.frame.rect());
        benchmark::DoNotOptimize(pane.frame.constBits());
    }
    state.counters["strokes"] = double(state.range(0));
}
BENCHMARK(BM_FullFrame)
    ->ArgNames({"strokes", "zoom%"})
    ->ArgsProduct({{0, 2000}, {100, 250}})
    ->Unit(benchmark::kMicrosecond);

std::string penMoveKey(long strokes, long zoom, long fountain)
{
    return "move/" + std::to_string(strokes) + "/" + std::to_string(zoom) + "/" + std::to_string(fountain);
}

// The fountain pen redraws its whole live stroke (widths vary along it) on every move; the
// ballpoint shows what the layers themselves cost around it.
void BM_PenMove(benchmark::State& state)
{
    Pane pane(int(state.range(0)), double(state.range(1)) / 100,
              state.range(2) ? InkPenType::fountain : InkPenType::ballpoint);
    double pixels = 0;
    auto& times = bench::iterationTimes()[penMoveKey(state.range(0), state.range(1), state.range(2))];
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        pane.penMove();
        times.push_back(double(clock.nsecsElapsed()) / 1e3);
        pixels += double(pane.requested.width()) * pane.requested.height();
        benchmark::DoNotOptimize(pane.frame.constBits());
    }
    state.counters["pixels/move"] = pixels / double(state.iterations());
}
BENCHMARK(BM_PenMove)
    ->ArgNames({"strokes", "zoom%", "fountain"})
    ->ArgsProduct({{0, 2000}, {100, 250}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// A finished stroke: the cached layers draw it over their bitmaps of the 2,000 others and
// the canvas repaints the stroke's area.
void BM_FinishStroke(benchmark::State& state)
{
    Pane pane(2000);
    const std::vector<StrokePtr> stored = pane.controller.strokes();
    int next = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        pane.controller.setCanvasStrokes(stored);
        pane.controller.notifyListeners();
        pane.paint(pane.frame.rect());
        std::vector<StrokePtr> added = stored;
        added.push_back(wavyStroke(next++, 300, 400));
        state.ResumeTiming();
        pane.requested = QRect();
        pane.controller.setCanvasStrokes(std::move(added));
        pane.controller.notifyListeners();
        pane.paint(pane.requested);
        benchmark::DoNotOptimize(pane.frame.constBits());
    }
}
BENCHMARK(BM_FinishStroke)->Unit(benchmark::kMicrosecond);

// The verdict: for each zoom and pen, the median pen move over 2,000 stored strokes against the
// same move over the empty page (limit 1.5).
constexpr double kMoveLimit = 1.5;

void BM_PenMoveOverEmptyPage(benchmark::State& state)
{
    for (auto _ : state) { }
    bool pass = true;
    for (const long zoom : {100L, 250L})
        for (const long fountain : {1L, 0L}) {
            auto& times = bench::iterationTimes();
            const double empty = bench::median(times[penMoveKey(0, zoom, fountain)]);
            const double full = bench::median(times[penMoveKey(2000, zoom, fountain)]);
            if (empty <= 0 || full <= 0) {
                state.SkipWithError("run BM_PenMove first");
                return;
            }
            const double ratio = full / empty;
            pass = pass && ratio <= kMoveLimit;
            std::printf("pen move (%s, zoom %ld%%) over 2,000 strokes: %.1f us; over the empty page: %.1f us; "
                        "ratio %.2f (limit %.1f) %s\n",
                        fountain ? "fountain" : "ballpoint", zoom, full, empty, ratio, kMoveLimit,
                        ratio <= kMoveLimit ? "PASS" : "FAIL");
            state.counters["ratio_" + std::to_string(zoom) + (fountain ? "_fountain" : "_ballpoint")] = ratio;
        }
    if (!pass)
        state.SkipWithError("a pen move over stored ink costs more than 1.5 times the same move on an empty page");
}
BENCHMARK(BM_PenMoveOverEmptyPage)->Iterations(1);

} // namespace
