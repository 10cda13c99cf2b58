#pragma once

// The container entries the sharing screens read: every link (live from the database), one
// notebook's link, its members (fetched again every 10 seconds while shown), its change
// history, the notebooks registered on the account, who is present in a notebook, and the two
// ports the shell fills: the saver of the sharing name and the opener of "Notebooks from your
// devices".

#include "app/sync/shared_notebook_repository.h"
#include "app/sync/sharing_members.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace brivane {

inline constexpr std::chrono::milliseconds kSharedMembersRefreshInterval{10000};

extern const StreamProvider<QList<SharedLink>> sharedLinksProvider;
// None also while the links are not read yet.
extern const Family<Provider<std::optional<SharedLink>>, QString> sharedLinkForProvider;

// What a member request is made with: the members and the history are fetched again only when
// one of these changes, never for a new rev, name or sync result.
struct SharedLinkAccess {
    QString notebookId;
    QString memberId;
    QString token;
    SharedRole role = SharedRole::viewer;
    bool operator==(const SharedLinkAccess&) const = default;
};
extern const Family<Provider<std::optional<SharedLinkAccess>>, QString> sharedLinkAccessProvider;

// Empty without a request while the notebook has no link.
extern const Family<FutureProvider<QList<SharedMember>>, QString> sharedMembersProvider;
extern const Family<FutureProvider<QList<SharedHistoryEntry>>, QString> sharedHistoryProvider;
// None while the account has no session.
extern const FutureProvider<std::optional<QList<MySharedNotebook>>> mySharedNotebooksProvider;
// The names of the members present in the notebook, from the puller.
extern const Family<StreamProvider<QStringList>, QString> presentMembersProvider;
// The notebook's comments of members not blocked here, oldest first.
extern const Family<StreamProvider<QList<SharedComment>>, QString> sharedCommentsProvider;
// The page numbers of a notebook on this device.
extern const Family<StreamProvider<QHash<QString, int>>, QString> sharedPageNumbersProvider;

// Stores a new sharing name (the profile name); does nothing unless the shell supplies it.
using SharingNameSaver = std::function<QCoro::Task<>(QString name)>;
inline const Provider<SharingNameSaver> sharingNameSaverProvider{
    [](Ref&) { return SharingNameSaver([](QString) -> QCoro::Task<> { co_return; }); }, KeepAlive::yes,
    "sharingNameSaver"};

// Writes "sharing.presence"; nothing is stored unless the shell supplies it.
using PresenceStore = std::function<QCoro::Task<>(bool on)>;
inline const Provider<PresenceStore> presenceStoreProvider{
    [](Ref&) { return PresenceStore([](bool) -> QCoro::Task<> { co_return; }); }, KeepAlive::yes, "presenceStore"};

} // namespace brivane
