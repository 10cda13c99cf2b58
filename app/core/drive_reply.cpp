/*
 * Reads error reasons out of Drive answers, compares origins, and waits for a reply in stages.
 * Each wait leaves the abort to ReplyWatch and turns a missed limit into ReplyNetworkError; the
 * head wait comes before the body wait.
 */
#include "app/core/drive_reply.h"

#include "app/core/json_text.h"

namespace brivane {

namespace {

std::optional<QString> stringMember(const nlohmann::ordered_json& json, const char* key)
{
    const nlohmann::ordered_json* value = jsonMember(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return jsonString(*value);
}

} // namespace

std::optional<QString> driveErrorReason(const QString& body)
{
    const nlohmann::ordered_json answer = tryDecodeJsonObject(body);
    const nlohmann::ordered_json* error = jsonMember(answer, "error");
    if (!error || !error->is_object())
        return std::nullopt;
    const nlohmann::ordered_json* errors = jsonMember(*error, "errors");
    if (errors && errors->is_array() && !errors->empty()) {
        // A first entry without a text reason falls through to the status below.
        if (std::optional<QString> reason = stringMember(errors->front(), "reason"))
            return reason;
    }
    return stringMember(*error, "status");
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const int defaultPort = a.scheme() == QStringLiteral("https") ? 443 : 80;
    return a.isValid() && b.isValid() && a.scheme() == b.scheme() && a.host() == b.host() &&
        a.port(defaultPort) == b.port(defaultPort);
}

QCoro::Task<> awaitReplyHead(ReplyWatch& watch, HttpReply* reply, std::chrono::milliseconds connectLimit,
                             std::chrono::milliseconds responseLimit)
{
    auto connecting = watch.waitUntil([&watch] { return watch.connected(); }, connectLimit);
    if (!co_await connecting)
        throw ReplyNetworkError(QStringLiteral("TimeoutError"));
    auto heading = watch.waitUntil([&watch] { return watch.hasHead(); }, responseLimit);
    if (!co_await heading)
        throw ReplyNetworkError(QStringLiteral("TimeoutError"));
    // The wait also ends well when the reply finishes early, so a head is not certain yet.
    if (!watch.hasHead())
        finishedStatus(watch, reply); // finished without an answer: throws its error
}

QCoro::Task<QString> awaitReplyBodyText(ReplyWatch& watch, HttpReply* reply, std::chrono::milliseconds limit)
{
    // The condition never holds, so only the reply's end or the limit stops the wait. Its result
    // can be dropped because finishedStatus throws after a time-out; an HTTP error status does not
    // throw, so that answer's body is returned too.
    auto reading = watch.waitUntil([] { return false; }, limit);
    co_await reading;
    finishedStatus(watch, reply);
    co_return decodeUtf8Strictly(reply->readAll());
}

} // namespace brivane
