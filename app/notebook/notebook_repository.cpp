/*
 * Reads notebooks and their pages as live streams and writes changes to them as short coroutines.
 * Notebook streams share one joined query: watchNotebooksWithTags runs it, groupNotebookRows folds
 * its rows into one entry per notebook, and the summary streams map that result down further.
 * Deleting a page runs in one transaction, because the check, the deletion, the renumbering and
 * the new notebook time belong together. The writing methods copy the database pointer into their
 * own frame, which keeps the database alive while they are suspended.
 */
#include "app/notebook/notebook_repository.h"

#include "app/core/row_defaults.h"
#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"

#include <QHash>

#include <set>

namespace brivane {

namespace {

NotebookPage pageOf(const PageRow& row)
{
    // Width and height are judged together: 20000 by 500 becomes 14400 by 500, but 0 by 500
    // becomes 595 by 842.
    const QSizeF size = boundedPageSize(row.width, row.height);
    return NotebookPage{row.id,
                        row.pageIndex,
                        enumFromName(pageBackgroundNames, row.background),
                        row.backgroundAssetId,
                        row.backgroundPageNumber,
                        size.width(),
                        size.height()};
}

// Builds the query for all notebooks or for one. With oneNotebook set, the text holds a single
// placeholder, so the caller must pass exactly one argument, and otherwise none.
QString notebooksWithTagsSql(WithTagNames names, bool oneNotebook)
{
    const bool named = names == WithTagNames::yes;
    // The outer join keeps a notebook without tags, as one row whose tag columns are null. A
    // notebook with three tags gives three rows.
    QString sql = QStringLiteral("SELECT %1, %2%3 FROM notebooks LEFT OUTER JOIN notebook_tags "
                                 "ON notebook_tags.notebook_id = notebooks.id")
                      .arg(prefixedColumnsSql(NotebookRow::table(), QStringLiteral("notebooks")),
                           prefixedColumnsSql(NotebookTagRow::table(), QStringLiteral("notebook_tags")),
                           named ? QStringLiteral(", tags.name AS tag_name") : QString());
    if (named)
        sql += QStringLiteral(" LEFT OUTER JOIN tags ON tags.id = notebook_tags.tag_id");
    if (oneNotebook)
        sql += QStringLiteral(" WHERE notebooks.id = ?");
    // The id settles ties between equal times, so the order of notebooks is the same on every run.
    sql += QStringLiteral(" ORDER BY notebooks.updated_at DESC, notebooks.created_at DESC, notebooks.id ASC");
    // Tags sort within their notebook without regard to ASCII case, "algebra" before "Biology",
    // and the tag id decides between equal names. Without names, the order of a notebook's tags is
    // not fixed.
    if (named)
        sql += QStringLiteral(", tags.name COLLATE NOCASE ASC, notebook_tags.tag_id ASC");
    return sql;
}

// One entry per notebook in query order, each with the tags of its joined rows.
std::vector<NotebookListEntry> groupNotebookRows(const SqlRows& rows, WithTagNames names)
{
    std::vector<NotebookListEntry> entries;
    // Holds positions and not pointers, because entries may move its elements as it grows. Rows
    // (A, t1), (A, t2), (B, null) give A at 0 with two tags and B at 1 with none.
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
        // The null comes from the outer join and means no tag. The test follows the insertion
        // above, so the notebook is still listed.
        if (row.value(u"notebook_tags.tag_id").isNull())
            continue;
        NotebookListEntry& entry = entries[*it];
        // With names requested, each tag id gets exactly one name entry, so tagIds and tagNames
        // stay matched by index; otherwise tagNames stays empty.
        entry.tagIds << NotebookTagRow::read(row, u"notebook_tags").tagId;
        if (names == WithTagNames::yes) {
            const SqlValue& name = row.value(u"tag_name");
            entry.tagNames << (name.isNull() ? QString() : name.toText()); // a tag row gone missing
        }
    }
    return entries;
}

QCoro::Task<qint64> touchNotebookOn(SqlExecutor& db, QString notebookId)
{
    // The system clock, not the repository's: the list order follows real time.
    const NotebooksCompanion touch{.updatedAt = QDateTime::currentDateTime()};
    SqlArgs args{notebookId};
    auto task = updateRows(db, touch, QStringLiteral("id = ?"), std::move(args));
    const SqlExecResult result = co_await task;
    // The number of rows changed, which is 0 when no notebook has this id.
    co_return result.changes;
}

// Removes a page and closes the gap it leaves. It answers false, with nothing written, both for an
// unknown page and for a notebook's only page. It must run inside a transaction, or another write
// could come between the count and the deletion.
QCoro::Task<bool> deletePageIn(SqlTransaction& tx, QString pageId)
{
    SqlArgs byId{pageId};
    auto select = tx.customSelect(QStringLiteral("SELECT * FROM pages WHERE id = ?"), byId);
    const SqlRows found = co_await select;
    if (found.isEmpty())
        co_return false;
    // Read before the deletion, since the notebook id and page index are needed afterwards.
    const PageRow page = PageRow::read(found[0]);

    SqlArgs byNotebook{page.notebookId};
    auto countTask = tx.customSelect(QStringLiteral("SELECT COUNT(id) FROM pages WHERE notebook_id = ?"), byNotebook);
    const SqlRows counted = co_await countTask;
    if (counted.isEmpty() || counted.at(0, 0).toInteger() <= 1)
        co_return false; // the last page of a notebook stays

    auto deleteTask = tx.deleteWhere(PageRow::table(), QStringLiteral("id = ?"), byId);
    co_await deleteTask;
    // SQL computes the new indexes, so gaps in the numbering shift along.
    SqlArgs later{page.notebookId, page.pageIndex};
    // The statement is raw SQL, so the table it changes is named explicitly; watchNotebookPages
    // lists the same table as the one it reads.
    TableUpdates updates{{QStringLiteral("pages"), UpdateKind::update}};
    auto renumber = tx.customStatement(
        QStringLiteral("UPDATE pages SET page_index = page_index - 1 WHERE notebook_id = ? AND page_index > ?"), later,
        updates);
    // Deleting index 1 from 0, 1, 2, 3 leaves 0, 2, 3, which become 0, 1, 2. With 0, 1, 4 the
    // result is 0, 3: the existing gap moves down but does not close.
    co_await renumber;
    auto touch = touchNotebookOn(tx, page.notebookId);
    co_await touch;
    co_return true;
}

} // namespace

