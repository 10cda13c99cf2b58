// Counting the ADTS frames of a five-minute segment (4,688 frames of real size at 48 kbit/s)
// fed in 4 KiB chunks, as the recorder does, against counting it in one call. A chunked count
// finishes a cut frame from the next chunk's head and scans the rest in place, so it must cost
// about what one pass does; the verdict reports an error above 1.2 times the one call.

#include "app/lectures/adts_frames.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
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

} // namespace

BENCHMARK(BM_CountSegment_OneCall)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_CountSegment_Chunks)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_ChunksOverOneCall)->Iterations(1);
