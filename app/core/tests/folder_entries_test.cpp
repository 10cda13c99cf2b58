// The one folder listing: kinds, relative paths, hidden entries, and links that are listed but
// never followed.

#include "app/core/folder_entries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

using namespace brivane;

namespace {

// ASSERT_TRUE needs a function returning void, and on failure it returns from this helper only.
void writeFile(const QString& path, qint64 length)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(length, 'x'));
}

// Keyed by relative path, so comparisons do not depend on the order of the listing.
QMap<QString, FolderEntryKind> kinds(const std::vector<FolderEntry>& entries)
{
    QMap<QString, FolderEntryKind> out;
    for (const FolderEntry& entry : entries)
        out.insert(entry.relativePath, entry.kind);
    return out;
}

TEST(FolderEntries, ListsKindsBelowTheFolderWithoutFollowingLinks)
{
    QTemporaryDir dir;
    // Lies outside the listed folder, so its file can appear in the result only if a link is
    // followed.
    QTemporaryDir elsewhere;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("a/b")));
    writeFile(root.filePath(QStringLiteral("top.bin")), 3);
    writeFile(root.filePath(QStringLiteral("a/b/deep.bin")), 5);
    writeFile(root.filePath(QStringLiteral(".hidden")), 1);
    writeFile(QDir(elsewhere.path()).filePath(QStringLiteral("outside.bin")), 7);
    // Placed inside "a", so the recursion meets this link on its way down and not just at the top
    // level.
    ASSERT_TRUE(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("a/to-folder"))));
    ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath(QStringLiteral("outside.bin")),
                            root.filePath(QStringLiteral("to-file"))));

    const QMap<QString, FolderEntryKind> expected{
        {QStringLiteral("top.bin"), FolderEntryKind::file},      {QStringLiteral(".hidden"), FolderEntryKind::file},
        {QStringLiteral("a"), FolderEntryKind::folder},          {QStringLiteral("a/b"), FolderEntryKind::folder},
        {QStringLiteral("a/b/deep.bin"), FolderEntryKind::file}, {QStringLiteral("a/to-folder"), FolderEntryKind::link},
        {QStringLiteral("to-file"), FolderEntryKind::link},
    };
    // With true the listing goes below the first level. The whole map is compared, so a missing
    // entry and an extra one both fail.
    const std::vector<FolderEntry> all = listFolderEntries(dir.path(), true);
    EXPECT_EQ(kinds(all), expected); // nothing of the linked folder ("a/to-folder/outside.bin")
    for (const FolderEntry& entry : all) {
        if (entry.relativePath == u"a/b/deep.bin") {
            EXPECT_EQ(entry.info.size(), 5);
        }
    }

    // With false only direct children come back. QMap returns its keys sorted, hence "to-file"
    // before "top.bin", as '-' sorts before 'p'.
    const QMap<QString, FolderEntryKind> flat = kinds(listFolderEntries(dir.path(), false));
    EXPECT_EQ(flat.keys(),
              (QStringList{QStringLiteral(".hidden"), QStringLiteral("a"), QStringLiteral("to-file"),
                           QStringLiteral("top.bin")}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(listFolderEntries(root.filePath(QStringLiteral("missing")), true).empty());
}

} // namespace
