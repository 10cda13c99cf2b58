#include "app/core/http_reply.h"

#include "app/core/bounded_exchange.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QStringDecoder>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include <limits>
#include <utility>

namespace brivane {

namespace {

// The wake-up of one wait, on an object that the waiting coroutine owns. QCoro's signal wait is
// tied to the object it listens to (its connection and its time-out both), so waiting on the
// reply or the watch themselves would leave the wait suspended for good when either is destroyed
// first. This fires once: on the first event of the reply, the reply's end, or the watch's end.
class WaitWake final : public QObject {
    Q_OBJECT
public:
    WaitWake(HttpReply* reply, QObject* watch)
    {
        const auto fire = [this] {
            if (std::exchange(fired_, true))
                return;
            emit woke();
        };
        connect(reply, &HttpReply::requestSent, this, fire);
        connect(reply, &HttpReply::metaDataChanged, this, fire);
        connect(reply, &HttpReply::readyRead, this, fire);
        connect(reply, &HttpReply::uploadProgress, this, fire);
        connect(reply, &HttpReply::finished, this, fire);
        connect(reply, &QObject::destroyed, this, fire);
        connect(watch, &QObject::destroyed, this, fire);
    }

signals:
    void woke();

private:
    bool fired_ = false;
};

} // namespace

ReplyWatch::ReplyWatch(HttpReply* reply)
    : reply_(reply)
{
    // Connected before any wait's wake-up, so a wait always sees the state after the event.
    const auto traffic = [this] { connected_ = true; };
    connect(reply, &HttpReply::requestSent, this, traffic);
    connect(reply, &HttpReply::metaDataChanged, this, traffic);
    connect(reply, &HttpReply::readyRead, this, traffic);
    connect(reply, &HttpReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent > 0)
            connected_ = true;
        if (total >= 0 && sent >= total)
            uploadDone_ = true;
    });
}

bool ReplyWatch::hasHead() const
{
    return reply_ && reply_->status().has_value();
}

QCoro::Task<bool> ReplyWatch::waitUntil(std::function<bool()> ready, std::chrono::milliseconds limit)
{
    const QPointer<ReplyWatch> self(this);
    const QDeadlineTimer deadline(limit);
    for (;;) {
        if (!reply_ || reply_->isFinished() || ready())
            co_return true;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            break;
        // QCoro resumes from the event loop, never inside the reply's own signal.
        WaitWake wake(reply_, this);
        auto woken = qCoro(&wake, &WaitWake::woke,
                           std::chrono::milliseconds(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
        co_await woken;
        if (!self)
            co_return false;
    }
    timedOut_ = true;
    if (reply_)
        reply_->abort();
    co_return false;
}

QString errorTypeName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

QString decodeUtf8Strictly(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw ReplyEncodingError();
    return text;
}

void ReplyDeleter::operator()(HttpReply* reply) const
{
    if (!reply)
        return;
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

int finishedStatus(const ReplyWatch& watch, HttpReply* reply)
{
    if (watch.timedOut())
        throw ReplyNetworkError(QStringLiteral("TimeoutError"));
    const std::optional<int> status = reply->status();
    // Failures of the connection itself (socket, TLS, proxy, a broken answer), as opposed to the
    // HTTP statuses the network layer also reports as errors.
    if (!status || isTransportFailure(reply->failure()))
        throw ReplyNetworkError(reply->errorName());
    return *status;
}

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

QCoro::Task<bool> awaitBoundedExchange(ReplyWatch& watch, QPointer<HttpReply> alive,
                                       std::chrono::milliseconds connectLimit, QDeadlineTimer whole)
{
    auto connecting = watch.waitUntil([&watch] { return watch.connected(); }, std::min(connectLimit, remaining(whole)));
    bool inTime = co_await connecting;
    if (inTime && alive && !alive->isFinished()) {
        auto reading = watch.waitUntil([] { return false; }, remaining(whole));
        inTime = co_await reading;
    }
    co_return inTime;
}

} // namespace brivane

#include "http_reply.moc"
