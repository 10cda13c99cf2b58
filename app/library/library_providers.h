#pragma once

// The library's small pieces of state and the operations that span more than one store: the
// page count of every notebook, the notebooks screen's sort and tag filter (held by the
// container, so they last while the app runs and start again after a restore), forgetting a
// deleted notebook's remembered view, and the deletions that may free stored files.
//
//   container.readNotifier(notebookSortProvider)->select(NotebookSort::name);
//   co_await deleteLibraryNotebook(container, notebookId); // row, unused files, remembered view

#include "app/base/error_reporting.h"
#include "app/core/app_database_provider.h"
#include "app/notebook/asset_store.h"
#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace brivane {

// In the order the sort menu offers them.
enum class NotebookSort { recent, name, created };

// Notebook id to its number of pages; a notebook without pages has no entry. Re-runs on every
// write to pages.
Stream<QHash<QString, int>> watchNotebookPageCounts(std::shared_ptr<AppDatabase> database);

inline const StreamProvider<QHash<QString, int>> notebookPageCountsProvider{
    [](Ref& ref) { return watchNotebookPageCounts(ref.watch(appDatabaseProvider)); }, KeepAlive::no,
    "notebookPageCounts"};

class NotebookSortNotifier : public Notifier<NotebookSort> {
public:
    NotebookSort build(Ref&) override { return NotebookSort::recent; }
    NotebookSort select(NotebookSort sort)
    {
        setState(sort);
        return sort;
    }
};
inline const NotifierProvider<NotebookSortNotifier> notebookSortProvider{KeepAlive::yes, "notebookSort"};

// The tag the notebooks screen filters by; an id whose tag is gone filters nothing.
class SelectedTagNotifier : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
    void select(std::optional<QString> tagId) { setState(std::move(tagId)); }
    void clear() { setState(std::nullopt); }
};
inline const NotifierProvider<SelectedTagNotifier> selectedTagProvider{KeepAlive::yes, "selectedTag"};

// Removes the remembered view of a notebook ("notebook.view." + id). The view is the editor's
// to store, so the library reaches it through this port; by default there is nothing to forget.
using NotebookViewStateForgetter = std::function<QCoro::Task<>(QString notebookId)>;
NotebookViewStateForgetter forgetNoViewState();
inline const Provider<NotebookViewStateForgetter> notebookViewStateForgetterProvider{
    [](Ref&) { return forgetNoViewState(); }, KeepAlive::yes, "notebookViewStateForgetter"};

// Failures of the store pass to the caller.
QCoro::Task<> forgetNotebookViewState(ProviderContainer& scope, QString notebookId);

// The asset clean-up spares what was stored in the last ten minutes (an import stores its files
// before the pages that use them), so the files of a notebook deleted soon after its import
// would outlive it for good. After each of the library's deletions the clean-up runs once more
// when those files have aged: every deletion moves that run to kDeferredPurgeDelay after it.
inline constexpr std::chrono::milliseconds kDeferredPurgeDelay{(10 * 60 + 30) * 1000};
class DeferredAssetPurge {
public:
    DeferredAssetPurge(std::shared_ptr<AssetStore> assets, std::shared_ptr<const ErrorReporter> reporter);
    ~DeferredAssetPurge();
    void schedule();
    bool pending() const;
    // Runs a waiting clean-up now (the timer's own call); without one, nothing happens.
    QCoro::Task<> runPending();

private:
    std::shared_ptr<AssetStore> assets_;
    std::shared_ptr<const ErrorReporter> reporter_;
    std::unique_ptr<QTimer> timer_;
};
inline const Provider<std::shared_ptr<DeferredAssetPurge>> deferredAssetPurgeProvider{
    [](Ref& ref) {
        return std::make_shared<DeferredAssetPurge>(ref.watch(assetStoreProvider), ref.watch(errorReporterProvider));
    },
    KeepAlive::yes, "deferredAssetPurge"};

// deleteFolder of the folder repository; after a delete with the contents, the stored files
// that nothing refers to any more are removed, then the remembered view of every notebook that
// went with the folder. That clean-up cannot undo the delete: its
// failure is reported ("asset_cleanup") and a later clean-up finds the files again. Failures
// of the delete pass to the caller. True when the folder existed.
QCoro::Task<bool> deleteLibraryFolder(ProviderContainer& scope, QString folderId, bool deleteContents);

// Deletes the notebook's row (its pages, their content and its tag links go with it), then the
// stored files nothing refers to any more (a failure is reported as for folders), then its
// remembered view. Failures of the delete and of forgetting pass to the caller.
QCoro::Task<> deleteLibraryNotebook(ProviderContainer& scope, QString notebookId);

} // namespace brivane
