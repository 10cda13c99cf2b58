// Preparing a 4000 x 3000 photo for the AI service against the least any preparation costs:
// decoding the file, smooth-scaling it to 2400 x 1800 and saving it as JPEG directly, in the
// same run. The preparation may add its checks, the flattening and the metadata stripping, but
// not a second decode or scale: the verdict reports an error above 1.3 times the direct way.

#include "app/ai/ai_upload.h"
#include "bench/bench_support.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

// A photo-like picture: gradients and noise, so the JPEG codec has real work on every block.
const QByteArray& photoFile()
{
    static const QByteArray bytes = [] {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 4000, 3000);
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(1, QColor(220, 180, 120));
        painter.fillRect(photo.rect(), sky);
        std::mt19937 random(7);
        for (int i = 0; i < 4000; ++i)
            painter.fillRect(int(random() % 4000), int(random() % 3000), 20 + int(random() % 200),
                             20 + int(random() % 200), QColor::fromRgb(random() & 0xffffff));
        painter.end();
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "jpeg", 90);
        return file;
    }();
    return bytes;
}

void BM_DirectDecodeScaleSave(benchmark::State& state)
{
    const QByteArray& file = photoFile();
    auto& times = iterationTimes()["direct"];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QImage decoded = QImage::fromData(file, "jpeg");
        const QImage scaled = decoded.scaled(2400, 1800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        scaled.save(&buffer, "jpeg", 85);
        times.push_back(double(clock.nsecsElapsed()));
        if (jpeg.isEmpty())
            state.SkipWithError("no JPEG");
    }
}

void BM_PrepareImageForAi(benchmark::State& state)
{
    const QByteArray& file = photoFile();
    auto& times = iterationTimes()["prepared"];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<QByteArray> jpeg = brivane::prepareEncodedImageForAi(file);
        times.push_back(double(clock.nsecsElapsed()));
        if (!jpeg)
            state.SkipWithError("no JPEG");
    }
}

// The verdict: the median preparation over the median direct way.
void BM_PreparedOverDirect(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["direct"].empty() || times["prepared"].empty()) {
        state.SkipWithError("run both photo benchmarks first");
        return;
    }
    const double direct = median(times["direct"]);
    const double prepared = median(times["prepared"]);
    const double ratio = prepared / direct;
    state.counters["ratio"] = ratio;
    std::printf("ai_upload_ratio: prepared %.1f ms, direct %.1f ms, ratio %.2f (limit 1.3)\n", prepared / 1e6,
                direct / 1e6, ratio);
    if (ratio > 1.3)
        state.SkipWithError("preparing a photo costs more than 1.3x decoding, scaling and saving it");
}

} // namespace

BENCHMARK(BM_DirectDecodeScaleSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PrepareImageForAi)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PreparedOverDirect)->Iterations(1);
