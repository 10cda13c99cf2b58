// Shape recognition of one 400-point stroke, as the hold-still timer asks for it while the pen
// rests: a circle, a wobbly freeform loop, a star outline and a straight line. Each call must
// stay well within 8 ms, since it runs on the UI thread between two pointer samples.

#include "app/ink/shapes/shape_recognition.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace brivane;

// Every stroke gets this many points. star() divides it over ten edges, so it must stay a multiple
// of 10 for the star to have as many points as the rest.
constexpr int kPoints = 400;
constexpr double kFrameMs = 8.0; // one 120 Hz frame
constexpr double kPi = std::numbers::pi;

QPointF polar(QPointF centre, double radius, double angle)
{
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

// Deterministic pen shake of about half a point.
std::vector<QPointF> shaken(std::vector<QPointF> points)
{
    // The fixed seed gives every run the same strokes, so timings can be compared and the kind
    // check cannot pass one time and fail the next.
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, as the low bits of such a generator repeat quickly. They scale
        // to 0 up to 1, then to an offset from -0.4 to just under 0.4.
        return 0.4 * (double(state >> 8) / double(1u << 24) * 2 - 1);
    };
    for (QPointF& p : points) {
        // Drawn in its own statement because C++ leaves the order of argument evaluation open; two
        // calls inside QPointF could swap x and y between compilers.
        const double dx = next();
        p += QPointF(dx, next());
    }
    return points;
}

std::vector<QPointF> circle()
{
    std::vector<QPointF> points;
    // Runs 0.1 radians past a full turn, so the end overlaps the start by about 8 points of arc
    // (80 * 0.1).
    for (int i = 0; i < kPoints; ++i)
        points.push_back(polar({300, 300}, 80, 0.3 + (2 * kPi + 0.1) * i / (kPoints - 1)));
    return shaken(points);
}

std::vector<QPointF> freeformLoop()
{
    std::vector<QPointF> points;
    for (int i = 0; i < kPoints; ++i) {
        const double t = 2 * kPi * i / (kPoints - 1);
        // Whole-number multiples of t make the radius the same at 0 and 2 pi, about 88.4, so the
        // loop closes. It stays between 57 and 103.
        points.push_back(polar({300, 300}, 80 + 13 * std::sin(2 * t) + 10 * std::sin(5 * t + 1), t));
    }
    return shaken(points);
}

// A five-pointed star outline walked corner to corner, 40 samples per edge.
std::vector<QPointF> star()
{
    std::vector<QPointF> points;
    for (int edge = 0; edge < 10; ++edge) {
        const QPointF a = polar({300, 300}, edge % 2 ? 40 : 100, -kPi / 2 + edge * kPi / 5);
        const QPointF b = polar({300, 300}, edge % 2 ? 100 : 40, -kPi / 2 + (edge + 1) * kPi / 5);
        // k / 40 stops short of 1, so each corner comes once, as the next edge's first point.
        for (int k = 0; k < kPoints / 10; ++k)
            points.push_back(a + (b - a) * (double(k) / (kPoints / 10)));
    }
    return shaken(points);
}

std::vector<QPointF> line()
{
    std::vector<QPointF> points;
    for (int i = 0; i < kPoints; ++i)
        points.push_back(polar({100, 100}, 300.0 * i / (kPoints - 1), 0.75));
    return shaken(points);
}

void recognize(benchmark::State& state, const std::vector<QPointF>& points, InkShapeKind expected,
               const std::string& what)
{
    // Checked once before the timed loop: the time of a stroke taken for another kind would say
    // nothing about this one.
    const std::optional<RecognizedShape> check = recognizeShape(points, 1);
    if (!check || check->kind != expected) {
        state.SkipWithError("the stroke is not recognised as the expected kind");
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::optional<RecognizedShape> shape = recognizeShape(points, 1);
        benchmark::DoNotOptimize(shape);
        // The worst call counts, not the mean, since a single slow one already holds up the UI
        // thread.
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
    }
    state.counters["points"] = double(points.size());
    bench::slowestVerdict(state, "recognising a " + std::to_string(points.size()) + "-point " + what, slowest,
                          kFrameMs);
}

void BM_RecognizeCircle(benchmark::State& state)
{
    recognize(state, circle(), InkShapeKind::circle, "circle");
}
// With a fixed count, each run takes its maximum over equally many calls.
BENCHMARK(BM_RecognizeCircle)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_RecognizeFreeformLoop(benchmark::State& state)
{
    recognize(state, freeformLoop(), InkShapeKind::freeform, "freeform loop");
}
BENCHMARK(BM_RecognizeFreeformLoop)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_RecognizeStar(benchmark::State& state)
{
    recognize(state, star(), InkShapeKind::star, "star");
}
BENCHMARK(BM_RecognizeStar)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_RecognizeLine(benchmark::State& state)
{
    recognize(state, line(), InkShapeKind::line, "line");
}
BENCHMARK(BM_RecognizeLine)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
