#include "app/library/library_lists.h"

#include "app/core/rows/rows.h"

#include <QHash>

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

QString notebookListSql()
{
    return QStringLiteral("SELECT %1, notebook_tags.tag_id AS tag_id, tags.name AS tag_name FROM notebooks "
                          "LEFT OUTER JOIN notebook_tags ON notebook_tags.notebook_id = notebooks.id "
                          "LEFT OUTER JOIN tags ON tags.id = notebook_tags.tag_id "
                          "ORDER BY notebooks.updated_at DESC, notebooks.created_at DESC, notebooks.id ASC, "
                          "tags.name COLLATE NOCASE ASC, notebook_tags.tag_id ASC")
        .arg(prefixedColumnsSql(NotebookRow::table(), QStringLiteral("notebooks")));
}

// One entry per notebook in query order, each with the tags of its joined rows.
std::vector<NotebookListEntry> groupEntries(const SqlRows& rows)
{
    std::vector<NotebookListEntry> entries;
    QHash<QString, size_t> indexOf;
    for (const SqlRow row : rows) {
        const NotebookRow notebook = NotebookRow::read(row, u"notebooks");
        auto it = indexOf.find(notebook.id);
        if (it == indexOf.end()) {
            it = indexOf.insert(notebook.id, entries.size());
            NotebookListEntry entry;
            static_cast<NotebookSummary&>(entry) = notebookSummaryOf(notebook);
            entries.push_back(std::move(entry));
        }
        const SqlValue& tagId = row.value(u"tag_id");
        if (!tagId.isNull()) {
            NotebookListEntry& entry = entries[*it];
            entry.tagIds.append(tagId.toText());
            const SqlValue& name = row.value(u"tag_name");
            entry.tagNames.append(name.isNull() ? QString() : name.toText());
        }
    }
    return entries;
}

} // namespace

FolderRepository::FolderRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

Stream<std::vector<FolderItem>> FolderRepository::watchFolderList() const
{
    std::function<std::vector<FolderItem>(const SqlRows&)> reader = readFolders;
    return database_->watch<std::vector<FolderItem>>(
        QStringLiteral("SELECT * FROM folders ORDER BY name COLLATE NOCASE ASC, id ASC"), {},
        {QStringLiteral("folders")}, std::move(reader));
}

Stream<std::vector<NotebookListEntry>> watchNotebookList(std::shared_ptr<AppDatabase> database)
{
    std::function<std::vector<NotebookListEntry>(const SqlRows&)> reader = groupEntries;
    return database->watch<std::vector<NotebookListEntry>>(
        notebookListSql(), {},
        {QStringLiteral("notebooks"), QStringLiteral("notebook_tags"), QStringLiteral("tags")}, std::move(reader));
}

} // namespace brivane
