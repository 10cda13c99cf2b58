#include "app/lectures/adts_frames.h"

#include <array>
#include <cstring>

namespace brivane {

namespace {

constexpr int kHeaderBytes = 7;
constexpr std::array<int, 13> kSampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                           22050, 16000, 12000, 11025, 8000,  7350};

// The bytes of one scan: the carried tail followed by the new chunk, read without joining them.
class ScanBytes {
public:
    ScanBytes(const QByteArray& carry, QByteArrayView chunk)
        : head_(reinterpret_cast<const std::uint8_t*>(carry.constData()))
        , headSize_(carry.size())
        , tail_(reinterpret_cast<const std::uint8_t*>(chunk.data()))
        , size_(carry.size() + chunk.size())
    {
    }
    qsizetype size() const { return size_; }
    qsizetype headSize() const { return headSize_; }
    std::uint8_t at(qsizetype i) const { return i < headSize_ ? head_[i] : tail_[i - headSize_]; }
    // Bytes [from, from + length) as one array; copies only what the carry holds of them.
    QByteArray copy(qsizetype from, qsizetype length) const
    {
        QByteArray out;
        out.reserve(length);
        for (qsizetype i = from; i < from + length && i < headSize_; ++i)
            out.append(char(head_[i]));
        const qsizetype tailFrom = std::max(from, headSize_) - headSize_;
        const qsizetype tailEnd = from + length - headSize_;
        if (tailEnd > tailFrom)
            out.append(reinterpret_cast<const char*>(tail_ + tailFrom), tailEnd - tailFrom);
        return out;
    }

private:
    const std::uint8_t* head_;
    qsizetype headSize_;
    const std::uint8_t* tail_;
    qsizetype size_;
};

// What one header at `pos` says: 0 = no frame here (skip one byte), -1 = incomplete frame
// (stop), otherwise the frame length; updates the rate from a known sampling index.
template <class Byte>
qsizetype frameAt(Byte byte, qsizetype pos, qsizetype size, int& sampleRate)
{
    if (byte(pos) != 0xFF || (byte(pos + 1) & 0xF0) != 0xF0)
        return 0;
    const qsizetype length =
        (qsizetype(byte(pos + 3) & 0x03) << 11) | (qsizetype(byte(pos + 4)) << 3) | (byte(pos + 5) >> 5);
    if (length < kHeaderBytes)
        return 0;
    if (length > size - pos)
        return -1;
    const int index = (byte(pos + 2) >> 2) & 0x0F;
    if (index < int(kSampleRates.size()))
        sampleRate = kSampleRates[size_t(index)];
    return length;
}

// Scans carry + chunk; calls `take(pos, length)` for each complete frame (positions in the
// joined bytes) and leaves the unread tail in `carry`. The part that starts in the carry is
// read through ScanBytes; the rest is scanned in place in the chunk.
template <class Take>
void scan(QByteArray& carry, QByteArrayView chunk, int& sampleRate, Take take)
{
    const ScanBytes bytes(carry, chunk);
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    bool stopped = false;
    while (pos < bytes.headSize() && size - pos >= kHeaderBytes) {
        const qsizetype length = frameAt([&](qsizetype i) { return bytes.at(i); }, pos, size, sampleRate);
        if (length < 0) {
            stopped = true;
            break;
        }
        if (length == 0) {
            ++pos;
            continue;
        }
        take(bytes, pos, length);
        pos += length;
    }
    if (!stopped && pos >= bytes.headSize()) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(chunk.data());
        const qsizetype offset = bytes.headSize();
        const qsizetype chunkSize = chunk.size();
        qsizetype p = pos - offset;
        while (chunkSize - p >= kHeaderBytes) {
            const qsizetype length = frameAt([data](qsizetype i) { return data[i]; }, p, chunkSize, sampleRate);
            if (length < 0)
                break;
            if (length == 0) {
                ++p;
                continue;
            }
            take(bytes, p + offset, length);
            p += length;
        }
        pos = p + offset;
    }
    if (pos >= bytes.headSize()) {
        // The carry's own buffer is reused: a live recording carries a cut frame after nearly
        // every chunk, and a new allocation each time would cost more than the scan.
        const qsizetype from = pos - bytes.headSize();
        const qsizetype rest = chunk.size() - from;
        carry.resize(rest);
        if (rest > 0)
            std::memcpy(carry.data(), chunk.data() + from, size_t(rest));
    } else {
        QByteArray rest = carry.mid(pos);
        rest.append(chunk.data(), chunk.size());
        carry = std::move(rest);
    }
}

} // namespace

