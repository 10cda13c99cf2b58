#pragma once

// Notebook pages written as a PDF of page images: every page rendered at 150 dpi, JPEG quality
// 85, streamed into the file page by page. exportPdfToFile writes beside the destination into
// "export-<uuid>.pdf" and renames it onto the destination only when complete, so a cancelled
// or failed export leaves whatever was at the destination untouched and nothing of its own.
//
//   co_await exportPdfToFile(service, [&] { return cancelled; }, &texts, notebookId, "/home/a/Notes.pdf",
//                            "Notes", [](int done, int total) { ... });

#include "app/notebook/asset_store.h"
#include "app/notebook/page_content_store.h"
#include "app/pages/page_raster.h"

#include <QDateTime>
#include <QSet>

#include <functional>
#include <optional>
#include <stdexcept>

namespace brivane {

enum class PdfExportScope { page, notebook };
QString pdfExportScopeText(PdfExportScope scope); // "PdfExportScope.page"

// The export the student cancelled.
class PdfExportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "PdfExportCancelled"; }
};

struct PdfExportService {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<PageContentStore> content;
    std::shared_ptr<AssetStore> assets;
    std::shared_ptr<const JpegEncoder> encoder = std::make_shared<JpegEncoder>();
    int dpi = 150;
    int quality = 85;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    double scale() const { return dpi / 72.0; }
};

// The app's export service over its database, content and asset stores.
inline const Provider<std::shared_ptr<const PdfExportService>> pdfExportServiceProvider{
    [](Ref& ref) {
        return std::make_shared<const PdfExportService>(PdfExportService{
            ref.watch(appDatabaseProvider), ref.watch(pageContentStoreProvider), ref.watch(assetStoreProvider)});
    },
    KeepAlive::yes, "pdfExportService"};

using PdfCancelCheck = std::function<bool()>;
using PdfProgress = std::function<void(int done, int total)>;

// Writes the notebook's pages (only those whose page index is in `selection`, when given) to
// `outputFile`. Fails with "Nessuna pagina da esportare" before creating any file when no page
// is left, with "Pagina N" for a page that renders to nothing, with PdfExportCancelled when the
// cancel check says so before a page. On failure the unfinished file is closed, not deleted.
QCoro::Task<> writeNotebookPdf(PdfExportService service, PdfCancelCheck cancelled, const AppLocalizations* texts,
                               QString notebookId, QString outputFile, QString title, PdfProgress progress = {},
                               std::optional<QSet<qint64>> selection = std::nullopt);

// writeNotebookPdf into a temporary file beside `destination`, renamed onto it when complete.
// On any failure (cancel included) only that temporary file is removed.
QCoro::Task<> exportPdfToFile(PdfExportService service, PdfCancelCheck cancelled, const AppLocalizations* texts,
                              QString notebookId, QString destination, QString title, PdfProgress progress = {},
                              std::optional<QSet<qint64>> selection = std::nullopt);

} // namespace brivane
