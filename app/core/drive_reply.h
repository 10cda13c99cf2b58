#pragma once

// What every client of Google Drive in the app reads the same way: the reason an error answer
// names, whether an address stays on the API's own origin (the only place an access token may go),
// and the bounded waits for one reply's head and body.

#include "app/core/http_reply.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace brivane {

// "error"."errors"[0]."reason" when it is text, else "error"."status" when it is text; none for
// any other answer, also one that is not JSON.
std::optional<QString> driveErrorReason(const QString& body);

// Same scheme, host and port (the scheme's default port when none is written).
bool sameOrigin(const QUrl& a, const QUrl& b);

// Waits for the connection (connectLimit) and then the response head (responseLimit); throws
// ReplyNetworkError on a time-out or when the reply ended without an answer.
QCoro::Task<> awaitReplyHead(ReplyWatch& watch, HttpReply* reply, std::chrono::milliseconds connectLimit,
                             std::chrono::milliseconds responseLimit);
// Waits for the whole body (limit) and reads it as strict UTF-8 text.
QCoro::Task<QString> awaitReplyBodyText(ReplyWatch& watch, HttpReply* reply, std::chrono::milliseconds limit);

} // namespace brivane
