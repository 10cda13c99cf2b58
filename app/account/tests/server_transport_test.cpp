/*
 * Checks the layer between the account code and the network: which base URLs are accepted, what a
 * request looks like on the wire, and how replies and failures are reported. Most tests give
 * transportTo() a local peer, await sendAccountRequest() and compare the reply or the exception
 * type with what the peer saw. The peers are a FakeHttpServer, which can hold replies back, a port
 * nobody listens on, and a NoTlsPeer for https. The last tests cover the installation id behind
 * the bearer token and the device name and language.
 */
#include "app/account/device_facts.h"
#include "app/account/installation_id.h"
#include "app/account/server_base.h"
#include "app/account/server_transport.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;
using Json = nlohmann::ordered_json;
// What the fake server received; the platform's HttpRequest is what a client sends.
using ServedRequest = brivane::testing::HttpRequest;

namespace {

TEST(ServerBaseUrl, AcceptsHttpsAndLoopbackHttpOnly)
{
    const struct {
        const char* configured;
        const char* expected;
    } cases[] = {
        {"https://api.example.org", "https://api.example.org"},
        {"https://h/p", "https://h/p"},
        {"http://localhost:8080", "http://localhost:8080"},
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
        {"http://192.168.1.5", ""},
        {"http://api.example.org", ""},
        {"ftp://api.example.org", ""},
        {"/v1/relative", ""},
        {"https://exa mple.org", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveServerBaseUrl(QString::fromLatin1(c.configured)), QString::fromLatin1(c.expected))
            << c.configured;
}

// Each call gives a fresh transport with default limits, so a test can shorten them without
// affecting another.
std::shared_ptr<ServerTransport> transportTo(const QString& base)
{
    auto transport = std::make_shared<ServerTransport>();
    transport->baseUrl = base;
    transport->tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:abc"); };
    return transport;
}

TEST(ServerTransport, SendsTheSharedRequestShape)
{
    FakeHttpServer server;
    server.handler = [](const ServedRequest&) { return HttpResponse{200, {}, R"({"ok":true})", false}; };
    // The base has a path of its own, so the request path must be appended to it and not replace
    // it: /base plus /v1/account.
    auto transport = transportTo(server.origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/base"));

    // Inserted against alphabetical order on purpose; a sorting JSON type would send alpha first
    // and fail the byte comparison.
    Json ordered = Json::object();
    ordered["zeta"] = "é";
    ordered["alpha"] = 1;
    const struct {
        const char* name;
        QByteArray method;
        std::optional<QString> session;
        // No body and an empty object are different requests: the first sends neither bytes nor a
        // content type, the second sends {} with one.
        std::optional<Json> body;
        QByteArray sentBody;
    } cases[] = {
        {"signed out, no body", "GET", std::nullopt, std::nullopt, ""},
        {"signed in, no body", "GET", QStringLiteral("s-1"), std::nullopt, ""},
        {"empty object", "POST", QStringLiteral("s-1"), Json::object(), "{}"},
        {"keys in given order, UTF-8", "POST", std::nullopt, ordered, "{\"zeta\":\"\xc3\xa9\",\"alpha\":1}"},
    };
    for (const auto& c : cases) {
        // The server is shared by all cases, so its list is emptied for first() to mean this
        // case's request.
        server.requests.clear();
        const AccountReply reply =
            await(sendAccountRequest(transport, c.method, QStringLiteral("/v1/account"), c.session, c.body));
        // An ASSERT, because first() needs a non-empty list; it also rules out repeated requests.
        ASSERT_EQ(server.requests.size(), 1) << c.name;
        const ServedRequest& sent = server.requests.first();
        EXPECT_EQ(reply.status, 200) << c.name;
        EXPECT_EQ(reply.body, Json::parse(R"({"ok":true})")) << c.name;
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.path(), u"/base/v1/account") << c.name;
        EXPECT_EQ(sent.header("authorization"), "Bearer install:abc") << c.name;
        // When signed out, the session header has to be missing altogether, not present with an
        // empty value.
        EXPECT_EQ(sent.has("x-brivane-session"), c.session.has_value()) << c.name;
        if (c.session) {
            EXPECT_EQ(sent.header("x-brivane-session"), c.session->toUtf8()) << c.name;
        }
        EXPECT_EQ(sent.has("content-type"), c.body.has_value()) << c.name;
        if (c.body) {
            EXPECT_EQ(sent.header("content-type"), "application/json; charset=utf-8") << c.name;
        }
        EXPECT_EQ(sent.body, c.sentBody) << c.name;
    }
}

// An unusable body does not turn a reply into a failure: the caller gets the real status with an
// empty object.
TEST(ServerTransport, RepliesThatAreNoObjectReadAsEmptyAndRedirectsComeBack)
{
    FakeHttpServer server;
    server.handler = [](const ServedRequest& request) {
        if (request.path() == u"/array")
            return HttpResponse{200, {}, "[1,2]", false};
        if (request.path() == u"/html")
            return HttpResponse{502, {{"Content-Type", "text/html"}}, "<html>Bad gateway</html>", false};
        if (request.path() == u"/moved")
            return HttpResponse{302, {{"Location", "/elsewhere"}}, "", false};
        if (request.path() == u"/empty")
            return HttpResponse{204, {}, "", false};
        // What following the redirect would bring. Its status and its non-empty object both differ
        // from what the /moved case expects.
        return HttpResponse{200, {}, R"({"where":"elsewhere"})", false};
    };
    auto transport = transportTo(server.origin(QStringLiteral("127.0.0.1")));
    const struct {
        const char* path;
        int status;
    } cases[] = {{"/array", 200}, {"/html", 502}, {"/moved", 302}, {"/empty", 204}};
    for (const auto& c : cases) {
        const AccountReply reply = await(sendAccountRequest(transport, "GET", QString::fromLatin1(c.path)));
        EXPECT_EQ(reply.status, c.status) << c.path;
        // [1,2] is valid JSON but no object, the HTML does not parse, and the other two have no
        // body; all of them read as {}.
        EXPECT_EQ(reply.body, Json::object()) << c.path;
    }
    // The redirect was not followed: nobody asked for /elsewhere.
    for (const ServedRequest& request : server.requests)
        EXPECT_NE(request.path(), u"/elsewhere");
}

TEST(ServerTransport, MalformedUtf8ReachesTheCaller)
{
    FakeHttpServer server;
    // The byte 0xff cannot occur in UTF-8. Unlike HTML or an array, this is not read as an empty
    // object but thrown as an error of its own.
    server.handler = [](const ServedRequest&) { return HttpResponse{200, {}, "{\"a\":\"\xff\"}", false}; };
    auto transport = transportTo(server.origin(QStringLiteral("127.0.0.1")));
    EXPECT_THROW(await(sendAccountRequest(transport, "GET", QStringLiteral("/v1/account"))), ServerReplyEncodingError);
}

// Two ways of getting no answer must look the same to the caller: a server that takes the request
// and stays silent, and a port with no listener.
TEST(ServerTransport, AHeldReplyAndAClosedPortAreOffline)
{
    FakeHttpServer server;
    server.handler = [](const ServedRequest&) { return HttpResponse{200, {}, "{}", true}; };
    auto held = transportTo(server.origin(QStringLiteral("127.0.0.1")));
    // The held reply is never released here, so this limit is what ends the request.
    held->requestLimit = std::chrono::milliseconds(300);
    EXPECT_THROW(await(sendAccountRequest(held, "GET", QStringLiteral("/v1/account"))), AccountOfflineException);
    EXPECT_EQ(server.requests.size(), 1); // no retry

    // Listening on port 0 lets the system pick a free port. The number has to be read before
    // closing, after which connections to it are refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    auto closed = transportTo(QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_THROW(await(sendAccountRequest(closed, "GET", QStringLiteral("/v1/account"))), AccountOfflineException);
}

TEST(ServerTransport, AClosedClientEndsItsRequestsOffline)
{
    FakeHttpServer server;
    server.handler = [](const ServedRequest&) { return HttpResponse{200, {}, "{}", true}; };
    auto transport = transportTo(server.origin(QStringLiteral("127.0.0.1")));
    bool offline = false;
    bool done = false;
    // The lambda has a name because a coroutine lambda reads its captures from the lambda object,
    // which must live until the coroutine ends.
    auto request = [&]() -> QCoro::Task<> {
        try {
            co_await sendAccountRequest(transport, "GET", QStringLiteral("/v1/account"));
        } catch (const AccountOfflineException&) {
            offline = true;
        }
        // Reached after success or the offline exception only; another exception would skip it and
        // make the wait for done fail.
        done = true;
    };
    auto running = request();
    // Waits until the server holds the request, so close() hits one that is under way and not one
    // still to be sent.
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return server.heldCount() == 1; }));
    transport->close();
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return done; }));
    EXPECT_TRUE(offline);
}