NotebookRepository::NotebookRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids, Clock clock)
    : database_(std::move(database))
    , ids_(orRandomIds(std::move(ids)))
    , clock_(orSystemClock(std::move(clock)))
{
}

Stream<std::vector<NotebookPage>> NotebookRepository::watchNotebookPages(QString notebookId) const
{
    std::function<std::vector<NotebookPage>(const SqlRows&)> reader = [](const SqlRows& rows) {
        std::vector<NotebookPage> pages;
        pages.reserve(size_t(rows.size()));
        for (const SqlRow row : rows)
            pages.push_back(pageOf(PageRow::read(row)));
        return pages;
    };
    return database_->watch<std::vector<NotebookPage>>(
        QStringLiteral("SELECT * FROM pages WHERE notebook_id = ? ORDER BY page_index ASC"), {notebookId},
        {QStringLiteral("pages")}, std::move(reader));
}

Stream<std::vector<NotebookSummary>> NotebookRepository::watchNotebookSummaries(std::optional<QString> notebookId) const
{
    return watchNotebooksWithTags(*database_, WithTagNames::no, std::move(notebookId))
        .map([](const std::vector<NotebookListEntry>& entries) {
            // Copying from the entries keeps only their NotebookSummary base and drops the tag
            // lists.
            return std::vector<NotebookSummary>(entries.begin(), entries.end());
        });
}

