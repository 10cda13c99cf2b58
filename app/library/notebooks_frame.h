#pragma once

// What the notebooks screen computes on every change of the library lists, before its body
// lays anything out: the folders (empty while they have not arrived or failed with nothing
// earlier), the notebook list as it stands (loading, data or failed, with any earlier data),
// the folder being shown and the number of notebooks and folders lying directly in it.
//
//   NotebooksFrame frame = notebooksFrameFor(folderId, folders, notebooks);
//   header->setSubtitle(texts.itemCount(frame.itemCount));

#include "app/library/library_lists.h"
#include "platform/providers/async_value.h"

#include <optional>
#include <vector>

namespace brivane {

struct NotebooksFrame {
    std::vector<FolderItem> folders;
    AsyncValue<std::vector<NotebookListEntry>> notebooks;
    std::optional<FolderItem> currentFolder;
    int itemCount = 0;
};

// `folderId` none is the top level: there the count takes the notebooks in no folder and the
// folders without a parent. An id no folder has gives no current folder and counts only what
// still refers to it.
NotebooksFrame notebooksFrameFor(const std::optional<QString>& folderId,
                                 const AsyncValue<std::vector<FolderItem>>& folders,
                                 const AsyncValue<std::vector<NotebookListEntry>>& notebooks);

// The notebooks and folders lying directly in the folder (none: the top level).
int directItemCount(const std::optional<QString>& folderId, const std::vector<FolderItem>& folders,
                    const std::vector<NotebookListEntry>& notebooks);

// "/notebooks/folder/<id>", the library location of a folder.
QString libraryLocationOf(const QString& folderId);

} // namespace brivane
