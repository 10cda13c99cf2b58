/*
 * Reads a notebook's pages and their stored PDF texts, and works out which pages still need
 * reading. Rows become NotebookPage values with a bounded size and a known background.
 * pagesNeedingReading ties the queries together: it loads the texts and the pages, skips pages
 * that have a text, and asks pageHasContent about the others one by one. PageReadException carries
 * the reason a reading failed, both as a value and as text.
 */
#include "app/notebook/page_queries.h"

#include "app/core/rows/rows.h"

namespace brivane {

NotebookPage pageFromRow(const PageRow& row)
{
    const QSizeF size = boundedPageSize(row.width, row.height);
    return NotebookPage{row.id,
                        row.pageIndex,
                        pageBackgroundByName(row.background),
                        row.backgroundAssetId,
                        row.backgroundPageNumber,
                        size.width(),
                        size.height()};
}

PageBackground pageBackgroundByName(const std::optional<QString>& name)
{
    // A null name and a name that is no member both end as blank, so a page with an unknown
    // template still opens.
    if (!name)
        return PageBackground::blank;
    return enumMember(pageBackgroundNames, *name).value_or(PageBackground::blank);
}

QCoro::Task<std::vector<NotebookPage>> loadNotebookPages(std::shared_ptr<AppDatabase> database, QString notebookId)
{
    const QString sql = QStringLiteral("SELECT * FROM pages WHERE notebook_id = ? ORDER BY page_index ASC");
    SqlArgs args{notebookId};
    auto select = database->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    std::vector<NotebookPage> pages;
    pages.reserve(size_t(rows.size()));
    // Nothing is caught here, so a row that throws while being read ends the whole load, unlike
    // the content store's loads, which leave out the single row.
    for (const SqlRow row : rows)
        pages.push_back(pageFromRow(PageRow::read(row)));
    co_return pages;
}

QCoro::Task<QHash<QString, QString>> loadPdfPageTexts(std::shared_ptr<PdfPageTextStore> store, QString notebookId)
{
    // The join is there to select by notebook, which is looked up in pages. No order is asked for,
    // as the result is a hash by page id.
    const QString sql = QStringLiteral("SELECT pdf_page_texts.page_id, pdf_page_texts.body FROM pdf_page_texts "
                                       "INNER JOIN pages ON pages.id = pdf_page_texts.page_id "
                                       "WHERE pages.notebook_id = ?");
    SqlArgs args{notebookId};
    auto select = store->database().customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    QHash<QString, QString> texts;
    for (int i = 0; i < rows.size(); ++i) {
        const QString body = rows.at(i, 1).toText();
        // A body of only whitespace counts as no text, so its page is absent from the result and
        // pagesNeedingReading still considers it. Other bodies are kept untrimmed.
        if (!body.trimmed().isEmpty())
            texts.insert(rows.at(i, 0).toText(), body);
    }
    co_return texts;
}

QString pageReadFailureName(PageReadFailure failure)
{
    switch (failure) {
    case PageReadFailure::notConfigured:
        return QStringLiteral("notConfigured");
    case PageReadFailure::offline:
        return QStringLiteral("offline");
    case PageReadFailure::quota:
        return QStringLiteral("quota");
    case PageReadFailure::busy:
        return QStringLiteral("busy");
    case PageReadFailure::blocked:
        return QStringLiteral("blocked");
    case PageReadFailure::invalidResponse:
        return QStringLiteral("invalidResponse");
    }
    // Reached only by a value outside the enumerators; a new enumerator needs its own case above,
    // or its name comes out empty.
    return {};
}

// The message for quota reads "PageReadException(PageReadFailure.quota)".
PageReadException::PageReadException(PageReadFailure failure)
    : std::runtime_error(
          (QStringLiteral("PageReadException(PageReadFailure.") + pageReadFailureName(failure) + QLatin1Char(')'))
              .toStdString())
    , failure_(failure)
{
}

QCoro::Task<bool> pageHasContent(PageReadingSources sources, NotebookPage page)
{
    // The background itself is the content of these pages, so they need no query. For the other
    // templates the strokes are loaded first, and the text boxes only when there are no strokes.
    // Placed photos are not consulted. No tally is passed, so rows that do not read simply do not
    // count as content.
    if (page.background == PageBackground::pdf || page.background == PageBackground::image)
        co_return true;
    auto strokesTask = sources.content->loadPageStrokes(page.id);
    const auto strokes = co_await strokesTask;
    if (!strokes.empty())
        co_return true;
    auto boxesTask = sources.content->loadPageTextBoxes(page.id);
    const auto boxes = co_await boxesTask;
    co_return !boxes.empty();
}

QCoro::Task<std::vector<NotebookPage>> pagesNeedingReading(PageReadingSources sources, QString notebookId)
{
    auto textsTask = loadPdfPageTexts(sources.pdfTexts, notebookId);
    const QHash<QString, QString> texts = co_await textsTask;
    auto pagesTask = loadNotebookPages(sources.database, notebookId);
    const std::vector<NotebookPage> pages = co_await pagesTask;
    std::vector<NotebookPage> needing;
    for (const NotebookPage& page : pages) {
        // Tested first because it costs no query, whereas the content check may run two per page.
        // Given page A with a text, B ruled but empty and C with one stroke, only C is returned.
        // Page order is kept, as the checks run one after another.
        if (texts.contains(page.id))
            continue;
        auto check = pageHasContent(sources, page);
        if (co_await check)
            needing.push_back(page);
    }
    co_return needing;
}

} // namespace brivane
