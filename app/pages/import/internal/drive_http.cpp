#include "app/pages/import/internal/drive_http.h"

#include <utility>

namespace brivane {

QCoro::Task<> awaitHead(ReplyWatch& watch, HttpReply* reply)
{
    auto connecting = watch.waitUntil([&watch] { return watch.connected(); }, kDriveConnectLimit);
    if (!co_await connecting)
        throw ReplyNetworkError(QStringLiteral("TimeoutError"));
    auto heading = watch.waitUntil([&watch] { return watch.hasHead(); }, kDriveResponseLimit);
    if (!co_await heading)
        throw ReplyNetworkError(QStringLiteral("TimeoutError"));
    if (!watch.hasHead())
        finishedStatus(watch, reply); // finished without an answer: throws its error
}

QCoro::Task<QString> awaitBodyText(ReplyWatch& watch, HttpReply* reply)
{
    auto reading = watch.waitUntil([] { return false; }, kDriveResponseLimit);
    co_await reading;
    finishedStatus(watch, reply);
    co_return decodeUtf8Strictly(reply->readAll());
}

} // namespace brivane
