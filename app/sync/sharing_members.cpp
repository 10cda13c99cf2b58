/*
 * Turns sharing actions into HTTP requests and their JSON answers into plain structs. Most calls
 * authorize with the notebook's link and put its id into the path; those under /v1/shared/mine go
 * through the client's account requests instead. Each coroutine builds its path and body, awaits
 * the client, and hands any answer it needs to a parser that can also be used without a client.
 * The client is held by reference and must outlive the task, while links and texts are taken by
 * value and so survive the waits.
 */
#include "app/sync/sharing_members.h"

#include <stdexcept>
#include <string>

namespace brivane {

namespace {

// Ids are joined into paths without any escaping, so a malformed one has to stop here, before a
// request is made. Inside the coroutines the exception reaches the caller when the task is
// awaited.
QString checkedId(const QString& id, const char* what)
{
    if (!isValidSharedId(QStringView(id)))
        throw std::invalid_argument(std::string(what) + " is not a valid shared id");
    return id;
}

QString notebookPath(const SharedLink& link)
{
    return QStringLiteral("/v1/shared/") + checkedId(link.notebookId, "notebookId");
}

// The result refers into `answer`, which must stay alive while the list is walked. An empty list
// is accepted; a missing key or another type throws.
const SharedJson& requiredList(const SharedJson& answer, const char* key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_array())
        throw SharedAnswerError(std::string("\"") + key + "\" is not a list");
    return *found;
}

// A missing key, a null and a value of another type all give none, whereas an empty string is
// returned as a text.
std::optional<QString> optionalText(const SharedJson& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

QString requiredText(const SharedJson& object, const char* key)
{
    std::optional<QString> text = optionalText(object, key);
    if (!text)
        throw SharedAnswerError(std::string("\"") + key + "\" is not a text");
    return *text;
}

// A number 1 or the text "true" counts as false, as does a missing key.
bool exactlyTrue(const SharedJson& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

QDateTime localFromMillis(qint64 millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis).toLocalTime();
}

} // namespace

// Entries that are not objects are skipped, but an object without a text id or name throws and
// discards the whole list. The flags are lenient: a missing "you" or "online" just reads as false.
QList<SharedMember> sharedMembersFromJson(const SharedJson& answer)
{
    QList<SharedMember> members;
    for (const SharedJson& entry : requiredList(answer, "members")) {
        if (!entry.is_object())
            continue;
        SharedMember member;
        member.id = requiredText(entry, "id");
        member.name = requiredText(entry, "name");
        member.role = parseSharedRole(optionalText(entry, "role"));
        member.you = exactlyTrue(entry, "you");
        member.online = exactlyTrue(entry, "online");
        members.append(std::move(member));
    }
    return members;
}

SharedInvite sharedInviteFromJson(const SharedJson& answer)
{
    SharedInvite invite;
    invite.code = requiredText(answer, "code");
    // The expiry arrives as milliseconds since the epoch and is kept in local time, so 0 would be
    // midnight UTC on 1 January 1970, shown in the device's zone.
    invite.expiresAt = localFromMillis(sharedRevision(answer, "expiresAt"));
    return invite;
}

QList<SharedHistoryEntry> sharedHistoryFromJson(const SharedJson& answer)
{
    QList<SharedHistoryEntry> entries;
    for (const SharedJson& item : requiredList(answer, "items")) {
        if (!item.is_object())
            continue;
        SharedHistoryEntry entry;
        entry.kind = requiredText(item, "kind");
        entry.at = localFromMillis(sharedRevision(item, "at"));
        entry.count = sharedRevision(item, "count");
        // Unlike the kind, the name and page id may be absent; they then stay empty instead of
        // failing the list.
        entry.name = optionalText(item, "name");
        entry.pageId = optionalText(item, "pageId");
        entries.append(std::move(entry));
    }
    return entries;
}

// More forgiving than the member and history parsers: an entry with a missing text or an invalid
// id is dropped and the others are kept. The id is checked already here because
// joinMySharedNotebook() throws for an invalid one.
QList<MySharedNotebook> mySharedNotebooksFromJson(const SharedJson& answer)
{
    QList<MySharedNotebook> notebooks;
    for (const SharedJson& entry : requiredList(answer, "notebooks")) {
        if (!entry.is_object())
            continue;
        const std::optional<QString> id = optionalText(entry, "id");
        const std::optional<QString> title = optionalText(entry, "title");
        if (!id || !title || !isValidSharedId(QStringView(*id)))
            continue;
        notebooks.append({*id, *title});
    }
    return notebooks;
}

QCoro::Task<QList<SharedMember>> fetchSharedMembers(SharedNotebookClient& client, SharedLink link)
{
    // The link is used twice, for the path and for the authorization, so both always belong to the
    // same notebook.
    auto request =
        client.sharedJsonRequest("GET", notebookPath(link) + QStringLiteral("/members"), sharedAuthorization(link));
    const SharedJson answer = co_await request;
    co_return sharedMembersFromJson(answer);
}

// For notebook N and member M this sends PATCH /v1/shared/N/members/M with the role's name as the
// body. Both ids are checked before anything is sent, and the answer's content is ignored.
QCoro::Task<> setSharedMemberRole(SharedNotebookClient& client, SharedLink link, QString memberId, SharedRole role)
{
    SharedJson body = SharedJson::object();
    body["role"] = sharedRoleName(role).toStdString();
    auto request = client.sharedJsonRequest(
        "PATCH", notebookPath(link) + QStringLiteral("/members/") + checkedId(memberId, "memberId"),
        sharedAuthorization(link), std::nullopt, std::move(body));
    co_await request;
}

QCoro::Task<> removeSharedMember(SharedNotebookClient& client, SharedLink link, QString memberId)
{
    auto request = client.sharedJsonRequest(
        "DELETE", notebookPath(link) + QStringLiteral("/members/") + checkedId(memberId, "memberId"),
        sharedAuthorization(link));
    co_await request;
}

QCoro::Task<SharedInvite> createSharedInvite(SharedNotebookClient& client, SharedLink link, SharedRole role)
{
    SharedJson body = SharedJson::object();
    body["role"] = sharedRoleName(role).toStdString();
    auto request = client.sharedJsonRequest("POST", notebookPath(link) + QStringLiteral("/invites"),
                                            sharedAuthorization(link), std::nullopt, std::move(body));
    const SharedJson answer = co_await request;
    co_return sharedInviteFromJson(answer);
}

// No invite code is named: the request addresses the notebook's invites as a whole, on the same
// path that createSharedInvite() posts to.
QCoro::Task<> cancelSharedInvites(SharedNotebookClient& client, SharedLink link)
{
    auto request =
        client.sharedJsonRequest("DELETE", notebookPath(link) + QStringLiteral("/invites"), sharedAuthorization(link));
    co_await request;
}

// Sends the request only; the local link and pages are not touched here, so the caller has to deal
// with them.
QCoro::Task<> deleteSharedNotebook(SharedNotebookClient& client, SharedLink link)
{
    auto request = client.sharedJsonRequest("DELETE", notebookPath(link), sharedAuthorization(link));
    co_await request;
}

// The member id goes into the body, not the path, and is therefore not passed through checkedId().
// A comment id is sent whenever one is given, while empty details are left out just like missing
// ones.
QCoro::Task<> reportSharedContent(SharedNotebookClient& client, SharedLink link, QString reason, QString memberId,
                                  std::optional<QString> commentId, std::optional<QString> details)
{
    SharedJson body = SharedJson::object();
    body["reason"] = reason.toStdString();
    body["memberId"] = memberId.toStdString();
    if (commentId)
        body["commentId"] = commentId->toStdString();
    if (details && !details->isEmpty())
        body["details"] = details->toStdString();
    auto request = client.sharedJsonRequest("POST", notebookPath(link) + QStringLiteral("/reports"),
                                            sharedAuthorization(link), std::nullopt, std::move(body));
    co_await request;
}

QCoro::Task<QList<SharedHistoryEntry>> fetchSharedHistory(SharedNotebookClient& client, SharedLink link)
{
    auto request =
        client.sharedJsonRequest("GET", notebookPath(link) + QStringLiteral("/history"), sharedAuthorization(link));
    const SharedJson answer = co_await request;
    co_return sharedHistoryFromJson(answer);
}

// None means that there is no account session, and no list is requested then; an empty list means
// that the account was asked and no usable entry came back. Callers need to keep the two apart.
QCoro::Task<std::optional<QList<MySharedNotebook>>> fetchMySharedNotebooks(SharedNotebookClient& client)
{
    auto sessionTask = client.accountSession();
    const std::optional<QString> session = co_await sessionTask;
    if (!session)
        co_return std::nullopt;
    auto request = client.accountJsonRequest("GET", QStringLiteral("/v1/shared/mine"));
    const SharedJson answer = co_await request;
    co_return mySharedNotebooksFromJson(answer);
}

QCoro::Task<JoinedSharedNotebook> joinMySharedNotebook(SharedNotebookClient& client, QString id)
{
    SharedJson body = SharedJson::object();
    // This id travels in the body, yet it is checked as well, so an invalid one throws before any
    // request.
    body["id"] = checkedId(id, "id").toStdString();
    auto request = client.accountJsonRequest("POST", QStringLiteral("/v1/shared/mine/join"), std::move(body));
    const SharedJson answer = co_await request;
    co_return joinedFromAnswer(answer, QString());
}

// Switching on and off send the same body and differ only in the path. An account request is not
// given the link's authorization, so the member id and token travel in the body; keep that body
// out of logs.
QCoro::Task<> setOnYourDevices(SharedNotebookClient& client, SharedLink link, bool on)
{
    SharedJson body = SharedJson::object();
    body["id"] = link.notebookId.toStdString();
    body["memberId"] = link.memberId.toStdString();
    body["token"] = link.token.toStdString();
    auto request = client.accountJsonRequest(
        "POST", on ? QStringLiteral("/v1/shared/mine") : QStringLiteral("/v1/shared/mine/unlink"), std::move(body));
    co_await request;
}

} // namespace brivane
