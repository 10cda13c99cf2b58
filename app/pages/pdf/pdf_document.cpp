/*
 * Opens a PDF through a function found by name in a separately loaded library, and turns its
 * answer, a pointer plus an integer status, into a PdfLoadResult.
 */
#include "app/pages/pdf/pdf_document.h"

#include "platform/engine/lazy_module.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace brivane {

namespace {

Q_LOGGING_CATEGORY(lcPdfModule, "brivane.pdf")

// The module's entry, looked up once per process (from whichever thread opens the first PDF).
BrivanePdfOpen moduleEntry()
{
    // A static local is initialised once even when threads race here. A failed lookup is
    // remembered as null too, so later calls neither retry nor log again.
    static const BrivanePdfOpen entry = []() -> BrivanePdfOpen {
        LazyModule module(QStringLiteral("libBrivanePdf.so"));
        auto open = reinterpret_cast<BrivanePdfOpen>(module.resolve("brivane_pdf_open"));
        if (!open)
            qCWarning(lcPdfModule) << "the PDF module cannot be loaded:" << module.error();
        return open;
    }();
    return entry;
}

} // namespace

PdfLoadResult loadPdfDocument(const QString& path, const QString& password)
{
    // A missing file needs no module.
    if (!QFileInfo(path).isFile())
        return {nullptr, PdfLoadStatus::missing};
    const BrivanePdfOpen open = moduleEntry();
    if (!open)
        return {nullptr, PdfLoadStatus::unavailable};
    int status = int(PdfLoadStatus::unreadable);
    std::unique_ptr<PdfDocument> document(open(&path, &password, &status));
    if (document)
        return {std::move(document), PdfLoadStatus::loaded};
    // Without a document, "loaded" would contradict itself, so it becomes unreadable; other values
    // pass through.
    return {nullptr, status == int(PdfLoadStatus::loaded) ? PdfLoadStatus::unreadable : PdfLoadStatus(status)};
}

} // namespace brivane
