// Sealing a backup file against the cipher alone: the chunk loop, its file reads and writes must
// not cost much beyond AES-256-GCM over the same bytes in memory.

#include "app/backup/sealed_file.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <vector>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

// One lazily built fixture holds 256 MiB of plain bytes in memory and in a file, so both
// measurements cover the same data. Each measurement appends its times under its own name in the
// shared iterationTimes(), and the verdict reads both lists, so it has to run after them. The
// cipher pass repeats the chunk layout by hand with OpenSSL, which leaves the file work and the
// sealing code around the cipher as the difference.
constexpr qsizetype kSize = qsizetype(256) << 20;

// The temporary directory is a member because the source and target paths lie inside it: the files
// last as long as the fixture, which is static.
struct Fixture {
    QTemporaryDir dir;
    QByteArray plain;
    QByteArray header;
    QByteArray key;
    QString source;
    QString target;
};

Fixture& fixture()
{
    // Built on the first call only. The benchmarks call fixture() before their loops, so filling
    // and writing 256 MiB is never timed.
    static Fixture f = [] {
        Fixture made;
        made.plain = QByteArray(kSize, Qt::Uninitialized);
        // The shifted term changes every 2048 bytes, so the 256-byte cycle of the product does not
        // simply repeat: byte 0 is 0, while byte 2048 is 1.
        for (qsizetype i = 0; i < kSize; ++i)
            made.plain[i] = static_cast<char>((i * 131) ^ (i >> 11));
        made.header = brivane::encodeSealedHeader(brivane::SealedFileHeader{.params = brivane::defaultBackupKdfParams,
                                                                            .salt = QByteArray(16, 's'),
                                                                            .check = QByteArray(16, 'c'),
                                                                            .fileSalt = QByteArray(32, 'f')});
        made.key = QByteArray(32, 'k');
        made.source = made.dir.filePath(QStringLiteral("backup.zip"));
        made.target = made.dir.filePath(QStringLiteral("backup.zip_sealed"));
        QFile file(made.source);
        if (file.open(QIODevice::WriteOnly))
            file.write(made.plain);
        return made;
    }();
    return f;
}

void BM_SealFile256MiB(benchmark::State& state)
{
    Fixture& f = fixture();
    auto& times = iterationTimes()["seal"];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        brivane::sealChunks(brivane::kSealedChunkSize, f.header, f.key, f.source, f.target);
        times.push_back(double(clock.nsecsElapsed()));
    }
}

// The same chunks, nonces and associated data, from memory to memory.
void BM_GcmInMemory256MiB(benchmark::State& state)
{
    Fixture& f = fixture();
    auto& times = iterationTimes()["memory"];
    // Room for one full chunk with its 16-byte tag behind it; every chunk overwrites the last.
    std::vector<unsigned char> out(static_cast<std::size_t>(brivane::kSealedChunkSize) + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const auto* key = reinterpret_cast<const unsigned char*>(f.key.constData());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The cipher is chosen first, then the nonce length, then the key. The key is set once per
        // pass, and later calls change only the nonce.
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, key, nullptr);
        const qsizetype chunks = kSize / brivane::kSealedChunkSize;
        // The extra turn at i == chunks seals an empty closing chunk. With chunks of 1 MiB that
        // would be 256 full ones and a 257th without data.
        for (qsizetype i = 0; i <= chunks; ++i) {
            std::array<unsigned char, 12> nonce{};
            // Bytes 9 and 10 hold the index, high byte first, and byte 11 marks the closing chunk:
            // index 300 gives 1 and 44.
            nonce[10] = static_cast<unsigned char>(i);
            nonce[9] = static_cast<unsigned char>(i >> 8);
            nonce[11] = i == chunks ? 1 : 0;
            const int length = i == chunks ? 0 : brivane::kSealedChunkSize;
            int written = 0;
            EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data());
            // A null output marks the header as associated data, which GCM must receive before the
            // plaintext.
            EVP_EncryptUpdate(ctx, nullptr, &written, reinterpret_cast<const unsigned char*>(f.header.constData()),
                              static_cast<int>(f.header.size()));
            EVP_EncryptUpdate(
                ctx, out.data(), &written,
                reinterpret_cast<const unsigned char*>(f.plain.constData()) + i * brivane::kSealedChunkSize, length);
            EVP_EncryptFinal_ex(ctx, out.data() + written, &written);
            // The tag exists only after the final call, which adds no bytes of its own in GCM.
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out.data() + length);
            benchmark::DoNotOptimize(out.data());
        }
        times.push_back(double(clock.nsecsElapsed()));
    }
    EVP_CIPHER_CTX_free(ctx);
}

// The verdict: the median sealing of the file over the median cipher pass in memory.
void BM_SealOverMemory(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["seal"].empty() || times["memory"].empty()) {
        state.SkipWithError("run both sealing benchmarks first");
        return;
    }
    const double seal = median(times["seal"]);
    const double memory = median(times["memory"]);
    const double ratio = seal / memory;
    state.counters["ratio"] = ratio;
    std::printf("seal_ratio: file %.1f ms, memory %.1f ms, ratio %.3f (limit 1.4)\n", seal / 1e6, memory / 1e6, ratio);
    // 195 ms over 150 ms is 1.3 and passes; 225 ms over 150 ms is 1.5 and reports the error.
    if (ratio > 1.4)
        state.SkipWithError("sealing a file costs more than 1.4x the cipher over the same bytes in memory");
}

// Benchmarks run in the order they are registered, so the verdict stays last. Five passes each
// make the median the third fastest.
BENCHMARK(BM_SealFile256MiB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GcmInMemory256MiB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SealOverMemory)->Iterations(1);

} // namespace
