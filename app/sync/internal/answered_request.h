#pragma once

// The one exchange both sync clients make with the server: send, wait within the two bounds,
// keep the reply only when an HTTP answer came.

#include "app/core/http_reply.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

#include <chrono>
#include <optional>

namespace brivane {

struct AnsweredRequest {
    ReplyHandle reply; // finished, its body unread
    int status = 0;
};

// None when no answer came: the client was destroyed meanwhile, a bound passed (the reply is
// then aborted), or the transport failed. Each client names that its own "offline".
QCoro::Task<std::optional<AnsweredRequest>> sendAnsweredRequest(HttpClient& http, HttpRequest request,
                                                                std::chrono::milliseconds connectLimit,
                                                                QDeadlineTimer whole);

} // namespace brivane
