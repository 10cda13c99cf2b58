#include "app/pages/pdf/pdf_page_texts.h"

#include "app/core/schema.h"

namespace brivane {

namespace {

const QString kBacklogSql = QStringLiteral(
    "SELECT COUNT(*) AS n FROM (SELECT p.id AS page_id, p.background_asset_id AS asset_id, "
    "p.background_page_number AS page_number FROM pages p LEFT JOIN pdf_page_texts t ON t.page_id = p.id "
    "WHERE p.background = 'pdf' AND p.background_asset_id IS NOT NULL AND t.page_id IS NULL)");

int backlogCount(const SqlRows& rows)
{
    const int column = rows.columnIndex(u"n");
    return rows.isEmpty() || column < 0 ? 0 : int(rows.at(0, column).toInteger());
}

} // namespace

Stream<int> watchPdfTextBacklog(SqlDatabase& database)
{
    return database.watch<int>(kBacklogSql, {}, {QStringLiteral("pages"), QStringLiteral("pdf_page_texts")},
                               backlogCount);
}

QCoro::Task<PdfPageTexts> extractPdfPageTexts(QString pdfPath, std::vector<int> pageNumbers, QString password)
{
    auto reading = PdfEngine::shared().pageTexts(std::move(pdfPath), std::move(password), std::move(pageNumbers));
    co_return co_await reading;
}

QCoro::Task<int> storePdfPageTexts(SqlExecutor& executor, std::vector<PdfTextBatchPage> batch, PdfPageTexts texts)
{
    // A page whose number has no entry was not read (its file was missing or would not open):
    // it gets no row, so it stays in the backlog instead of being marked as a page without text.
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(batch.size());
    for (const PdfTextBatchPage& page : batch) {
        const auto found = texts.find(page.pageNumber);
        if (found != texts.end())
            rows.emplace_back(page.pageId, found->second.trimmed());
    }
    if (rows.empty())
        co_return 0;
    const TableDef& table = appTable("pdf_page_texts");
    std::function<void(SqlBatch&)> build = [&rows, &table](SqlBatch& b) {
        for (const auto& [pageId, body] : rows)
            b.insert(table, ColumnValues{{"page_id", pageId}, {"body", body}}, InsertMode::insertOrIgnore);
    };
    auto writing = executor.batch(std::move(build));
    co_await writing;
    co_return int(rows.size());
}

} // namespace brivane