// A loopback peer for https addresses that never completes a TLS handshake: silent, or answering
// the client's hello with plain HTTP.
class NoTlsPeer {
public:
    // The flag decides between a handshake that fails and one that stalls. The constructor uses
    // EXPECT, as ASSERT cannot be used in constructors.
    explicit NoTlsPeer(bool answers)
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        // The loop takes every connection waiting at that moment, as more than one may have come
        // in.
        QObject::connect(&server_, &QTcpServer::newConnection, [this, answers] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // The connection stays open without a byte sent: TCP connects, but the TLS
                // handshake never moves on.
                if (!answers)
                    continue;
                // The socket is also the context object, so the handler goes away together with
                // it.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // A client waiting for a TLS record gets readable HTTP text instead and has to
                    // give up the handshake.
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                });
            }
        });
    }

    // Uses the port the system chose in the constructor, so it is valid once the constructor has
    // run.
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

TEST(ServerTransport, ATlsFailureReachesTheCallerAndAStalledHandshakeIsOffline)
{
    NoTlsPeer plain(/*answers=*/true);
    auto refused = transportTo(plain.base());
    // Kept apart from being offline: the peer was reached and answered, but not with TLS.
    EXPECT_THROW(await(sendAccountRequest(refused, "GET", QStringLiteral("/v1/account"))), ServerTlsError);

    // Never encrypted, so the request never leaves: the connect limit ends it, not the whole one.
    NoTlsPeer silent(/*answers=*/false);
    auto stalled = transportTo(silent.base());
    // With 200 ms here, 60 seconds for the whole request and 10 seconds for the await, only the
    // connect limit can end this in time.
    stalled->connectLimit = std::chrono::milliseconds(200);
    stalled->requestLimit = std::chrono::milliseconds(60000);
    EXPECT_THROW(await(sendAccountRequest(stalled, "GET", QStringLiteral("/v1/account")), 10000),
                 AccountOfflineException);
}

