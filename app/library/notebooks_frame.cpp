#include "app/library/notebooks_frame.h"

#include <algorithm>

namespace brivane {

int directItemCount(const std::optional<QString>& folderId, const std::vector<FolderItem>& folders,
                    const std::vector<NotebookListEntry>& notebooks)
{
    const auto notebooksHere =
        std::count_if(notebooks.begin(), notebooks.end(),
                      [&](const NotebookListEntry& notebook) { return notebook.folderId == folderId; });
    const auto foldersHere = std::count_if(folders.begin(), folders.end(),
                                           [&](const FolderItem& folder) { return folder.parentId == folderId; });
    return int(notebooksHere + foldersHere);
}

NotebooksFrame notebooksFrameFor(const std::optional<QString>& folderId,
                                 const AsyncValue<std::vector<FolderItem>>& folders,
                                 const AsyncValue<std::vector<NotebookListEntry>>& notebooks)
{
    NotebooksFrame frame;
    frame.folders = folders.valueOr({});
    frame.notebooks = notebooks;
    const auto current = std::find_if(frame.folders.begin(), frame.folders.end(),
                                      [&](const FolderItem& folder) { return folderId && folder.id == *folderId; });
    if (current != frame.folders.end())
        frame.currentFolder = *current;
    frame.itemCount = directItemCount(folderId, frame.folders, notebooks.valueOr({}));
    return frame;
}

QString libraryLocationOf(const QString& folderId)
{
    return QStringLiteral("/notebooks/folder/") + folderId;
}

} // namespace brivane
