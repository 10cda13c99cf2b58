// The partial eraser on a full page: 2,000 handwriting strokes of 60 points, the eraser (radius
// 8) swept across the page in samples 3 page points apart, as a pen moving fast at 120 Hz gives
// them. Every sample tests every stroke, cuts the touched ones and replaces the page's list, so
// one sample must stay well inside one 120 Hz frame (8 ms). Reported per sample, with the slowest
// sample of the run as "max_ms".

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/tools/ink_eraser.h"
#include "bench/bench_support.h"
#include "bench/handwriting_pages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace brivane;

constexpr int kStrokes = 2000;
constexpr int kPoints = 60;
constexpr double kFrameMs = 8.0; // one 120 Hz frame

using bench::DiscardingInkStore;

std::vector<StrokePtr> makePage()
{
    return bench::handwritingPage(kStrokes,
                                  {.points = kPoints, .seed = 11, .amplitude = 5, .frequency = 14, .rightmost = 540});
}

// The sweep: rows across the page, left to right, then the next row down; a row is
// `rowGap` page points below the last.
std::vector<QPointF> sweepPath(double rowGap, double step)
{
    std::vector<QPointF> path;
    for (double y = 30; y < 830; y += rowGap)
        for (double x = 10; x < 585; x += step)
            path.emplace_back(x, y);
    return path;
}

void BM_PartialEraseSweep(benchmark::State& state)
{
    const std::vector<StrokePtr> page = makePage();
    const std::vector<QPointF> path = sweepPath(double(state.range(0)), 3);
    InkToolSettings settings;
    auto store = std::make_shared<DiscardingInkStore>();
    std::unique_ptr<InkCanvasController> controller;
    size_t next = path.size();
    double slowest = 0;
    qint64 cut = 0;
    for (auto _ : state) {
        if (next == path.size()) {
            // A fresh page and a new gesture whenever the sweep has crossed the whole page.
            controller = std::make_unique<InkCanvasController>("page", store, settings, nullptr, nullptr);
            controller->setLoadedContent(page, {}, {});
            beginErase(*controller, path.front(), 8, InkEraserMode::partial);
            next = 1;
        }
        const auto start = std::chrono::steady_clock::now();
        eraseAt(*controller, path[next++]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        benchmark::DoNotOptimize(controller->strokes().data());
    }
    cut = qint64(controller->erasedStrokes.size());
    state.counters["max_ms"] = slowest * 1000;
    bench::slowestVerdict(state,
                          "a partial-eraser sample with rows " + std::to_string(state.range(0)) + " points apart",
                          slowest * 1000, kFrameMs);
    state.counters["strokes_now"] = double(controller->strokes().size());
    state.counters["cut_in_gesture"] = double(cut);
}
// Rows 40 points apart leave the page with most of its strokes; 12 apart cut nearly all of them.
BENCHMARK(BM_PartialEraseSweep)->Arg(40)->Arg(12)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The end of a long gesture: building and pushing the one edit.
void BM_EndEraseAfterSweep(benchmark::State& state)
{
    const std::vector<StrokePtr> page = makePage();
    const std::vector<QPointF> path = sweepPath(40, 3);
    InkToolSettings settings;
    auto store = std::make_shared<DiscardingInkStore>();
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InkCanvasController controller("page", store, settings, nullptr, nullptr);
        controller.setLoadedContent(page, {}, {});
        beginErase(controller, path.front(), 8, InkEraserMode::partial);
        for (size_t i = 1; i < path.size(); ++i)
            eraseAt(controller, path[i]);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        endErase(controller);
        benchmark::DoNotOptimize(controller.undoStack().size());
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        controller.dispose();
        state.ResumeTiming();
    }
    bench::slowestVerdict(state, "the end of a sweep's gesture", slowest, kFrameMs);
}
BENCHMARK(BM_EndEraseAfterSweep)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
