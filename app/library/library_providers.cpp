/*
 * Deletes notebooks and folders together with what they leave behind, and counts pages per
 * notebook. The entry points read what they need from the container at once and hand it to
 * coroutines that no longer use the container. These delete the rows first, then purge unused
 * files, schedule a later purge and forget the remembered views of the notebooks that went. A
 * failed delete reaches the caller and stops the later steps, while a failed purge is only
 * reported.
 */
#include "app/library/library_providers.h"

#include "app/base/error_reporting.h"
#include "app/library/library_lists.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/notebook_repository.h"

#include "platform/async/task_chain.h"

#include <QSet>
#include <QTimer>

namespace brivane {

namespace {

// A notebook without pages has no group in the query and so no entry here; whoever looks it up has
// to take a missing id as 0.
QHash<QString, int> readPageCounts(const SqlRows& rows)
{
    QHash<QString, int> counts;
    counts.reserve(rows.size());
    for (const SqlRow row : rows)
        counts.insert(row.value(0).toText(), int(row.value(1).toInteger()));
    return counts;
}

QCoro::Task<> purgeReportingFailure(std::shared_ptr<AssetStore> assets, std::shared_ptr<const ErrorReporter> reporter)
{
    try {
        auto purge = assets->purgeUnusedAssets();
        co_await purge;
    } catch (...) {
        // The exception ends here, so a caller goes on as after a purge that worked; without a
        // reporter it is dropped.
        if (reporter)
            reporter->reportError(std::current_exception(), QString(), QStringLiteral("asset_cleanup"));
    }
}

// Runs after a delete that may have left files nobody uses; the delete stays done either way.
QCoro::Task<> purgeAfterDelete(std::shared_ptr<AssetStore> assets, std::shared_ptr<const ErrorReporter> reporter,
                               std::shared_ptr<DeferredAssetPurge> later)
{
    auto purge = purgeReportingFailure(assets, reporter);
    co_await purge;
    // Reached after a failed purge as well, since purgeReportingFailure lets nothing out; the
    // later run then tries again.
    if (later)
        later->schedule();
}

QCoro::Task<QSet<QString>> notebookIds(std::shared_ptr<AppDatabase> database)
{
    auto select = database->customSelect(QStringLiteral("SELECT id FROM notebooks"), {});
    const SqlRows rows = co_await select;
    QSet<QString> ids;
    ids.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        ids.insert(rows.at(i, 0).toText());
    co_return ids;
}

QCoro::Task<bool> deleteFolderThenPurge(std::shared_ptr<AppDatabase> database,
                                        std::shared_ptr<FolderRepository> folders, std::shared_ptr<AssetStore> assets,
                                        std::shared_ptr<const ErrorReporter> reporter,
                                        std::shared_ptr<DeferredAssetPurge> later, NotebookViewStateForgetter forget,
                                        QString folderId, bool deleteContents)
{
    // The notebooks that go with the folder are those missing afterwards: their remembered
    // views go as a single notebook's does.
    QSet<QString> before;
    // Has to be read before the delete, because afterwards nothing tells which notebooks lay in
    // the folder.
    if (deleteContents) {
        auto listing = notebookIds(database);
        before = co_await listing;
    }
    auto remove = folders->deleteFolder(folderId, deleteContents);
    const bool deleted = co_await remove;
    // When the contents are kept no notebook row goes, so there are neither files to purge nor
    // views to forget.
    if (deleted && deleteContents) {
        auto purge = purgeAfterDelete(assets, reporter, later);
        co_await purge;
        auto listing = notebookIds(database);
        const QSet<QString> after = co_await listing;
        QStringList gone;
        // With a, b and c before and a, c and d after, only b is forgotten; d, created meanwhile,
        // is not in the first set and is left alone.
        for (const QString& id : before)
            if (!after.contains(id))
                gone.append(id);
        gone.sort(); // a stable order for whoever follows the store
        for (const QString& id : gone) {
            auto forgetting = forget(id);
            co_await forgetting;
        }
    }
    co_return deleted;
}

QCoro::Task<> deleteNotebookThenPurge(std::shared_ptr<NotebookRepository> notebooks, std::shared_ptr<AssetStore> assets,
                                      std::shared_ptr<const ErrorReporter> reporter,
                                      std::shared_ptr<DeferredAssetPurge> later, NotebookViewStateForgetter forget,
                                      QString notebookId)
{
    // The row goes first, because files that only this notebook used do not count as unused while
    // it still refers to them.
    auto remove = notebooks->deleteNotebookRow(notebookId);
    co_await remove;
    auto purge = purgeAfterDelete(assets, reporter, later);
    co_await purge;
    auto forgetting = forget(notebookId);
    co_await forgetting;
}

} // namespace

Stream<QHash<QString, int>> watchNotebookPageCounts(std::shared_ptr<AppDatabase> database)
{
    std::function<QHash<QString, int>(const SqlRows&)> reader = readPageCounts;
    return database->watch<QHash<QString, int>>(
        QStringLiteral("SELECT notebook_id, COUNT(id) FROM pages GROUP BY notebook_id"), {}, {QStringLiteral("pages")},
        std::move(reader));
}

DeferredAssetPurge::DeferredAssetPurge(std::shared_ptr<AssetStore> assets,
                                       std::shared_ptr<const ErrorReporter> reporter)
    : assets_(std::move(assets))
    , reporter_(std::move(reporter))
    , timer_(std::make_unique<QTimer>())
{
    timer_->setSingleShot(true);
    timer_->setInterval(kDeferredPurgeDelay);
    // The timer dies with this object, so the call never outlives it; the run holds its own
    // copies of the store and the reporter.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [assets = assets_, reporter = reporter_] {
        runDetached(purgeReportingFailure(assets, reporter));
    });
}

