#include "platform/net/http_client.h"

#include "platform/net/network_module.h"

#include <QPointer>
#include <QTimer>

namespace brivane {

namespace {

// The reply of a request that had no network module to go through: it finishes on a later turn,
// as a real reply's failure would, so callers keep one path.
class UnavailableHttpReply final : public HttpReply {
public:
    UnavailableHttpReply(QString reason, QObject* parent)
        : HttpReply(parent)
        , reason_(std::move(reason))
    {
        QTimer::singleShot(0, this, [this] { finish(); });
    }

    bool isFinished() const override { return finished_; }
    void abort() override { finish(); }
    std::optional<int> status() const override { return std::nullopt; }
    QByteArray rawHeader(const QByteArray&) const override { return {}; }
    QList<std::pair<QByteArray, QByteArray>> rawHeaderPairs() const override { return {}; }
    qint64 bytesAvailable() const override { return 0; }
    QByteArray read(qint64) override { return {}; }
    QByteArray readAll() override { return {}; }
    HttpFailure failure() const override { return finished_ ? HttpFailure::transport : HttpFailure::none; }
    QString errorName() const override
    {
        return finished_ ? QStringLiteral("UnknownNetworkError") : QStringLiteral("NoError");
    }
    QString errorString() const override { return finished_ ? reason_ : QString(); }

private:
    void finish()
    {
        if (std::exchange(finished_, true))
            return;
        emit finished();
    }

    QString reason_;
    bool finished_ = false;
};

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
{
}

HttpClient::~HttpClient()
{
    // The replies go before the transport under them.
    const auto replies = findChildren<HttpReply*>(Qt::FindDirectChildrenOnly);
    for (HttpReply* reply : replies)
        delete reply;
    transport_.reset();
}

HttpReply* HttpClient::send(const HttpRequest& request)
{
    if (!transport_) {
        // A module that failed to load stays failed; asking again only fetches the reason.
        QString reason;
        auto factory = reinterpret_cast<HttpTransportFactory>(resolveNetworkEntry(kHttpTransportEntry, &reason));
        if (!factory)
            return new UnavailableHttpReply(reason, this);
        transport_.reset(factory());
    }
    return transport_->send(request, this);
}

void HttpClient::abortAll()
{
    const auto replies = findChildren<HttpReply*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<HttpReply> reply : replies)
        if (reply && reply->isRunning())
            reply->abort();
}

} // namespace brivane
