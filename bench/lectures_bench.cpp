// Counting the ADTS frames of a five-minute segment (4,688 frames of real size at 48 kbit/s)
// fed in 4 KiB chunks, as the recorder does, against counting it in one call. A chunked count
// finishes a cut frame from the next chunk's head and scans the rest in place, so it must cost
// about what one pass does; the verdict reports an error above 1.2 times the one call.
//
// Resampling 30 s of 48 kHz audio to 16 kHz against a plain 40-tap dot product that gives as
// many outputs from the same samples, summed in four partial sums as the fastest plain loop
// does: the phase table and the edge handling must leave the filter at the cost of its
// multiply-adds; the verdict reports an error above 1.5 times.
//
// A download progress tick on the settings page's transcription section against building the
// section again for the same state, alternating in one run: a tick only moves the percentage
// text and the bar, so it must cost at most a tenth of a rebuild.

#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/adts_frames.h"
#include "app/lectures/speech_model_settings.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/theme/app_theme.h"
#include "bench/bench_support.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/speech/speech_samples.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

using namespace brivane;

constexpr int kFrames = 4688;
constexpr qsizetype kChunk = 4096;

QByteArray frame(int length)
{
    QByteArray bytes(length, char(0x5A));
    bytes[0] = char(0xFF);
    bytes[1] = char(0xF1);
    bytes[2] = char(0x40 | (8 << 2));
    bytes[3] = char(0x40 | ((length >> 11) & 0x03));
    bytes[4] = char((length >> 3) & 0xFF);
    bytes[5] = char(((length & 0x07) << 5) | 0x1F);
    bytes[6] = char(0xFC);
    return bytes;
}

// Frames of 360 to 420 bytes, as the encoder gives them, so chunk ends fall inside frames.
const QByteArray& segment()
{
    static const QByteArray bytes = [] {
        QByteArray all;
        for (int i = 0; i < kFrames; ++i)
            all.append(frame(360 + (i * 37) % 61));
        return all;
    }();
    return bytes;
}

void BM_CountSegment_OneCall(benchmark::State& state)
{
    auto& times = iterationTimes()["one_call"];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        AdtsFrameCounter counter;
        countAdtsFrames(counter, segment());
        times.push_back(double(clock.nsecsElapsed()));
        if (counter.frames != kFrames)
            state.SkipWithError("wrong frame count");
    }
}

void BM_CountSegment_Chunks(benchmark::State& state)
{
    auto& times = iterationTimes()["chunks"];
    // The chunks as the recorder receives them, cut before the clock starts.
    std::vector<QByteArray> chunks;
    for (qsizetype at = 0; at < segment().size(); at += kChunk)
        chunks.push_back(segment().mid(at, kChunk));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        AdtsFrameCounter counter;
        for (const QByteArray& chunk : chunks)
            countAdtsFrames(counter, chunk);
        times.push_back(double(clock.nsecsElapsed()));
        if (counter.frames != kFrames)
            state.SkipWithError("wrong frame count");
    }
}

// The verdict: the median chunked count over the median one-call count.
void BM_ChunksOverOneCall(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["one_call"].empty() || times["chunks"].empty()) {
        state.SkipWithError("run both counting benchmarks first");
        return;
    }
    const double once = median(times["one_call"]);
    const double chunked = median(times["chunks"]);
    const double ratio = chunked / once;
    state.counters["ratio"] = ratio;
    std::printf("adts_count_ratio: 4 KiB chunks %.1f us, one call %.1f us, ratio %.3f (limit 1.2)\n", chunked / 1e3,
                once / 1e3, ratio);
    if (ratio > 1.2)
        state.SkipWithError("counting in 4 KiB chunks costs more than 1.2x counting in one call");
}

constexpr int kInputRate = 48000;
constexpr int kTaps = 40;

const std::vector<float>& lectureAudio()
{
    static const std::vector<float> samples = [] {
        std::vector<float> out(static_cast<std::size_t>(30 * kInputRate));
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = 0.3f * float(std::sin(double(i) * 0.0131)) + 0.1f * float(std::sin(double(i) * 0.377));
        return out;
    }();
    return samples;
}

void BM_Resample_To16k(benchmark::State& state)
{
    auto& times = iterationTimes()["resample"];
    for (auto _ : state) {
        std::vector<float> input = lectureAudio();
        QElapsedTimer clock;
        clock.start();
        const std::vector<float> out = resampleTo16k(std::move(input), kInputRate);
        times.push_back(double(clock.nsecsElapsed()));
        benchmark::DoNotOptimize(out.data());
        if (out.size() != 480000)
            state.SkipWithError("wrong output count");
    }
}

