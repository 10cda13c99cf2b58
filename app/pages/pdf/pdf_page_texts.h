#pragma once

// The text of imported PDF pages, kept in pdf_page_texts (one row per page, fed into the
// full-text table pdf_text_fts by triggers). A page with a PDF background and no row is
// pending; the indexer takes pending pages one PDF at a time, extracts their texts and stores
// them. A row with an empty body means "read, no text": such a page is never read again. A page
// whose PDF could not be read (file missing, damaged, or locked by a password we do not have)
// gets no row, so it stays pending and a later run tries it again.
//
//   PdfPageTexts texts = co_await extractPdfPageTexts(path, {1, 2, 3});
//   co_await database->transaction([&](SqlTransaction& tx) -> QCoro::Task<> {
//       co_await storePdfPageTexts(tx, batch, texts);
//   });

#include "app/core/app_database_provider.h"
#include "app/notebook/asset_store.h"
#include "app/pages/pdf/pdf_engine.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace brivane {

// The number of pending PDF pages, emitted at once and again after every change of pages or
// pdf_page_texts.
Stream<int> watchPdfTextBacklog(SqlDatabase& database);

// Page number -> text for every requested number, in the engine's character order with nothing
// inserted; empty for a number outside the document or a page without text. Runs on the shared
// engine's worker. Throws PdfOpenError when the file cannot be opened.
QCoro::Task<PdfPageTexts> extractPdfPageTexts(QString pdfPath, std::vector<int> pageNumbers, QString password = {});

// One page of an indexing batch: the page row and the number of its page in the PDF.
struct PdfTextBatchPage {
    QString pageId;
    int pageNumber = 1;
};

// Writes, inside the caller's transaction, one row per batch page whose page number has an
// entry in `texts` (the text trimmed at both ends), with insert-or-ignore so that a row written
// meanwhile stays. Pages without an entry were not read and get no row. Gives the number of
// pages that had an entry.
QCoro::Task<int> storePdfPageTexts(SqlExecutor& executor, std::vector<PdfTextBatchPage> batch, PdfPageTexts texts);

// Reads the text of PDF page numbers of one file (extractPdfPageTexts by default).
using PdfTextExtractor = std::function<QCoro::Task<PdfPageTexts>(QString pdfPath, std::vector<int> pageNumbers)>;

// What the PDF text indexer works with.
struct PdfTextIndexServices {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<AssetStore> assets;
    PdfTextExtractor extractor;
};

inline const Provider<PdfTextIndexServices> pdfTextIndexServicesProvider{
    [](Ref& ref) {
        PdfTextExtractor extractor = [](QString path, std::vector<int> numbers) {
            return extractPdfPageTexts(std::move(path), std::move(numbers));
        };
        return PdfTextIndexServices{ref.watch(appDatabaseProvider), ref.watch(assetStoreProvider),
                                    std::move(extractor)};
    },
    KeepAlive::yes, "pdfTextIndexServices"};

// Whether the PDF text indexer runs at all; always true in this app.
inline const Provider<bool> pdfTextIndexingEnabledProvider{[](Ref&) { return true; }, KeepAlive::yes,
                                                           "pdfTextIndexingEnabled"};

} // namespace brivane
