#include "app/library/library_providers.h"

#include "app/base/error_reporting.h"
#include "app/library/library_lists.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/notebook_repository.h"

namespace brivane {

namespace {

QHash<QString, int> readPageCounts(const SqlRows& rows)
{
    QHash<QString, int> counts;
    counts.reserve(rows.size());
    for (const SqlRow row : rows)
        counts.insert(row.value(0).toText(), int(row.value(1).toInteger()));
    return counts;
}

// Runs after a delete that may have left files nobody uses; the delete stays done either way.
QCoro::Task<> purgeAfterDelete(std::shared_ptr<AssetStore> assets, std::shared_ptr<const ErrorReporter> reporter)
{
    try {
        auto purge = assets->purgeUnusedAssets();
        co_await purge;
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString(), QStringLiteral("asset_cleanup"));
    }
}

QCoro::Task<bool> deleteFolderThenPurge(std::shared_ptr<FolderRepository> folders, std::shared_ptr<AssetStore> assets,
                                        std::shared_ptr<const ErrorReporter> reporter, QString folderId,
                                        bool deleteContents)
{
    auto remove = folders->deleteFolder(folderId, deleteContents);
    const bool deleted = co_await remove;
    if (deleted && deleteContents) {
        auto purge = purgeAfterDelete(assets, reporter);
        co_await purge;
    }
    co_return deleted;
}

QCoro::Task<> deleteNotebookThenPurge(std::shared_ptr<NotebookRepository> notebooks, std::shared_ptr<AssetStore> assets,
                                      std::shared_ptr<const ErrorReporter> reporter, NotebookViewStateForgetter forget,
                                      QString notebookId)
{
    auto remove = notebooks->deleteNotebookRow(notebookId);
    co_await remove;
    auto purge = purgeAfterDelete(assets, reporter);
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

NotebookViewStateForgetter forgetNoViewState()
{
    return [](QString) -> QCoro::Task<> { co_return; };
}

QCoro::Task<> forgetNotebookViewState(ProviderContainer& scope, QString notebookId)
{
    // Read before the coroutine starts: the scope is not kept.
    return scope.read(notebookViewStateForgetterProvider)(std::move(notebookId));
}

QCoro::Task<bool> deleteLibraryFolder(ProviderContainer& scope, QString folderId, bool deleteContents)
{
    return deleteFolderThenPurge(scope.read(folderRepositoryProvider), scope.read(assetStoreProvider),
                                 scope.read(errorReporterProvider), std::move(folderId), deleteContents);
}

QCoro::Task<> deleteLibraryNotebook(ProviderContainer& scope, QString notebookId)
{
    return deleteNotebookThenPurge(scope.read(notebookRepositoryProvider), scope.read(assetStoreProvider),
                                   scope.read(errorReporterProvider), scope.read(notebookViewStateForgetterProvider),
                                   std::move(notebookId));
}

} // namespace brivane
