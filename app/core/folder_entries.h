#pragma once

// What a folder holds, read synchronously: every entry with its kind, and for files the length
// read while listing. Links are listed as links and never followed, so a link cannot pull a
// file or folder from elsewhere into what is counted, copied or restored. The one listing the
// data export, the update download, the restore and the storage figures use.

#include <QFileInfo>
#include <QString>

#include <vector>

namespace brivane {

enum class FolderEntryKind { file, folder, link };

struct FolderEntry {
    QFileInfo info;       // as the listing read it (lengths are not read again)
    QString relativePath; // from the listed folder, with "/" between names
    FolderEntryKind kind = FolderEntryKind::file;
};

// The entries of the folder (below it too when recursive), in no particular order; hidden
// entries included. A folder that does not exist gives none.
std::vector<FolderEntry> listFolderEntries(const QString& folder, bool recursive);

} // namespace brivane
