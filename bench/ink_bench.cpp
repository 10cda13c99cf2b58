// Painting ink offscreen: a whole page of 2,000 strokes of 150 points into a 150 dpi image (what
// a cached stroke layer costs when it is rebuilt), and appending one stroke to a page that is
// already painted (what a finished stroke costs the cached layer). The append must stay within
// 1/100 of the full repaint, which is why stored strokes are painted once and kept. The fountain
// pen's page is measured against the same points drawn as ballpoint polylines in the same run: at
// most twice their cost is the goal.

#include "app/notebook/stroke_painter.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace brivane;

constexpr double kDpiScale = 150.0 / 72.0; // pixels per page point
constexpr int kStrokes = 2000;
constexpr int kPoints = 150;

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
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    state.counters["fountain_ms"] = median(fountainMs);
    state.counters["ballpoint_ms"] = median(ballpointMs);
    state.counters["ratio"] = median(fountainMs) / median(ballpointMs); // at most 2 is the goal
}
BENCHMARK(BM_FountainAgainstBallpoint)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// One new stroke painted over the cached layer of the other 2,000.
void BM_AppendStroke(benchmark::State& state)
{
    const std::vector<InkStroke> strokes = makePage(kStrokes + 1);
    const std::vector<InkStroke> stored(strokes.begin(), strokes.end() - 1);
    QImage image = pageImage();
    paintAll(image, stored);
    QPainter painter(&image);
    painter.scale(kDpiScale, kDpiScale);
    for (auto _ : state) {
        paintStroke(painter, strokes.back());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AppendStroke)->Unit(benchmark::kMicrosecond);

} // namespace
