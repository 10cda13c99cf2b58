/*
 * Sends one request and passes the reply on only if a status arrived in time and the transport
 * held.
 */
#include "app/sync/internal/answered_request.h"

#include "app/core/bounded_exchange.h"

#include <QPointer>

#include <utility>

namespace brivane {

QCoro::Task<std::optional<AnsweredRequest>>
sendAnsweredRequest(HttpClient& http, HttpRequest request, std::chrono::milliseconds connectLimit, QDeadlineTimer whole)
{
    HttpReply* raw = http.send(request);
    ReplyHandle reply(raw);
    // The reply can vanish while the coroutine is suspended. This pointer then turns null, and the
    // handle must let go or it would delete the reply a second time.
    const QPointer<HttpReply> alive(raw);
    ReplyWatch watch(raw);
    auto exchanging = awaitBoundedExchange(watch, alive, connectLimit, whole);
    const bool inTime = co_await exchanging;
    if (!alive) {
        (void)reply.release(); // destroyed with the client
        co_return std::nullopt;
    }
    if (!inTime || watch.timedOut())
        co_return std::nullopt;
    const std::optional<int> status = raw->status();
    if (!status || isTransportFailure(raw->failure()))
        co_return std::nullopt;
    co_return AnsweredRequest{std::move(reply), *status};
}

} // namespace brivane
