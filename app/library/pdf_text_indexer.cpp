#include "app/library/pdf_text_indexer.h"

#include <utility>
#include <vector>

namespace brivane {

namespace {

const QString kPendingPagesSql =
    QStringLiteral("SELECT p.id AS page_id, p.background_asset_id AS asset_id, p.background_page_number AS page_number "
                   "FROM pages p LEFT JOIN pdf_page_texts t ON t.page_id = p.id "
                   "WHERE p.background = 'pdf' AND p.background_asset_id IS NOT NULL AND t.page_id IS NULL");
const QString kBatchOrderSql = QStringLiteral(" ORDER BY p.background_asset_id LIMIT ?");

// The pending pages, without those of the skipped assets (bound, one parameter each), in
// asset order, at most `limit` of them.
QString batchSql(qsizetype skippedCount)
{
    QString sql = kPendingPagesSql;
    if (skippedCount > 0) {
        QStringList marks;
        for (qsizetype i = 0; i < skippedCount; ++i)
            marks.append(QStringLiteral("?"));
        sql +=
            QStringLiteral(" AND p.background_asset_id NOT IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return sql + kBatchOrderSql;
}

SqlArgs batchArgs(const QStringList& skippedAssets, int limit)
{
    SqlArgs args;
    args.reserve(size_t(skippedAssets.size()) + 1);
    for (const QString& asset : skippedAssets)
        args.emplace_back(asset);
    args.emplace_back(limit);
    return args;
}

struct Batch {
    QString assetId;
    std::vector<PdfTextBatchPage> pages;
    std::vector<int> pageNumbers;
};

// The rows of the first asset, in row order; the others wait for a later batch.
Batch firstAssetBatch(const SqlRows& rows)
{
    Batch batch;
    const int pageColumn = rows.columnIndex(u"page_id");
    const int assetColumn = rows.columnIndex(u"asset_id");
    const int numberColumn = rows.columnIndex(u"page_number");
    batch.assetId = rows.at(0, assetColumn).toText();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i, assetColumn).toText() != batch.assetId)
            continue;
        const SqlValue& number = rows.at(i, numberColumn);
        const int pageNumber = number.isNull() ? 1 : int(number.toInteger());
        batch.pages.push_back({rows.at(i, pageColumn).toText(), pageNumber});
        batch.pageNumbers.push_back(pageNumber);
    }
    return batch;
}

// Page number -> text of the batch's file; empty when the file has no path, is missing or does
// not open. Such failures are expected (a deleted or damaged file) and are not reported.
QCoro::Task<PdfPageTexts> readTexts(std::shared_ptr<AssetStore> assets, PdfTextExtractor extractor, QString assetId,
                                    std::vector<int> pageNumbers)
{
    auto resolving = assets->resolveAssetPath(assetId);
    const std::optional<QString> path = co_await resolving;
    if (!path)
        co_return PdfPageTexts{};
    PdfPageTexts texts;
    try {
        auto extracting = extractor(*path, std::move(pageNumbers));
        texts = co_await extracting;
    } catch (...) {
        texts.clear();
    }
    co_return texts;
}

} // namespace

PdfTextIndexer::PdfTextIndexer(PdfTextIndexServices services)
    : services_(std::move(services))
{
}

QCoro::Task<PdfTextBatchOutcome> PdfTextIndexer::indexNextPdfBatch(QStringList skippedAssets)
{
    const PdfTextIndexServices services = services_;
    QString sql = batchSql(skippedAssets.size());
    SqlArgs args = batchArgs(skippedAssets, kBatchLimit);
    auto selecting = services.database->customSelect(std::move(sql), std::move(args));
    const SqlRows rows = co_await selecting;
    PdfTextBatchOutcome outcome;
    if (rows.isEmpty())
        co_return outcome;

    Batch batch = firstAssetBatch(rows);
    auto reading = readTexts(services.assets, services.extractor, batch.assetId, batch.pageNumbers);
    PdfPageTexts texts = co_await reading;
    auto storing = storePdfPageTexts(*services.database, batch.pages, std::move(texts));
    outcome.storedPages = co_await storing;
    // Pages without a text entry were not read: the run leaves this file alone for the rest of
    // its course, so it neither retries it every batch nor holds up the files after it.
    if (outcome.storedPages < int(batch.pages.size()))
        outcome.unreadAsset = batch.assetId;
    co_return outcome;
}

} // namespace brivane
