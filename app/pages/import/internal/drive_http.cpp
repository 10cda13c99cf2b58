#include "app/pages/import/internal/drive_http.h"

#include <QDeadlineTimer>
#include <QMetaEnum>
#include <QStringDecoder>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include <limits>
#include <utility>

namespace brivane {

DriveReplyWatch::DriveReplyWatch(QNetworkReply* reply) : reply_(reply)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &DriveReplyWatch::wake);
    const auto traffic = [this] {
        connected_ = true;
        wake();
    };
    connect(reply, &QNetworkReply::requestSent, this, traffic);
    connect(reply, &QNetworkReply::metaDataChanged, this, traffic);
    connect(reply, &QNetworkReply::readyRead, this, traffic);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent > 0)
            connected_ = true;
        if (total >= 0 && sent >= total)
            uploadDone_ = true;
        wake();
    });
    connect(reply, &QNetworkReply::finished, this, &DriveReplyWatch::wake);
    connect(reply, &QObject::destroyed, this, &DriveReplyWatch::wake);
}

bool DriveReplyWatch::hasHead() const
{
    return reply_ && reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void DriveReplyWatch::wake()
{
    if (!waiting_ || wakeQueued_)
        return;
    wakeQueued_ = true;
    // Queued on this object: dropped with it, so it never resumes a finished wait.
    QMetaObject::invokeMethod(
        this,
        [this] {
            wakeQueued_ = false;
            if (std::coroutine_handle<> waiting = std::exchange(waiting_, {}))
                waiting.resume();
        },
        Qt::QueuedConnection);
}

QCoro::Task<bool> DriveReplyWatch::waitUntil(std::function<bool()> ready, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    for (;;) {
        if (!reply_ || reply_->isFinished() || ready())
            co_return true;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            break;
        deadline_.start(int(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
        co_await Wake{this};
        deadline_.stop();
    }
    timedOut_ = true;
    if (reply_)
        reply_->abort();
    co_return false;
}

namespace {

// Failures of the connection itself (socket, TLS, proxy, a broken answer), as opposed to the
// HTTP statuses the network layer also reports as errors.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code < 200) || error == QNetworkReply::ProtocolFailure ||
           error == QNetworkReply::ProtocolUnknownError;
}

} // namespace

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

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("UnknownNetworkError");
}

QString decodeUtf8Strictly(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw DriveBodyFormatError();
    return text;
}

void ReplyDeleter::operator()(QNetworkReply* reply) const
{
    if (!reply)
        return;
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

int finishedStatus(const DriveReplyWatch& watch, QNetworkReply* reply)
{
    if (watch.timedOut())
        throw DriveNetworkError(QStringLiteral("TimeoutError"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw DriveNetworkError(networkErrorName(reply->error()));
    return status.toInt();
}

QCoro::Task<> awaitHead(DriveReplyWatch& watch, QNetworkReply* reply)
{
    auto connecting = watch.waitUntil([&watch] { return watch.connected(); }, kDriveConnectLimit);
    if (!co_await connecting)
        throw DriveNetworkError(QStringLiteral("TimeoutError"));
    auto heading = watch.waitUntil([&watch] { return watch.hasHead(); }, kDriveResponseLimit);
    if (!co_await heading)
        throw DriveNetworkError(QStringLiteral("TimeoutError"));
    if (!watch.hasHead())
        finishedStatus(watch, reply); // finished without an answer: throws its error
}

QCoro::Task<QString> awaitBodyText(DriveReplyWatch& watch, QNetworkReply* reply)
{
    auto reading = watch.waitUntil([] { return false; }, kDriveResponseLimit);
    co_await reading;
    finishedStatus(watch, reply);
    co_return decodeUtf8Strictly(reply->readAll());
}

} // namespace brivane
