#pragma once

// The samples on-device recognition works on: the decoder's raw PCM file read as floats, and
// brought to the recognizer's 16 kHz by a Blackman-windowed sinc filter of 256 fractional
// phases, computed once per call (48 kHz input: 40 taps per output sample).

#include <QString>

#include <vector>

namespace brivane {

inline constexpr int kRecognizerSampleRate = 16000;

// Signed 16-bit little-endian samples scaled by 1/32768; a trailing odd byte is ignored. A file
// that cannot be read gives no samples.
std::vector<float> readWavPcm16(const QString& path);

// 16 kHz input (or none) comes back unchanged; a rate that is not positive gives no samples.
std::vector<float> resampleTo16k(std::vector<float> samples, int rate);

} // namespace brivane
