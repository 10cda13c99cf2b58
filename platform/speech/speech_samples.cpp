#include "platform/speech/speech_samples.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace brivane {

std::vector<float> readWavPcm16(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype count = bytes.size() / 2;
    std::vector<float> samples(static_cast<std::size_t>(count));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype i = 0; i < count; ++i)
        samples[std::size_t(i)] = float(qFromLittleEndian<int16_t>(data + 2 * i)) / 32768.0f;
    return samples;
}

namespace {

constexpr int kPhases = 256;

double kernel(double x, double fc, int half)
{
    if (x >= half)
        return 0.0;
    const double pi = std::numbers::pi;
    const double w = 0.42 + 0.5 * std::cos(pi * x / half) + 0.08 * std::cos(2.0 * pi * x / half);
    if (x == 0.0)
        return fc * w;
    const double t = pi * fc * x;
    return fc * std::sin(t) / t * w;
}

} // namespace

std::vector<float> resampleTo16k(std::vector<float> samples, int rate)
{
    if (rate == kRecognizerSampleRate || samples.empty())
        return samples;
    // A rate that is not positive names no audio to convert; dividing by it would not be.
    if (rate <= 0)
        return {};

    const double fc = std::min(rate, kRecognizerSampleRate) * 0.9 / rate;
    const int half = int(std::ceil(6.0 / fc));
    const int taps = 2 * half;
    std::vector<float> table(std::size_t(kPhases) * std::size_t(taps));
    for (int p = 0; p < kPhases; ++p)
        for (int l = 0; l < taps; ++l)
            table[std::size_t(p) * std::size_t(taps) + std::size_t(l)] =
                float(kernel(std::abs(double(p) / kPhases + half - 1 - l), fc, half));

    // Each output's place in the input, kept as a whole sample and a remainder in units of
    // 1/16000 and stepped by adding: exact for every rate, and without a division or a floor
    // per output, which cost as much as the filter itself.
    constexpr std::int64_t target = kRecognizerSampleRate;
    const auto n = std::int64_t(samples.size());
    const std::int64_t outputs = n * target / rate;
    const std::int64_t wholeStep = rate / target;
    const std::int64_t restStep = rate % target;
    std::vector<float> out(static_cast<std::size_t>(outputs));
    const float* input = samples.data();
    std::int64_t i = 0;
    std::int64_t rest = 0;
    for (std::int64_t k = 0; k < outputs; ++k) {
        if (k > 0) {
            i += wholeStep;
            rest += restStep;
            if (rest >= target) {
                rest -= target;
                ++i;
            }
        }
        const int p = int(rest * kPhases / target);
        const float* row = table.data() + std::size_t(p) * std::size_t(taps);
        const std::int64_t first = i - half + 1;
        double sum = 0.0;
        if (first >= 0 && first + taps <= n) {
            // All taps inside the input, as almost every output is: four partial sums, so
            // the additions do not wait for each other.
            const float* from = input + first;
            double partial[4] = {0.0, 0.0, 0.0, 0.0};
            int l = 0;
            for (; l + 4 <= taps; l += 4)
                for (int j = 0; j < 4; ++j)
                    partial[j] += double(from[l + j]) * double(row[l + j]);
            for (; l < taps; ++l)
                partial[0] += double(from[l]) * double(row[l]);
            sum = (partial[0] + partial[1]) + (partial[2] + partial[3]);
        } else {
            const int from = int(std::max<std::int64_t>(0, -first));
            const int to = int(std::min<std::int64_t>(taps, n - first));
            for (int l = from; l < to; ++l)
                sum += double(input[first + l]) * double(row[l]);
        }
        out[std::size_t(k)] = float(sum);
    }
    return out;
}

} // namespace brivane
