// Painting the shell's drawings offscreen: every feature demo frame by frame at 60 frames per
// second of animation time (the worst frame is what a screen would drop), and the larger
// scenes, which blur, at the sizes they are shown. Each frame, and each scene, must fit in one
// frame at 60 fps; the slowest is the verdict.

#include "app/ui/art/brand_painters.h"
#include "app/ui/art/desk_scene_painter.h"
#include "app/ui/art/feature_demo.h"
#include "app/ui/art/landscape_painter.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "bench/bench_support.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace brivane;
using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 1000.0 / 60;                            // one frame at 60 fps
constexpr int kFramesPerLoop = int(kFeatureDemoLoopMs * 60 / 1000); // 288

// Renders the painter into the image and answers the time it took in milliseconds.
double paintFrame(QImage& image, const ArtPainter& painter)
{
    const auto start = Clock::now();
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    painter.paint(p, QSizeF(image.size()));
    p.end();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One iteration paints a whole 4.8 s loop of the scene at 300 x 220.
void BM_FeatureDemoLoop(benchmark::State& state)
{
    registerBundledFonts();
    const auto scene = kOnboardingScenes[std::size_t(state.range(0))];
    state.SetLabel(onboardingSceneName(scene).toStdString());
    const auto labels = std::make_shared<const QStringList>(
        QStringList{QStringLiteral("Over writing: erases"), QStringLiteral("On empty paper: colors")});
    const FeatureDemoColors colors = featureDemoColors(lightAppTheme());
    QImage image(300, 220, QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerLoop; ++frame) {
            const FeatureDemoPainter painter(scene, double(frame) / kFramesPerLoop, labels, colors);
            worst = std::max(worst, paintFrame(image, painter));
        }
        benchmark::ClobberMemory();
    }
    state.counters["worst_frame_ms"] = worst;
    bench::slowestVerdict(state, "a frame of the " + onboardingSceneName(scene).toStdString() + " demo", worst,
                          kFrameMs);
    state.counters["frames"] =
        benchmark::Counter(double(kFramesPerLoop) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeatureDemoLoop)
    ->DenseRange(0, int(kOnboardingScenes.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_BrandBadgeRun(benchmark::State& state)
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    constexpr int frames = 1400 * 60 / 1000;
    double worst = 0;
    for (auto _ : state) {
        for (int frame = 0; frame <= frames; ++frame)
            worst = std::max(worst, paintFrame(image, BrandBadgePainter(badgePageAngles(double(frame) / frames))));
    }
    state.counters["worst_frame_ms"] = worst;
    bench::slowestVerdict(state, "a frame of the brand badge", worst, kFrameMs);
}
BENCHMARK(BM_BrandBadgeRun)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LandscapeBackdrop(benchmark::State& state)
{
    QImage image(int(state.range(0)), int(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    for (auto _ : state)
        worst = std::max(worst, paintFrame(image, LandscapePainter(duskLandscape())));
    bench::slowestVerdict(state,
                          "the landscape at " + std::to_string(image.width()) + "x" + std::to_string(image.height()),
                          worst, kFrameMs);
}
BENCHMARK(BM_LandscapeBackdrop)->Args({360, 200})->Args({900, 320})->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_DeskScene(benchmark::State& state)
{
    QImage image(510, 180, QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    for (auto _ : state)
        worst = std::max(worst, paintFrame(image, DeskScenePainter(false)));
    bench::slowestVerdict(state, "the desk scene", worst, kFrameMs);
}
BENCHMARK(BM_DeskScene)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
