#include "app/lectures/adts_frames.h"

#include <array>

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
        carry = QByteArray(chunk.data() + (pos - bytes.headSize()), chunk.size() - (pos - bytes.headSize()));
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
    scan(counter.carry, chunk, counter.sampleRate, [&found](const ScanBytes&, qsizetype, qsizetype) { ++found; });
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