Stream<std::optional<NotebookSummary>> NotebookRepository::watchNotebookSummary(QString notebookId) const
{
    return watchNotebookSummaries(notebookId).map([](const std::vector<NotebookSummary>& summaries) {
        // An id that matches no notebook yields an empty optional, so a deleted notebook reaches
        // listeners as a value and not as an error.
        return summaries.empty() ? std::optional<NotebookSummary>() : std::optional<NotebookSummary>(summaries.front());
    });
}

QCoro::Task<bool> NotebookRepository::deletePage(QString pageId) const
{
    auto database = database_;
    // The lambda is not a coroutine itself; deletePageIn takes pageId by value, so its frame holds
    // its own copy across suspensions.
    auto task = database->transaction([pageId](SqlTransaction& tx) { return deletePageIn(tx, pageId); });
    co_return co_await task;
}

QCoro::Task<qint64> NotebookRepository::touchNotebook(QString notebookId) const
{
    auto database = database_;
    auto task = touchNotebookOn(*database, std::move(notebookId));
    co_return co_await task;
}

QCoro::Task<> NotebookRepository::renameNotebook(QString id, QString title) const
{
    // Renaming stamps the time from the injected clock, unlike touchNotebook, and so also affects
    // the notebook's place in the list. The clock is read before the first suspension.
    const NotebooksCompanion edit{.title = std::move(title), .updatedAt = clock_()};
    SqlArgs byId{std::move(id)};
    auto database = database_;
    auto update = updateRows(*database, edit, QStringLiteral("id = ?"), std::move(byId));
    co_await update;
}

QCoro::Task<> NotebookRepository::moveNotebookToFolder(QString id, std::optional<QString> folderId) const
{
    // No updatedAt is set here, so filing a notebook does not move it up the list.
    const NotebooksCompanion edit{.folderId = std::move(folderId)};
    SqlArgs byId{std::move(id)};
    auto database = database_;
    auto update = updateRows(*database, edit, QStringLiteral("id = ?"), std::move(byId));
    co_await update;
}

QCoro::Task<> NotebookRepository::setNotebookCover(QString id, std::optional<QString> cover,
                                                   std::optional<QString> coverAssetId) const
{
    const NotebooksCompanion edit{.cover = std::move(cover), .coverAssetId = std::move(coverAssetId)};
    SqlArgs byId{std::move(id)};
    auto database = database_;
    auto update = updateRows(*database, edit, QStringLiteral("id = ?"), std::move(byId));
    co_await update;
}

QCoro::Task<> NotebookRepository::deleteNotebookRow(QString id) const
{
    SqlArgs byId{std::move(id)};
    auto database = database_;
    // Issues a delete for the notebooks row alone and none for its pages or tag links.
    auto remove = database->deleteWhere(NotebookRow::table(), QStringLiteral("id = ?"), byId);
    co_await remove;
}

Stream<std::vector<NotebookListEntry>> watchNotebooksWithTags(AppDatabase& database, WithTagNames names,
                                                              std::optional<QString> notebookId)
{
    SqlArgs args;
    if (notebookId)
        args.push_back(*notebookId);
    // These are the tables the query reads. The tags table is added only when names are joined in,
    // as the plain query does not depend on it.
    std::set<QString> readTables{QStringLiteral("notebooks"), QStringLiteral("notebook_tags")};
    if (names == WithTagNames::yes)
        readTables.insert(QStringLiteral("tags"));
    std::function<std::vector<NotebookListEntry>(const SqlRows&)> reader = [names](const SqlRows& rows) {
        return groupNotebookRows(rows, names);
    };
    return database.watch<std::vector<NotebookListEntry>>(notebooksWithTagsSql(names, notebookId.has_value()),
                                                          std::move(args), std::move(readTables), std::move(reader));
}

NotebookSummary notebookSummaryOf(const NotebookRow& row)
{
    // Filled by position; the empty braces leave the member between folderId and cover at its
    // default, because nothing from the row is assigned to it.
    return NotebookSummary{row.id,       row.title, row.createdAt, row.updatedAt,
                           row.folderId, {},        row.cover,     row.coverAssetId};
}

} // namespace brivane
