// The loopback server through the network module, with the HTTP client (the module too) as the
// browser. A binary of its own that does not link Qt Network.

#include "platform/net/http_client.h"
#include "platform/net/loopback_server.h"
#include "platform/testing/loaded_libraries.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <vector>

namespace brivane {
namespace {

using testing::isLibraryLoaded;
using testing::spinUntil;

// Exercises the loopback server over real connections, with the HTTP client in the browser's
// place. get() sends a request, acceptInto() collects the accepted connections and what they read,
// and the tests write this raw answer themselves once a request head is complete. Signals of both
// sides arrive through this thread's event loop, so a test waits by spinning it and not by
// blocking.
const QByteArray kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";

// Each accepted connection with the request head read from it so far.
struct Accepted {
    // The server owns the connection; this turns null when it is deleted, which the last test
    // checks.
    QPointer<LoopbackConnection> connection;
    // Shared, because an Accepted is copied into the vector and out of connectionFor() while the
    // signal handlers keep writing: every copy has to see the same bytes and the same flag.
    std::shared_ptr<QByteArray> head = std::make_shared<QByteArray>();
    std::shared_ptr<bool> disconnected = std::make_shared<bool>(false);
    // The blank line that ends a request head may arrive split over two reads, so the search runs
    // over all bytes gathered so far.
    bool headComplete() const { return head->contains("\r\n\r\n"); }
};

// Takes every new connection of `server` into `accepted`.
void acceptInto(LoopbackServer& server, std::vector<Accepted>& accepted)
{
    QObject::connect(&server, &LoopbackServer::newConnection, &server, [&server, &accepted] {
        // Takes connections until none is waiting, so one queued behind the first is not left
        // over; a signal that finds none does nothing.
        while (LoopbackConnection* connection = server.nextPendingConnection()) {
            Accepted next{connection};
            QObject::connect(connection, &LoopbackConnection::readyRead, connection,
                             [connection, head = next.head] { head->append(connection->readAll()); });
            QObject::connect(connection, &LoopbackConnection::disconnected, connection,
                             [flag = next.disconnected] { *flag = true; });
            accepted.push_back(next);
        }
    });
}

HttpReply* get(HttpClient& http, quint16 port, const QString& target)
{
    // The target goes in last on purpose: it may contain "%2F", and a further arg() would take the
    // "%2" in it for a place marker.
    return http.send(HttpRequest{QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target))});
}

bool finished(HttpReply* reply)
{
    return spinUntil([reply] { return reply->isFinished(); }, 20000);
}

TEST(LoopbackServerTest, AnswersARequestAndBringsQtNetworkOnlyWithTheFirstServer)
{
    // Holds only while nothing in this process has loaded the module yet, so this test has to run
    // before the others.
    EXPECT_FALSE(isLibraryLoaded("libQt6Network.so")) << "Qt Network was loaded at the start";
    const std::unique_ptr<LoopbackServer> server = makeLoopbackServer();
    EXPECT_TRUE(isLibraryLoaded("libQt6Network.so"));
    EXPECT_EQ(server->port(), 0);
    ASSERT_TRUE(server->listen()) << server->errorString().toStdString();
    ASSERT_NE(server->port(), 0);
    std::vector<Accepted> accepted;
    acceptInto(*server, accepted);

    HttpClient http;
    HttpReply* reply = get(http, server->port(), QStringLiteral("/back?state=s&code=4%2F0"));
    ASSERT_TRUE(spinUntil([&] { return !accepted.empty() && accepted[0].headComplete(); }, 20000));
    // The escaped "%2F" reaches the server as sent, not decoded to a slash.
    EXPECT_TRUE(accepted[0].head->startsWith("GET /back?state=s&code=4%2F0 HTTP/1.1\r\n")) << accepted[0].head->data();
    // acceptInto() has already taken the only connection.
    EXPECT_EQ(server->nextPendingConnection(), nullptr);

    // Every byte is reported written before the close: what the sign-in waits for.
    LoopbackConnection* connection = accepted[0].connection;
    // Summed up, since the bytes may be reported in several pieces; the handler is connected
    // before the write so that none is missed.
    qint64 written = 0;
    QObject::connect(connection, &LoopbackConnection::bytesWritten, connection,
                     [&written](qint64 bytes) { written += bytes; });
    // The count returned is what was queued, not what has been sent.
    EXPECT_EQ(connection->write(kAnswer), kAnswer.size());
    connection->disconnectFromHost();
    ASSERT_TRUE(finished(reply));
    EXPECT_EQ(written, kAnswer.size());
    EXPECT_EQ(reply->status(), std::optional<int>(200));
    EXPECT_EQ(reply->readAll(), "hello");
    // Waited for separately: the client can have its whole answer before the server's side reports
    // the end.
    EXPECT_TRUE(spinUntil([&] { return *accepted[0].disconnected; }));
}

