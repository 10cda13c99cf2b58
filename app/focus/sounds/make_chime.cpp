// Writes the app's timer chime: a short two-note bell, mono 16-bit PCM at 22,050 Hz in a WAV
// file. Built and run at build time, so the sound is ours and needs no binary in the tree.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(v & 0xff);
    out.push_back(v >> 8);
}
void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    constexpr int rate = 22050;
    constexpr double seconds = 1.2;
    constexpr double pi = 3.14159265358979323846;
    const int count = int(rate * seconds);
    std::vector<std::int16_t> samples(count);
    // Two bell notes (E6, then B5 a quarter second later), each with a soft overtone and an
    // exponential decay.
    const struct {
        double start, frequency;
    } notes[] = {{0.0, 1318.5}, {0.25, 987.8}};
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        double value = 0.0;
        for (const auto& note : notes) {
            if (t < note.start)
                continue;
            const double u = t - note.start;
            const double envelope = std::exp(-u * 4.0) * std::min(1.0, u * 400.0);
            value += envelope * (std::sin(2 * pi * note.frequency * u) + 0.3 * std::sin(4 * pi * note.frequency * u));
        }
        samples[i] = std::int16_t(std::lround(std::clamp(value * 0.35, -1.0, 1.0) * 32767));
    }

    std::vector<unsigned char> out;
    const std::uint32_t dataBytes = std::uint32_t(count * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (std::int16_t s : samples)
        put16(out, std::uint16_t(s));

    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file)
        return 1;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok ? 0 : 1;
}
