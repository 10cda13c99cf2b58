// What the shared request shape costs over a bare HTTP GET: sendAccountRequest to a fake server
// on loopback against a plain QNetworkAccessManager GET of the same URL, in the same run. The
// budget is 1.3 times the plain GET; BM_AccountRequestRatio reports the ratio and fails over it.

#include "app/account/server_transport.h"
#include "platform/testing/fake_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

namespace {

using brivane::testing::FakeHttpServer;
using brivane::testing::HttpRequest;
using brivane::testing::HttpResponse;

constexpr double kBudget = 1.3;
const char* const kReply = R"({"account":{"email":"ana@example.org"},"devices":[]})";

struct Fixture {
    Fixture()
    {
        server.handler = [](const HttpRequest&) { return HttpResponse{200, {}, kReply, false}; };
        transport->baseUrl = server.origin(QStringLiteral("127.0.0.1"));
        transport->tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:bench"); };
        url = QUrl(transport->baseUrl + QStringLiteral("/v1/account"));
    }

    void plainGet()
    {
        QNetworkReply* reply = plain.get(QNetworkRequest(url));
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
        server.requests.clear();
    }

    void accountRequest()
    {
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            auto reply = co_await brivane::sendAccountRequest(transport, "GET", QStringLiteral("/v1/account"),
                                                              QStringLiteral("s-1"));
            benchmark::DoNotOptimize(reply.status);
            done = true;
        };
        auto task = run();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        server.requests.clear();
    }

    FakeHttpServer server;
    std::shared_ptr<brivane::ServerTransport> transport = std::make_shared<brivane::ServerTransport>();
    QNetworkAccessManager plain;
    QUrl url;
};

void BM_PlainGet(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.plainGet();
}
BENCHMARK(BM_PlainGet);

void BM_AccountRequest(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.accountRequest();
}
BENCHMARK(BM_AccountRequest);

// Both kinds alternate in one iteration, so a machine busy with something else slows both alike.
void BM_AccountRequestRatio(benchmark::State& state)
{
    Fixture fixture;
    double plainNs = 0;
    double accountNs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            fixture.plainGet();
            plainNs += double(timer.nsecsElapsed());
            timer.restart();
            fixture.accountRequest();
            accountNs += double(timer.nsecsElapsed());
        }
    }
    const double ratio = plainNs > 0 ? accountNs / plainNs : 0;
    state.counters["ratio"] = ratio;
    state.counters["budget"] = kBudget;
    if (ratio > kBudget)
        state.SkipWithError("sendAccountRequest costs more than 1.3x a plain GET");
}
BENCHMARK(BM_AccountRequestRatio)->Iterations(10);

} // namespace