TEST(LoopbackServerTest, CloseStopsListeningWhileAcceptedConnectionsStayOpen)
{
    const std::unique_ptr<LoopbackServer> server = makeLoopbackServer();
    ASSERT_TRUE(server->listen());
    // Read before close(), after which port() gives 0.
    const quint16 port = server->port();
    std::vector<Accepted> accepted;
    acceptInto(*server, accepted);
    HttpClient http;
    HttpReply* held = get(http, port, QStringLiteral("/"));
    ASSERT_TRUE(spinUntil([&] { return !accepted.empty() && accepted[0].headComplete(); }, 20000));

    server->close();
    HttpReply* refused = get(http, port, QStringLiteral("/"));
    ASSERT_TRUE(finished(refused));
    EXPECT_TRUE(isTransportFailure(refused->failure())) << refused->errorName().toStdString();

    // This connection was accepted before the close, so its request is still answered in full.
    accepted[0].connection->write(kAnswer);
    accepted[0].connection->disconnectFromHost();
    ASSERT_TRUE(finished(held));
    EXPECT_EQ(held->status(), std::optional<int>(200));
}

TEST(LoopbackServerTest, HangUpsAndAbortsAreReportedAndConnectionsGoWithTheServer)
{
    auto server = makeLoopbackServer();
    ASSERT_TRUE(server->listen());
    std::vector<Accepted> accepted;
    acceptInto(*server, accepted);
    HttpClient http;
    HttpReply* leaving = get(http, server->port(), QStringLiteral("/leaving"));
    HttpReply* dropped = get(http, server->port(), QStringLiteral("/dropped"));
    ASSERT_TRUE(spinUntil(
        [&] { return accepted.size() == 2 && accepted[0].headComplete() && accepted[1].headComplete(); }, 20000));
    // The two requests may be accepted in either order, so connections are matched by path. The
    // space after it demands the whole path, not a prefix. An unmatched path gives an Accepted
    // with a null connection, which the assertion below catches.
    auto connectionFor = [&](const QByteArray& path) {
        for (const Accepted& a : accepted)
            if (a.head->startsWith("GET " + path + " "))
                return a;
        return Accepted{};
    };
    const Accepted gone = connectionFor("/leaving");
    const Accepted aborted = connectionFor("/dropped");
    ASSERT_TRUE(gone.connection && aborted.connection);

    // The browser going away shows as the connection's end.
    leaving->abort();
    EXPECT_TRUE(spinUntil([&] { return *gone.disconnected; }));

    // An abort ends the request at once, unanswered. (Closed first: the client asks a dropped GET
    // again, on a new connection.)
    server->close();
    aborted.connection->write(kAnswer);
    aborted.connection->abort();
    // Checked without spinning: abort() emits disconnected() before it returns, and the flag is
    // shared with the handler's copy.
    EXPECT_TRUE(*aborted.disconnected);
    EXPECT_EQ(aborted.connection->bytesToWrite(), 0);
    ASSERT_TRUE(finished(dropped));
    EXPECT_TRUE(isTransportFailure(dropped->failure())) << dropped->errorName().toStdString();
    // Not even the status line of the queued answer got out.
    EXPECT_EQ(dropped->status(), std::nullopt);

    // Both connections are children of the server, closed or not, so they are deleted here and the
    // QPointers in the copies turn null.
    server.reset();
    EXPECT_FALSE(gone.connection);
    EXPECT_FALSE(aborted.connection);
}

} // namespace
} // namespace brivane
