#include "app/ai/ai_client.h"
#include "app/ai/ai_generation.h"
#include "app/ai/tests/server_fixture.h"
#include "app/core/http_reply.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {

struct ClientSetup {
    bool adult = false;
    std::optional<QString> session;
    bool withSessionGetter = true;
    std::chrono::milliseconds requestLimit = kAiRequestLimit;
};

std::shared_ptr<AiClient> clientFor(const QString& base, ClientSetup setup = {})
{
    AiClientConfig config;
    config.baseUrl = base;
    config.tokenGetter = []() -> QCoro::Task<QString> { co_return kToken; };
    if (setup.withSessionGetter) {
        const auto session = setup.session;
        config.sessionGetter = [session]() -> QCoro::Task<std::optional<QString>> { co_return session; };
    }
    config.adultFlag = [adult = setup.adult] { return adult; };
    config.requestLimit = setup.requestLimit;
    return std::make_shared<AiClient>(std::move(config));
}

HttpResponse jsonReply(int status, const QByteArray& body, bool wrapped = false)
{
    HttpResponse response{status, {{"content-type", "application/json"}}, body, false};
    if (wrapped)
        response.headers.append(qMakePair(QByteArray("x-brivane-wrapped"), QByteArray("1")));
    return response;
}

AiGenerateResponse generateOnce(FakeHttpServer& server, const HttpResponse& response)
{
    server.handler = [response](const HttpRequest&) { return response; };
    auto client = clientFor(server.origin(QStringLiteral("127.0.0.1")));
    return await(client->postAiGenerate(QStringLiteral("m"), Json::object(), false, GeminiPurpose::study));
}

TEST(AiClient, ReadsPlainAndWrappedReplies)
{
    const struct {
        const char* name;
        HttpResponse response;
        int status;
        const char* body;
    } cases[] = {
        {"wrapped status wins over HTTP", jsonReply(200, R"({"status":429,"body":{"e":1}})", true), 429, R"({"e":1})"},
        {"wrapped array", jsonReply(200, "[1,2]", true), 502, "{}"},
        {"wrapped status as text", jsonReply(200, R"({"status":"429","body":{}})", true), 502, "{}"},
        {"wrapped body list", jsonReply(200, R"({"status":418,"body":[1]})", true), 418, "{}"},
        {"wrapped not JSON", jsonReply(200, "oops", true), 502, "{}"},
        {"HTML error page", HttpResponse{503, {{"content-type", "text/html"}}, "<html>down</html>", false}, 503, "{}"},
        {"JSON not an object", jsonReply(200, "[]"), 200, "{}"},
        {"plain object", jsonReply(201, R"({"a":[1,2.5]})"), 201, R"({"a":[1,2.5]})"},
        {"redirect returned as is", HttpResponse{302, {{"location", "/elsewhere"}}, "", false}, 302, "{}"},
    };
    for (const auto& c : cases) {
        FakeHttpServer server;
        const AiGenerateResponse response = generateOnce(server, c.response);
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(response.body.dump(), c.body) << c.name;
        EXPECT_EQ(server.requests.size(), 1) << c.name << ": a redirect is never followed";
    }
}

TEST(AiClient, MalformedRepliesFailAsFormatErrorsOrEmptyBodies)
{
    FakeHttpServer server;
    EXPECT_THROW(generateOnce(server, jsonReply(200, "{\"a\":\"\xC3\x28\"}")), ReplyEncodingError);

    QByteArray noise(10 * 1024 * 1024, '\0');
    quint32 state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    EXPECT_THROW(generateOnce(server, jsonReply(200, noise)), ReplyEncodingError);

    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(generateOnce(server, jsonReply(200, deep)).body.dump(), "{}");
    const QByteArray deepObject = QByteArray(100000, '{').replace("{", "{\"a\":") + "1" + QByteArray(100000, '}');
    EXPECT_EQ(generateOnce(server, jsonReply(200, deepObject)).status, 200);
}

TEST(AiClient, SendsHeadersByAdultFlagAndSession)
{
    const struct {
        ClientSetup setup;
        bool adultHeader;
        const char* session;
    } cases[] = {
        {{false, std::nullopt, false}, false, nullptr},
        {{false, std::nullopt, true}, false, nullptr},
        {{true, kSession, true}, true, "S"},
        {{false, kSession, true}, false, "S"},
    };
    for (const auto& c : cases) {
        FakeHttpServer server;
        server.handler = [](const HttpRequest&) { return jsonReply(200, "{}"); };
        auto client = clientFor(server.origin(QStringLiteral("127.0.0.1")), c.setup);
        await(client->postAiGenerate(QStringLiteral("m"), Json::object(), false, GeminiPurpose::ask));
        ASSERT_EQ(server.requests.size(), 1);
        const HttpRequest& request = server.requests.front();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path(), "/v1/ai/generate");
        EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(request.header("authorization"), "Bearer " + kToken.toUtf8());
        EXPECT_EQ(request.header("x-brivane-ai"), "mistral");
        EXPECT_EQ(request.has("x-brivane-adult"), c.adultHeader);
        if (c.adultHeader) {
            EXPECT_EQ(request.header("x-brivane-adult"), "1");
        }
        EXPECT_EQ(request.has("x-brivane-session"), c.session != nullptr);
        if (c.session) {
            EXPECT_EQ(request.header("x-brivane-session"), c.session);
        }
        EXPECT_FALSE(request.target.contains("install")) << "credentials never go into the address";
    }
}