// The counterpart of the stalled handshake: once the request is out, a slow answer must not count
// as a failed connection.
TEST(ServerTransport, TheConnectLimitStopsOnceTheRequestIsSent)
{
    FakeHttpServer server;
    // Held at first and released by the timer below.
    server.handler = [](const ServedRequest&) { return HttpResponse{200, {}, R"({"late":true})", true}; };
    auto transport = transportTo(server.origin(QStringLiteral("127.0.0.1")));
    // The reply comes at 500 ms, five times this limit, so a limit still running after the send
    // would turn the request offline.
    transport->connectLimit = std::chrono::milliseconds(100);
    // The answer comes well after the connect limit, inside the whole one.
    QTimer::singleShot(500, &server, [&server] { server.releaseHeld(); });
    const AccountReply reply = await(sendAccountRequest(transport, "GET", QStringLiteral("/v1/account")));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, Json::parse(R"({"late":true})"));
}

// The folder comes before the store because the store's file path is taken from it during
// initialization.
class InstallationIdTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<PreferenceStore> preferences = std::make_shared<PreferenceStore>(
        std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("preferences.json"))));
};

// Follows the id from the stored preference to the header that reaches the server.
TEST_F(InstallationIdTest, AnUpperCaseIdIsReplacedBeforeTheFirstToken)
{
    // Well formed apart from its letter case, so the case alone is the reason for replacing it.
    const QString upper = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    await(preferences->writePreference(QString::fromLatin1(kInstallationIdKey), upper));
    auto ids = std::make_shared<InstallationIdFuture>([this] { return loadInstallationId(preferences); });

    FakeHttpServer server;
    server.handler = [](const ServedRequest&) { return HttpResponse{200, {}, "{}", false}; };
    auto transport = std::make_shared<ServerTransport>();
    transport->baseUrl = server.origin(QStringLiteral("127.0.0.1"));
    // The getter holds a share of ids, so the future lives as long as the transport that asks it
    // for tokens.
    transport->tokenGetter = [ids] { return installBearerToken(ids); };
    await(sendAccountRequest(transport, "GET", QStringLiteral("/v1/account")));

    // Read after the request has completed, so the replacement must have been written by then and
    // not merely used in memory.
    const std::optional<QString> stored = await(preferences->readPreference(QString::fromLatin1(kInstallationIdKey)));
    ASSERT_TRUE(stored);
    EXPECT_NE(*stored, upper);
    EXPECT_EQ(*stored, stored->toLower());
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(stored->size(), 36);
    // The server has to see the stored id; sending one and keeping another would give the device a
    // new identity at the next start.
    EXPECT_EQ(server.requests.first().header("authorization"), "Bearer install:" + stored->toUtf8());
}

