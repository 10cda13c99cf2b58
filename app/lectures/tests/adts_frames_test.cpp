/*
 * Checks the counting and splitting of ADTS frames when the stream arrives in arbitrary chunks,
 * and the durations computed from frame counts. The table of scan cases runs the same chunks
 * through a counter and a splitter, which must agree on the number of frames and the sampling
 * rate. The test frames come from adtsFrame(), whose default sampling index 8 stands for 16000 Hz.
 */
#include "app/lectures/adts_frames.h"
#include "app/lectures/tests/adts_test_frames.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brivane;
using brivane::testing::adtsFrame;
using brivane::testing::adtsFrames;

namespace {

// One stream cut into chunks. foundPerChunk needs one entry per chunk, and a frame counts in the
// chunk that completes it.
struct ScanCase {
    const char* name;
    std::vector<QByteArray> chunks;
    std::vector<std::int64_t> foundPerChunk;
    int sampleRate;
    // Bytes the counter still holds after the last chunk.
    qsizetype carried;
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

std::vector<ScanCase> scanCases()
{
    const QByteArray frame = adtsFrame(40);
    // A sync word whose length field says 3: rejected, one byte of advance.
    const QByteArray falseSync = bytes({0xFF, 0xF1, 0x20, 0x40, 0x00, 0x60, 0xFC});
    // A header takes 7 bytes, so up to 6 trailing bytes may be the start of one and are carried.
    // Of 100 filler bytes, 94 are given up and 6 stay.
    return {
        {"frame cut after its first 3 bytes counts once, with the second chunk",
         {adtsFrame(40) + frame.first(3), frame.sliced(3)},
         {1, 1},
         16000,
         0},
        {"chunk under 7 bytes is carried whole", {bytes({1, 2, 3, 4, 5})}, {0}, 16000, 5},
        {"garbage before and between frames is skipped",
         {bytes({0, 1, 2}) + frame + bytes({9, 9}) + frame},
         {2},
         16000,
         0},
        {"false sync word costs one byte", {falseSync + frame}, {1}, 16000, 0},
        {"sampling index 3 is 48000", {adtsFrame(40, 3)}, {1}, 48000, 0},
        {"index 13 keeps the previous rate", {adtsFrame(40, 3), adtsFrame(40, 13)}, {1, 1}, 48000, 0},
        {"index 15 keeps the default", {adtsFrame(40, 15)}, {1}, 16000, 0},
        {"no valid frame", {QByteArray(100, char(0x22))}, {0}, 16000, 6},
        {"header cut in the carry, finished by the next chunk",
         {frame.first(5), frame.sliced(5) + frame},
         {0, 2},
         16000,
         0},
        {"frame split over three chunks",
         {frame.first(10), frame.sliced(10, 10), frame.sliced(20)},
         {0, 0, 1},
         16000,
         0},
        {"stray tail bytes stay at most 6", {frame + bytes({7, 7, 7, 7, 7, 7})}, {1}, 16000, 6},
    };
}

TEST(AdtsFrames, ScanCases)
{
    for (const ScanCase& c : scanCases()) {
        SCOPED_TRACE(c.name);
        AdtsFrameCounter counter;
        AdtsFrameSplitter splitter;
        std::int64_t total = 0;
        QByteArray joined;
        std::vector<QByteArray> split;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(countAdtsFrames(counter, c.chunks[i]), c.foundPerChunk[i]) << "chunk " << i;
            for (QByteArray& f : splitAdtsFrames(splitter, c.chunks[i]))
                split.push_back(std::move(f));
            total += c.foundPerChunk[i];
            joined += c.chunks[i];
        }
        EXPECT_EQ(counter.frames, total);
        EXPECT_EQ(counter.sampleRate, c.sampleRate);
        EXPECT_EQ(splitter.sampleRate, c.sampleRate);
        EXPECT_EQ(counter.carry.size(), c.carried);
        // Stops the test on a mismatch, before the frames are looked at one by one.
        ASSERT_EQ(std::int64_t(split.size()), total);
        for (const QByteArray& f : split) {
            EXPECT_EQ(quint8(f[0]), 0xFF);
            // A split frame must be an unbroken piece of the input, even when it was put together
            // from several chunks.
            EXPECT_TRUE(joined.contains(f));
        }
    }
}

TEST(AdtsFrames, SplitterGivesTheFramesWholeAcrossChunks)
{
    const QByteArray stream = adtsFrame(30) + adtsFrame(50) + adtsFrame(70);
    AdtsFrameSplitter splitter;
    std::vector<QByteArray> frames;
    // Pieces of 11 bytes cut the 150-byte stream into 13 full chunks and a last one of 7. No chunk
    // ends where the first or second frame does, at bytes 30 and 80, so both ends fall inside a
    // chunk.
    for (qsizetype at = 0; at < stream.size(); at += 11)
        for (QByteArray& f :
             splitAdtsFrames(splitter, QByteArrayView(stream).sliced(at, std::min<qsizetype>(11, stream.size() - at))))
            frames.push_back(std::move(f));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], adtsFrame(30));
    EXPECT_EQ(frames[1], adtsFrame(50));
    EXPECT_EQ(frames[2], adtsFrame(70));
}

TEST(AdtsFrames, Durations)
{
    struct Case {
        std::int64_t frames;
        int rate;
        std::int64_t micros;
    };
    // A frame holds 1024 samples: 4687 × 1024 / 16000 is 299.968 s. At 44100 Hz one frame lasts
    // 23219.95 µs, and the fraction is cut off, not rounded.
    for (const Case& c : {Case{4687, 16000, 299'968'000}, Case{4688, 16000, 300'032'000}, Case{1, 44100, 23'219},
                          Case{0, 16000, 0}, Case{661, 16000, 42'304'000}}) {
        EXPECT_EQ(aacFramesDuration(c.frames, c.rate).count(), c.micros) << c.frames << " at " << c.rate;
    }
    EXPECT_EQ(adtsDuration(adtsFrames(10)).count(), 640'000);
    // Bytes without a sync word hold no frame and so last no time.
    EXPECT_EQ(adtsDuration(QByteArray(64, char(1))).count(), 0);
}

} // namespace
