/*
 * Speaks to the sharing server over HTTP: creating, joining, pulling, pushing, renaming a member
 * and moving assets. Calls with JSON answers go through sharedJsonRequest, which builds on
 * sendSharedRequest; the asset calls use sendSharedRequest directly. Creating and
 * accountJsonRequest authorize with the account token, joining sends no authorization, and the
 * calls on an existing link use the member token kept in that link. Failures arrive as exceptions:
 * SharingException for transport, status and configuration, SharedAnswerError for an answer of the
 * wrong shape, std::invalid_argument for an id unfit for a path.
 */
#include "app/sync/shared_notebook_client.h"

#include "app/core/http_reply.h"
#include "app/sync/internal/answered_request.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace brivane {

namespace {

// Drops parameters and case: "Image/PNG; q=1" becomes "image/png". An empty header still splits
// into one empty part, so first() has something to return.
QString mediaType(const QByteArray& header)
{
    const QByteArray type = header.split(';').first().trimmed().toLower();
    return QString::fromLatin1(type);
}

// Ids go into paths; one that could change the path never leaves the device.
const QString& checkedId(const QString& id, const char* what)
{
    if (!isValidSharedId(QStringView(id)))
        throw std::invalid_argument(std::string(what) + " is not a valid shared id");
    return id;
}

QString notebookPath(const SharedLink& link)
{
    return QStringLiteral("/v1/shared/") + checkedId(link.notebookId, "notebookId");
}

// Both ids are checked, the notebook's inside notebookPath, before any request is built.
QString assetPath(const SharedLink& link, const QString& assetId)
{
    return notebookPath(link) + QStringLiteral("/assets/") + checkedId(assetId, "assetId");
}

QString requiredAnswerText(const SharedJson& answer, const char* key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_string())
        throw SharedAnswerError(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

// Turns a join answer into a link that can be used at once. The id, title, memberId and token are
// required; role and name are optional, and one of the wrong kind is treated as absent.
JoinedSharedNotebook joinedFromAnswer(const SharedJson& answer, const QString& fallbackName)
{
    JoinedSharedNotebook joined;
    joined.id = requiredAnswerText(answer, "id");
    joined.title = requiredAnswerText(answer, "title");
    joined.link.notebookId = joined.id;
    joined.link.memberId = requiredAnswerText(answer, "memberId");
    joined.link.token = requiredAnswerText(answer, "token");
    // Both ids go into request paths, a notebooks row and a link: one that could change a path
    // is the server's fault, and nothing of the answer is kept.
    if (!isValidSharedId(QStringView(joined.id)) || !isValidSharedId(QStringView(joined.link.memberId)))
        throw SharingException(SharingFailure::server);
    std::optional<QString> role;
    if (const auto found = answer.find("role"); found != answer.end() && found->is_string())
        role = QString::fromStdString(found->get<std::string>());
    joined.link.role = parseSharedRole(role);
    joined.link.myName = fallbackName;
    // The answer's name is taken only when the caller's is null, not when it is merely empty. The
    // step after this makes sure that myName is not left null.
    if (const auto found = answer.find("name"); fallbackName.isNull() && found != answer.end() && found->is_string())
        joined.link.myName = QString::fromStdString(found->get<std::string>());
    if (joined.link.myName.isNull())
        joined.link.myName = QLatin1String("");
    return joined;
}

// For notebook nb1 and token t1 this gives "Bearer member:nb1:t1". The notebook id is part of the
// credential, so a link's id and token must stay together.
QString sharedAuthorization(const SharedLink& link)
{
    return QStringLiteral("Bearer member:") + link.notebookId + QLatin1Char(':') + link.token;
}

// Meant for statuses outside 200 to 299, which is when sendSharedRequest calls it. Anything not
// listed, redirects such as 302 included, becomes the general server failure.
SharingFailure sharingFailureForStatus(int status)
{
    switch (status) {
    case 401:
        return SharingFailure::removed;
    case 403:
        return SharingFailure::forbidden;
    case 404:
        return SharingFailure::notFound;
    case 413:
        return SharingFailure::tooLarge;
    case 429:
        return SharingFailure::rateLimit;
    default:
        return SharingFailure::server;
    }
}

SharedNotebookClient::SharedNotebookClient(SharedClientSettings settings)
    : settings_(std::move(settings))
    , http_(std::make_unique<HttpClient>())
{
}

SharedNotebookClient::~SharedNotebookClient() = default;

// Dropping the client marks this object as closed: sendSharedRequest finds http_ empty and reports
// offline for later calls.
void SharedNotebookClient::close()
{
    http_.reset();
}

// The one place where requests leave. Arguments are taken by value because a coroutine may outlive
// the expressions its caller passed. Whatever it returns has a 2xx status, so callers need not
// look at the status themselves.
QCoro::Task<SharedResponse>
SharedNotebookClient::sendSharedRequest(QByteArray method, QString path, std::optional<QString> authorization,
                                        std::optional<QString> session, std::optional<SharedJson> json,
                                        std::optional<QByteArray> bytes, QByteArray contentType)
{
    if (!isConfigured())
        throw SharingException(SharingFailure::notConfigured);
    if (!http_)
        throw SharingException(SharingFailure::offline);
    // Started before the request is built, so connecting, sending and receiving share one limit;
    // the connect limit is handed over separately.
    const QDeadlineTimer whole(settings_.requestLimit, Qt::PreciseTimer);

    HttpRequest request{QUrl(settings_.baseUrl + path)};
    request.method = method;
    if (authorization)
        request.headers.append({"authorization", authorization->toUtf8()});
    if (session)
        request.headers.append({"x-brivane-session", session->toUtf8()});
    // A JSON body wins if both are given, and contentType is used for raw bytes only. With
    // neither, no body and no content-type header are set.
    if (json) {
        request.headers.append({"content-type", QByteArray("application/json; charset=utf-8")});
        request.body = QByteArray::fromStdString(json->dump());
    } else if (bytes) {
        request.headers.append({"content-type", contentType});
        request.body = *bytes;
    }
    auto sending = sendAnsweredRequest(*http_, std::move(request), settings_.connectLimit, whole);
    const std::optional<AnsweredRequest> answered = co_await sending;
    if (!answered)
        throw SharingException(SharingFailure::offline);
    const int status = answered->status;
    // The body of a refused request is not read; the status alone decides the failure, for example
    // 413 becomes tooLarge.
    if (status < 200 || status > 299)
        throw SharingException(sharingFailureForStatus(status));
    SharedResponse response;
    response.status = status;
    response.body = answered->reply->readAll();
    response.contentType = mediaType(answered->reply->rawHeader("content-type"));
    co_return response;
}

// Returns a JSON object or throws, so callers can look up keys without testing the kind first.
QCoro::Task<SharedJson> SharedNotebookClient::sharedJsonRequest(QByteArray method, QString path,
                                                                std::optional<QString> authorization,
                                                                std::optional<QString> session,
                                                                std::optional<SharedJson> json)
{
    auto sending = sendSharedRequest(std::move(method), std::move(path), std::move(authorization), std::move(session),
                                     std::move(json));
    const SharedResponse response = co_await sending;
    // An empty body counts as an empty object. That suits calls that ignore the answer, such as
    // renameSharedMember; those that need a key then fail on the missing key.
    if (response.body.isEmpty())
        co_return SharedJson::object();
    const QString text = decodeUtf8Strictly(response.body);
    SharedJson parsed = parseSharedJson(text.toStdString());
    // The two refusals differ in type: text that is no JSON throws SharedAnswerError, while valid
    // JSON of another kind, such as a list, throws SharingException. A caller handling bad answers
    // has to expect both.
    if (parsed.is_discarded())
        throw SharedAnswerError("the answer is not JSON");
    if (!parsed.is_object())
        throw SharingException(SharingFailure::server);
    co_return parsed;
}

QCoro::Task<SharedLink> SharedNotebookClient::createSharedNotebook(QString name, QString notebookId, QString title)
{
    // sendSharedRequest tests this too, but only after the token and session would have been
    // fetched; testing here avoids asking for them in vain.
    if (!isConfigured())
        throw SharingException(SharingFailure::notConfigured);
    auto tokenTask = settings_.accountToken();
    const QString token = co_await tokenTask;
    std::optional<QString> session;
    // The session source is optional; without one the request simply carries no session header.
    if (settings_.session) {
        auto sessionTask = settings_.session();
        session = co_await sessionTask;
    }
    SharedJson body = SharedJson::object();
    body["id"] = notebookId.toStdString();
    body["title"] = title.toStdString();
    body["name"] = name.toStdString();
    const std::optional<QString> authorization = QStringLiteral("Bearer ") + token;
    auto request = sharedJsonRequest("POST", QStringLiteral("/v1/shared"), authorization, session, std::move(body));
    const SharedJson answer = co_await request;
    SharedLink link;
    // The id and name are the caller's own and the role is set to owner; only the memberId and the
    // token are read from the answer.
    link.notebookId = notebookId;
    link.memberId = requiredAnswerText(answer, "memberId");
    link.token = requiredAnswerText(answer, "token");
    link.role = SharedRole::owner;
    link.myName = name;
    co_return link;
}

// Needs no account: the code in the body stands in for an authorization, and the answer brings the
// member token that later calls use.
QCoro::Task<JoinedSharedNotebook> SharedNotebookClient::joinSharedNotebook(QString code, QString name)
{
    SharedJson body = SharedJson::object();
    body["code"] = code.toStdString();
    body["name"] = name.toStdString();
    auto request =
        sharedJsonRequest("POST", QStringLiteral("/v1/shared/join"), std::nullopt, std::nullopt, std::move(body));
    const SharedJson answer = co_await request;
    co_return joinedFromAnswer(answer, name);
}

QCoro::Task<std::optional<QString>> SharedNotebookClient::accountSession()
{
    if (!settings_.session)
        co_return std::nullopt;
    auto sessionTask = settings_.session();
    co_return co_await sessionTask;
}

// The account counterpart of the link calls: it fetches a token and, where there is a source, a
// session for each request, and keeps neither. The answer is an object, as sharedJsonRequest
// guarantees.
QCoro::Task<SharedJson> SharedNotebookClient::accountJsonRequest(QByteArray method, QString path,
                                                                 std::optional<SharedJson> json)
{
    if (!isConfigured())
        throw SharingException(SharingFailure::notConfigured);
    auto tokenTask = settings_.accountToken();
    const QString token = co_await tokenTask;
    auto sessionTask = accountSession();
    std::optional<QString> session = co_await sessionTask;
    // Named first: g++ 12 may drop a temporary argument of a coroutine too early.
    std::optional<QString> authorization = QStringLiteral("Bearer ") + token;
    auto request = sharedJsonRequest(std::move(method), std::move(path), std::move(authorization), std::move(session),
                                     std::move(json));
    co_return co_await request;
}

// With since 42 and live set, the path for nb1 ends in "nb1/changes?since=42&live=1". A live pull
// runs under the same request limit as every other call, so a server holding it open longer than
// that makes it fail.
QCoro::Task<SharedChangesPage> SharedNotebookClient::pullSharedChanges(SharedLink link, qint64 since, bool live)
{
    QString path = notebookPath(link) + QStringLiteral("/changes?since=") + QString::number(since);
    if (live)
        path += QStringLiteral("&live=1");
    auto request = sharedJsonRequest("GET", std::move(path), sharedAuthorization(link));
    const SharedJson answer = co_await request;
    co_return sharedChangesPageFromJson(answer);
}

QCoro::Task<qint64> SharedNotebookClient::pushSharedChanges(SharedLink link, QList<SharedChange> ops)
{
    // Created as an array explicitly, so that an empty list of ops is sent as [] and not as null.
    SharedJson list = SharedJson::array();
    for (const SharedChange& op : std::as_const(ops)) // shared with the caller's list: never copied
        list.push_back(sharedChangeToJson(op));
    SharedJson body = SharedJson::object();
    body["ops"] = std::move(list);
    auto request = sharedJsonRequest("POST", notebookPath(link) + QStringLiteral("/changes"), sharedAuthorization(link),
                                     std::nullopt, std::move(body));
    const SharedJson answer = co_await request;
    // The answer must carry a numeric "rev"; an empty body has none and throws SharedAnswerError.
    co_return sharedRevision(answer, "rev");
}

QCoro::Task<> SharedNotebookClient::renameSharedMember(SharedLink link, QString name)
{
    SharedJson body = SharedJson::object();
    body["name"] = name.toStdString();
    auto request = sharedJsonRequest("PATCH", notebookPath(link) + QStringLiteral("/me"), sharedAuthorization(link),
                                     std::nullopt, std::move(body));
    co_await request;
}

// Hands back the raw bytes with their media type, bypassing the JSON step; the content is not
// inspected here.
QCoro::Task<SharedResponse> SharedNotebookClient::downloadSharedAsset(SharedLink link, QString assetId)
{
    auto request = sendSharedRequest("GET", assetPath(link, assetId), sharedAuthorization(link));
    co_return co_await request;
}

QCoro::Task<bool> SharedNotebookClient::sharedAssetExists(SharedLink link, QString assetId)
{
    try {
        auto request = sendSharedRequest("HEAD", assetPath(link, assetId), sharedAuthorization(link));
        co_await request;
    } catch (const SharingException& error) {
        // Only a 404 means that the asset is absent. Offline, removed or rate limited says nothing
        // about the asset, so those go on to the caller instead of becoming false.
        if (error.failure() == SharingFailure::notFound)
            co_return false;
        throw;
    }
    co_return true;
}

QCoro::Task<> SharedNotebookClient::uploadSharedAsset(SharedLink link, QString assetId, QByteArray bytes,
                                                      QByteArray contentType)
{
    // The two empty arguments are session and json; json must stay empty, or sendSharedRequest
    // would send it in place of the bytes.
    auto request = sendSharedRequest("PUT", assetPath(link, assetId), sharedAuthorization(link), std::nullopt,
                                     std::nullopt, std::move(bytes), std::move(contentType));
    co_await request;
}

} // namespace brivane
