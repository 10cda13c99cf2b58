/*
 * Runs one HTTP exchange as a coroutine: it fetches the token, sends the request, waits on an
 * ExchangeWatch until the reply ends, times out or is destroyed, and decodes the body into an
 * AccountReply. Both public functions go through exchange. performServerExchange sets no limits
 * and lets failures through, while sendAccountRequest sets two and turns time-outs and exchange
 * failures into AccountOfflineException.
 */
#include "app/account/server_transport.h"

#include "app/core/http_reply.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

// Limits given to one exchange; none when the exchange runs on its own.
struct ExchangeLimits {
    QDeadlineTimer whole = QDeadlineTimer(QDeadlineTimer::Forever);
    // Zero means no separate limit for connecting.
    std::chrono::milliseconds connect{0};
};

// The time limit passed; only sendAccountRequest sets limits, and it maps this to offline.
struct ExchangeTimedOut { };

// Follows one reply: ends it when a limit passes and says once when it is over (finished,
// aborted, or destroyed with its HTTP client). Owned by the waiting coroutine, so the wait never
// hangs on an object that went away first.
class ExchangeWatch final : public QObject {
    Q_OBJECT
public:
    ExchangeWatch(HttpReply* reply, const ExchangeLimits& limits)
        : reply_(reply)
    {
        connect(reply, &HttpReply::finished, this, &ExchangeWatch::settle);
        // The flag is set before settle(), because the waiter reads it once over() resumes it.
        connect(reply, &QObject::destroyed, this, [this] {
            dropped_ = true;
            settle();
        });
        if (!limits.whole.isForever()) {
            whole_.setSingleShot(true);
            whole_.setTimerType(Qt::PreciseTimer);
            connect(&whole_, &QTimer::timeout, this, &ExchangeWatch::expire);
            // The time spent on the token is already gone from the deadline: with 30 s in all and
            // 4 s used, the timer gets about 26 s.
            whole_.start(std::max<qint64>(0, limits.whole.remainingTime()));
        }
        if (limits.connect.count() > 0) {
            connecting_.setSingleShot(true);
            connect(&connecting_, &QTimer::timeout, this, &ExchangeWatch::expire);
            // Either signal ends the connecting phase; from then on only the whole limit applies.
            connect(reply, &HttpReply::requestSent, &connecting_, &QTimer::stop);
            connect(reply, &HttpReply::encrypted, &connecting_, &QTimer::stop);
            connecting_.start(limits.connect);
        }
    }

    bool done() const { return done_; }
    bool timedOut() const { return timedOut_; }
    bool dropped() const { return dropped_; }

signals:
    void over();

private:
    void expire()
    {
        // Set before abort(), so that if aborting ends the wait at once, the waiter already sees a
        // time-out.
        timedOut_ = true;
        if (reply_ && reply_->isRunning())
            reply_->abort();
        settle();
    }
    void settle()
    {
        // Several triggers can follow each other, such as finished and then destroyed; only the
        // first one stops the timers and emits over().
        if (std::exchange(done_, true))
            return;
        whole_.stop();
        connecting_.stop();
        emit over();
    }

    QPointer<HttpReply> reply_;
    QTimer whole_;
    QTimer connecting_;
    bool done_ = false;
    bool timedOut_ = false;
    bool dropped_ = false;
};

QString decodeStrictUtf8(const QByteArray& bytes)
{
    // Stateless makes an incomplete sequence at the end an error instead of keeping it for a next
    // call. The conversion runs when the result becomes a QString, so hasError() has a meaning
    // only after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw ServerReplyEncodingError();
    return text;
}

QCoro::Task<AccountReply> exchange(std::shared_ptr<ServerTransport> transport, QByteArray method, QString path,
                                   std::optional<QString> session, std::optional<Json> body, ExchangeLimits limits)
{
    const QString token = co_await transport->tokenGetter();
    // Waiting for the token counts against the deadline too, so it is checked before anything is
    // sent.
    if (limits.whole.hasExpired())
        throw ExchangeTimedOut{};
    // close() may have dropped the client while the token was awaited.
    if (!transport->http)
        throw ServerExchangeFailure(QStringLiteral("ClientClosed"));

    HttpRequest request{QUrl(transport->baseUrl + path)};
    request.method = method;
    request.headers.append({"authorization", "Bearer " + token.toUtf8()});
    if (session)
        request.headers.append({"x-brivane-session", session->toUtf8()});
    if (body) {
        request.headers.append({"content-type", QByteArray("application/json; charset=utf-8")});
        request.body = QByteArray::fromStdString(body->dump());
    }
    HttpReply* raw = transport->http->send(request);
    ReplyHandle reply(raw);
    // Becomes null when the reply is destroyed, which the raw pointer cannot show.
    QPointer<HttpReply> alive(raw);

    ExchangeWatch watch(raw, limits);
    // A reply that finished before the watch was connected would not signal again, so its state is
    // checked before waiting.
    while (!watch.done() && !(alive && alive->isFinished()))
        co_await qCoro(&watch, &ExchangeWatch::over);
    if (watch.timedOut())
        throw ExchangeTimedOut{};
    if (watch.dropped() || !alive) {
        (void)reply.release(); // destroyed with its client
        throw ServerExchangeFailure(QStringLiteral("ClientClosed"));
    }

    // An HTTP error status is an answer like any other; only a missing answer fails here.
    const HttpFailure failure = raw->failure();
    if (failure == HttpFailure::tls)
        throw ServerTlsError(raw->errorString().toStdString());
    const std::optional<int> status = raw->status();
    if (!status || isTransportFailure(failure))
        throw ServerExchangeFailure(raw->errorName());

    AccountReply result;
    result.status = *status;
    const QString text = decodeStrictUtf8(raw->readAll());
    // A body that is empty, malformed or not an object, such as a JSON array, leaves result.body
    // as the empty object; the status still reaches the caller.
    Json decoded = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!decoded.is_discarded() && decoded.is_object())
        result.body = std::move(decoded);
    co_return result;
}

} // namespace

QCoro::Task<AccountReply> performServerExchange(std::shared_ptr<ServerTransport> transport, QByteArray method,
                                                QString path, std::optional<QString> session, std::optional<Json> body)
{
    co_return co_await exchange(std::move(transport), std::move(method), std::move(path), std::move(session),
                                std::move(body), ExchangeLimits{});
}

QCoro::Task<AccountReply> sendAccountRequest(std::shared_ptr<ServerTransport> transport, QByteArray method,
                                             QString path, std::optional<QString> session, std::optional<Json> body)
{
    ExchangeLimits limits;
    // Both limits are read here because transport is moved away in the call below.
    limits.whole = QDeadlineTimer(transport->requestLimit, Qt::PreciseTimer);
    limits.connect = transport->connectLimit;
    try {
        co_return co_await exchange(std::move(transport), std::move(method), std::move(path), std::move(session),
                                    std::move(body), limits);
    } catch (const ExchangeTimedOut&) {
    } catch (const ServerExchangeFailure&) {
    }
    throw AccountOfflineException();
}

} // namespace brivane

#include "server_transport.moc"
