// Painting ink offscreen: a whole page of 2,000 strokes of 150 points into a 150 dpi image (what
// a cached stroke layer costs when it is rebuilt), and appending one stroke to a page that is
// already painted (what a finished stroke costs the cached layer). The append must stay within
// 1/100 of the full repaint, which is why stored strokes are painted once and kept. The fountain
// pen's page is measured against the same points drawn as ballpoint polylines in the same run: at
// most twice their cost is the goal.

#include "app/notebook/stroke_painter.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace brivane;
using brivane::bench::median;

constexpr double kDpiScale = 150.0 / 72.0; // pixels per page point
constexpr int kStrokes = 2000;
constexpr int kPoints = 150;
constexpr double kFountainLimit = 2.0;
constexpr double kAppendLimit = 0.01;

// Handwriting-like strokes: short wavy lines at random places, pressure varying as a pen's.
std::vector<InkStroke> makePage(int count, InkPenType penType = InkPenType::fountain)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(20, 560);
    std::uniform_real_distribution<double> row(20, 820);
    std::vector<InkStroke> strokes;
    strokes.reserve(size_t(count));
    for (int s = 0; s < count; ++s) {
        std::vector<InkPoint> points;
        const double x0 = place(random), y0 = row(random);
        for (int j = 0; j < kPoints; ++j) {
            const double t = j / double(kPoints);
            points.push_back(
                InkPoint{x0 + 30 * t, y0 + 4 * std::sin(t * 12), 0.4 + 0.3 * std::sin(t * 5), qint64(j * 8)});
        }
        InkStroke stroke;
        stroke.id = QString::number(s);
        stroke.tool = InkTool::pen;
        stroke.penType = penType;
        stroke.colorArgb = 0xFF1F1F1F;
        stroke.baseWidth = 2.5;
        stroke.zIndex = s;
        stroke.points = InkPoints(std::span<const InkPoint>(points));
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

QImage pageImage()
{
    QImage image(int(595 * kDpiScale), int(842 * kDpiScale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void paintAll(QImage& image, const std::vector<InkStroke>& strokes)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(kDpiScale, kDpiScale);
    for (const InkStroke& stroke : strokes)
        paintStroke(painter, stroke);
}

void BM_PaintFullPage(benchmark::State& state)
{
    const std::vector<InkStroke> strokes = makePage(kStrokes);
    QImage image = pageImage();
    for (auto _ : state) {
        paintAll(image, strokes);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["strokes"] = kStrokes;
}
BENCHMARK(BM_PaintFullPage)->Unit(benchmark::kMillisecond);

// The fountain page against the same points as ballpoint polylines, interleaved so that both see
// the same machine state; the ratio of the medians is the verdict.
void BM_FountainAgainstBallpoint(benchmark::State& state)
{
    const std::vector<InkStroke> fountain = makePage(kStrokes, InkPenType::fountain);
    const std::vector<InkStroke> ballpoint = makePage(kStrokes, InkPenType::ballpoint);
    QImage image = pageImage();
    std::vector<double> fountainMs, ballpointMs;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        paintAll(image, fountain);
        benchmark::DoNotOptimize(image.constBits());
        const qint64 middle = clock.nsecsElapsed();
        paintAll(image, ballpoint);
        benchmark::DoNotOptimize(image.constBits());
        fountainMs.push_back(middle / 1e6);
        ballpointMs.push_back((clock.nsecsElapsed() - middle) / 1e6);
        state.SetIterationTime(middle / 1e9);
    }
    const double ratio = median(fountainMs) / median(ballpointMs);
    state.counters["fountain_ms"] = median(fountainMs);
    state.counters["ballpoint_ms"] = median(ballpointMs);
    state.counters["ratio"] = ratio;
    std::printf("fountain_ratio: %d fountain strokes %.1f ms, the same points as ballpoint %.1f ms (medians of %zu), "
                "ratio %.2f (limit %.1f) %s\n",
                kStrokes, median(fountainMs), median(ballpointMs), fountainMs.size(), ratio, kFountainLimit,
                ratio <= kFountainLimit ? "PASS" : "FAIL");
    if (ratio > kFountainLimit)
        state.SkipWithError("the fountain pen costs more than twice the same points as ballpoint");
}
BENCHMARK(BM_FountainAgainstBallpoint)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// One new stroke painted over the cached layer of the other 2,000, against painting the whole
// page again in the same run (medians).
void BM_AppendStroke(benchmark::State& state)
{
    const std::vector<InkStroke> strokes = makePage(kStrokes + 1);
    const std::vector<InkStroke> stored(strokes.begin(), strokes.end() - 1);
    QImage image = pageImage();
    std::vector<double> fullMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        paintAll(image, stored);
        benchmark::DoNotOptimize(image.constBits());
        fullMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::vector<double> appendMs;
    {
        QPainter painter(&image);
        painter.scale(kDpiScale, kDpiScale);
        for (auto _ : state) {
            QElapsedTimer clock;
            clock.start();
            paintStroke(painter, strokes.back());
            benchmark::ClobberMemory();
            appendMs.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    const double ratio = median(appendMs) / median(fullMs);
    state.counters["ratio"] = ratio;
    std::printf("append_ratio: one stroke appended %.1f us, the whole page of %d painted %.1f ms (medians), ratio "
                "%.4f (limit %.2f) %s\n",
                median(appendMs) * 1000, kStrokes, median(fullMs), ratio, kAppendLimit,
                ratio <= kAppendLimit ? "PASS" : "FAIL");
    if (ratio > kAppendLimit)
        state.SkipWithError("appending one stroke costs more than a hundredth of painting the whole page");
}
BENCHMARK(BM_AppendStroke)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
