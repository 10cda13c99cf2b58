#pragma once

// Counting and cutting AAC audio in ADTS framing, fed with byte chunks as they arrive. Every
// length of a recording comes from these counts, never from a media library: one frame holds
// 1024 samples at the rate its header names.
//
// A reader keeps only the unread tail of the previous chunk: at most 6 stray bytes, or the
// frame that the chunk boundary cut. The next chunk finishes that frame from its head and is
// then scanned where it lies, so the live recorder's two counts per chunk never copy it (the
// counter does not even read the cut frame's body; the splitter, which hands frames out,
// keeps its bytes).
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

// The counter never keeps a frame's body: of a frame cut by a chunk's end it keeps how many
// bytes are still to come, and only a header cut short (at most 6 bytes) is kept as bytes.
struct AdtsFrameCounter {
    QByteArray carry;                  // the start of a header cut by the last chunk's end
    qsizetype pendingBytes = 0;        // bytes still to come of a frame whose header was read
    qsizetype unfinishedBytes = 0;     // bytes received of the tail not yet counted as a frame
    bool tailStartsInLastChunk = true; // whether those bytes all came with the last chunk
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
