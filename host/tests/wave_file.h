/*
 * A file is written front to back: the frame count fixes the data length first, waveHeader puts
 * that length in the header, and the samples follow in blocks, so nothing is patched afterwards.
 */
#pragma once

// Plain PCM wave files for the audio tests and benchmarks: interleaved 16-bit samples.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <vector>

namespace brivane::testing {

// Shifting instead of copying memory gives the same bytes on a host of either byte order.
inline void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

inline QByteArray waveHeader(int rate, int channels, qint64 dataBytes)
{
    QByteArray bytes("RIFF");
    // The RIFF size leaves out its own eight leading bytes: 36 more header bytes and the samples,
    // for a file of 44 + dataBytes.
    appendLe(bytes, quint32(36 + dataBytes), 4);
    bytes.append("WAVEfmt ");
    appendLe(bytes, 16, 4);
    appendLe(bytes, 1, 2);
    appendLe(bytes, quint32(channels), 2);
    appendLe(bytes, quint32(rate), 4);
    // Bytes per second, then bytes per frame: 48000 Hz in stereo gives 192000 and 4.
    appendLe(bytes, quint32(rate * channels * 2), 4);
    appendLe(bytes, quint32(channels * 2), 2);
    appendLe(bytes, 16, 2);
    bytes.append("data");
    appendLe(bytes, quint32(dataBytes), 4);
    return bytes;
}

// `seconds` of a tone (a different one in each channel), written in blocks; false on a write error.
inline bool writeToneWave(const QString& path, int rate, int channels, double seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 frames = qint64(std::llround(seconds * rate));
    if (file.write(waveHeader(rate, channels, frames * channels * 2)) < 0)
        return false;
    QByteArray block;
    for (qint64 i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double s = 0.4 * std::sin(2 * M_PI * (440.0 + 110.0 * c) * double(i) / rate);
            appendLe(block, quint16(qint16(std::lround(s * 32767))), 2);
        }
        // Checked after a whole frame, so a block never splits one; the second condition writes
        // the short last block.
        if (block.size() >= 1 << 16 || i + 1 == frames) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return true;
}

} // namespace brivane::testing
