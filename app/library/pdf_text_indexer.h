#pragma once

// Works the PDF text backlog off one batch at a time: up to 40 pending pages, all of the same
// PDF file (the file with the smallest asset id first), read together and stored together.
//
//   PdfTextBatchOutcome outcome = co_await indexer->indexNextPdfBatch();
//   if (outcome.unreadAsset)            // its file was missing or would not open: nothing stored
//       skipped.append(*outcome.unreadAsset);
//   outcome = co_await indexer->indexNextPdfBatch(skipped);   // goes on with the next PDF
//
// A page whose PDF could not be read gets no row and stays pending, so it is read as soon as
// a later run finds its file readable; a page that was read and has no text gets an empty row.

#include "app/pages/pdf/pdf_page_texts.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brivane {

// What one batch did.
struct PdfTextBatchOutcome {
    // Pages of the batch whose text was read and stored (0 when nothing was pending).
    int storedPages = 0;
    // The batch's asset when some of its pages could not be read; they got no row.
    std::optional<QString> unreadAsset;
};

class PdfTextIndexer {
public:
    static constexpr int kBatchLimit = 40;

    explicit PdfTextIndexer(PdfTextIndexServices services);

    AppDatabase& database() const { return *services_.database; }

    // Handles the next batch among the pending pages whose asset is not in `skippedAssets`.
    // Reading failures are not errors (see unreadAsset); database failures throw.
    QCoro::Task<PdfTextBatchOutcome> indexNextPdfBatch(QStringList skippedAssets = {});

private:
    PdfTextIndexServices services_;
};

inline const Provider<std::shared_ptr<PdfTextIndexer>> pdfTextIndexerProvider{
    [](Ref& ref) { return std::make_shared<PdfTextIndexer>(ref.watch(pdfTextIndexServicesProvider)); }, KeepAlive::yes,
    "pdfTextIndexer"};

} // namespace brivane
