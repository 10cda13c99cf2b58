/*
 * Works out what one library location shows from the folder, notebook and tag lists, keeping no
 * state between calls. notebooksFrameFor unwraps the lists and passes them to listLibraryLocation,
 * which resolves the tag first, because the choice of folders and of notebooks both depend on it,
 * then sorts the chosen notebooks and looks up the folder and its parent. The item count is taken
 * from the unfiltered lists, so a search or a tag does not change it.
 */
#include "app/library/notebooks_frame.h"

#include "app/base/text_helpers.h"

#include <algorithm>

namespace brivane {

namespace {

// Returns a copy, so the result does not depend on the list staying alive. No id and an id that no
// folder has both give nullopt.
std::optional<FolderItem> folderWithId(const std::vector<FolderItem>& folders, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    const auto it =
        std::find_if(folders.begin(), folders.end(), [&](const FolderItem& folder) { return folder.id == *id; });
    return it == folders.end() ? std::nullopt : std::optional<FolderItem>(*it);
}

} // namespace

int directItemCount(const std::optional<QString>& folderId, const std::vector<FolderItem>& folders,
                    const std::vector<NotebookListEntry>& notebooks)
{
    // Two empty optionals compare equal, so an empty folderId matches the entries without a
    // folder. Only direct children count: two notebooks and one subfolder holding five more give
    // 3.
    const auto notebooksHere =
        std::count_if(notebooks.begin(), notebooks.end(),
                      [&](const NotebookListEntry& notebook) { return notebook.folderId == folderId; });
    const auto foldersHere = std::count_if(folders.begin(), folders.end(),
                                           [&](const FolderItem& folder) { return folder.parentId == folderId; });
    return int(notebooksHere + foldersHere);
}

std::vector<NotebookListEntry> sortedNotebooks(std::vector<NotebookListEntry> notebooks, NotebookSort sort)
{
    switch (sort) {
    case NotebookSort::recent:
        std::stable_sort(
            notebooks.begin(), notebooks.end(),
            [](const NotebookListEntry& a, const NotebookListEntry& b) { return a.updatedAt > b.updatedAt; });
        break;
    case NotebookSort::created:
        std::stable_sort(
            notebooks.begin(), notebooks.end(),
            [](const NotebookListEntry& a, const NotebookListEntry& b) { return a.createdAt > b.createdAt; });
        break;
    case NotebookSort::name: {
        // Folded once per notebook, not once per comparison.
        std::vector<std::pair<QString, NotebookListEntry>> keyed;
        keyed.reserve(notebooks.size());
        // std::move is only a cast here; the entry is moved inside emplace_back, after its title
        // has been folded.
        for (NotebookListEntry& notebook : notebooks)
            keyed.emplace_back(foldDiacritics(notebook.title), std::move(notebook));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        notebooks.clear();
        for (auto& entry : keyed)
            notebooks.push_back(std::move(entry.second));
        break;
    }
    }
    return notebooks;
}

LibraryListing listLibraryLocation(const std::optional<QString>& folderId,
                                   const std::vector<NotebookListEntry>& notebooks,
                                   const std::vector<FolderItem>& folders, const std::vector<TagItem>& tags,
                                   const LibraryFilter& filter)
{
    LibraryListing listing;
    // Trimming decides whether this is a search: three spaces give an empty query, searching stays
    // false, and the location is listed as usual.
    const QString query = filter.searchText.trimmed();
    const QString folded = foldDiacritics(query);
    listing.searching = !query.isEmpty();
    if (filter.selectedTagId) {
        const auto tag = std::find_if(tags.begin(), tags.end(),
                                      [&](const TagItem& item) { return item.id == *filter.selectedTagId; });
        if (tag != tags.end())
            listing.selectedTag = *tag;
    }
    listing.filtering = listing.searching || listing.selectedTag.has_value();

    if (!listing.selectedTag) {
        for (const FolderItem& folder : folders) {
            const bool shown =
                listing.searching ? foldDiacritics(folder.name).contains(folded) : folder.parentId == folderId;
            if (shown)
                listing.folders.push_back(folder);
        }
    }

    std::vector<NotebookListEntry> candidates;
    for (const NotebookListEntry& notebook : notebooks) {
        bool shown;
        if (listing.filtering) {
            // Both tests must pass when both are set: searching for math with tag t drops a
            // notebook titled Math notes that lacks t. The test of selectedTag must come before
            // the dereference beside it.
            shown = (!listing.searching || foldDiacritics(notebook.title).contains(folded)) &&
                (!listing.selectedTag || notebook.tagIds.contains(listing.selectedTag->id));
        } else {
            shown = notebook.folderId == folderId;
        }
        if (shown)
            candidates.push_back(notebook);
    }
    listing.notebooks = sortedNotebooks(std::move(candidates), filter.sort);

    listing.currentFolder = folderWithId(folders, folderId);
    if (listing.currentFolder)
        listing.parentFolder = folderWithId(folders, listing.currentFolder->parentId);
    listing.itemCount = directItemCount(folderId, folders, notebooks);
    return listing;
}

NotebooksFrame notebooksFrameFor(const std::optional<QString>& folderId,
                                 const AsyncValue<std::vector<FolderItem>>& folders,
                                 const AsyncValue<std::vector<NotebookListEntry>>& notebooks,
                                 const AsyncValue<std::vector<TagItem>>& tags, const LibraryFilter& filter)
{
    NotebooksFrame frame;
    frame.folders = folders.valueOr({});
    // Kept whole next to the listing, because an empty listing alone cannot tell loading or
    // failure from a location with nothing in it.
    frame.notebooks = notebooks;
    // frame.folders must be filled before this call reads it. Until the folder list arrives,
    // notebooks can already be listed by folderId while currentFolder is still empty.
    frame.listing = listLibraryLocation(folderId, notebooks.valueOr({}), frame.folders, tags.valueOr({}), filter);
    frame.currentFolder = frame.listing.currentFolder;
    frame.itemCount = frame.listing.itemCount;
    return frame;
}

QString libraryLocationOf(const QString& folderId)
{
    return QStringLiteral("/notebooks/folder/") + folderId;
}

} // namespace brivane
