#pragma once

// The library's small pieces of state and the operations that span more than one store: the
// page count of every notebook, the notebooks screen's sort and tag filter (held by the
// container, so they last while the app runs and start again after a restore), forgetting a
// deleted notebook's remembered view, and the deletions that may free stored files.
//
//   container.readNotifier(notebookSortProvider)->select(NotebookSort::name);
//   co_await deleteLibraryNotebook(container, notebookId); // row, unused files, remembered view

#include "app/core/app_database_provider.h"
#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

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

// deleteFolder of the folder repository; after a delete with the contents, the stored files
// that nothing refers to any more are removed. That clean-up cannot undo the delete: its
// failure is reported ("asset_cleanup") and a later clean-up finds the files again. Failures
// of the delete pass to the caller. True when the folder existed.
QCoro::Task<bool> deleteLibraryFolder(ProviderContainer& scope, QString folderId, bool deleteContents);

// Deletes the notebook's row (its pages, their content and its tag links go with it), then the
// stored files nothing refers to any more (a failure is reported as for folders), then its
// remembered view. Failures of the delete and of forgetting pass to the caller.
QCoro::Task<> deleteLibraryNotebook(ProviderContainer& scope, QString notebookId);

} // namespace brivane
