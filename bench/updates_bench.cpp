// Downloading an update package against a plain download of the same bytes: the hashing, the
// progress and the checks of the update download must cost little beyond the transfer itself.

#include "app/updates/desktop_update_platform.h"
#include "app/updates/update_checker.h"
#include "app/updates/update_manifest.h"
#include "bench/bench_support.h"
#include "platform/net/http_client.h"
#include "platform/testing/fake_http_server.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

// 64 MiB, that is 67,108,864 bytes. It is the length of the served body, the size the package
// states and the size both downloads are checked against.
constexpr qsizetype kSize = qsizetype(64) << 20;
const QString kFileName = QStringLiteral("brivane-2.tar.gz");

// Allocated once and never deleted, so references to it stay good until the process ends.
struct Fixture {
    QTemporaryDir dir;
    brivane::testing::FakeHttpServer server;
    brivane::UpdatePackage package;
    QUrl base;
};

// Made once, on first use: the server answers every request with the package.
Fixture& fixture()
{
    static Fixture* made = [] {
        auto* f = new Fixture;
        // Left uninitialized because the loop below writes every byte.
        QByteArray bytes(kSize, Qt::Uninitialized);
        // The low byte of i * 131 alone would repeat every 256 bytes. The shifted part changes it
        // from one 2048-byte block to the next: byte 0 is 0, byte 2048 is 0 ^ 1 = 1.
        for (qsizetype i = 0; i < kSize; ++i)
            bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
        // Taken from the very bytes the server sends, so the package's checksum matches the
        // download.
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        f->server.handler = [bytes](const brivane::testing::HttpRequest&) {
            return brivane::testing::HttpResponse{.body = bytes};
        };
        f->base =
            brivane::resolveUpdateBaseUrl(f->server.origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/download/"));
        f->package = {f->base.resolved(QUrl(kFileName)), kSize, sha};
        return f;
    }();
    return *made;
}

// Runs the event loop until done() is true. done() is asked before each wait, and the wait sleeps
// until an event comes, so the condition has to be changed by something the event loop delivers.
template <typename Done>
void spin(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void BM_UpdateDownload64MiB(benchmark::State& state)
{
    Fixture& f = fixture();
    brivane::DesktopUpdateConfig config;
    config.base = f.base;
    config.updatesFolder = f.dir.filePath(QStringLiteral("updates"));
    config.clock = brivane::systemUpdateClock();
    brivane::DesktopUpdatePlatform platform(config);
    auto& times = iterationTimes()["update"];
    // Removed before the clock starts, so it is not in the times the verdict uses. The benchmark
    // library's own figure does include it.
    for (auto _ : state) {
        // A complete earlier download would be hashed and used again instead of fetched.
        QDir(config.updatesFolder).removeRecursively();
        QElapsedTimer clock;
        clock.start();
        std::optional<QString> file;
        std::exception_ptr error;
        // The closure and the locals it refers to must outlive the coroutine. They do, because
        // spin() returns only after one of the two results is set.
        auto run = [&]() -> QCoro::Task<> {
            try {
                auto downloading = platform.downloadUpdatePackage(f.package, [](double) {});
                file = co_await std::move(downloading);
            } catch (...) {
                // Kept rather than lost in the task, so that spin() ends on a failure too.
                error = std::current_exception();
            }
        };
        auto task = run();
        spin([&] { return file || error; });
        times.push_back(double(clock.nsecsElapsed()));
        // The error is tested first: without one, file is set and may be dereferenced.
        if (error || QFileInfo(*file).size() != kSize) {
            state.SkipWithError("the update download failed");
            return;
        }
    }
}

// The same bytes through the same client, written to a file as they come.
void BM_PlainDownload64MiB(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("plain.bin"));
    auto& times = iterationTimes()["plain"];
    for (auto _ : state) {
        QFile::remove(target);
        QElapsedTimer clock;
        clock.start();
        QFile out(target);
        out.open(QIODevice::WriteOnly);
        brivane::HttpClient client;
        brivane::HttpReply* reply = client.send(brivane::HttpRequest{f.package.url});
        bool finished = false;
        // Chunks are written as they arrive. The finished handler reads once more for bytes that
        // no readyRead announced.
        QObject::connect(reply, &brivane::HttpReply::readyRead, reply, [&] { out.write(reply->readAll()); });
        QObject::connect(reply, &brivane::HttpReply::finished, reply, [&] {
            out.write(reply->readAll());
            finished = true;
        });
        spin([&] { return finished; });
        // Closed before the time is taken, so writing out the file's buffer counts.
        out.close();
        times.push_back(double(clock.nsecsElapsed()));
        if (QFileInfo(target).size() != kSize) {
            state.SkipWithError("the plain download failed");
            return;
        }
    }
}

// The verdict: the median update download over the median plain download.
void BM_UpdateOverPlain(benchmark::State& state)
{
    // The library needs its loop to run. The work follows it and is not what is measured.
    for (auto _ : state) { }
    auto& times = iterationTimes();
    // Either list is empty when a filter left that benchmark out, and then there is no ratio to
    // give.
    if (times["update"].empty() || times["plain"].empty()) {
        state.SkipWithError("run both download benchmarks first");
        return;
    }
    const double update = median(times["update"]);
    const double plain = median(times["plain"]);
    // For example, 230 ms over 200 ms gives 1.15 and passes. Exactly 1.2 passes too.
    const double ratio = update / plain;
    state.counters["ratio"] = ratio;
    std::printf("update_download_ratio: update %.1f ms, plain %.1f ms, ratio %.3f (limit 1.2)\n", update / 1e6,
                plain / 1e6, ratio);
    if (ratio > 1.2)
        state.SkipWithError("downloading an update costs more than 1.2x a plain download of the same bytes");
}

// Registration order is run order, so both lists are filled before the verdict reads them. Five
// runs give the median a middle value.
BENCHMARK(BM_UpdateDownload64MiB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainDownload64MiB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UpdateOverPlain)->Iterations(1);

} // namespace
