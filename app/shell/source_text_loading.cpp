/*
 * Turns a study source into text or picture pieces, and picks notebook pages to render as JPEG.
 * loadAiSourceText chooses by kind: transcript segments with their start times, text extracted
 * from PDF backgrounds, typed boxes read by SQL, or page pictures from renderPagesForAi. The last
 * also serves renderPagesForReading, which wants chosen pages with their PDF background. Page
 * numbers leaving this code count from 1, while the stored page index counts from 0. The two app
 * functions at the ends bind the providers' objects into callables.
 */
#include "app/shell/source_text_loading.h"

#include "app/core/app_database.h"
#include "app/lectures/lock/recordings_lock.h"
#include "app/lectures/recordings_repository.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/page_content_bounds.h"
#include "app/notebook/page_content_store.h"
#include "app/notebook/page_queries.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "app/pages/pdf/pdf_engine.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace brivane {

// Differs from reading only in the first number, 1280 against 1600; a change to the other settings
// has to be made in both if they are to stay alike.
AiPageRenderer AiPageRenderer::source(std::shared_ptr<AppDatabase> database, std::shared_ptr<PageContentStore> content,
                                      std::shared_ptr<AssetStore> assets)
{
    return AiPageRenderer{
        std::move(database), std::move(content), std::move(assets), std::make_shared<JpegEncoder>(), 1280, 80, 4};
}

// The larger size gives pictures with more pixels for pages that are to be read.
AiPageRenderer AiPageRenderer::reading(std::shared_ptr<AppDatabase> database, std::shared_ptr<PageContentStore> content,
                                       std::shared_ptr<AssetStore> assets)
{
    return AiPageRenderer{
        std::move(database), std::move(content), std::move(assets), std::make_shared<JpegEncoder>(), 1600, 80, 4};
}

namespace {

// Holds references to the renderer and the raster across its suspensions, so the caller must keep
// both alive until the task ends; renderPagesForAi does so by awaiting it from its own frame.
QCoro::Task<QList<AiRenderedPage>> renderInto(const AiPageRenderer& renderer, PageRaster& raster, QString notebookId,
                                              AiRenderOptions options)
{
    QList<AiRenderedPage> rendered;
    auto loading = loadNotebookPages(renderer.database, notebookId);
    const std::vector<NotebookPage> pages = co_await loading;
    for (const NotebookPage& page : pages) {
        // The limit counts finished pictures, so pages skipped as blank, filtered out or not
        // rasterized do not use it up.
        if (rendered.size() >= options.maxPages)
            break;
        // No set at all lets every page through, while an empty set lets none through.
        if (options.onlyPageIds && !options.onlyPageIds->contains(page.id))
            continue;
        // All three loads are requested before the first is awaited, so none has to wait for
        // another's result to be asked for.
        auto loadingStrokes = renderer.content->loadPageStrokes(page.id);
        auto loadingBoxes = renderer.content->loadPageTextBoxes(page.id);
        auto loadingImages = renderer.content->loadPageImages(page.id);
        std::vector<StrokePtr> strokes = co_await loadingStrokes;
        std::vector<TextBoxPtr> boxes = co_await loadingBoxes;
        std::vector<ImagePtr> images = co_await loadingImages;
        // A page with an image background is drawn in full, and so is a PDF page when the options
        // include them. Any other page is cut to what was put on it, and skipped when there is
        // nothing: a PDF page with one note, PDF pages not included, gives just the area around
        // the note.
        const bool whole = page.background == PageBackground::image ||
            (page.background == PageBackground::pdf && options.includePdfPages);
        if (!whole && strokes.empty() && boxes.empty() && images.empty())
            continue;
        const QRectF pageRect(0, 0, page.width, page.height);
        std::optional<QRectF> crop;
        if (!whole)
            crop = pageContentBounds(page, strokes, boxes, images);
        const QRectF area = crop.value_or(pageRect);
        const double longer = std::max(area.width(), area.height());
        // Brings the longer side to targetLongSide, but enlarges no further than maxScale. With
        // 1280 and 4, an area of 800 by 1000 is scaled by 1.28, while a crop of 200 by 100 would
        // need 6.4 and gets 4. An empty area takes maxScale, which avoids dividing by zero.
        const double scale =
            longer > 0 ? std::min(renderer.targetLongSide / longer, renderer.maxScale) : renderer.maxScale;
        // The contents are moved away here, so the blank check and the crop above must come first.
        auto rasterizing = rasterizePage(raster, page, std::move(strokes), std::move(boxes), std::move(images),
                                         renderer.quality, scale, crop, nullptr);
        const std::optional<RasterizedPage> picture = co_await rasterizing;
        if (!picture)
            continue;
        rendered.append(AiRenderedPage{int(page.pageIndex) + 1, picture->bytes});
    }
    co_return rendered;
}

} // namespace

