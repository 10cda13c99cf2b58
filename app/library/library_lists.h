#pragma once

// The live lists of the library: every folder, and every notebook with the names of its tags.
// Both are watched queries, given again after every write to a table they read. The folder
// repository also writes folders: create, edit (name and colour) and delete, with or without
// what lies inside.
//
//   auto folders = container.read(folderListProvider);     // AsyncValue<std::vector<FolderItem>>
//   auto notebooks = container.read(notebookListProvider); // AsyncValue<std::vector<NotebookListEntry>>
//   co_await container.read(folderRepositoryProvider)->deleteFolder(id, /*deleteContents=*/false);

#include "app/core/app_database_provider.h"
#include "app/notebook/notebook_repository.h"
#include "platform/async/stream.h"
#include "platform/providers/provider.h"
#include "platform/providers/stream_provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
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

// The time the library stamps on new folders: the system clock unless a test gives another.
using LibraryClock = std::function<QDateTime()>;
inline const Provider<LibraryClock> libraryClockProvider{
    [](Ref&) { return LibraryClock([] { return QDateTime::currentDateTime(); }); }, KeepAlive::yes, "libraryClock"};

class FolderRepository {
public:
    using IdGenerator = std::function<QString()>;

    // New UUIDs (version 4) and the system clock unless given.
    explicit FolderRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids = {}, LibraryClock clock = {});

    // Every folder, by name (case-insensitively), then id; re-runs on every write to folders.
    Stream<std::vector<FolderItem>> watchFolderList() const;

    // A new folder with that name (stored as given) inside `parentId` (none: the top level).
    QCoro::Task<FolderItem> createFolder(std::optional<quint32> colorArgb, QString name,
                                         std::optional<QString> parentId) const;
    // Changes only the name and the colour; the parent and the creation time stay.
    QCoro::Task<> updateFolder(QString id, std::optional<quint32> colorArgb, QString name) const;
    // In one transaction. With `deleteContents` the folder goes with every folder below it at
    // any depth and every notebook in any of them; without, the notebooks and subfolders lying
    // directly in it move one level up (to the top level for a top-level folder) and only the
    // folder goes. False, with nothing written, when no folder has the id.
    QCoro::Task<bool> deleteFolder(QString id, bool deleteContents = false) const;

private:
    std::shared_ptr<AppDatabase> database_;
    IdGenerator ids_;
    LibraryClock clock_;
};

// Every notebook, newest first (updated_at, then created_at descending, then id ascending);
// re-runs on writes to notebooks, notebook_tags and tags (a renamed tag changes the names). The
// notebook repository's query with tag names (watchNotebooksWithTags).
Stream<std::vector<NotebookListEntry>> watchNotebookList(std::shared_ptr<AppDatabase> database);

inline const Provider<std::shared_ptr<FolderRepository>> folderRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<FolderRepository>(ref.watch(appDatabaseProvider), FolderRepository::IdGenerator(),
                                                  ref.watch(libraryClockProvider));
    },
    KeepAlive::yes, "folderRepository"};

inline const StreamProvider<std::vector<FolderItem>> folderListProvider{
    [](Ref& ref) { return ref.watch(folderRepositoryProvider)->watchFolderList(); }, KeepAlive::no, "folderList"};

inline const StreamProvider<std::vector<NotebookListEntry>> notebookListProvider{
    [](Ref& ref) { return watchNotebookList(ref.watch(appDatabaseProvider)); }, KeepAlive::no, "notebookList"};

} // namespace brivane
