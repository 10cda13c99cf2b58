/*
 * Passes Drive's time limits to the shared reply waits: 20 seconds to connect, 180 for head or
 * body.
 */
#include "app/pages/import/internal/drive_http.h"

#include "app/core/drive_reply.h"

namespace brivane {

QCoro::Task<> awaitHead(ReplyWatch& watch, HttpReply* reply)
{
    return awaitReplyHead(watch, reply, kDriveConnectLimit, kDriveResponseLimit);
}

QCoro::Task<QString> awaitBodyText(ReplyWatch& watch, HttpReply* reply)
{
    return awaitReplyBodyText(watch, reply, kDriveResponseLimit);
}

} // namespace brivane
