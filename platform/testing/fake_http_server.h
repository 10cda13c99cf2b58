#pragma once

// A tiny HTTP/1.1 server on every loopback address for tests of the app's HTTP clients: it reads
// one request per connection (head and Content-Length body), answers with what the test's handler
// gives and closes the connection. Every request is kept with the host it was addressed to, so
// tests can tell which host saw which header. 127.0.0.1, 127.0.0.2 and 127.0.0.3 all reach it.
// An answer marked `hold` is kept back until releaseHeld(), so a test can act while a request is
// in flight, or let the client's own time limit end it (a server that stalls). An answer to HEAD
// carries the headers and the length of the body it gives, never the body. A "content-length"
// among the handler's headers replaces the one of the body.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <utility>

namespace brivane::testing {

struct HttpRequest {
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool has(const QByteArray& name) const { return headers.contains(name.toLower()); }
    // The host without the port, as the client addressed it.
    QString host() const { return QString::fromLatin1(header("host").split(':').first()); }
    QString path() const { return QUrl(QString::fromLatin1(target)).path(QUrl::FullyEncoded); }
    QUrlQuery query() const { return QUrlQuery(QUrl(QString::fromLatin1(target))); }
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hold = false;
};

class FakeHttpServer : public QObject {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    FakeHttpServer()
    {
        server_.listen(QHostAddress::AnyIPv4, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    quint16 port() const { return server_.serverPort(); }
    bool listening() const { return server_.isListening(); }
    // "http://<host>:<port>"
    QString origin(const QString& host) const { return QStringLiteral("http://%1:%2").arg(host).arg(port()); }
    void close() { server_.close(); }

    // Answers held back so far, on connections the client still keeps open.
    int heldCount() const
    {
        int count = 0;
        for (const auto& entry : held_)
            count += entry.socket ? 1 : 0;
        return count;
    }
    // Sends every held answer now.
    void releaseHeld()
    {
        const auto held = std::exchange(held_, {});
        for (const auto& entry : held)
            if (entry.socket)
                answer(entry.socket, entry.response, entry.head);
    }

    Handler handler;
    QList<HttpRequest> requests;

private:
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            HttpRequest request;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qint64 length = request.header("content-length").toLongLong();
            if (buffer->size() - (headEnd + 4) < length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            requests.append(request);
            const HttpResponse response = handler ? handler(request) : HttpResponse{404, {}, {}, false};
            const bool head = request.method == "HEAD";
            if (response.hold)
                held_.append({QPointer<QTcpSocket>(socket), response, head});
            else
                answer(socket, response, head);
        });
    }

    static void answer(QTcpSocket* socket, const HttpResponse& response, bool head)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
        bool lengthGiven = false;
        for (const auto& [name, value] : response.headers) {
            out += name + ": " + value + "\r\n";
            lengthGiven = lengthGiven || name.compare("content-length", Qt::CaseInsensitive) == 0;
        }
        // A length of the handler's own lets a test send a body shorter than it announces.
        if (!lengthGiven)
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (!head)
            out += response.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    struct Held {
        QPointer<QTcpSocket> socket;
        HttpResponse response;
        bool head = false;
    };
    QList<Held> held_;
};

} // namespace brivane::testing
