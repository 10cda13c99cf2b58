// The HTTP client through the network module, against a server on loopback.

#include "platform/net/http_client.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPointer>
#include <QTcpServer>

namespace brivane {
namespace {

using testing::FakeHttpServer;
using testing::HttpResponse;
using testing::spinUntil;

// Runs the HTTP client against a fake server on loopback, checking the request as the server saw
// it and the answer as the reply gives it. A test sets the server's handler, sends, and then spins
// the event loop until the reply finishes or the server has the request. Finished counts the
// signal instead of only noting it, so that a second emission would show.
struct Finished {
    int count = 0;
};

// Counts `finished` and waits for the first.
bool waitFinished(HttpReply* reply, Finished& finished)
{
    // The lambda keeps a reference, so `finished` has to last as long as the reply can still emit.
    // Connecting after send() is in time because the event loop has not run in between.
    QObject::connect(reply, &HttpReply::finished, reply, [&finished] { ++finished.count; });
    return spinUntil([&] { return finished.count > 0; }, 20000);
}

// A port nothing listens on: bound once, then closed.
quint16 closedPort()
{
    // The port number is read before `probe` goes out of scope, and its destructor then stops the
    // listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(HttpClientTest, SendsTheRequestAndReadsTheAnswer)
{
    FakeHttpServer server;
    server.handler = [](const testing::HttpRequest&) {
        return HttpResponse{201, {{"x-answer", "yes"}, {"content-type", "text/plain"}}, "made"};
    };
    HttpClient http;
    HttpRequest request{QUrl(server.origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/things?a=1"))};
    request.method = "POST";
    request.headers = {{"authorization", "Bearer secret"}, {"content-type", "application/json"}};
    request.body = QByteArray("{\"n\":1}");
    HttpReply* reply = http.send(request);
    EXPECT_EQ(reply->parent(), &http);
    Finished finished;
    ASSERT_TRUE(waitFinished(reply, finished));

    ASSERT_EQ(server.requests.size(), 1);
    // testing::HttpRequest is the request as the server received it; the plain HttpRequest above
    // is the client's. The size is asserted first because front() needs an element.
    const testing::HttpRequest& seen = server.requests.front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/things?a=1");
    EXPECT_EQ(seen.header("authorization"), "Bearer secret");
    EXPECT_EQ(seen.body, "{\"n\":1}");

    EXPECT_EQ(reply->status(), 201);
    EXPECT_EQ(reply->failure(), HttpFailure::none);
    EXPECT_EQ(reply->errorName(), QStringLiteral("NoError"));
    EXPECT_EQ(reply->rawHeader("x-answer"), "yes");
    // Header names are compared without regard to case, since HTTP gives their case no meaning and
    // the list may spell them differently from the handler.
    bool listed = false;
    for (const auto& [name, value] : reply->rawHeaderPairs())
        listed = listed || (name.compare("x-answer", Qt::CaseInsensitive) == 0 && value == "yes");
    EXPECT_TRUE(listed);
    // "made" is 4 bytes: read(2) takes "ma" out of the buffer and readAll() gets the remaining
    // "de".
    EXPECT_EQ(reply->bytesAvailable(), 4);
    EXPECT_EQ(reply->read(2), "ma");
    EXPECT_EQ(reply->readAll(), "de");
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(finished.count, 1);
}

TEST(HttpClientTest, BodiesGoAsAskedAndRedirectsAreNotFollowed)
{
    FakeHttpServer server;
    // Answers /moved with an absolute location on this same server, so a followed redirect would
    // show up as one more request. Any other path echoes the body.
    server.handler = [&server](const testing::HttpRequest& request) {
        if (request.path() == QStringLiteral("/moved"))
            return HttpResponse{
                302, {{"location", server.origin(QStringLiteral("127.0.0.1")).toUtf8() + "/elsewhere"}}, {}};
        return HttpResponse{200, {}, request.body};
    };
    HttpClient http;
    const QString origin = server.origin(QStringLiteral("127.0.0.1"));

    struct Case {
        const char* name;
        QByteArray method;
        std::optional<QByteArray> body;
        bool upload;
        QByteArray expectedBody;
        QByteArray expectedLength; // "" when the request carries none
    };
    // The second and third cases differ only in whether the optional is set: an empty body sends
    // content-length 0, no body sends no such header. The device case streams the 8 bytes of
    // "streamed".
    const Case cases[] = {
        {"bytes", "PUT", QByteArray("abc"), false, "abc", "3"},
        {"empty body", "POST", QByteArray(), false, "", "0"},
        {"no body", "DELETE", std::nullopt, false, "", ""},
        {"device", "PATCH", std::nullopt, true, "streamed", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of 1 below and the count of 2 at the end start from
        // a known state.
        server.requests.clear();
        // Declared before the reply and destroyed at the end of the pass, after the reply has been
        // deleted, so the upload never outlives its device.
        QBuffer device;
        device.setData("streamed");
        device.open(QIODevice::ReadOnly);
        HttpRequest request{QUrl(origin + QStringLiteral("/echo"))};
        request.method = c.method;
        request.body = c.body;
        if (c.upload) {
            request.upload = &device;
            // The stated length has to agree with the device's content, 8 bytes.
            request.headers.append(std::pair<QByteArray, QByteArray>("content-length", "8"));
        }
        HttpReply* reply = http.send(request);
        Finished finished;
        ASSERT_TRUE(waitFinished(reply, finished));
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests.front().method, c.method);
        EXPECT_EQ(server.requests.front().header("content-length"), c.expectedLength);
        EXPECT_EQ(reply->readAll(), c.expectedBody);
        delete reply;
    }

    HttpReply* moved = http.send(HttpRequest{QUrl(origin + QStringLiteral("/moved"))});
    Finished finished;
    ASSERT_TRUE(waitFinished(moved, finished));
    EXPECT_EQ(moved->status(), 302);
    // With redirects left to the caller, Qt reports a 302 as an ordinary answer without error.
    EXPECT_EQ(moved->failure(), HttpFailure::none);
    EXPECT_TRUE(moved->rawHeader("location").endsWith("/elsewhere"));
    EXPECT_EQ(server.requests.size(), 2); // the echo's and this one, nothing followed
}

TEST(HttpClientTest, FailuresWithoutAnAnswerAreTransportFailures)
{
    HttpClient http;
    HttpReply* refused = http.send(HttpRequest{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()))});
    Finished finished;
    ASSERT_TRUE(waitFinished(refused, finished));
    // ConnectionRefusedError has the value 1, inside the range that failureOf() maps to transport.
    EXPECT_EQ(refused->failure(), HttpFailure::transport);
    EXPECT_TRUE(isTransportFailure(refused->failure()));
    EXPECT_EQ(refused->errorName(), QStringLiteral("ConnectionRefusedError"));
    EXPECT_FALSE(refused->errorString().isEmpty());
    // No status at all, rather than 0: nothing answered.
    EXPECT_EQ(refused->status(), std::nullopt);

    // An HTTP error status is an answer, not a transport failure.
    FakeHttpServer server;
    server.handler = [](const testing::HttpRequest&) { return HttpResponse{404, {}, "none"}; };
    HttpReply* missing =
        http.send(HttpRequest{QUrl(server.origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/x"))});
    Finished missingFinished;
    ASSERT_TRUE(waitFinished(missing, missingFinished));
    EXPECT_EQ(missing->status(), 404);
    // Qt turns the 404 into ContentNotFoundError, 203, which lies past the connection errors and
    // so becomes other. The status and the body stay readable all the same.
    EXPECT_EQ(missing->failure(), HttpFailure::other);
    EXPECT_FALSE(isTransportFailure(missing->failure()));
    EXPECT_EQ(missing->readAll(), "none");
}

TEST(HttpClientTest, AbortAndTheClientsEndFinishWhatRuns)
{
    FakeHttpServer server;
    // A held answer stays with the server until releaseHeld(), which keeps the requests running
    // while the test ends them.
    server.handler = [](const testing::HttpRequest&) { return HttpResponse{200, {}, "late", /*hold=*/true}; };
    const QUrl url(server.origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/slow"));

    HttpClient http;
    HttpReply* aborted = http.send(HttpRequest{url});
    // Waits until the server holds the request, so that the abort hits one in flight and not one
    // still connecting.
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(aborted->isRunning());
    Finished finished;
    // Connected before abortAll(), because the abort finishes the reply within the call; the
    // checks that follow it do not spin the event loop.
    QObject::connect(aborted, &HttpReply::finished, aborted, [&finished] { ++finished.count; });
    http.abortAll();
    EXPECT_TRUE(aborted->isFinished());
    EXPECT_EQ(aborted->failure(), HttpFailure::canceled);
    EXPECT_EQ(aborted->errorName(), QStringLiteral("OperationCanceledError"));
    // Gives a second finished() the chance to arrive before the count is checked.
    testing::drainEvents();
    EXPECT_EQ(finished.count, 1);

    auto owner = std::make_unique<HttpClient>();
    // A QPointer, since the reply is a child of its client and goes with it; it turns null where a
    // plain pointer would dangle.
    const QPointer<HttpReply> running(owner->send(HttpRequest{url}));
    // The aborted request still counts on the server, so this one is the second.
    ASSERT_TRUE(spinUntil([&] { return server.requests.size() == 2; }));
    // Destroys the client while its reply is running, which takes the path where the reply's
    // destructor aborts without emitting anything.
    owner.reset();
    EXPECT_TRUE(running.isNull());
    server.releaseHeld(); // nothing is left to take the answers
    testing::drainEvents();
}

} // namespace
} // namespace brivane