// A purge still waiting is dropped with the timer; runPending has to be awaited earlier if it must
// happen.
DeferredAssetPurge::~DeferredAssetPurge() = default;

void DeferredAssetPurge::schedule()
{
    // Starting a running timer begins its delay anew, so several deletes in quick succession end
    // in one purge, a full delay after the last.
    timer_->start();
}

bool DeferredAssetPurge::pending() const
{
    return timer_->isActive();
}

QCoro::Task<> DeferredAssetPurge::runPending()
{
    if (!timer_->isActive())
        co_return;
    // Stopped before the purge so that the timeout does not start a second one during the wait.
    // From here pending() is false although the purge still runs, and a new schedule() starts the
    // timer again.
    timer_->stop();
    auto purge = purgeReportingFailure(assets_, reporter_);
    co_await purge;
}

NotebookViewStateForgetter forgetNoViewState()
{
    // The lambda captures nothing, so its coroutine does not depend on the function object; the
    // task is complete as soon as it is called.
    return [](QString) -> QCoro::Task<> { co_return; };
}

QCoro::Task<> forgetNotebookViewState(ProviderContainer& scope, QString notebookId)
{
    // Read before the coroutine starts: the scope is not kept.
    return scope.read(notebookViewStateForgetterProvider)(std::move(notebookId));
}

QCoro::Task<bool> deleteLibraryFolder(ProviderContainer& scope, QString folderId, bool deleteContents)
{
    // Not a coroutine itself: every read from the scope is done before the delete begins, so the
    // scope need not outlive this call, only the objects now shared with the task.
    return deleteFolderThenPurge(scope.read(appDatabaseProvider), scope.read(folderRepositoryProvider),
                                 scope.read(assetStoreProvider), scope.read(errorReporterProvider),
                                 scope.read(deferredAssetPurgeProvider), scope.read(notebookViewStateForgetterProvider),
                                 std::move(folderId), deleteContents);
}

QCoro::Task<> deleteLibraryNotebook(ProviderContainer& scope, QString notebookId)
{
    // Read up front for the same reason as in deleteLibraryFolder; the id is moved into the task,
    // which owns it until the view is forgotten.
    return deleteNotebookThenPurge(scope.read(notebookRepositoryProvider), scope.read(assetStoreProvider),
                                   scope.read(errorReporterProvider), scope.read(deferredAssetPurgeProvider),
                                   scope.read(notebookViewStateForgetterProvider), std::move(notebookId));
}

} // namespace brivane
