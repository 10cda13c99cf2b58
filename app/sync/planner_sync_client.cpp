/*
 * Pulls, pushes and deletes planner changes over HTTP and turns every unusable answer into a
 * PlannerSyncException. All three operations pass through plannerSyncRequest, which gets the
 * session, then the token, sends the request and returns nothing but a JSON object from a 200
 * answer. Building and reading the JSON bodies is kept in free functions that need no client or
 * network.
 */
#include "app/sync/planner_sync_client.h"

#include "app/core/http_reply.h"
#include "app/sync/internal/answered_request.h"
#include "app/sync/shared_change.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <utility>

namespace brivane {

namespace {

// Null means the key is absent; a key holding JSON null still gives a pointer, so callers check
// the type as well. The pointer refers into the object and is valid only while that lives
// unchanged.
const RowJson* member(const RowJson& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A JSON integer that fits 64 bits; 5.0 is not one.
std::optional<qint64> integerMember(const RowJson& object, const char* key)
{
    const RowJson* value = member(object, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // A larger unsigned value would turn negative in the conversion: 9223372036854775808 gives
    // none, 9223372036854775807 still fits.
    if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value->get<qint64>();
}

std::optional<QString> textMember(const RowJson& object, const char* key)
{
    const RowJson* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

QString plannerSyncFailureText(PlannerSyncFailure failure)
{
    switch (failure) {
    case PlannerSyncFailure::offline:
        return QStringLiteral("PlannerSyncFailure.offline");
    case PlannerSyncFailure::signedOut:
        return QStringLiteral("PlannerSyncFailure.signedOut");
    case PlannerSyncFailure::rejected:
        return QStringLiteral("PlannerSyncFailure.rejected");
    }
    // Reached only by a value outside the enumerators. Without a default case, the compiler can
    // warn when a new one is not handled.
    return QString();
}

// A rejected 500 reads "PlannerSyncException(PlannerSyncFailure.rejected 500)". The base is built
// before the members, so the detail is still whole when the message copies it and is moved only
// afterwards.
PlannerSyncException::PlannerSyncException(PlannerSyncFailure failure, QString detail)
    : std::runtime_error(
          (QStringLiteral("PlannerSyncException(") + plannerSyncFailureText(failure) + QLatin1Char(' ') + detail + u')')
              .toStdString())
    , failure_(failure)
    , detail_(std::move(detail))
{
}

QString PlannerSyncException::text() const
{
    return QString::fromStdString(what());
}

// Strict about the page, lenient about its items: without an integer rev and an items array it
// throws, while an item lacking a proper entity, id or deleted flag is skipped and the others are
// kept.
PlannerChangesPage plannerChangesPageFromJson(const RowJson& answer)
{
    const std::optional<qint64> rev = integerMember(answer, "rev");
    const RowJson* items = member(answer, "items");
    if (!rev || !items || !items->is_array())
        throw PlannerSyncException(PlannerSyncFailure::rejected, QStringLiteral("pull"));
    PlannerChangesPage page;
    page.rev = *rev;
    // Optional: a missing value or one that is not a boolean, such as 1, counts as false.
    const RowJson* more = member(answer, "more");
    page.more = more && more->is_boolean() && more->get<bool>();
    for (const RowJson& item : *items) {
        if (!item.is_object())
            continue;
        const std::optional<QString> entity = textMember(item, "entity");
        const std::optional<QString> id = textMember(item, "id");
        const RowJson* deleted = member(item, "deleted");
        if (!entity || !id || !deleted || !deleted->is_boolean())
            continue;
        PlannerChange change;
        change.entity = *entity;
        change.id = *id;
        change.deleted = deleted->get<bool>();
        const RowJson* mine = member(item, "mine");
        change.mine = mine && mine->is_boolean() && mine->get<bool>();
        if (const RowJson* payload = member(item, "payload"); payload && payload->is_object())
            change.payload = *payload;
        page.changes.append(std::move(change));
    }
    return page;
}

// Keeps the order of the ops. A delete carries no payload, and an upsert without one sends an
// empty object. An empty list gives {"ops":[]}.
RowJson plannerPushBody(const QList<PlannerOp>& ops)
{
    RowJson list = RowJson::array();
    for (const PlannerOp& op : ops) {
        RowJson item = RowJson::object();
        item["entity"] = op.entity.toStdString();
        item["id"] = op.id.toStdString();
        item["op"] = op.isDelete ? "delete" : "upsert";
        if (!op.isDelete)
            item["payload"] = op.payload.value_or(RowJson::object());
        list.push_back(std::move(item));
    }
    RowJson body = RowJson::object();
    body["ops"] = std::move(list);
    return body;
}

PlannerSyncClient::PlannerSyncClient(PlannerClientSettings settings)
    : settings_(std::move(settings))
    , http_(std::make_unique<HttpClient>())
{
}

PlannerSyncClient::~PlannerSyncClient() = default;

// Destroys the HTTP client, so a request still waiting for its reply ends as offline. Calling it
// again does nothing.
void PlannerSyncClient::close()
{
    http_.reset();
}

// The parameters are taken by value because they are used after suspension points, when a caller's
// temporaries may be gone.
QCoro::Task<RowJson> PlannerSyncClient::plannerSyncRequest(QByteArray method, QString path, std::optional<RowJson> body)
{
    if (!isConfigured())
        throw PlannerSyncException(PlannerSyncFailure::offline, QStringLiteral("config"));
    std::optional<QString> session;
    // With no session callback set, the request fails as signed out, just as when the callback
    // yields none.
    if (settings_.session) {
        auto asking = settings_.session();
        session = co_await asking;
    }
    if (!session)
        throw PlannerSyncException(PlannerSyncFailure::signedOut);
    auto tokenTask = settings_.token();
    const QString token = co_await tokenTask;
    // Must come after both waits, since close() may have run during either of them.
    if (!http_)
        throw PlannerSyncException(PlannerSyncFailure::offline);

    // The clock starts here, so time spent getting the session and token does not count against
    // the request limit.
    const QDeadlineTimer whole(settings_.requestLimit, Qt::PreciseTimer);
    HttpRequest request{QUrl(settings_.baseUrl + path)};
    request.method = method;
    request.headers.append({"authorization", (QStringLiteral("Bearer ") + token).toUtf8()});
    request.headers.append({"x-brivane-session", session->toUtf8()});
    if (body) {
        request.headers.append({"content-type", QByteArray("application/json; charset=utf-8")});
        request.body = QByteArray::fromStdString(body->dump());
    }
    auto sending = sendAnsweredRequest(*http_, std::move(request), settings_.connectLimit, whole);
    const std::optional<AnsweredRequest> answered = co_await sending;
    if (!answered)
        throw PlannerSyncException(PlannerSyncFailure::offline);
    const int status = answered->status;
    const QString text = decodeUtf8Strictly(answered->reply->readAll());
    // Tested before the body is parsed, so a 401 with an empty or unreadable body still means
    // signed out.
    if (status == 401)
        throw PlannerSyncException(PlannerSyncFailure::signedOut);
    // An empty body becomes a discarded value, which is no object, so even a 200 without content
    // is rejected, with "200" as the detail.
    const RowJson parsed = text.isEmpty() ? RowJson(RowJson::value_t::discarded) : parseSharedJson(text.toStdString());
    if (status != 200 || !parsed.is_object())
        throw PlannerSyncException(PlannerSyncFailure::rejected, QString::number(status));
    co_return parsed;
}

QCoro::Task<PlannerChangesPage> PlannerSyncClient::pullPlannerChanges(qint64 since)
{
    auto request = plannerSyncRequest("GET", QStringLiteral("/v1/planner/changes?since=") + QString::number(since));
    const RowJson answer = co_await request;
    co_return plannerChangesPageFromJson(answer);
}

// Returns the rev from the answer. The "rev" failure comes after a 200, so it does not prove that
// the server left the ops unapplied.
QCoro::Task<qint64> PlannerSyncClient::pushPlannerChanges(QList<PlannerOp> ops)
{
    auto request = plannerSyncRequest("POST", QStringLiteral("/v1/planner/changes"), plannerPushBody(ops));
    const RowJson answer = co_await request;
    const std::optional<qint64> rev = integerMember(answer, "rev");
    if (!rev)
        throw PlannerSyncException(PlannerSyncFailure::rejected, QStringLiteral("rev"));
    co_return *rev;
}

// The answer's content is ignored, but it must still be a 200 with a JSON object; a 204 without a
// body would throw as rejected.
QCoro::Task<> PlannerSyncClient::deletePlannerServerCopy()
{
    auto request = plannerSyncRequest("DELETE", QStringLiteral("/v1/planner/changes"));
    co_await request;
}

} // namespace brivane
