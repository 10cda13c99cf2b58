#pragma once

// What a member of a shared notebook asks the server beyond syncing: who is in it, their roles,
// invite codes, leaving or deleting it, reports, its change history, and the notebooks an owner
// registered on the account so that their other devices open them without a code. Every call
// goes through the shared client; a refusal arrives as a SharingException, an answer that does
// not read as described as a SharedAnswerError.
//
//   QList<SharedMember> members = co_await fetchSharedMembers(client, link);

#include "app/sync/shared_notebook_client.h"
#include "app/sync/sharing_types.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brivane {

struct SharedMember {
    QString id;
    QString name;
    SharedRole role = SharedRole::viewer;
    bool you = false;    // only for the JSON value true
    bool online = false; // only for the JSON value true

    bool operator==(const SharedMember&) const = default;
};

struct SharedInvite {
    QString code;
    QDateTime expiresAt; // local time
};

struct SharedHistoryEntry {
    std::optional<QString> name; // none: the member has left
    std::optional<QString> pageId;
    QString kind; // "stroke", "text", "page", "comment"; anything else is a title change
    QDateTime at; // local time
    qint64 count = 0;
};

struct MySharedNotebook {
    QString id;
    QString title;

    bool operator==(const MySharedNotebook&) const = default;
};

// {members: [...]}: entries that are not objects are skipped; one without a text "id" or "name"
// fails the whole answer.
QList<SharedMember> sharedMembersFromJson(const SharedJson& answer);
SharedInvite sharedInviteFromJson(const SharedJson& answer);
// {items: [...]} in the server's order; "at" is milliseconds since the epoch.
QList<SharedHistoryEntry> sharedHistoryFromJson(const SharedJson& answer);
// {notebooks: [...]}: only objects whose "id" and "title" are texts, and whose id is a valid
// shared id (it is joined and stored later), in the server's order.
QList<MySharedNotebook> mySharedNotebooksFromJson(const SharedJson& answer);

QCoro::Task<QList<SharedMember>> fetchSharedMembers(SharedNotebookClient& client, SharedLink link);
// `role` is editor or viewer.
QCoro::Task<> setSharedMemberRole(SharedNotebookClient& client, SharedLink link, QString memberId, SharedRole role);
QCoro::Task<> removeSharedMember(SharedNotebookClient& client, SharedLink link, QString memberId);
QCoro::Task<SharedInvite> createSharedInvite(SharedNotebookClient& client, SharedLink link, SharedRole role);
QCoro::Task<> cancelSharedInvites(SharedNotebookClient& client, SharedLink link);
QCoro::Task<> deleteSharedNotebook(SharedNotebookClient& client, SharedLink link);
// The body's keys in this order: reason, memberId, commentId (when given), details (when given
// and not empty).
QCoro::Task<> reportSharedContent(SharedNotebookClient& client, SharedLink link, QString reason, QString memberId,
                                  std::optional<QString> commentId, std::optional<QString> details);
QCoro::Task<QList<SharedHistoryEntry>> fetchSharedHistory(SharedNotebookClient& client, SharedLink link);

// None, without a request, while the account has no session.
QCoro::Task<std::optional<QList<MySharedNotebook>>> fetchMySharedNotebooks(SharedNotebookClient& client);
QCoro::Task<JoinedSharedNotebook> joinMySharedNotebook(SharedNotebookClient& client, QString id);
QCoro::Task<> setOnYourDevices(SharedNotebookClient& client, SharedLink link, bool on);

} // namespace brivane
