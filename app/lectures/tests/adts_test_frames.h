#pragma once

// ADTS frames made by hand for the lecture tests: a 7-byte header with the sync word, the
// sampling index and the length, then filler bytes.

#include <QByteArray>

namespace brivane::testing {

inline QByteArray adtsFrame(int length = 48, int samplingIndex = 8)
{
    QByteArray frame(length, char(0x11));
    frame[0] = char(0xFF);
    frame[1] = char(0xF1);
    frame[2] = char(0x40 | ((samplingIndex & 0x0F) << 2));
    frame[3] = char(0x40 | ((length >> 11) & 0x03));
    frame[4] = char((length >> 3) & 0xFF);
    frame[5] = char(((length & 0x07) << 5) | 0x1F);
    frame[6] = char(0xFC);
    return frame;
}

inline QByteArray adtsFrames(int count, int length = 48, int samplingIndex = 8)
{
    const QByteArray one = adtsFrame(length, samplingIndex);
    QByteArray all;
    all.reserve(qsizetype(count) * length);
    for (int i = 0; i < count; ++i)
        all.append(one);
    return all;
}

} // namespace brivane::testing
