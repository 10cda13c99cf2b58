#include "app/library/library_lists.h"

#include "app/core/rows/rows.h"

namespace brivane {

namespace {

FolderItem folderItemOf(const FolderRow& row)
{
    std::optional<quint32> color;
    if (row.colorArgb)
        color = quint32(*row.colorArgb);
    return FolderItem{row.id, row.name, row.parentId, color};
}

std::vector<FolderItem> readFolders(const SqlRows& rows)
{
    std::vector<FolderItem> folders;
    folders.reserve(size_t(rows.size()));
    for (const SqlRow row : rows)
        folders.push_back(folderItemOf(FolderRow::read(row)));
    return folders;
}

} // namespace

FolderRepository::FolderRepository(std::shared_ptr<AppDatabase> database)
    : database_(std::move(database))
{
}

Stream<std::vector<FolderItem>> FolderRepository::watchFolderList() const
{
    std::function<std::vector<FolderItem>(const SqlRows&)> reader = readFolders;
    return database_->watch<std::vector<FolderItem>>(
        QStringLiteral("SELECT * FROM folders ORDER BY name COLLATE NOCASE ASC, id ASC"), {},
        {QStringLiteral("folders")}, std::move(reader));
}

Stream<std::vector<NotebookListEntry>> watchNotebookList(std::shared_ptr<AppDatabase> database)
{
    return watchNotebooksWithTags(*database, WithTagNames::yes);
}

} // namespace brivane