TEST(AiClient, BodyNamesPurposeTierAndCarriesTheRequestUnchanged)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) { return jsonReply(200, "{}"); };
    auto client = clientFor(server.origin(QStringLiteral("127.0.0.1")));
    const Json request = Json::parse(R"({"z":1,"a":{"y":1.0,"b":"é"}})");
    await(client->postAiGenerate(client->models().large, request, false, GeminiPurpose::timetable));
    await(client->postAiGenerate(client->models().small, request, true, GeminiPurpose::scan));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(
        server.requests[0].body,
        QByteArray(
            R"({"purpose":"timetable","tier":"high","highFidelity":false,"request":{"z":1,"a":{"y":1.0,"b":"é"}}})"));
    EXPECT_EQ(
        server.requests[1].body,
        QByteArray(
            R"({"purpose":"scan","tier":"standard","highFidelity":true,"request":{"z":1,"a":{"y":1.0,"b":"é"}}})"));
}

TEST(AiClient, ClosingCutsRequestsInFlight)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) {
        HttpResponse response = jsonReply(200, "{}");
        response.hold = true;
        return response;
    };
    auto client = clientFor(server.origin(QStringLiteral("127.0.0.1")));
    auto task = client->postAiGenerate(QStringLiteral("m"), Json::object(), false, GeminiPurpose::study);
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return server.heldCount() == 1; }));
    client->close();
    // The wait sees its reply go with the client (not an abort's own error), and a closed client
    // sends nothing more.
    auto later = client->postAiGenerate(QStringLiteral("m"), Json::object(), false, GeminiPurpose::study);
    for (auto* pending : {&task, &later}) {
        try {
            await(std::move(*pending));
            ADD_FAILURE() << "no error";
        } catch (const AiTransportError& error) {
            EXPECT_STREQ(error.what(), "ClientClosed");
        }
    }
    EXPECT_EQ(server.requests.size(), 1);
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// ---- content reports ----

TEST(AiReportClient, PostsTheCutReportAndMapsStatuses)
{
    const struct {
        const char* name;
        QString content;
        QString comment;
        int status;
        const char* error; // nullptr: accepted
        QString sentContent;
        const char* sentComment;
    } cases[] = {
        {"6000 units sent whole", QString(6000, 'a'), "  fine ", 201, nullptr, QString(6000, 'a'), "fine"},
        {"6001 units cut", QString(6001, 'a'), "   ", 200, nullptr, QString(6000, 'a') + QChar(0x2026), ""},
        {"no half surrogate", QString(5999, 'a') + QStringLiteral("\U0001F600xx"), "", 200, nullptr,
         QString(5999, 'a') + QChar(0x2026), ""},
        {"server error", "x", "", 500, "ContentReportException: HTTP 500", "x", ""},
        {"redirect not followed", "x", "", 302, "ContentReportException: HTTP 302", "x", ""},
    };
    for (const auto& c : cases) {
        FakeHttpServer server;
        server.handler = [&c](const HttpRequest&) {
            return HttpResponse{c.status, {{"location", "/elsewhere"}}, "{}", false};
        };
        ServerAiReportClient client(
            server.origin(QStringLiteral("127.0.0.1")), []() -> QCoro::Task<QString> { co_return kToken; },
            [](QString url, QString token, QString json) { return postJsonWithBearer(url, token, json); });
        EXPECT_TRUE(client.isAvailable());
        ContentReport report{ReportReason::offensive, c.content, QStringLiteral("Quiz · it"), c.comment};
        if (c.error) {
            try {
                await(client.reportAiContent(report));
                ADD_FAILURE() << c.name;
            } catch (const ContentReportException& error) {
                EXPECT_STREQ(error.what(), c.error) << c.name;
            }
        } else {
            EXPECT_NO_THROW(await(client.reportAiContent(report))) << c.name;
        }
        ASSERT_EQ(server.requests.size(), 1) << c.name;
        const HttpRequest& request = server.requests.front();
        EXPECT_EQ(request.path(), "/v1/ai/report");
        EXPECT_EQ(request.header("authorization"), "Bearer " + kToken.toUtf8());
        EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
        const Json sent = Json::parse(request.body.toStdString());
        EXPECT_EQ(sent.dump(),
                  Json({{"reason", "offensive"},
                        {"comment", c.sentComment},
                        {"content", c.sentContent.toStdString()},
                        {"about", "Quiz · it"}})
                      .dump())
            << c.name;
    }
}

TEST(AiReportClient, TransportFailuresBecomeReportExceptionsWithoutTheToken)
{
    ServerAiReportClient refused(
        QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), []() -> QCoro::Task<QString> { co_return kToken; },
        [](QString url, QString token, QString json) { return postJsonWithBearer(url, token, json); });
    try {
        await(refused.reportAiContent({}));
        ADD_FAILURE();
    } catch (const ContentReportException& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("ConnectionRefused"))) << error.what();
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(kToken));
    }
    EXPECT_FALSE(DisabledAiReportClient().isAvailable());
}

TEST(AiReportClient, TheLimitCoversATricklingBody)
{
    // The head arrives at once, the body never ends: the limit still ends the call.
    QTcpServer trickle;
    trickle.listen(QHostAddress::LocalHost, 0);
    QList<QTcpSocket*> sockets;
    QObject::connect(&trickle, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = trickle.nextPendingConnection();
        sockets.append(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n{");
        });
    });
    auto task =
        postJsonWithBearer(QStringLiteral("http://127.0.0.1:%1/v1/ai/report").arg(trickle.serverPort()), kToken,
                           QStringLiteral("{}"), HttpExchangeLimits{kAiConnectLimit, std::chrono::milliseconds(200)});
    EXPECT_THROW(await(std::move(task)), AiTimeoutError);
}

} // namespace
