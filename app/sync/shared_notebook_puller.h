#pragma once

// One shared notebook's sync cycle: push the waiting local changes (with the asset files they
// need), then pull the other members' changes page by page, fetch the assets they name and apply
// them. At most one cycle runs per notebook; requests that come meanwhile share one follow-up
// cycle. The puller also keeps who is present in each open notebook and announces the pages that
// pulled data changed.
//
//   co_await puller->syncSharedNotebookNow(notebookId, /*withPresence=*/true, /*quiet=*/true);

#include "app/sync/shared_notebook_client.h"
#include "app/sync/shared_notebook_repository.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brivane {

struct SharedPageChanges {
    QString notebookId;
    QSet<QString> pageIds;
};

class SharedNotebookPuller : public std::enable_shared_from_this<SharedNotebookPuller> {
public:
    SharedNotebookPuller(std::shared_ptr<SharedNotebookClient> client,
                         std::shared_ptr<SharedNotebookRepository> repository, std::function<bool()> presenceEnabled);
    ~SharedNotebookPuller();
    SharedNotebookPuller(const SharedNotebookPuller&) = delete;
    SharedNotebookPuller& operator=(const SharedNotebookPuller&) = delete;

    // Starts a cycle, or joins the follow-up queued behind the running one (its flags merged:
    // presence when any request asked, quiet only when all did). Completes when that cycle ends,
    // with its error.
    QCoro::Task<> syncSharedNotebookNow(QString notebookId, bool withPresence = false, bool quiet = false);
    // Every linked notebook, one after another.
    QCoro::Task<> syncAllSharedNotebooks();
    // Quiet cycles of the notebooks with outbox rows, one after another.
    QCoro::Task<> syncPendingNotebooks();

    QStringList presentMembers(const QString& notebookId) const { return present_.value(notebookId); }
    void setPresentMembers(const QString& notebookId, const QStringList& names);
    void clearPresentMembers(const QString& notebookId) { setPresentMembers(notebookId, {}); }

    Stream<SharedPageChanges> pageChanges() const { return pageChanges_.stream(); }
    Stream<QString> presenceChanges() const { return presenceChanges_.stream(); }
    // Ends the page-change stream; cycles already running finish.
    void dispose();

    const std::shared_ptr<SharedNotebookClient>& client() const { return client_; }
    const std::shared_ptr<SharedNotebookRepository>& repository() const { return repository_; }

private:
    struct Cycle;
    struct Flags {
        bool withPresence = false;
        bool quiet = false;
    };
    std::shared_ptr<Cycle> startOrJoin(const QString& notebookId, Flags flags);
    static QCoro::Task<> runCycle(std::shared_ptr<SharedNotebookPuller> self, QString notebookId, Flags flags,
                                  std::shared_ptr<Cycle> cycle);
    static QCoro::Task<> runFollowUp(std::shared_ptr<SharedNotebookPuller> self, QString notebookId,
                                     std::shared_ptr<Cycle> before, std::shared_ptr<Cycle> followUp);
    QCoro::Task<> runSharedSync(QString notebookId, Flags flags);
    QCoro::Task<std::optional<qint64>> pushOutbox(SharedLink link);
    QCoro::Task<> pullIntoNotebook(SharedLink link, bool withPresence, bool quiet);
    QCoro::Task<> ensureSharedAsset(SharedLink link, QString assetId);
    QCoro::Task<> syncMyNameOnServer(SharedLink link, std::optional<QString> you);

    std::shared_ptr<SharedNotebookClient> client_;
    std::shared_ptr<SharedNotebookRepository> repository_;
    std::function<bool()> presenceEnabled_;
    QHash<QString, std::shared_ptr<Cycle>> running_;
    QHash<QString, std::shared_ptr<Cycle>> followUps_;
    QHash<QString, Flags> followUpFlags_;
    QHash<QString, QStringList> present_;
    StreamController<SharedPageChanges> pageChanges_;
    StreamController<QString> presenceChanges_;
};

} // namespace brivane
