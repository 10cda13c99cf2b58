/*
 * Writes new pages and new notebooks through the repository's database. The public functions each
 * run their writes in one transaction and leave the work to a helper that receives it, so the
 * steps take effect together. Inserting into an existing notebook has a fixed order: later pages
 * move up to open a gap, the new rows fill it, and the notebook's update time is set. A new
 * notebook needs neither shift nor touch, since it has no earlier pages and its row already
 * carries its times.
 */
#include "app/pages/import/page_inserts.h"

#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "app/notebook/page_queries.h"

#include <stdexcept>

namespace brivane {

namespace {

// The background is stored by name, and insertNotebookPageIn turns that name back into the enum
// when it reads an anchor. The values are positional, so their order must match the fields of
// PageRow.
PageRow pageRowOf(const QString& id, const QString& notebookId, qint64 index, const NewPageSpec& spec)
{
    return PageRow{id,           notebookId,
                   index,        enumName(pageBackgroundNames, spec.background),
                   spec.assetId, spec.backgroundPageNumber,
                   spec.width,   spec.height};
}

// Must run before the new rows are inserted, otherwise it would move them too. With pages 0 to 3,
// firstIndex 1 and by 2, pages 1, 2, 3 become 3, 4, 5 and page 0 stays.
QCoro::Task<> shiftPagesFrom(SqlTransaction& tx, QString notebookId, qint64 firstIndex, qint64 by)
{
    // The order follows the placeholders in the SQL: the amount, the notebook, then the first
    // index to move.
    SqlArgs args{by, notebookId, firstIndex};
    TableUpdates updates{{QStringLiteral("pages"), UpdateKind::update}};
    auto shifting = tx.customStatement(
        QStringLiteral("UPDATE pages SET page_index = page_index + ? WHERE notebook_id = ? AND page_index >= ?"), args,
        updates);
    co_await shifting;
}

QCoro::Task<> touchIn(SqlTransaction& tx, QString notebookId)
{
    // The system clock, as for every other touch: the library orders by real time.
    const NotebooksCompanion touch{.updatedAt = QDateTime::currentDateTime()};
    SqlArgs args{notebookId};
    auto updating = updateRows(tx, touch, QStringLiteral("id = ?"), std::move(args));
    co_await updating;
}

QCoro::Task<std::vector<NotebookPage>> insertPagesIn(SqlTransaction& tx, std::shared_ptr<NotebookRepository> repository,
                                                     QString notebookId, qint64 afterPageIndex,
                                                     std::vector<NewPageSpec> specs)
{
    // Opens a gap of exactly specs.size() indices for the loop to fill. The anchor is not looked
    // up, so the caller must pass an index from -1 (insert at the front) to that of the last page;
    // a larger one would leave a hole in the numbering.
    auto shifting = shiftPagesFrom(tx, notebookId, afterPageIndex + 1, qint64(specs.size()));
    co_await shifting;
    std::vector<NotebookPage> pages;
    pages.reserve(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        // ids() gives the generator and the second call draws from it, once per page.
        const PageRow row = pageRowOf(repository->ids()(), notebookId, afterPageIndex + 1 + qint64(i), specs[i]);
        auto inserting = insertRow(tx, row);
        co_await inserting;
        // The result is built from the row just written, which saves reading it back.
        pages.push_back(pageFromRow(row));
    }
    auto touching = touchIn(tx, notebookId);
    co_await touching;
    co_return pages;
}

QCoro::Task<NotebookPage> insertNotebookPageIn(SqlTransaction& tx, std::shared_ptr<NotebookRepository> repository,
                                               QString notebookId, qint64 afterPageIndex,
                                               std::optional<PageBackground> background)
{
    SqlArgs anchorArgs{notebookId, afterPageIndex};
    auto finding = tx.customSelect(
        QStringLiteral("SELECT * FROM pages WHERE notebook_id = ? AND page_index = ? LIMIT 1"), anchorArgs);
    const SqlRows found = co_await finding;
    std::optional<PageRow> anchor;
    if (!found.isEmpty())
        anchor = PageRow::read(found[0]);

    // An index that matches no page, such as -1, puts the new page at the front: in a notebook
    // with three pages, 0, 1, 2 move to 1, 2, 3.
    const qint64 index = anchor ? anchor->pageIndex + 1 : 0;
    auto shifting = shiftPagesFrom(tx, notebookId, index, 1);
    co_await shifting;

    NewPageSpec spec;
    // An explicit background wins over the anchor's. The spec carries no asset id, so a template
    // background is expected here.
    if (background) {
        spec.background = *background;
    } else if (anchor) {
        const PageBackground anchorBackground = pageBackgroundByName(anchor->background);
        // Pages with a pdf or image background draw on an asset, and the new page has none, so
        // copying such a background would leave it nothing to show.
        const bool document = anchorBackground == PageBackground::pdf || anchorBackground == PageBackground::image;
        spec.background = document ? PageBackground::blank : anchorBackground;
    } else {
        spec.background = PageBackground::ruled;
    }
    // The size is taken over even where the background is not: after a photo page of 842 x 421 the
    // blank page is 842 x 421 as well.
    if (anchor) {
        spec.width = anchor->width;
        spec.height = anchor->height;
    }
    const PageRow row = pageRowOf(repository->ids()(), notebookId, index, spec);
    auto inserting = insertRow(tx, row);
    co_await inserting;
    auto touching = touchIn(tx, notebookId);
    co_await touching;
    co_return pageFromRow(row);
}

NotebookRow newNotebookRow(const NotebookRepository& repository, const QString& title,
                           const std::optional<QString>& folderId)
{
    // One reading serves as both creation and update time, so the two are equal in a new notebook.
    // It comes from the repository's clock, unlike the time in touchIn.
    const QDateTime now = repository.clock()();
    return NotebookRow{repository.ids()(), title, folderId, now, now, std::nullopt, std::nullopt};
}

NotebookSummary summaryOf(const NotebookRow& row)
{
    return NotebookSummary{row.id,       row.title, row.createdAt, row.updatedAt,
                           row.folderId, {},        row.cover,     row.coverAssetId};
}

QCoro::Task<NotebookSummary> createNotebookIn(SqlTransaction& tx, std::shared_ptr<NotebookRepository> repository,
                                              NotebookRow notebook, std::vector<NewPageSpec> specs)
{
    // The notebook row goes in before the pages that carry its id. Page indices then start at 0
    // without a shift.
    auto insertingNotebook = insertRow(tx, notebook);
    co_await insertingNotebook;
    for (size_t i = 0; i < specs.size(); ++i) {
        const PageRow row = pageRowOf(repository->ids()(), notebook.id, qint64(i), specs[i]);
        auto inserting = insertRow(tx, row);
        co_await inserting;
    }
    co_return summaryOf(notebook);
}

} // namespace

QCoro::Task<std::vector<NotebookPage>> insertPages(std::shared_ptr<NotebookRepository> repository, QString notebookId,
                                                   qint64 afterPageIndex, std::vector<NewPageSpec> specs)
{
    // Leaving before the transaction also keeps the notebook's update time as it was.
    if (specs.empty())
        co_return std::vector<NotebookPage>{};
    // The lambda captures this coroutine's parameters by reference. They stay alive because the
    // frame is suspended at the co_await below until the transaction ends, so the task must be
    // awaited here and not handed out. The helper takes its arguments by value, apart from the
    // transaction itself.
    auto task = repository->database().transaction(
        [&](SqlTransaction& tx) { return insertPagesIn(tx, repository, notebookId, afterPageIndex, specs); });
    co_return co_await task;
}

QCoro::Task<NotebookPage> insertNotebookPage(std::shared_ptr<NotebookRepository> repository, QString notebookId,
                                             qint64 afterPageIndex, std::optional<PageBackground> background)
{
    auto task = repository->database().transaction([&](SqlTransaction& tx) {
        return insertNotebookPageIn(tx, repository, notebookId, afterPageIndex, background);
    });
    co_return co_await task;
}

QCoro::Task<NotebookSummary> createNotebookWithPages(std::shared_ptr<NotebookRepository> repository,
                                                     std::optional<QString> folderId, std::vector<NewPageSpec> specs,
                                                     QString title)
{
    if (specs.empty())
        throw std::invalid_argument("pages: empty");
    // The id and times are fixed before the transaction starts; the same row is then inserted and
    // turned into the summary.
    const NotebookRow notebook = newNotebookRow(*repository, title, folderId);
    auto task = repository->database().transaction(
        [&](SqlTransaction& tx) { return createNotebookIn(tx, repository, notebook, specs); });
    co_return co_await task;
}

QCoro::Task<NotebookSummary> createBlankNotebook(std::shared_ptr<NotebookRepository> repository,
                                                 PageBackground pageTemplate, std::optional<QString> cover,
                                                 std::optional<QString> coverAssetId, std::optional<QString> folderId,
                                                 QString title)
{
    NotebookRow notebook = newNotebookRow(*repository, title, folderId);
    // The cover has to be set before the transaction, because the insert and the returned summary
    // both take it from this row.
    notebook.cover = cover;
    notebook.coverAssetId = coverAssetId;
    std::vector<NewPageSpec> specs{NewPageSpec{pageTemplate, std::nullopt, std::nullopt, 595.0, 842.0}};
    auto task = repository->database().transaction(
        [&](SqlTransaction& tx) { return createNotebookIn(tx, repository, notebook, specs); });
    co_return co_await task;
}

} // namespace brivane
