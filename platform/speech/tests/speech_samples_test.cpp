#include "platform/speech/speech_samples.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace brivane;

namespace {

std::vector<float> tone(double hertz, int rate, int count, float amplitude = 0.5f)
{
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[std::size_t(i)] = amplitude * float(std::sin(2.0 * std::numbers::pi * hertz * i / rate));
    return samples;
}

// Root mean square away from both ends, where the filter reaches past the input.
double interiorRms(const std::vector<float>& samples, std::size_t margin)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = margin; i + margin < samples.size(); ++i, ++n)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(n));
}

TEST(ReadWavPcm16, ScalesLittleEndianSamplesAndIgnoresAnOddByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.pcm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const char bytes[] = {0x00, 0x40, 0x00, char(0x80), char(0xFF), 0x7F, 0x01, 0x00, 0x7F};
    file.write(bytes, sizeof bytes);
    file.close();

    const std::vector<float> samples = readWavPcm16(path);
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[0], 0.5f);
    EXPECT_EQ(samples[1], -1.0f);
    EXPECT_EQ(samples[2], 32767.0f / 32768.0f);
    EXPECT_EQ(samples[3], 1.0f / 32768.0f);
    EXPECT_TRUE(readWavPcm16(dir.filePath(QStringLiteral("missing.pcm"))).empty());
}

TEST(ResampleTo16k, KeepsSixteenKilohertzInputAndCountsOutputs)
{
    const std::vector<float> input = tone(440, 16000, 1000);
    EXPECT_EQ(resampleTo16k(input, 16000), input);
    EXPECT_TRUE(resampleTo16k({}, 48000).empty());
    EXPECT_TRUE(resampleTo16k(input, 0).empty());
    EXPECT_TRUE(resampleTo16k(input, -48000).empty());

    EXPECT_EQ(resampleTo16k(std::vector<float>(1440000, 0.0f), 48000).size(), 480000u);
    EXPECT_EQ(resampleTo16k(std::vector<float>(44100, 0.0f), 44100).size(), 16000u);
    // Upsampling 8 kHz doubles the count.
    EXPECT_EQ(resampleTo16k(std::vector<float>(8000, 0.0f), 8000).size(), 16000u);
}

TEST(ResampleTo16k, PassesSpeechBandAndRemovesWhatWouldAlias)
{
    for (int rate : {48000, 44100}) {
        const auto passed = resampleTo16k(tone(1000, rate, rate), rate);
        EXPECT_NEAR(interiorRms(passed, 200) / (0.5 / std::sqrt(2.0)), 1.0, 0.01) << rate;

        // 12 kHz would fold back to 4 kHz at the new rate.
        const auto folded = resampleTo16k(tone(12000, rate, rate), rate);
        const double db = 20.0 * std::log10(interiorRms(folded, 200) / (0.5 / std::sqrt(2.0)));
        EXPECT_LE(db, -60.0) << rate;
    }
}

// Each output is the input's value at that output's own time: a tone comes out as the same tone
// sampled at 16 kHz, so an output taken from a sample too early or too late shows as an error.
TEST(ResampleTo16k, EachOutputSitsAtItsOwnTime)
{
    for (int rate : {8000, 22050, 32000, 44100, 48000}) {
        const auto out = resampleTo16k(tone(1000, rate, rate), rate);
        double worst = 0.0;
        for (std::size_t k = 200; k + 200 < out.size(); ++k) {
            const double ideal = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(k) / 16000.0);
            worst = std::max(worst, std::abs(double(out[k]) - ideal));
        }
        EXPECT_LT(worst, 0.01) << rate;
    }
}

} // namespace
