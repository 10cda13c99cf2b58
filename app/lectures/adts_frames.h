#pragma once

// Counting and cutting AAC audio in ADTS framing, fed with byte chunks as they arrive. Every
// length of a recording comes from these counts, never from a media library: one frame holds
// 1024 samples at the rate its header names.
//
// A reader keeps only the unread tail of the previous chunk: at most 6 stray bytes, or the
// frame that the chunk boundary cut. The next chunk finishes that frame from its head and is
// then scanned where it lies, so the live recorder's two counts per chunk never copy it.
//
//   AdtsFrameCounter counter;
//   countAdtsFrames(counter, chunk);
//   const auto length = aacFramesDuration(counter.frames, counter.sampleRate);

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <vector>

namespace brivane {

inline constexpr int kDefaultAdtsSampleRate = 16000;

struct AdtsFrameCounter {
    QByteArray carry;
    std::int64_t frames = 0;
    int sampleRate = kDefaultAdtsSampleRate;
};

struct AdtsFrameSplitter {
    QByteArray carry;
    int sampleRate = kDefaultAdtsSampleRate;
};

// Adds the complete frames of `chunk` (after the carried bytes) to the counter; returns how many.
std::int64_t countAdtsFrames(AdtsFrameCounter& counter, QByteArrayView chunk);

// The complete frames of `chunk` (after the carried bytes), each as its own bytes, in order.
std::vector<QByteArray> splitAdtsFrames(AdtsFrameSplitter& splitter, QByteArrayView chunk);

// frames x 1024 samples at `sampleRate`, remainder of the microseconds dropped.
std::chrono::microseconds aacFramesDuration(std::int64_t frames, int sampleRate);

// The length of a whole file's bytes, counted with a new counter.
std::chrono::microseconds adtsDuration(QByteArrayView bytes);

} // namespace brivane
