#pragma once

// The two bounds of one request to a server, shared by the clients that send one request and
// read its whole answer.

#include "app/core/http_reply.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QPointer>

#include <chrono>

namespace brivane {

// What is left of `deadline`, never below zero.
std::chrono::milliseconds remaining(const QDeadlineTimer& deadline);

// The request must go out within `connectLimit` (a server that takes the connection and never
// reads is as unreachable as one that refuses it), and the reply must finish before `whole`.
// False, with the reply aborted, when a bound passed first. A reply destroyed meanwhile ends the
// waits; the caller checks its own pointer to it.
QCoro::Task<bool> awaitBoundedExchange(ReplyWatch& watch, QPointer<HttpReply> alive,
                                       std::chrono::milliseconds connectLimit, QDeadlineTimer whole);

} // namespace brivane
