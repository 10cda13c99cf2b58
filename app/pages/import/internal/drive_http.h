#pragma once

// The HTTP machinery under the Drive conversion: the limits of each phase of a Drive request and
// the waits for the response head and the body, on the shared reply watch.

#include "app/core/http_reply.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace brivane {

inline constexpr std::chrono::seconds kDriveConnectLimit{20};
inline constexpr std::chrono::seconds kDriveUploadLimit{1200};
inline constexpr std::chrono::seconds kDriveResponseLimit{180};

// Waits for the connection and the response head.
QCoro::Task<> awaitHead(ReplyWatch& watch, HttpReply* reply);
// Waits for the whole body, read as UTF-8 text.
QCoro::Task<QString> awaitBodyText(ReplyWatch& watch, HttpReply* reply);

} // namespace brivane
