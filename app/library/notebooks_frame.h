#pragma once

// What the notebooks screen computes on every change of the library lists, before its body
// lays anything out: the folders (empty while they have not arrived or failed with nothing
// earlier), the notebook list as it stands (loading, data or failed, with any earlier data),
// the folder being shown and the number of notebooks and folders lying directly in it, and the
// listing of the location: which folders and notebooks it shows for the search text, the tag
// filter and the sort.
//
//   NotebooksFrame frame = notebooksFrameFor(folderId, folders, notebooks, tags, filter);
//   header->setSubtitle(texts.itemCount(frame.itemCount));
//   for (const NotebookListEntry& notebook : frame.listing.notebooks) ...

#include "app/library/library_lists.h"
#include "app/library/library_providers.h"
#include "app/library/tag_repository.h"
#include "platform/providers/async_value.h"

#include <optional>
#include <vector>

namespace brivane {

// What narrows a location down: the search box, the selected tag and the sort.
struct LibraryFilter {
    QString searchText;                   // trimmed before use; empty searches nothing
    std::optional<QString> selectedTagId; // an id no tag has any more filters nothing
    NotebookSort sort = NotebookSort::recent;
};

// What one library location shows.
struct LibraryListing {
    bool searching = false; // the trimmed search text is not empty
    bool filtering = false; // searching, or the selected tag exists
    std::optional<TagItem> selectedTag;
    // A selected tag shows no folders; a search, the folders of any depth whose name holds it;
    // else the folders lying directly in the location. In list order.
    std::vector<FolderItem> folders;
    // While filtering, the notebooks of the whole library that pass the search and the tag;
    // else those lying directly in the location. Ordered by the sort.
    std::vector<NotebookListEntry> notebooks;
    std::optional<FolderItem> currentFolder; // none at the top level or for a folder gone
    std::optional<FolderItem> parentFolder;  // none when the current folder is at the top level
    int itemCount = 0;                       // notebooks and folders lying directly in the location
};

// The listing of the folder `folderId` (none: the top level). Names and titles are compared
// folded (no case, no accents). Pure: the given lists are not changed.
LibraryListing listLibraryLocation(const std::optional<QString>& folderId,
                                   const std::vector<NotebookListEntry>& notebooks,
                                   const std::vector<FolderItem>& folders, const std::vector<TagItem>& tags,
                                   const LibraryFilter& filter);

// A sorted copy. recent: updatedAt, newest first; created: createdAt, newest first; name: the
// folded title by code units. Notebooks with equal keys keep their order in the list.
std::vector<NotebookListEntry> sortedNotebooks(std::vector<NotebookListEntry> notebooks, NotebookSort sort);

struct NotebooksFrame {
    std::vector<FolderItem> folders;
    AsyncValue<std::vector<NotebookListEntry>> notebooks;
    std::optional<FolderItem> currentFolder;
    int itemCount = 0;
    // Of the lists as far as they have arrived.
    LibraryListing listing;
};

// `folderId` none is the top level: there the count takes the notebooks in no folder and the
// folders without a parent. An id no folder has gives no current folder and counts only what
// still refers to it.
NotebooksFrame notebooksFrameFor(const std::optional<QString>& folderId,
                                 const AsyncValue<std::vector<FolderItem>>& folders,
                                 const AsyncValue<std::vector<NotebookListEntry>>& notebooks,
                                 const AsyncValue<std::vector<TagItem>>& tags = {}, const LibraryFilter& filter = {});

// The notebooks and folders lying directly in the folder (none: the top level).
int directItemCount(const std::optional<QString>& folderId, const std::vector<FolderItem>& folders,
                    const std::vector<NotebookListEntry>& notebooks);

// "/notebooks/folder/<id>", the library location of a folder.
QString libraryLocationOf(const QString& folderId);

} // namespace brivane
