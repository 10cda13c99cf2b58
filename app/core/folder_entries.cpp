/*
 * Walks a folder with QDirIterator and records for each entry its path relative to the start and
 * its kind.
 */
#include "app/core/folder_entries.h"

#include <QDir>
#include <QDirIterator>

namespace brivane {

std::vector<FolderEntry> listFolderEntries(const QString& folder, bool recursive)
{
    std::vector<FolderEntry> entries;
    const QDir root(folder);
    const QString prefix = root.path() + QLatin1Char('/');
    // Without FollowSymlinks the iterator never descends through a link to a folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        FolderEntry entry;
        entry.info = it.nextFileInfo();
        const QString path = entry.info.filePath();
        // For "/data/in", the entry "/data/in/a/b.txt" becomes "a/b.txt". The root "/" makes the
        // prefix "//", which matches no entry, so relativeFilePath takes over.
        entry.relativePath = path.startsWith(prefix) ? path.mid(prefix.size()) : root.relativeFilePath(path);
        // The link test comes first because isDir follows links and is true for a link to a
        // folder.
        entry.kind = entry.info.isSymLink() ? FolderEntryKind::link
            : entry.info.isDir()            ? FolderEntryKind::folder
                                            : FolderEntryKind::file;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace brivane