std::int64_t countAdtsFrames(AdtsFrameCounter& counter, QByteArrayView chunk)
{
    std::int64_t found = 0;
    qsizetype start = 0;
    if (counter.pendingBytes > 0) {
        // The rest of a cut frame: skipped unread.
        if (chunk.size() < counter.pendingBytes) {
            counter.pendingBytes -= chunk.size();
            counter.unfinishedBytes += chunk.size();
            counter.tailStartsInLastChunk = false;
            return 0;
        }
        start = counter.pendingBytes;
        counter.pendingBytes = 0;
        counter.unfinishedBytes = 0;
        found = 1;
    }
    // What remains is at most 6 carried header bytes followed by the chunk from `start`.
    const QByteArrayView rest = chunk.sliced(start);
    const ScanBytes bytes(counter.carry, rest);
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    qsizetype cutFrame = 0; // the length of a frame cut at `pos`, once its header is read
    while (pos < bytes.headSize() && size - pos >= kHeaderBytes) {
        const qsizetype length = frameAt([&](qsizetype i) { return bytes.at(i); }, pos, size, counter.sampleRate);
        if (length < 0) {
            cutFrame = ((qsizetype(bytes.at(pos + 3)) & 0x03) << 11) | (qsizetype(bytes.at(pos + 4)) << 3) |
                (bytes.at(pos + 5) >> 5);
            break;
        }
        if (length == 0) {
            ++pos;
            continue;
        }
        ++found;
        pos += length;
    }
    if (cutFrame == 0 && pos >= bytes.headSize()) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(rest.data());
        const qsizetype offset = bytes.headSize();
        const qsizetype restSize = rest.size();
        qsizetype p = pos - offset;
        while (restSize - p >= kHeaderBytes) {
            const qsizetype length = frameAt([data](qsizetype i) { return data[i]; }, p, restSize, counter.sampleRate);
            if (length < 0) {
                cutFrame = ((qsizetype(data[p + 3]) & 0x03) << 11) | (qsizetype(data[p + 4]) << 3) | (data[p + 5] >> 5);
                break;
            }
            if (length == 0) {
                ++p;
                continue;
            }
            ++found;
            p += length;
        }
        pos = p + offset;
    }
    const qsizetype tail = size - pos;
    if (cutFrame > 0) {
        counter.pendingBytes = cutFrame - tail;
        counter.carry.clear();
    } else if (pos >= bytes.headSize()) {
        counter.carry = QByteArray(rest.data() + (pos - bytes.headSize()), tail);
    } else {
        QByteArray kept = counter.carry.mid(pos);
        kept.append(rest.data(), rest.size());
        counter.carry = std::move(kept);
    }
    counter.unfinishedBytes = tail;
    counter.tailStartsInLastChunk = pos >= bytes.headSize();
    counter.frames += found;
    return found;
}

std::vector<QByteArray> splitAdtsFrames(AdtsFrameSplitter& splitter, QByteArrayView chunk)
{
    std::vector<QByteArray> frames;
    scan(splitter.carry, chunk, splitter.sampleRate,
         [&frames](const ScanBytes& bytes, qsizetype pos, qsizetype length) {
             frames.push_back(bytes.copy(pos, length));
         });
    return frames;
}

std::chrono::microseconds aacFramesDuration(std::int64_t frames, int sampleRate)
{
    return std::chrono::microseconds(frames * 1'024'000'000LL / sampleRate);
}

std::chrono::microseconds adtsDuration(QByteArrayView bytes)
{
    AdtsFrameCounter counter;
    countAdtsFrames(counter, bytes);
    return aacFramesDuration(counter.frames, counter.sampleRate);
}

} // namespace brivane