// Takes the renderer by value, so it lives in this coroutine's frame for as long as the rendering
// runs, even when the caller's copy is gone.
QCoro::Task<QList<AiRenderedPage>> renderPagesForAi(AiPageRenderer renderer, QString notebookId,
                                                    AiRenderOptions options)
{
    PageRaster raster(renderer.assets, renderer.encoder);
    std::exception_ptr failure;
    QList<AiRenderedPage> rendered;
    try {
        auto rendering = renderInto(renderer, raster, std::move(notebookId), std::move(options));
        rendered = co_await rendering;
    } catch (...) {
        // The failure is kept rather than thrown on, so that the documents opened for rendering
        // are closed on both paths before it goes to the caller. Pictures finished before a
        // failure are lost with it.
        failure = std::current_exception();
    }
    raster.closeRenderedDocuments();
    if (failure)
        std::rethrow_exception(failure);
    co_return rendered;
}

// Gives pairs of notebook page number and text, sorted by page. The engine is a plain pointer used
// across suspensions, so it must outlive the task; without an engine or assets the list is empty.
QCoro::Task<QList<std::pair<int, QString>>> extractNotebookPdfTexts(std::shared_ptr<AppDatabase> database,
                                                                    std::shared_ptr<AssetStore> assets,
                                                                    PdfEngine* engine, QString notebookId)
{
    QList<std::pair<int, QString>> texts;
    auto loading = loadNotebookPages(database, notebookId);
    const std::vector<NotebookPage> pages = co_await loading;
    // The PDF pages grouped by their document, documents in order of first appearance.
    std::vector<std::pair<QString, std::vector<NotebookPage>>> groups;
    for (const NotebookPage& page : pages) {
        if (page.background != PageBackground::pdf || !page.backgroundAssetId)
            continue;
        // Grouping opens each document once however its pages are spread: pages 1 to 4 backed by
        // A, B, A and nothing give A with 1 and 3, then B with 2.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& entry) { return entry.first == *page.backgroundAssetId; });
        if (group == groups.end())
            groups.emplace_back(*page.backgroundAssetId, std::vector<NotebookPage>{page});
        else
            group->second.push_back(page);
    }
    if (groups.empty() || !engine || !assets)
        co_return texts;

    for (const auto& [assetId, groupPages] : groups) {
        auto resolving = assets->resolveAssetPath(assetId);
        const std::optional<QString> path = co_await resolving;
        // A document whose file cannot be located is left out, and the others are still read.
        if (!path)
            continue;
        // Opening tells the page count; a document the engine did not hold before is closed
        // again, so the read leaves its set of open documents as it was.
        auto listing = engine->openDocumentPaths();
        const bool wasOpen = (co_await listing).contains(*path);
        try {
            auto opening = engine->open(*path);
            const PdfDocumentInfo info = co_await opening;
            std::vector<int> numbers;
            std::vector<std::pair<int, int>> wanted; // (notebook page number, PDF page number)
            for (const NotebookPage& page : groupPages) {
                // A page without a stored PDF page number stands for the first. Numbers outside
                // the document are dropped: in a file of 12 pages, 13 gives no entry.
                const int number = int(page.backgroundPageNumber.value_or(1));
                if (number < 1 || number > info.pageCount())
                    continue;
                numbers.push_back(number);
                wanted.emplace_back(int(page.pageIndex) + 1, number);
            }
            if (!numbers.empty()) {
                // Asks for all the pages of the document at once. The answer is looked up by PDF
                // page number, so two notebook pages showing the same PDF page both get its text.
                auto reading = engine->pageTexts(*path, QString(), numbers);
                const PdfPageTexts pageTexts = co_await reading;
                for (const auto& [pageNumber, pdfNumber] : wanted) {
                    const auto found = pageTexts.find(pdfNumber);
                    // A page the engine returned nothing for still gets an entry, with empty text,
                    // so the caller sees that the page exists.
                    texts.append({pageNumber, found == pageTexts.end() ? QString() : found->second});
                }
            }
        } catch (const PdfOpenError&) {
            // A missing or unreadable document gives no pieces.
        } catch (...) {
            // Other failures end the whole extraction, so the document is closed here before the
            // exception leaves; the close after the try block would not be reached.
            if (!wasOpen)
                engine->close(*path);
            throw;
        }
        // Also reached after a PdfOpenError, which is swallowed above.
        if (!wasOpen)
            engine->close(*path);
    }
    // The texts were gathered document by document; in the example of A and B they stand as 1, 3,
    // 2 and are put back as 1, 2, 3. Being stable, the sort keeps entries with equal page numbers
    // in the order they were added.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    co_return texts;
}