// The same multiply-adds with one fixed set of taps and no bounds to mind.
void BM_Resample_PlainDotProduct(benchmark::State& state)
{
    auto& times = iterationTimes()["dot_product"];
    std::vector<float> taps(kTaps);
    for (int l = 0; l < kTaps; ++l)
        taps[std::size_t(l)] = 0.3f * float(std::cos(0.05 * (l - kTaps / 2)));
    for (auto _ : state) {
        std::vector<float> input = lectureAudio();
        QElapsedTimer clock;
        clock.start();
        const std::size_t outputs = input.size() / 3;
        std::vector<float> out(outputs);
        for (std::size_t k = 0; k < outputs; ++k) {
            const std::size_t first = std::min(3 * k, input.size() - kTaps);
            // Four partial sums, so that the additions do not wait for each other: the fastest
            // plain form of this loop, and the one the resampler itself uses.
            const float* from = input.data() + first;
            double partial[4] = {0.0, 0.0, 0.0, 0.0};
            for (int l = 0; l < kTaps; l += 4)
                for (int j = 0; j < 4; ++j)
                    partial[j] += double(from[l + j]) * double(taps[std::size_t(l + j)]);
            out[k] = float((partial[0] + partial[1]) + (partial[2] + partial[3]));
        }
        times.push_back(double(clock.nsecsElapsed()));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ResampleOverDotProduct(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["resample"].empty() || times["dot_product"].empty()) {
        state.SkipWithError("run both resampling benchmarks first");
        return;
    }
    const double resample = median(times["resample"]);
    const double plain = median(times["dot_product"]);
    const double ratio = resample / plain;
    state.counters["ratio"] = ratio;
    std::printf("resample_ratio: resampleTo16k %.1f ms, plain 40-tap loop %.1f ms, ratio %.3f (limit 1.5)\n",
                resample / 1e6, plain / 1e6, ratio);
    if (ratio > 1.5)
        state.SkipWithError("resampling costs more than 1.5x a plain 40-tap dot product");
}

// The section in a themed window over a queue of its own, showing an update that downloads.
void BM_SectionProgressTickOverRebuild(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString base = folder.path();
    QDir(base).mkpath(QStringLiteral("tmp"));
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(
        DatabaseLocations{[base] { return base + QStringLiteral("/tmp"); }, [base] { return base; }}));
    ProviderContainer container(std::vector<Override>{
        appDatabaseProvider.overrideWithValue(db),
        preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(
            std::make_shared<JsonFilePreferences>(base + QStringLiteral("/preferences.json")))),
        temporaryDirectoryProvider.overrideWithValue(
            TemporaryDirectory([base] { return base + QStringLiteral("/tmp"); })),
    });
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    window.resize(800, 900);
    auto* section = new SpeechModelSettingsSection(container, &window);
    window.show();
    testing::drainEvents();
    TranscriptionState shown;
    shown.modelState = SpeechModelState::ready;
    shown.usingFallbackModel = true;
    shown.interrupted = true;
    shown.suggestLightModel = true;
    shown.updatingModel = true;
    section->showState(shown);
    double tickNs = 0;
    double rebuildNs = 0;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            shown.downloadProgress = double(++step % 1000) / 1000.0;
            QElapsedTimer timer;
            timer.start();
            section->showState(shown);
            tickNs += double(timer.nsecsElapsed());
            timer.restart();
            section->rebuild();
            rebuildNs += double(timer.nsecsElapsed());
        }
    }
    const double ratio = rebuildNs > 0 ? tickNs / rebuildNs : 0;
    state.counters["ratio"] = ratio;
    std::printf("section_progress_ratio: tick %.1f us, rebuild %.1f us, ratio %.3f (limit 0.1)\n", tickNs / 1e3,
                rebuildNs / 1e3, ratio);
    if (ratio > 0.1)
        state.SkipWithError("a progress tick costs more than 0.1x rebuilding the section");
    delete section;
    testing::await(db->close());
}

} // namespace

BENCHMARK(BM_Resample_To16k)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Resample_PlainDotProduct)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ResampleOverDotProduct)->Iterations(1);
BENCHMARK(BM_CountSegment_OneCall)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_CountSegment_Chunks)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_ChunksOverOneCall)->Iterations(1);
BENCHMARK(BM_SectionProgressTickOverRebuild)->Iterations(10);
