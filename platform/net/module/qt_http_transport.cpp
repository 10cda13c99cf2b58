// The network module's HTTP transport: one QNetworkAccessManager per client, each reply a
// QNetworkReply behind the platform's HttpReply.

#include "platform/net/http_client.h"
#include "platform/net/network_module.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace brivane {

namespace {

// Sends a platform request through a QNetworkAccessManager and hands the answer back as an
// HttpReply. The factory at the end makes a transport, whose send() builds the Qt request, picks
// the manager call that fits the body and wraps the resulting QNetworkReply. The wrapper forwards
// the network reply's signals and reads its state through a QPointer, so once that reply is gone
// it still answers, as a finished and canceled one. Errors pass through failureOf(), which sorts
// Qt's codes into the platform's few kinds.
HttpFailure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return HttpFailure::none;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailure::tls;
    case QNetworkReply::OperationCanceledError:
        return HttpFailure::canceled;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
        return HttpFailure::transport;
    default:
        break;
    }
    // Qt numbers the failures of the connection (socket, TLS, proxy) below 200.
    const int code = int(error);
    // ConnectionRefusedError is 1 and gives transport, ContentNotFoundError (a 404) is 203 and
    // gives other. The switch has to come first: a cancel (5) and a failed TLS handshake (6) would
    // count as transport here, and the two protocol errors, above 300, as other.
    return code >= 1 && code < 200 ? HttpFailure::transport : HttpFailure::other;
}

class QtHttpReply final : public HttpReply {
public:
    QtHttpReply(QNetworkReply* reply, QObject* owner)
        : HttpReply(owner)
        , reply_(reply)
    {
        connect(reply, &QNetworkReply::requestSent, this, &HttpReply::requestSent);
        connect(reply, &QNetworkReply::encrypted, this, &HttpReply::encrypted);
        connect(reply, &QNetworkReply::metaDataChanged, this, &HttpReply::metaDataChanged);
        connect(reply, &QNetworkReply::readyRead, this, &HttpReply::readyRead);
        connect(reply, &QNetworkReply::uploadProgress, this, &HttpReply::uploadProgress);
        connect(reply, &QNetworkReply::finished, this, &HttpReply::finished);
    }

    ~QtHttpReply() override
    {
        if (!reply_)
            return;
        // Quietly: nobody listens any more. Deleted later, since this may run inside one of the
        // network reply's own signals; its manager deletes it at the latest.
        disconnect(reply_, nullptr, this, nullptr);
        // abort() emits finished() before it returns, so the disconnect above has to precede it;
        // otherwise the signal would be passed on from an object half destroyed.
        if (reply_->isRunning())
            reply_->abort();
        reply_->deleteLater();
    }

    // With the network reply gone nothing more can arrive, so it counts as finished and a caller
    // polling this does not wait forever.
    bool isFinished() const override { return !reply_ || reply_->isFinished(); }
    void abort() override
    {
        if (reply_)
            reply_->abort();
    }

    std::optional<int> status() const override
    {
        if (!reply_)
            return std::nullopt;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The attribute is invalid until a status line has arrived. Passing that through toInt()
        // would report 0 as if it were a status.
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    }
    QByteArray rawHeader(const QByteArray& name) const override
    {
        return reply_ ? reply_->rawHeader(name) : QByteArray();
    }
    QList<std::pair<QByteArray, QByteArray>> rawHeaderPairs() const override
    {
        QList<std::pair<QByteArray, QByteArray>> pairs;
        if (reply_)
            for (const auto& [name, value] : reply_->rawHeaderPairs())
                pairs.append({name, value});
        return pairs;
    }

    qint64 bytesAvailable() const override { return reply_ ? reply_->bytesAvailable() : 0; }
    QByteArray read(qint64 maxSize) override { return reply_ ? reply_->read(maxSize) : QByteArray(); }
    QByteArray readAll() override { return reply_ ? reply_->readAll() : QByteArray(); }

    HttpFailure failure() const override { return failureOf(error()); }
    QString errorName() const override
    {
        const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error());
        return key ? QString::fromLatin1(key) : QStringLiteral("UnknownNetworkError");
    }
    QString errorString() const override { return reply_ ? reply_->errorString() : QString(); }

private:
    QNetworkReply::NetworkError error() const
    {
        // A vanished reply reads as canceled, so failure() and errorName() agree with
        // isFinished().
        return reply_ ? reply_->error() : QNetworkReply::OperationCanceledError;
    }

    QPointer<QNetworkReply> reply_;
};

class QtHttpTransport final : public HttpTransport {
public:
    // Every request of the manager: redirects are never followed.
    QtHttpTransport() { manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); }

    HttpReply* send(const HttpRequest& request, QObject* owner) override
    {
        QNetworkRequest http(request.url);
        // setRawHeader() replaces: of two entries with the same name, only the last is sent.
        for (const auto& [name, value] : request.headers)
            http.setRawHeader(name, value);
        if (!request.extraCaCertificates.isEmpty()) {
            // Starts from the default configuration, so the extra certificates add to the usual
            // authorities instead of replacing them. One PEM text may hold several certificates;
            // fromData() returns them all.
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            for (const QByteArray& pem : request.extraCaCertificates)
                tls.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
            http.setSslConfiguration(tls);
        }
        // An upload device wins over a body when both are set, and has to stay open and alive
        // until the reply finishes. A body that is present but empty still takes the body branch,
        // so it goes out with a content-length of 0.
        QNetworkReply* reply = nullptr;
        // Qt reads a body after the head of any custom method; an answer to HEAD has none, even
        // when its content-length names one.
        if (request.method == "HEAD" && !request.upload && !request.body)
            reply = manager_.head(http);
        else if (request.upload)
            reply = manager_.sendCustomRequest(http, request.method, request.upload);
        else if (request.body)
            reply = manager_.sendCustomRequest(http, request.method, *request.body);
        else
            reply = manager_.sendCustomRequest(http, request.method);
        // The wrapper belongs to `owner`, the network reply to the manager, so either may be
        // deleted first.
        return new QtHttpReply(reply, owner);
    }

private:
    QNetworkAccessManager manager_;
};

} // namespace

} // namespace brivane

// Looked up by name at run time: the name has to stay equal to kHttpTransportEntry, and extern "C"
// keeps it unmangled.
extern "C" Q_DECL_EXPORT brivane::HttpTransport* brivane_network_http_transport()
{
    return new brivane::QtHttpTransport;
}
