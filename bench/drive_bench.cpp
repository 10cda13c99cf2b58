// What the Drive client's resumable upload costs over one plain PUT: 64 MiB sent by
// DriveClient::uploadDriveFile in 8 MiB chunks (the session request, eight chunk PUTs, the file
// read chunk by chunk) to a fake Drive on loopback, against one HttpClient PUT of the same bytes
// to the same server, in the same run. BM_DriveUploadRatio fails above 1.3 times the plain PUT.

#include "app/backup/drive/drive_client.h"
#include "platform/net/http_client.h"
#include "platform/testing/fake_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using brivane::testing::FakeHttpServer;
using brivane::testing::HttpRequest;
using brivane::testing::HttpResponse;

constexpr double kBudget = 1.3;
// Whole mebibytes: the constructor fills the file with kSize / 1 MiB = 64 whole blocks, and
// plainPut declares this same number as its content length, so a size with a remainder would make
// the two disagree.
constexpr qint64 kSize = 64LL * 1048576;

struct Fixture {
    Fixture()
    {
        const QString origin = server.origin(QStringLiteral("127.0.0.1"));
        // Plays both servers. A POST opens the upload session and answers with the address for the
        // chunks, and "/plain" takes the single PUT. Other requests count as chunks. origin is
        // captured by value because the handler runs long after the constructor's local is gone.
        server.handler = [this, origin](const HttpRequest& request) {
            if (request.method == "POST")
                return HttpResponse{200, {{"Location", (origin + QStringLiteral("/upload/s")).toUtf8()}}, {}, false};
            if (request.path() == QStringLiteral("/plain"))
                return HttpResponse{200, {}, "{}", false};
            // Takes the last byte's index from between '-' and '/': "bytes 0-8388607/67108864"
            // gives 8388607. One more is still below kSize, so the answer is 308 with the range
            // received so far. The eighth chunk ends at 67108863 and gets the final 200 with an
            // id.
            const QByteArray range = request.header("content-range");
            const qint64 last =
                range.mid(range.indexOf('-') + 1, range.indexOf('/') - range.indexOf('-') - 1).toLongLong();
            if (last + 1 >= kSize)
                return HttpResponse{200, {}, "{\"id\":\"x\"}", false};
            return HttpResponse{308, {{"Range", "bytes=0-" + QByteArray::number(last)}}, {}, false};
        };
        client = std::make_unique<brivane::DriveClient>(QUrl(origin));
        plainUrl = QUrl(origin + QStringLiteral("/plain"));
        path = dir.filePath(QStringLiteral("backup.brivane"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // May start uninitialized because the loop below sets each byte before the block is
        // written.
        QByteArray block(1048576, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 7);
        for (int i = 0; i < kSize / block.size(); ++i)
            file.write(block);
    }

    // Reads the file inside the call, so the timed span covers disk and network as it does for the
    // chunked upload.
    void plainPut()
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        brivane::HttpRequest request{plainUrl, "PUT"};
        request.headers.emplace_back("content-length", QByteArray::number(kSize));
        request.body = file.readAll();
        brivane::HttpReply* reply = http.send(request);
        // Pumps this thread's event loop until the reply ends, sleeping between events instead of
        // spinning.
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
        server.requests.clear();
    }

    void driveUpload()
    {
        bool done = false;
        // The closure has a name because a coroutine lambda's captures live in the closure object,
        // not in the coroutine frame. It must outlive the suspended upload.
        auto run = [&]() -> QCoro::Task<> {
            const brivane::DriveBackupTokenGetter tokens = [](bool) -> QCoro::Task<QString> {
                co_return QStringLiteral("token");
            };
            co_await client->uploadDriveFile(tokens, false, QStringLiteral("Brivane-backup.brivane"), {}, path);
            done = true;
        };
        auto task = run();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        server.requests.clear();
    }

    // Members are destroyed in reverse order, so the client goes before the server, and the folder
    // is removed last.
    QTemporaryDir dir;
    QString path;
    FakeHttpServer server;
    brivane::HttpClient http;
    std::unique_ptr<brivane::DriveClient> client;
    QUrl plainUrl;
};

// Both kinds alternate in one iteration, so a machine busy with something else slows both alike.
void BM_DriveUploadRatio(benchmark::State& state)
{
    Fixture fixture;
    double plainNs = 0;
    double driveNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        fixture.plainPut();
        plainNs += double(timer.nsecsElapsed());
        timer.restart();
        fixture.driveUpload();
        driveNs += double(timer.nsecsElapsed());
    }
    // The ratio of the two sums equals the ratio of the means, as both sides run equally often.
    const double ratio = plainNs > 0 ? driveNs / plainNs : 0;
    state.counters["ratio"] = ratio;
    state.counters["budget"] = kBudget;
    const double runs = double(state.iterations());
    std::printf("drive_upload_ratio: 64 MiB in 8 MiB chunks %.1f ms, one plain PUT %.1f ms (means of %d), ratio %.3f "
                "(limit %.1f) %s\n",
                driveNs / runs / 1e6, plainNs / runs / 1e6, int(runs), ratio, kBudget,
                ratio <= kBudget ? "PASS" : "FAIL");
    if (ratio > kBudget)
        state.SkipWithError("the chunked Drive upload costs more than 1.3x one plain PUT");
}
// A fixed count keeps the run bounded, since each iteration sends the 64 MiB twice.
BENCHMARK(BM_DriveUploadRatio)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
