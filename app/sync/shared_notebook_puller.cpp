/*
 * Runs sync cycles as detached coroutines and lets callers wait for them through shared Cycle
 * objects. startOrJoin starts a cycle or queues a follow-up; runCycle carries it out through
 * runSharedSync, which first empties the outbox in pushOutbox and then pulls in pullIntoNotebook,
 * unless the revisions show that nobody else wrote. The maps of running cycles, follow-ups and
 * flags have no lock, so the calls belong on one thread. Sharing failures end as text on the
 * stored link, while other errors travel through the cycle to its waiters.
 */
#include "app/sync/shared_notebook_puller.h"

#include "platform/async/task_chain.h"

#include <QCoro/QCoroSignal>
#include <QObject>

#include <utility>

namespace brivane {

namespace {

// Says once that a cycle ended, for everyone who waits for it.
class CycleEnd final : public QObject {
    Q_OBJECT
signals:
    // Emitted by Cycle::finish and not repeated for a waiter that comes later; Cycle::done serves
    // that one. Q_OBJECT in a .cpp needs the .moc include at the end of the file.
    void ended();
};

// No payload, a missing key and a value that is not a string all give nullopt.
std::optional<QString> textMember(const std::optional<SharedJson>& payload, const char* key)
{
    if (!payload)
        return std::nullopt;
    const auto found = payload->find(key);
    if (found == payload->end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

struct SharedNotebookPuller::Cycle {
    bool done = false;
    std::exception_ptr error;
    CycleEnd end;

    void finish(std::exception_ptr failure)
    {
        // The result is set before the signal goes out: a waiter resumed by it looks at done and
        // error at once, and would otherwise go back to waiting for a signal that has already
        // passed.
        error = std::move(failure);
        done = true;
        emit end.ended();
    }
};

namespace {

// A template because Cycle is a private type of the puller and cannot be named here. The pointer
// is taken by value, so the cycle outlives the wait.
template <class CyclePtr>
QCoro::Task<> waitFor(CyclePtr cycle, bool rethrow)
{
    // The flag is checked before waiting, as a cycle can be over before anyone waits, for instance
    // when no server is configured and runSharedSync returns at once.
    while (!cycle->done)
        co_await qCoro(&cycle->end, &CycleEnd::ended);
    if (rethrow && cycle->error)
        std::rethrow_exception(cycle->error);
}

} // namespace

SharedNotebookPuller::SharedNotebookPuller(std::shared_ptr<SharedNotebookClient> client,
                                           std::shared_ptr<SharedNotebookRepository> repository,
                                           std::function<bool()> presenceEnabled)
    : client_(std::move(client))
    , repository_(std::move(repository))
    , presenceEnabled_(std::move(presenceEnabled))
{
}

// Running cycles hold a shared pointer to the puller, so this runs only after the last of them let
// go.
SharedNotebookPuller::~SharedNotebookPuller()
{
    dispose();
}

void SharedNotebookPuller::dispose()
{
    if (!pageChanges_.isClosed())
        pageChanges_.close();
}

QCoro::Task<> SharedNotebookPuller::syncSharedNotebookNow(QString notebookId, bool withPresence, bool quiet)
{
    std::shared_ptr<Cycle> cycle = startOrJoin(notebookId, Flags{withPresence, quiet});
    auto waiting = waitFor(cycle, true);
    co_await waiting;
}

std::shared_ptr<SharedNotebookPuller::Cycle> SharedNotebookPuller::startOrJoin(const QString& notebookId, Flags flags)
{
    if (!running_.contains(notebookId)) {
        auto cycle = std::make_shared<Cycle>();
        // The entry goes in before the cycle starts: a task runs up to its first suspension within
        // the call, and runCycle removes the entry at its end. Inserted afterwards, a cycle that
        // finished at once would stay listed as running.
        running_.insert(notebookId, cycle);
        runDetached(runCycle(shared_from_this(), notebookId, flags, cycle));
        return cycle;
    }
    // A waiting {presence true, quiet true} and a new {false, false} give {true, false}: presence
    // is asked for, and the result is recorded even when nothing changed.
    if (const auto stored = followUpFlags_.constFind(notebookId); stored != followUpFlags_.constEnd())
        flags = Flags{stored->withPresence || flags.withPresence, stored->quiet && flags.quiet};
    followUpFlags_.insert(notebookId, flags);
    if (const auto queued = followUps_.constFind(notebookId); queued != followUps_.constEnd())
        return *queued;
    auto followUp = std::make_shared<Cycle>();
    followUps_.insert(notebookId, followUp);
    runDetached(runFollowUp(shared_from_this(), notebookId, running_.value(notebookId), followUp));
    return followUp;
}

QCoro::Task<> SharedNotebookPuller::runCycle(std::shared_ptr<SharedNotebookPuller> self, QString notebookId,
                                             Flags flags, std::shared_ptr<Cycle> cycle)
{
    std::exception_ptr failure;
    try {
        auto sync = self->runSharedSync(notebookId, flags);
        co_await sync;
    } catch (...) {
        failure = std::current_exception();
    }
    // The slot is freed before finish wakes the waiters, so that runFollowUp finds it empty and
    // starts a cycle instead of queuing behind one that is over.
    if (self->running_.value(notebookId) == cycle)
        self->running_.remove(notebookId);
    cycle->finish(failure);
}

QCoro::Task<> SharedNotebookPuller::runFollowUp(std::shared_ptr<SharedNotebookPuller> self, QString notebookId,
                                                std::shared_ptr<Cycle> before, std::shared_ptr<Cycle> followUp)
{
    // An error of the earlier cycle is not rethrown here: it belongs to those who waited for that
    // cycle, and the follow-up runs regardless.
    auto waitingBefore = waitFor(before, false);
    co_await waitingBefore;
    // The follow-up leaves the queue before it calls startOrJoin. If another request took the free
    // slot meanwhile, startOrJoin would otherwise hand back this very follow-up, which would then
    // wait for itself forever.
    self->followUps_.remove(notebookId);
    const Flags flags = self->followUpFlags_.take(notebookId);
    std::shared_ptr<Cycle> next = self->startOrJoin(notebookId, flags);
    auto waitingNext = waitFor(next, false);
    co_await waitingNext;
    followUp->finish(next->error);
}

QCoro::Task<> SharedNotebookPuller::syncAllSharedNotebooks()
{
    auto listing = repository_->listSharedLinks();
    const QList<SharedLink> links = co_await listing;
    std::exception_ptr first;
    for (const SharedLink& link : links) {
        try {
            auto sync = syncSharedNotebookNow(link.notebookId);
            co_await sync;
        } catch (...) {
            // One notebook's error does not keep the rest from syncing; the first is thrown after
            // the last notebook. Sharing failures do not arrive here, as runSharedSync records
            // them on the link.
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

QCoro::Task<> SharedNotebookPuller::syncPendingNotebooks()
{
    auto listing = repository_->notebooksWithPendingChanges();
    const QStringList ids = co_await listing;
    std::exception_ptr first;
    for (const QString& id : ids) {
        try {
            auto sync = syncSharedNotebookNow(id, false, true);
            co_await sync;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void SharedNotebookPuller::setPresentMembers(const QString& notebookId, const QStringList& names)
{
    // A notebook without an entry reads as an empty list, so clearing one where nobody was present
    // announces nothing.
    if (present_.value(notebookId) == names)
        return;
    present_.insert(notebookId, names);
    presenceChanges_.add(notebookId);
}

QCoro::Task<> SharedNotebookPuller::runSharedSync(QString notebookId, Flags flags)
{
    if (!client_->isConfigured())
        co_return;
    auto finding = repository_->findSharedLink(notebookId);
    const std::optional<SharedLink> link = co_await finding;
    if (!link)
        co_return;
    std::optional<SharingFailure> failure;
    try {
        std::optional<qint64> newRev;
        try {
            auto pushing = pushOutbox(*link);
            newRev = co_await pushing;
        } catch (const SharingException& error) {
            if (error.failure() != SharingFailure::forbidden)
                throw;
            failure = error.failure();
        }
        if (failure) {
            // A viewer's edits are refused; what the others did still comes in.
            auto pulling = pullIntoNotebook(*link, flags.withPresence, false);
            co_await pulling;
        } else if (newRev) {
            auto recording = repository_->recordSyncResult(notebookId, std::nullopt, std::nullopt, *newRev);
            co_await recording;
        } else {
            auto pulling = pullIntoNotebook(*link, flags.withPresence, flags.quiet);
            co_await pulling;
        }
    } catch (const SharingException& error) {
        failure = error.failure();
    }
    if (failure) {
        // Comes after the pull, whose own record of success clears last_error. Role and rev stay
        // as the pull left them.
        auto recording = repository_->recordSyncResult(notebookId, sharingFailureName(*failure));
        co_await recording;
    }
}

// Sends the outbox batch by batch until no rows are left. A revision is returned only when these
// pushes alone explain the distance from link.rev, so that the caller can skip the pull. From rev
// 40, three ops answered with 43 leave nothing to fetch; an answer of 45 means two revisions came
// from elsewhere, and the nullopt leads to a pull.
QCoro::Task<std::optional<qint64>> SharedNotebookPuller::pushOutbox(SharedLink link)
{
    std::optional<qint64> expected = link.rev;
    bool pushed = false;
    for (;;) {
        auto building = repository_->buildOutgoingBatch(link.notebookId);
        const SharedOutgoingBatch batch = co_await building;
        if (batch.maxSeq == 0)
            break;
        QList<SharedChange> ops;
        for (const SharedChange& op : batch.ops)
            if (link.role != SharedRole::viewer || op.entity == u"comment")
                ops.append(op);
        // The files go before the ops that name them, so that a member who pulls those ops can
        // already download the assets.
        for (const QString& assetId : batch.assetIds) {
            if (!isValidSharedId(QStringView(assetId)))
                continue;
            auto asking = client_->sharedAssetExists(link, assetId);
            if (!co_await asking) {
                auto reading = repository_->readAssetForUpload(assetId);
                const std::optional<SharedAssetUpload> upload = co_await reading;
                if (!upload)
                    continue; // not on this device: its ops still go
                auto uploading = client_->uploadSharedAsset(link, assetId, upload->bytes, upload->contentType);
                co_await uploading;
            }
            auto marking = repository_->markSharedAssetKnown(link.notebookId, assetId);
            co_await marking;
        }
        if (!ops.isEmpty()) {
            auto pushing = client_->pushSharedChanges(link, ops);
            const qint64 rev = co_await pushing;
            // Once one batch breaks the count, expected stays nullopt for the rest of the loop.
            expected = expected && rev == *expected + ops.size() ? std::optional<qint64>(rev) : std::nullopt;
            pushed = true;
        }
        // Comes after the push: if that throws, the rows stay and the next cycle sends them again.
        auto removing = repository_->removeSentOutbox(link.notebookId, batch.maxSeq);
        co_await removing;
    }
    co_return pushed ? expected : std::nullopt;
}

QCoro::Task<> SharedNotebookPuller::pullIntoNotebook(SharedLink link, bool withPresence, bool quiet)
{
    const QString n = link.notebookId;
    qint64 rev = link.rev;
    SharedRole role = link.role;
    bool errorRecorded = link.lastError.has_value();
    QSet<QString> touched;
    bool first = true;
    std::exception_ptr failure;
    try {
        for (;;) {
            const bool live = withPresence && presenceEnabled_ && presenceEnabled_();
            auto pulling = client_->pullSharedChanges(link, rev, live);
            const SharedChangesPage page = co_await pulling;
            if (first) {
                if (withPresence)
                    setPresentMembers(n, page.online);
                auto naming = syncMyNameOnServer(link, page.you);
                co_await naming;
            }
            // Assets are fetched before applying, because applyPulledChanges drops an image, and
            // empties a page background, whose asset is not both known and stored.
            for (const SharedChange& item : page.items) {
                if (item.deleted)
                    continue;
                const std::optional<QString> asset = item.entity == u"page"
                    ? textMember(item.payload, "backgroundAssetId")
                    : item.entity == u"image" ? textMember(item.payload, "assetId")
                                              : std::nullopt;
                if (asset) {
                    auto ensuring = ensureSharedAsset(link, *asset);
                    co_await ensuring;
                }
            }
            QList<SharedChange> others;
            for (const SharedChange& item : page.items)
                if (item.memberId != link.memberId)
                    others.append(item);
            if (!others.isEmpty() || !page.title.isEmpty()) {
                auto applying = repository_->applyPulledChanges(n, others, page.title);
                touched.unite(co_await applying);
            }
            // A quiet cycle writes to the link only when something differs, a leftover error
            // included, so an idle poll causes no write.
            const bool changed = !page.items.isEmpty() || rev != page.rev || role != page.role || errorRecorded;
            const qint64 since = rev;
            rev = page.rev;
            if (!quiet || changed) {
                // The revision is recorded after the page is applied. A failure in between leaves
                // the older rev, and the same page is pulled and applied again.
                auto recording = repository_->recordSyncResult(n, std::nullopt, page.role, page.rev);
                co_await recording;
                role = page.role;
                errorRecorded = false;
            }
            // A further page that does not move past what was asked would be asked for again
            // and again: the pull ends here and the next cycle asks from the recorded rev.
            if (!page.more || page.rev <= since)
                break;
            first = false;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // What was applied before a failure stays applied, so the editor hears of it either way.
    if (!touched.isEmpty() && !pageChanges_.isClosed())
        pageChanges_.add(SharedPageChanges{n, touched});
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SharedNotebookPuller::ensureSharedAsset(SharedLink link, QString assetId)
{
    if (!isValidSharedId(QStringView(assetId)))
        co_return;
    auto knowing = repository_->isSharedAssetKnown(link.notebookId, assetId);
    if (co_await knowing)
        co_return;
    try {
        auto storedCheck = repository_->isAssetStored(assetId);
        if (co_await storedCheck) {
            // The file is already on this device, so only its presence on the server is asked for.
            // Without it the asset stays unmarked, and applying treats it as unknown.
            auto asking = client_->sharedAssetExists(link, assetId);
            if (!co_await asking)
                co_return;
        } else {
            auto downloading = client_->downloadSharedAsset(link, assetId);
            const SharedResponse response = co_await downloading;
            auto storing = repository_->storeDownloadedAsset(assetId, response.body, response.contentType);
            co_await storing;
        }
    } catch (const SharingException& error) {
        if (error.failure() != SharingFailure::notFound)
            throw;
        co_return; // not on the server: the page goes without its background, the image is skipped
    }
    auto marking = repository_->markSharedAssetKnown(link.notebookId, assetId);
    co_await marking;
}

QCoro::Task<> SharedNotebookPuller::syncMyNameOnServer(SharedLink link, std::optional<QString> you)
{
    const QString name = link.myName.trimmed();
    if (!you || name.isEmpty() || *you == name)
        co_return;
    try {
        auto renaming = client_->renameSharedMember(link, name);
        co_await renaming;
    } catch (const SharingException&) {
        // Tried again on the next pull that sees another name.
    }
}

} // namespace brivane

#include "shared_notebook_puller.moc"