namespace {

// The typed text of a notebook, one piece per page in page order, its boxes top to bottom.
QCoro::Task<QList<SourceTextPiece>> typedNotebookTexts(std::shared_ptr<AppDatabase> database, QString notebookId)
{
    // The loop below compares a row only with the page before it, so it relies on this order to
    // have all boxes of a page in a row.
    auto selecting = database->customSelect(
        QStringLiteral("SELECT p.page_index, t.body FROM page_texts t JOIN pages p ON p.id = t.page_id "
                       "WHERE p.notebook_id = ? ORDER BY p.page_index, p.id, t.y, t.x, t.id"),
        SqlArgs{notebookId});
    const SqlRows rows = co_await selecting;
    QList<SourceTextPiece> pieces;
    std::optional<qint64> page;
    for (const SqlRow row : rows) {
        const qint64 index = row.value(0).toInteger();
        const QString body = row.value(1).toText().trimmed();
        // Blank boxes are dropped before a piece is opened, so a page with nothing but blank boxes
        // gives no piece.
        if (body.isEmpty())
            continue;
        // The unset optional differs from any index, so the first row with text opens a piece.
        // Boxes "Cells", " " and "Membrane" on page index 0 become one piece for page 1, the two
        // words separated by an empty line.
        if (page != index) {
            pieces.append(SourceTextPiece{QString(), std::nullopt, int(index) + 1, std::nullopt, QString()});
            page = index;
        } else {
            pieces.last().text += QStringLiteral("\n\n"); // a box is a paragraph of its own
        }
        pieces.last().text += body;
    }
    co_return pieces;
}

} // namespace