TEST_F(InstallationIdTest, AWellFormedIdIsKeptAndConcurrentReadersShareOneLoad)
{
    int loads = 0;
    auto ids = std::make_shared<InstallationIdFuture>([this, &loads]() -> QCoro::Task<QString> {
        // Counted before the first suspension, so a second load would show even if both ended with
        // the same id.
        ++loads;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1)); // let the second reader arrive
        co_return co_await loadInstallationId(preferences);
    });
    // Both calls are made before either is awaited, so the second arrives while the first load is
    // still asleep.
    auto first = ids->get();
    auto second = ids->get();
    const QString a = await(std::move(first));
    const QString b = await(std::move(second));
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads, 1);
    // A new future over the same preferences acts like a restart: it loads again and must find the
    // id already stored.
    auto again = std::make_shared<InstallationIdFuture>([this] { return loadInstallationId(preferences); });
    EXPECT_EQ(await(again->get()), a);
}

// Runs of blanks and tabs become one space, control characters go, the ends are trimmed, and the
// result is at most 40 code points. A name with nothing left gives an empty optional.
TEST(DeviceFacts, SanitizesDeviceNames)
{
    const QString sixty(60, u'x');
    const struct {
        QString raw;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("Think\tPad  X1"), QStringLiteral("Think Pad X1")},
        {QStringLiteral("  \x01\x7f "), std::nullopt},
        {sixty, QString(40, u'x')},
        // Cut by code points, not UTF-16 units, and trimmed after the cut.
        {QString(39, u'a') + QStringLiteral(" \U0001F600"), QString(39, u'a')},
        {QString(38, u'a') + QStringLiteral("\U0001F600\U0001F600z"),
         QString(38, u'a') + QStringLiteral("\U0001F600\U0001F600")},
    };
    // In the fourth case the cut keeps 39 letters and the space, which is then trimmed to leave
    // 39. In the fifth, 38 letters and two emoji make 40 code points but 42 UTF-16 units; counting
    // units would lose an emoji.
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeDeviceName(c.raw), c.expected) << c.raw.toStdString();
}

TEST(DeviceFacts, ReadsTheMakerAndModelUnlessTheyArePlaceholders)
{
    // A temporary folder takes the place of the system's hardware files, so the result does not
    // depend on the machine.
    QTemporaryDir dmi;
    const auto write = [&](const char* name, const QByteArray& value) {
        QFile file(dmi.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value);
    };
    write("sys_vendor", "LENOVO\n");
    write("product_name", "20XW\t0055\n");
    // The line ends are dropped and the tab inside the model becomes a space, as in the device
    // name cases above.
    EXPECT_EQ(readDeviceName(dmi.path()), QStringLiteral("LENOVO 20XW 0055"));

    // The expected fallback passes through the same clean-up, so the comparison holds whatever
    // this machine is called.
    const std::optional<QString> host = sanitizeDeviceName(QSysInfo::machineHostName());
    write("product_name", "To be filled by O.E.M.\n");
    // The vendor file still says LENOVO, but a placeholder model drops the pair as a whole and the
    // host name is used.
    EXPECT_EQ(readDeviceName(dmi.path()), host);
    // A folder that does not exist gives the host name too, not an error.
    EXPECT_EQ(readDeviceName(dmi.filePath(QStringLiteral("missing"))), host);
}

TEST(DeviceFacts, AccountLanguageIsTheCanonicalLanguageCode)
{
    // Both separators are accepted and the region is dropped. The old codes in, iw and mo have to
    // come out as id, he and ro.
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {{"it", "it"}, {"pt_BR", "pt"}, {"de-AT", "de"}, {"in", "id"}, {"iw", "he"}, {"mo", "ro"}};
    for (const auto& c : cases)
        EXPECT_EQ(accountLanguage(QString::fromLatin1(c.locale)), QString::fromLatin1(c.language)) << c.locale;
}

} // namespace
