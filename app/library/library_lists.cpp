/*
 * Reads and writes the folder rows behind the library's live lists. The watched query turns its
 * rows into items through one reader; create and edit are single statements on the shared
 * database. Deleting takes several statements, so it runs inside one transaction, which deals with
 * the notebooks and subfolders first and removes the folder's own row last. Colours are unsigned
 * 32-bit in the items and signed 64-bit in the table, and are converted on the way in and out.
 */
#include "app/library/library_lists.h"

#include "app/core/row_defaults.h"
#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"

#include <QSet>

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

std::optional<qint64> storedColor(std::optional<quint32> colorArgb)
{
    // Widened without a sign: 0xFF5B5FEF is stored as 4284178415, past the signed 32-bit range,
    // and the cast in folderItemOf brings back the same bits.
    return colorArgb ? std::optional<qint64>(qint64(*colorArgb)) : std::nullopt;
}

// SQLite caps the parameters of one statement; a deep tree is deleted in slices.
constexpr size_t kIdsPerStatement = 500;

QCoro::Task<bool> deleteFolderIn(SqlTransaction& tx, QString id, bool deleteContents)
{
    SqlArgs byId{id};
    auto select = tx.customSelect(QStringLiteral("SELECT * FROM folders WHERE id = ?"), byId);
    const SqlRows found = co_await select;
    if (found.isEmpty())
        co_return false;
    // Taken before anything changes, since this is where the contents move when they are kept.
    const std::optional<QString> parentId = FolderRow::read(found[0]).parentId;

    if (deleteContents) {
        auto everyFolder = tx.customSelect(QStringLiteral("SELECT id, parent_id FROM folders"), SqlArgs{});
        const SqlRows folders = co_await everyFolder;
        // Passes over the whole list until one adds nothing, so the order of the rows does not
        // matter; a folder already taken is never added again, which also ends a loop of parents.
        QSet<QString> doomed{id};
        std::vector<QString> ordered{id};
        // With rows C (parent B), then B (parent A), deleting A takes B in the first pass and C in
        // the second; the third adds nothing and ends the loop.
        for (bool added = true; added;) {
            added = false;
            for (const SqlRow row : folders) {
                const SqlValue& parent = row.value(1);
                const QString child = row.value(0).toText();
                if (!parent.isNull() && doomed.contains(parent.toText()) && !doomed.contains(child)) {
                    doomed.insert(child);
                    ordered.push_back(child);
                    added = true;
                }
            }
        }
        // 1200 folders make slices of 500, 500 and 200, each with as many marks as it binds ids.
        // The starting folder is in the list too, so its own notebooks go here.
        for (size_t start = 0; start < ordered.size(); start += kIdsPerStatement) {
            const size_t end = std::min(ordered.size(), start + kIdsPerStatement);
            SqlArgs ids(ordered.begin() + qsizetype(start), ordered.begin() + qsizetype(end));
            QStringList marks;
            for (size_t i = start; i < end; ++i)
                marks << QStringLiteral("?");
            TableUpdates updates{{QStringLiteral("notebooks"), UpdateKind::delete_}};
            auto deleteNotebooks = tx.customStatement(
                QStringLiteral("DELETE FROM notebooks WHERE folder_id IN (%1)").arg(marks.join(u',')), std::move(ids),
                updates);
            co_await deleteNotebooks;
        }
    } else {
        // Bound in this order by both updates: the new parent, then the folder being deleted. For
        // a top-level folder the first is null, which puts the contents at the top level.
        SqlArgs moveUp{parentId, id};
        TableUpdates notebooks{{QStringLiteral("notebooks"), UpdateKind::update}};
        auto moveNotebooks = tx.customStatement(
            QStringLiteral("UPDATE notebooks SET folder_id = ? WHERE folder_id = ?"), moveUp, notebooks);
        co_await moveNotebooks;
        TableUpdates folders{{QStringLiteral("folders"), UpdateKind::update}};
        auto moveFolders =
            tx.customStatement(QStringLiteral("UPDATE folders SET parent_id = ? WHERE parent_id = ?"), moveUp, folders);
        // Has to finish before the folder's row goes, or the cascade of parent_id would take the
        // subfolders along.
        co_await moveFolders;
    }
    // With the contents, the folders below go by the cascade of parent_id.
    auto deleteFolder = tx.deleteWhere(FolderRow::table(), QStringLiteral("id = ?"), byId);
    co_await deleteFolder;
    co_return true;
}

} // namespace

FolderRepository::FolderRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids, LibraryClock clock)
    : database_(std::move(database))
    , ids_(orRandomIds(std::move(ids)))
    , clock_(orSystemClock(std::move(clock)))
{
}

Stream<std::vector<FolderItem>> FolderRepository::watchFolderList() const
{
    std::function<std::vector<FolderItem>(const SqlRows&)> reader = readFolders;
    // NOCASE folds ASCII letters only, so accented capitals sort apart from their small letters;
    // the id keeps folders of equal name in a steady order.
    return database_->watch<std::vector<FolderItem>>(
        QStringLiteral("SELECT * FROM folders ORDER BY name COLLATE NOCASE ASC, id ASC"), {},
        {QStringLiteral("folders")}, std::move(reader));
}

QCoro::Task<FolderItem> FolderRepository::createFolder(std::optional<quint32> colorArgb, QString name,
                                                       std::optional<QString> parentId) const
{
    // The id is made here, so the folder can be returned without reading it back; when the insert
    // throws, the caller gets no folder.
    const FolderItem folder{ids_(), name, parentId, colorArgb};
    const FoldersCompanion row{.id = folder.id,
                               .name = folder.name,
                               .parentId = folder.parentId,
                               .createdAt = clock_(),
                               .colorArgb = storedColor(colorArgb)};
    // The coroutine holds its own share of the database and touches no member after the wait, so
    // it does not depend on the repository living that long.
    auto database = database_;
    auto insert = insertRow(*database, row);
    co_await insert;
    co_return folder;
}

QCoro::Task<> FolderRepository::updateFolder(QString id, std::optional<quint32> colorArgb, QString name) const
{
    const FoldersCompanion edit{.name = std::move(name), .colorArgb = storedColor(colorArgb)};
    SqlArgs byId{std::move(id)};
    auto database = database_;
    auto update = updateRows(*database, edit, QStringLiteral("id = ?"), std::move(byId));
    co_await update;
}

QCoro::Task<bool> FolderRepository::deleteFolder(QString id, bool deleteContents) const
{
    auto database = database_;
    auto task = database->transaction(
        [id, deleteContents](SqlTransaction& tx) { return deleteFolderIn(tx, id, deleteContents); });
    co_return co_await task;
}

Stream<std::vector<NotebookListEntry>> watchNotebookList(std::shared_ptr<AppDatabase> database)
{
    return watchNotebooksWithTags(*database, WithTagNames::yes);
}

} // namespace brivane
