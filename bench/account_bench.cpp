// What the shared request shape costs over a bare HTTP GET: sendAccountRequest to a fake server
// on loopback against a plain QNetworkAccessManager GET of the same URL, in the same run. The
// budget is 1.3 times the plain GET; BM_AccountRequestRatio prints the ratio of the medians and
// fails over it (medians, so that one stall of a busy machine does not decide the verdict).
//
// And the browser sign-in's loopback flow (listen, the browser's GET of the redirect, the page,
// the result) against one bare QTcpServer request and reply on loopback (listen, GET, a short
// reply), in the same run: BM_LoopbackFlowRatio fails above 2 times the bare exchange.

#include "app/account/google_sign_in.h"
#include "app/account/server_transport.h"
#include "bench/bench_support.h"
#include "platform/testing/fake_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using brivane::bench::median;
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
    std::vector<double> plainNs, accountNs;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            fixture.plainGet();
            plainNs.push_back(double(timer.nsecsElapsed()));
            timer.restart();
            fixture.accountRequest();
            accountNs.push_back(double(timer.nsecsElapsed()));
        }
    }
    const double plain = median(plainNs), account = median(accountNs);
    const double ratio = plain > 0 ? account / plain : 0;
    state.counters["ratio"] = ratio;
    state.counters["budget"] = kBudget;
    std::printf("account_request_ratio: request %.1f us, plain GET %.1f us (medians of %zu), ratio %.3f (limit %.1f)\n",
                account / 1e3, plain / 1e3, accountNs.size(), ratio, kBudget);
    if (ratio > kBudget)
        state.SkipWithError("sendAccountRequest costs more than 1.3x a plain GET");
}
BENCHMARK(BM_AccountRequestRatio)->Iterations(10);

constexpr double kLoopbackBudget = 2.0;

void getAndWait(QNetworkAccessManager& http, const QUrl& url)
{
    QNetworkReply* reply = http.get(QNetworkRequest(url));
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    benchmark::DoNotOptimize(reply->readAll());
    reply->deleteLater();
}

// A server that answers one request head with a short reply and closes, as the flow's does.
void bareExchange(QNetworkAccessManager& http)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto head = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head] {
                head->append(socket->readAll());
                if (!head->contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n"
                              "Connection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        }
    });
    getAndWait(http, QUrl(QStringLiteral("http://127.0.0.1:%1/?state=s&code=c").arg(server.serverPort())));
}

void loopbackFlow(QNetworkAccessManager& http)
{
    brivane::GoogleLoopbackSignIn flow;
    flow.pageTexts = [] {
        return brivane::LoopbackPageTexts{QStringLiteral("en"), QStringLiteral("Done!"), QStringLiteral("Close it."),
                                          QStringLiteral("Not completed"), QStringLiteral("Try again.")};
    };
    flow.launcher = [&http](QUrl url) -> QCoro::Task<bool> {
        const QUrlQuery query(url);
        QUrl back(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        back.setQuery(QStringLiteral("state=") + query.queryItemValue(QStringLiteral("state")) +
                      QStringLiteral("&code=c"));
        QNetworkReply* reply = http.get(QNetworkRequest(back));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        co_return true;
    };
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        auto result = co_await brivane::runGoogleLoopbackAuth(flow, QStringLiteral("openid email profile"));
        benchmark::DoNotOptimize(result);
        done = true;
    };
    auto task = run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Alternating in one iteration, medians compared, like the ratio above.
void BM_LoopbackFlowRatio(benchmark::State& state)
{
    QNetworkAccessManager http;
    std::vector<double> bareNs, flowNs;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            bareExchange(http);
            bareNs.push_back(double(timer.nsecsElapsed()));
            timer.restart();
            loopbackFlow(http);
            flowNs.push_back(double(timer.nsecsElapsed()));
        }
    }
    const double bare = median(bareNs), flow = median(flowNs);
    const double ratio = bare > 0 ? flow / bare : 0;
    state.counters["ratio"] = ratio;
    state.counters["budget"] = kLoopbackBudget;
    std::printf("loopback_flow_ratio: sign-in flow %.1f us, bare exchange %.1f us (medians of %zu), ratio %.3f "
                "(limit %.1f)\n",
                flow / 1e3, bare / 1e3, flowNs.size(), ratio, kLoopbackBudget);
    if (ratio > kLoopbackBudget)
        state.SkipWithError("the loopback sign-in flow costs more than 2x a bare loopback exchange");
}
BENCHMARK(BM_LoopbackFlowRatio)->Iterations(10);

} // namespace
