/*
 * Turns a notebook's pages into a PDF through a small pipeline: page content is loaded, painted to
 * pixels, encoded as JPEG and appended to the file. writeNotebookPdf overlaps these stages, so
 * while one page is painted the next one's queries run and up to two earlier pages are being
 * encoded. The queue of encodings is emptied from the front, which keeps the pages in the order
 * they were loaded. exportPdfToFile wraps this for a destination given as a plain path. Both hold
 * a caught exception until cleanup is done and then rethrow it, so callers see the original type,
 * PdfExportCancelled included.
 */
#include "app/pages/pdf_export.h"

#include "app/notebook/page_queries.h"
#include "app/pages/pdf_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <deque>

namespace brivane {

namespace {

// Limits the queued encodings, finished or not. A higher value keeps more page images in memory; 0
// would make writePending take the front of an empty queue.
constexpr size_t kEncodingsInFlight = 2;

// The three queries of one page, started together (they run in order on the database worker).
struct PageLoads {
    QCoro::Task<std::vector<StrokePtr>> strokes;
    QCoro::Task<std::vector<TextBoxPtr>> boxes;
    QCoro::Task<std::vector<ImagePtr>> images;
};

PageLoads startLoads(const PageContentStore& content, const QString& pageId)
{
    // Braces evaluate their initializers left to right, so the strokes are requested first, then
    // the boxes, then the images. QCoro tasks start when created, so the queries are under way
    // before anything awaits them.
    return PageLoads{content.loadPageStrokes(pageId), content.loadPageTextBoxes(pageId),
                     content.loadPageImages(pageId)};
}

} // namespace

QString pdfExportScopeText(PdfExportScope scope)
{
    return scope == PdfExportScope::page ? QStringLiteral("PdfExportScope.page")
                                         : QStringLiteral("PdfExportScope.notebook");
}

// `texts` is a plain pointer and must stay valid until the task ends; the other parameters live in
// the coroutine as values.
QCoro::Task<> writeNotebookPdf(PdfExportService service, PdfCancelCheck cancelled, const AppLocalizations* texts,
                               QString notebookId, QString outputFile, QString title, PdfProgress progress,
                               std::optional<QSet<qint64>> selection)
{
    auto loading = loadNotebookPages(service.database, notebookId);
    std::vector<NotebookPage> pages = co_await loading;
    // Matches by pageIndex, not by position in the list. `total` is taken afterwards, so a
    // selection of one page reports 0 of 1, then 1 of 1.
    if (selection)
        std::erase_if(pages, [&](const NotebookPage& page) { return !selection->contains(page.pageIndex); });
    // Must come before startPdfFile, which truncates the output.
    if (pages.empty())
        throw std::runtime_error("Nessuna pagina da esportare");

    PageRaster raster(service.assets, service.encoder);
    PdfWriter writer = startPdfFile(outputFile);
    const int total = int(pages.size());
    // Encodings run on workers (up to kEncodingsInFlight at once) while the next pages are
    // loaded and painted; pages still reach the file one after another, in order.
    struct Pending {
        QCoro::Task<QByteArray> jpeg;
        PagePixels size;
        NotebookPage page;
    };
    std::deque<Pending> pending;
    std::optional<PageLoads> loads;
    int written = 0;
    // The entry leaves the queue before the await, so when its encoding fails the cleanup below
    // does not await it again. This lambda is a coroutine that reaches its captures through the
    // closure object, which must therefore outlive the task.
    auto writePending = [&]() -> QCoro::Task<> {
        Pending current = std::move(pending.front());
        pending.pop_front();
        const QByteArray jpeg = co_await current.jpeg;
        // Height goes before width in both pairs; swapped arguments would still compile.
        writePdfImagePage(writer, jpeg, current.size.height, current.size.width, current.page.height,
                          current.page.width);
        ++written;
        if (progress)
            progress(written, total);
    };
    // A catch handler cannot contain co_await, so the exception is kept here and the cleanup runs
    // after the try block.
    std::exception_ptr failure;
    try {
        if (progress)
            progress(0, total);
        for (int i = 0; i < total; ++i) {
            // Only this check stops the export: once the last page has begun, a cancel request no
            // longer has an effect here.
            if (cancelled && cancelled())
                throw PdfExportCancelled();
            const NotebookPage page = pages[size_t(i)];
            if (!loads)
                loads.emplace(startLoads(*service.content, page.id));
            auto strokes = co_await loads->strokes;
            auto boxes = co_await loads->boxes;
            auto images = co_await loads->images;
            loads.reset();
            // The next page's queries run on the database worker while this page is painted.
            if (i + 1 < total && !(cancelled && cancelled()))
                loads.emplace(startLoads(*service.content, pages[size_t(i) + 1].id));
            auto painting = paintPagePixels(raster, page, std::move(strokes), std::move(boxes), std::move(images),
                                            service.scale(), std::nullopt, texts);
            std::optional<PagePixels> pixels = co_await painting;
            if (!pixels)
                throw std::runtime_error("Pagina " + std::to_string(page.pageIndex + 1));
            // With three pages, the first two are queued at once; the third, already painted,
            // waits here until the first is written, and the final loop writes the other two.
            if (pending.size() >= kEncodingsInFlight) {
                auto oldest = writePending();
                co_await oldest;
            }
            // Keeps only the dimensions, since the raw pixels are handed to the encoder.
            PagePixels size{QByteArray(), pixels->width, pixels->height};
            pending.push_back(Pending{service.encoder->encodeRgbaToJpeg(std::move(pixels->rgba), pixels->width,
                                                                        pixels->height, service.quality),
                                      std::move(size), page});
        }
        while (!pending.empty()) {
            auto next = writePending();
            co_await next;
        }
        finishPdfFile(writer, service.clock(), title);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Let the encodings in flight finish before their tasks go; their results are not used.
        for (Pending& unused : pending) {
            try {
                co_await unused.jpeg;
            } catch (...) {
            }
        }
        pending.clear();
        // Holds the next page's queries, or the current page's if one of them failed. Each await
        // has its own try, so one failing query does not skip the wait for the others.
        if (loads) {
            try {
                co_await loads->strokes;
            } catch (...) {
            }
            try {
                co_await loads->boxes;
            } catch (...) {
            }
            try {
                co_await loads->images;
            } catch (...) {
            }
            loads.reset();
        }
        // Also reached when finishPdfFile failed and closed the file itself; closing a closed
        // QFile does nothing.
        abortPdfFile(writer);
        raster.closeRenderedDocuments();
        std::rethrow_exception(failure);
    }
    raster.closeRenderedDocuments();
}

QCoro::Task<> exportPdfToFile(PdfExportService service, PdfCancelCheck cancelled, const AppLocalizations* texts,
                              QString notebookId, QString destination, QString title, PdfProgress progress,
                              std::optional<QSet<qint64>> selection)
{
    const QString folder = QFileInfo(destination).absolutePath();
    // rename(2) works only within one file system, hence the destination's own folder.
    const QString temporary = folder + QStringLiteral("/export-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
        QStringLiteral(".pdf");
    std::exception_ptr failure;
    try {
        auto writing = writeNotebookPdf(std::move(service), std::move(cancelled), texts, std::move(notebookId),
                                        temporary, std::move(title), std::move(progress), std::move(selection));
        co_await writing;
        // rename(2) replaces the destination in one step; it was untouched until now.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0)
            throw PdfFileError(QStringLiteral("Cannot move the PDF to %1").arg(destination));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No file exists yet when the export failed before startPdfFile, for instance because no
        // page was left.
        if (QFileInfo(temporary).isFile())
            QFile::remove(temporary);
        std::rethrow_exception(failure);
    }
}

} // namespace brivane
