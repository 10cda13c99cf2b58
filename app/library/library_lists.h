#pragma once

// The live lists of the library: every folder, and every notebook with the names of its tags.
// Both are watched queries, given again after every write to a table they read.
//
//   auto folders = container.read(folderListProvider);     // AsyncValue<std::vector<FolderItem>>
//   auto notebooks = container.read(notebookListProvider); // AsyncValue<std::vector<NotebookListEntry>>

#include "app/core/app_database_provider.h"
#include "app/notebook/notebook_repository.h"
#include "platform/async/stream.h"
#include "platform/providers/provider.h"
#include "platform/providers/stream_provider.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace brivane {

// A folder without a colour of its own is shown in this one.
inline constexpr quint32 kDefaultFolderColorArgb = 0xFF5B5FEF;

// One folder of the library (its creation time is not carried).
struct FolderItem {
    QString id;
    QString name;
    std::optional<QString> parentId; // none for a top-level folder
    std::optional<quint32> colorArgb;

    bool operator==(const FolderItem&) const = default;
};

class FolderRepository {
public:
    explicit FolderRepository(std::shared_ptr<AppDatabase> database);

    // Every folder, by name (case-insensitively), then id; re-runs on every write to folders.
    Stream<std::vector<FolderItem>> watchFolderList() const;

private:
    std::shared_ptr<AppDatabase> database_;
};

// Every notebook, newest first (updated_at, then created_at descending, then id ascending);
// re-runs on writes to notebooks, notebook_tags and tags (a renamed tag changes the names). The
// notebook repository's query with tag names (watchNotebooksWithTags).
Stream<std::vector<NotebookListEntry>> watchNotebookList(std::shared_ptr<AppDatabase> database);

inline const Provider<std::shared_ptr<FolderRepository>> folderRepositoryProvider{
    [](Ref& ref) { return std::make_shared<FolderRepository>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "folderRepository"};

inline const StreamProvider<std::vector<FolderItem>> folderListProvider{
    [](Ref& ref) { return ref.watch(folderRepositoryProvider)->watchFolderList(); }, KeepAlive::no, "folderList"};

inline const StreamProvider<std::vector<NotebookListEntry>> notebookListProvider{
    [](Ref& ref) { return watchNotebookList(ref.watch(appDatabaseProvider)); }, KeepAlive::no, "notebookList"};

} // namespace brivane
