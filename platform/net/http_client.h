#pragma once

// HTTP for the app's clients, without Qt Network in the program's start: an `HttpClient` sends
// requests through the network module ("libBrivaneNetwork.so" beside the executable, Qt Network
// under it), which is loaded with the first request. Redirects are never followed; a client that
// wants one reads the "location" header and asks again.
//
//   HttpClient http;
//   HttpRequest request{QUrl(base + "/v1/ping")};
//   request.headers.append({"authorization", "Bearer " + token});
//   HttpReply* reply = http.send(request);   // a child of `http`, gone with it
//   co_await qCoro(reply, &HttpReply::finished);

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class QIODevice;

namespace brivane {

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Sent as the body when set (an empty one too); `upload` instead streams a device, which must
    // stay open until the reply finishes.
    std::optional<QByteArray> body;
    QIODevice* upload = nullptr;
    // Trusted for this request besides the system's certificate authorities (PEM).
    QList<QByteArray> extraCaCertificates;
};

// How a finished reply failed. `transport`, `tls` and `canceled` mean no HTTP answer came (the
// connection, its TLS handshake, the protocol, a time-out; an abort); `other` is an answer the
// network layer counts as an error (an HTTP error status, a content problem).
enum class HttpFailure { none, transport, tls, canceled, other };

inline bool isTransportFailure(HttpFailure failure)
{
    return failure == HttpFailure::transport || failure == HttpFailure::tls || failure == HttpFailure::canceled;
}

// One request's reply. Signals as the network layer reports them; every reply ends with
// `finished`, once, also when aborted.
class HttpReply : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isFinished() const = 0;
    bool isRunning() const { return !isFinished(); }
    // Ends the request at once: `finished` follows, with `canceled`.
    virtual void abort() = 0;

    // The HTTP status, once the response head has arrived.
    virtual std::optional<int> status() const = 0;
    virtual QByteArray rawHeader(const QByteArray& name) const = 0;
    virtual QList<std::pair<QByteArray, QByteArray>> rawHeaderPairs() const = 0;

    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual QByteArray readAll() = 0;

    virtual HttpFailure failure() const = 0;
    // The network layer's name of the failure ("NoError", "ConnectionRefusedError",
    // "SslHandshakeFailedError", "OperationCanceledError") and its sentence for people.
    virtual QString errorName() const = 0;
    virtual QString errorString() const = 0;

signals:
    void requestSent();
    void encrypted();
    void metaDataChanged();
    void readyRead();
    void uploadProgress(qint64 sent, qint64 total);
    void finished();
};

class HttpTransport;

// Sends requests on the thread that made it. Its replies are its children: deleting the client
// ends and deletes every one still there (a waiting caller sees its reply destroyed).
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Never null. Without the network module the reply finishes on a later turn of the event loop
    // with a transport failure ("UnknownNetworkError", the loader's reason as its text).
    HttpReply* send(const HttpRequest& request);
    // Aborts every running reply.
    void abortAll();

private:
    std::unique_ptr<HttpTransport> transport_; // made with the first request
};

} // namespace brivane
