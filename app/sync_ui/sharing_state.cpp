/*
 * Narrows one live list of links step by step to the requests made with them. The list yields one
 * notebook's link, the link yields the four fields a request needs, and the member and history
 * fetches watch only that smallest value and the client. Comments and page numbers stream from the
 * repository, and presence comes from the puller. The members entry alone schedules its own rerun
 * with a timer.
 */
#include "app/sync_ui/sharing_state.h"

#include "app/base/app_state.h"
#include "app/sync/sync_providers.h"

#include <QTimer>

#include <memory>

namespace brivane {

namespace {

// Runs the value's body again after the interval, unless the run ended first.
void rerunAfter(Ref& ref, std::chrono::milliseconds interval)
{
    // The dispose callback below shares this timer and so keeps it alive after the function
    // returns.
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    Ref self = ref;
    // The lambda owns its copy of the ref, since the reference passed in may be gone when the
    // timer fires. An entry no longer mounted is left alone.
    QObject::connect(timer.get(), &QTimer::timeout, [self]() mutable {
        if (self.mounted())
            self.invalidateSelf();
    });
    timer->start(interval);
    ref.onDispose([timer] { timer->stop(); });
}

// Fills only the four fields the access carries; everything else in the link keeps its default, so
// the result serves a request but says nothing about the name, rev or last error.
SharedLink linkOf(const SharedLinkAccess& access)
{
    SharedLink link;
    link.notebookId = access.notebookId;
    link.memberId = access.memberId;
    link.token = access.token;
    link.role = access.role;
    return link;
}

} // namespace

const StreamProvider<QList<SharedLink>> sharedLinksProvider{
    [](Ref& ref) { return ref.watch(sharedNotebookRepositoryProvider)->watchSharedLinks(); }, KeepAlive::yes,
    "sharedLinks"};

const Family<Provider<std::optional<SharedLink>>, QString> sharedLinkForProvider{
    [](Ref& ref, const QString& notebookId) -> std::optional<SharedLink> {
        // A list still loading and a list without this notebook both fall through to the same
        // empty answer.
        const std::optional<QList<SharedLink>> links = ref.watch(sharedLinksProvider).valueOrNull();
        if (links)
            for (const SharedLink& link : *links)
                if (link.notebookId == notebookId)
                    return link;
        return std::nullopt;
    },
    KeepAlive::no, "sharedLinkFor"};

const Family<Provider<std::optional<SharedLinkAccess>>, QString> sharedLinkAccessProvider{
    [](Ref& ref, const QString& notebookId) -> std::optional<SharedLinkAccess> {
        // Copying the link into the smaller type drops what a sync changes: a rev going from 3 to
        // 4 gives an access equal to the one before.
        const std::optional<SharedLink> link = ref.watch(sharedLinkForProvider(notebookId));
        if (!link)
            return std::nullopt;
        return SharedLinkAccess{link->notebookId, link->memberId, link->token, link->role};
    },
    KeepAlive::no, "sharedLinkAccess"};

const Family<FutureProvider<QList<SharedMember>>, QString> sharedMembersProvider{
    [](Ref ref, QString notebookId) -> QCoro::Task<QList<SharedMember>> {
        const std::optional<SharedLinkAccess> access = ref.watch(sharedLinkAccessProvider(notebookId));
        if (!access)
            co_return QList<SharedMember>();
        const std::shared_ptr<SharedNotebookClient> client = ref.watch(sharedNotebookClientProvider);
        // Scheduled before the request, so that a failed load is tried again too.
        rerunAfter(ref, kSharedMembersRefreshInterval);
        // The fetch is handed the object behind the pointer, so the local shared pointer has to
        // stay in this coroutine until the await is over.
        auto fetching = fetchSharedMembers(*client, linkOf(*access));
        co_return co_await fetching;
    },
    KeepAlive::no, "sharedMembers"};

// Built like the members entry but without the timer, so an open history does not refresh by
// itself.
const Family<FutureProvider<QList<SharedHistoryEntry>>, QString> sharedHistoryProvider{
    [](Ref ref, QString notebookId) -> QCoro::Task<QList<SharedHistoryEntry>> {
        const std::optional<SharedLinkAccess> access = ref.watch(sharedLinkAccessProvider(notebookId));
        if (!access)
            co_return QList<SharedHistoryEntry>();
        const std::shared_ptr<SharedNotebookClient> client = ref.watch(sharedNotebookClientProvider);
        auto fetching = fetchSharedHistory(*client, linkOf(*access));
        co_return co_await fetching;
    },
    KeepAlive::no, "sharedHistory"};

const FutureProvider<std::optional<QList<MySharedNotebook>>> mySharedNotebooksProvider{
    [](Ref ref) -> QCoro::Task<std::optional<QList<MySharedNotebook>>> {
        const std::shared_ptr<SharedNotebookClient> client = ref.watch(sharedNotebookClientProvider);
        auto fetching = fetchMySharedNotebooks(*client);
        co_return co_await fetching;
    },
    KeepAlive::no, "mySharedNotebooks"};

const Family<StreamProvider<QStringList>, QString> presentMembersProvider{
    [](Ref& ref, const QString& notebookId) {
        // Only a weak pointer goes into the stream, so a listener left over does not keep the
        // puller alive.
        const std::weak_ptr<SharedNotebookPuller> weak = ref.watch(sharedNotebookPullerProvider);
        return Stream<QStringList>([weak, notebookId](StreamSink<QStringList> sink) {
            const auto puller = weak.lock();
            if (!puller) {
                sink.close();
                return std::function<void()>();
            }
            // The present names go out first; otherwise a new listener would see nothing until
            // someone came or went.
            sink.add(puller->presentMembers(notebookId));
            auto subscription = std::make_shared<StreamSubscription>(
                puller->presenceChanges().listen([weak, notebookId, sink](const QString& changed) {
                    if (changed != notebookId)
                        return;
                    const auto p = weak.lock();
                    // If the puller has gone in the meantime, nobody counts as present.
                    sink.add(p ? p->presentMembers(notebookId) : QStringList());
                }));
            return std::function<void()>([subscription] { subscription->cancel(); });
        });
    },
    KeepAlive::no, "presentMembers"};

const Family<StreamProvider<QHash<QString, int>>, QString> sharedPageNumbersProvider{
    [](Ref& ref, const QString& notebookId) {
        return ref.watch(sharedNotebookRepositoryProvider)->watchPageNumbers(notebookId);
    },
    KeepAlive::no, "sharedPageNumbers"};

const Family<StreamProvider<QList<SharedComment>>, QString> sharedCommentsProvider{
    [](Ref& ref, const QString& notebookId) {
        return ref.watch(sharedNotebookRepositoryProvider)->watchSharedComments(notebookId);
    },
    KeepAlive::no, "sharedComments"};

} // namespace brivane