// The readers are taken by value and live in the coroutine's frame while it is suspended. A reader
// that is not there is no error: the result then has the title and no pieces.
QCoro::Task<SourceText> loadAiSourceText(AiSourceReaders readers, StudySource source)
{
    SourceText text{source.title, {}};
    switch (source.kind) {
    case AiSourceKind::transcript:
        // Checked before any segment is loaded. Hidden recordings raise an error instead of giving
        // an empty text, so the caller can tell them from a recording without a transcript.
        if (readers.recordingsHidden && readers.recordingsHidden())
            throw std::runtime_error("the recordings are locked");
        if (readers.recordings) {
            auto loading = readers.recordings->loadTranscriptSegments(source.id);
            const std::vector<TranscriptSegment> segments = co_await std::move(loading);
            for (const TranscriptSegment& segment : segments) {
                // The start is cut to whole milliseconds; the page, picture and type of the piece
                // stay empty, since a segment has only a time.
                text.pieces.append(SourceTextPiece{segment.text,
                                                   std::chrono::duration_cast<std::chrono::milliseconds>(segment.start),
                                                   std::nullopt, std::nullopt, QString()});
            }
        }
        break;
    case AiSourceKind::pdf:
        if (readers.renderer) {
            auto extracting = extractNotebookPdfTexts(readers.renderer->database, readers.renderer->assets,
                                                      readers.pdfEngine, source.id);
            const QList<std::pair<int, QString>> pages = co_await extracting;
            // The numbers already count from 1 here, so they are passed on as they are.
            for (const auto& [page, pageText] : pages)
                text.pieces.append(SourceTextPiece{pageText, std::nullopt, page, std::nullopt, QString()});
        }
        break;
    case AiSourceKind::note:
        // A typed note is read as text from the database; any other note is passed on as page
        // pictures with empty text, using the default render options.
        if (readers.renderer && source.typed) {
            auto reading = typedNotebookTexts(readers.renderer->database, source.id);
            text.pieces = co_await reading;
        } else if (readers.renderer) {
            auto rendering = renderPagesForAi(*readers.renderer, source.id);
            const QList<AiRenderedPage> pictures = co_await rendering;
            for (const AiRenderedPage& picture : pictures) {
                text.pieces.append(SourceTextPiece{QString(), std::nullopt, picture.pageNumber, picture.jpeg,
                                                   QStringLiteral("image/jpeg")});
            }
        }
        break;
    // Gives a title without pieces; nothing is loaded for this kind here.
    case AiSourceKind::image:
        break;
    }
    co_return text;
}

// Gathers the readers once and returns a loader that can be called many times. Each call copies
// them into its own task, so a running load does not depend on the loader object staying alive.
SourceTextLoader appSourceTextLoader(Ref& ref)
{
    AiSourceReaders readers{ref.watch(recordingsRepositoryProvider),
                            AiPageRenderer::source(ref.watch(appDatabaseProvider), ref.watch(pageContentStoreProvider),
                                                   ref.watch(assetStoreProvider)),
                            ref.watch(pdfEngineProvider), recordingsHiddenCheck(ref)};
    return [readers](StudySource source) { return loadAiSourceText(readers, std::move(source)); };
}

// PDF pages are included, so a chosen page gives a picture even when nothing was written on it. A
// chosen page without a PDF or image background is still skipped when blank, so the list may be
// shorter than the set of ids.
QCoro::Task<QList<PageReadPicture>> renderPagesForReading(AiPageRenderer renderer, QString notebookId,
                                                          QSet<QString> pageIds, int maxPages)
{
    auto rendering = renderPagesForAi(std::move(renderer), std::move(notebookId),
                                      AiRenderOptions{maxPages, std::move(pageIds), /*includePdfPages=*/true});
    const QList<AiRenderedPage> rendered = co_await rendering;
    QList<PageReadPicture> pictures;
    pictures.reserve(rendered.size());
    for (const AiRenderedPage& page : rendered)
        pictures.append(PageReadPicture{page.pageNumber, page.jpeg});
    co_return pictures;
}

PageReadRenderer appPageReadRenderer(Ref& ref)
{
    const AiPageRenderer renderer = AiPageRenderer::reading(
        ref.watch(appDatabaseProvider), ref.watch(pageContentStoreProvider), ref.watch(assetStoreProvider));
    // The renderer is copied into the callable and again into each task, so several readings can
    // run at once, each with a PageRaster of its own.
    return [renderer](QString notebookId, QSet<QString> pageIds, int maxPages) {
        return renderPagesForReading(renderer, std::move(notebookId), std::move(pageIds), maxPages);
    };
}

} // namespace brivane
