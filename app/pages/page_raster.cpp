/*
 * Flattens a notebook page into RGBA pixels and then into JPEG bytes. rasterizePage awaits
 * paintPagePixels, which fixes the pixel size, decodes the background and photos for that size,
 * and then paints everything in one pass without suspending; the finished bytes move on to the
 * encoder's worker thread. The PageRaster passed along supplies assets and encoder and holds the
 * PDF documents already opened, so pages that share a PDF reuse one document.
 */
#include "app/pages/page_raster.h"

#include "app/notebook/image_decoding.h"
#include "app/notebook/page_templates.h"
#include "app/notebook/stroke_tiles.h"
#include "app/notebook/text_box_layout.h"
#include "app/pages/pdf/pdf_engine.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace brivane {

namespace {

QByteArray encodeJpeg(QByteArray rgba, int width, int height, int quality)
{
    // The image borrows the bytes of `rgba`, which live until this function returns. The stride of
    // width * 4 means rows without padding, exactly as paintPagePixels lays them out.
    const QImage image(reinterpret_cast<const uchar*>(rgba.constData()), width, height, width * 4,
                       QImage::Format_RGBA8888);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error("JPEG encoding failed: " + writer.errorString().toStdString());
    return jpeg;
}

int roundHalfAway(double value)
{
    return int(std::round(value)); // std::round rounds halves away from zero
}

// Gives none for template pages and also when the asset cannot be found or opened; the painter
// then falls back to the template or plain white. `raster` is used again after the await, so it
// has to outlive the task.
QCoro::Task<std::optional<QImage>> decodePageBackground(PageRaster& raster, NotebookPage page, int w, int h)
{
    if (!page.backgroundAssetId || (page.background != PageBackground::image && page.background != PageBackground::pdf))
        co_return std::nullopt;
    const QString assetId = *page.backgroundAssetId;
    auto resolving = raster.assets().resolveAssetPath(assetId);
    const std::optional<QString> path = co_await resolving;
    if (!path)
        co_return std::nullopt;
    if (page.background == PageBackground::image)
        co_return decodeImageFile(*path, targetWidthRule(w));
    PdfDocument* document = raster.documentFor(assetId, *path);
    // An empty document must stop here: the clamp below needs its upper bound to be at least 1.
    if (!document || document->pageCount() < 1)
        co_return std::nullopt;
    // Stored page numbers count from 1 and may lie outside the file: in a 5-page PDF, 9 becomes 5
    // and is rendered as index 4, while 0 or a missing number becomes 1, index 0.
    const int number = int(std::clamp<qint64>(page.backgroundPageNumber.value_or(1), 1, document->pageCount()));
    // The engine leaves unpainted areas transparent; a page is paper.
    QImage opaque = renderPdfPageOnWhite(*document, number - 1, QSize(w, h));
    if (opaque.isNull())
        co_return std::nullopt;
    co_return opaque;
}

} // namespace

QCoro::Task<QByteArray> JpegEncoder::encodeRgbaToJpeg(QByteArray rgba, int width, int height, int quality) const
{
    QFuture<QByteArray> encoding = QtConcurrent::run(encodeJpeg, std::move(rgba), width, height, quality);
    co_return co_await encoding;
}

PageRaster::PageRaster(std::shared_ptr<const AssetStore> assets, std::shared_ptr<const JpegEncoder> encoder)
    : assets_(std::move(assets))
    , encoder_(std::move(encoder))
{
}

PageRaster::~PageRaster()
{
    closeRenderedDocuments();
}

// The first call for an asset decides which path is opened; later calls find the entry by id and
// ignore `path`. The returned pointer stays valid while the list grows, because each document sits
// in its own allocation, but not past closeRenderedDocuments.
PdfDocument* PageRaster::documentFor(const QString& assetId, const QString& path)
{
    for (const auto& [id, document] : documents_)
        if (id == assetId)
            return document.get();
    PdfLoadResult loaded = loadPdfDocument(path);
    if (!loaded.document)
        return nullptr; // not cached: a later page may find the file readable
    documents_.emplace_back(assetId, std::move(loaded.document));
    return documents_.back().second.get();
}

void PageRaster::closeRenderedDocuments()
{
    // One by one from the first, as they were opened.
    for (auto& entry : documents_)
        entry.second.reset();
    // A bare clear() would not promise an order of destruction, hence the loop above. Once the
    // list is empty another call does nothing, so the destructor may follow an explicit close.
    documents_.clear();
}

RasterGeometry rasterGeometry(const NotebookPage& page, double scale, std::optional<QRectF> crop)
{
    const QRectF pageRect(0, 0, page.width, page.height);
    QRectF render = pageRect;
    const bool document = page.background == PageBackground::pdf || page.background == PageBackground::image;
    // A photo or PDF background is decoded to fill the whole page, so these pages ignore the crop
    // and keep the full page rectangle.
    if (crop && !document) {
        // A crop that misses the page leaves an empty intersection, and the whole page is rendered
        // instead.
        const QRectF cut = crop->intersected(pageRect);
        if (cut.width() > 0 && cut.height() > 0)
            render = cut;
    }
    // The cap lowers the scale, not one side, so proportions hold. A 595 x 842 page at scale 10
    // would be 8420 high; the scale drops to 4096 / 842, about 4.865, giving 2894 x 4096. An empty
    // rectangle skips the division and still yields 1 x 1 pixel.
    const double longer = std::max(render.width(), render.height());
    const double effective = longer > 0 ? std::min(scale, kMaxRasterSide / longer) : scale;
    return RasterGeometry{render, effective, std::max(1, roundHalfAway(render.width() * effective)),
                          std::max(1, roundHalfAway(render.height() * effective))};
}

// `raster` and `texts` are held by reference and pointer across the awaits, so both must live
// until the task ends; the page and its elements are the task's own copies.
QCoro::Task<std::optional<PagePixels>> paintPagePixels(PageRaster& raster, NotebookPage page,
                                                       std::vector<StrokePtr> strokes,
                                                       std::vector<TextBoxPtr> textBoxes, std::vector<ImagePtr> images,
                                                       double scale, std::optional<QRectF> crop,
                                                       const AppLocalizations* texts)
{
    const RasterGeometry g = rasterGeometry(page, scale, crop);
    auto decodingBackground = decodePageBackground(raster, page, g.width, g.height);
    std::optional<QImage> background = co_await decodingBackground;

    // Decode photos before painting starts, so no painter is open across a suspension.
    std::vector<std::pair<QRectF, QImage>> photos;
    for (const ImagePtr& element : images) {
        // Photos are decoded for the pixels they will cover, rounded up so they are not stretched:
        // a width of 100.2 at scale 2 asks for 201 pixels. One without a positive width is
        // skipped.
        const int targetWidth = int(std::ceil(element->width * g.scale));
        if (targetWidth < 1)
            continue;
        const QString assetId = element->assetId;
        auto resolving = raster.assets().resolveAssetPath(assetId);
        const std::optional<QString> path = co_await resolving;
        if (!path)
            continue;
        // The rectangle stays in page units, since the painter's transform scales it later. Photos
        // keep the order of `images`, so a later one covers an earlier one.
        if (std::optional<QImage> photo = decodeImageFile(*path, targetWidthRule(targetWidth)))
            photos.emplace_back(element->rect(), std::move(*photo));
    }

    // The painter draws straight into the bytes handed to the encoder: no copy of the page.
    QByteArray rgba;
    try {
        // At the 4096 cap a square page needs 4096 * 4096 * 4 = 67108864 bytes; when that much
        // cannot be had, the caller gets none instead of an exception.
        rgba.resize(qsizetype(g.width) * g.height * 4);
    } catch (const std::bad_alloc&) {
        co_return std::nullopt;
    }
    // The canvas is a view onto `rgba`, so the array must not be resized or moved until the canvas
    // has been released.
    QImage canvas(reinterpret_cast<uchar*>(rgba.data()), g.width, g.height, g.width * 4, QImage::Format_RGBA8888);
    if (canvas.isNull())
        co_return std::nullopt;
    canvas.fill(Qt::white);
    {
        // The block ends the painter before the canvas beneath it is released.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Scaling is set before the shift, so a page point maps to (point - crop origin) * scale:
        // with a crop starting at x = 100 and scale 2, x = 150 lands on pixel 100.
        painter.scale(g.scale, g.scale);
        painter.translate(-g.renderRect.left(), -g.renderRect.top());
        const QRectF pageRect(0, 0, page.width, page.height);
        if (background) {
            painter.drawImage(pageRect, *background);
            // The decoded background can be as large as the canvas, so it is freed before the
            // photos are drawn; each photo is dropped in the same way.
            background.reset();
        } else if (texts) {
            // Without `texts` no template is drawn and the page stays white.
            if (auto picture = templatePicture(page.background, QSizeF(page.width, page.height), *texts))
                painter.drawPicture(0, 0, *picture);
        }
        for (auto& [rect, photo] : photos) {
            painter.drawImage(rect, photo);
            photo = QImage();
        }
        // Straight onto the page, not through a transparent tile: the highlighter multiplies
        // over what lies beneath it.
        const StrokeSnapshotPtr ink = snapshotOf(std::make_shared<const std::vector<StrokePtr>>(std::move(strokes)));
        paintSnapshotStrokes(painter, *ink, g.renderRect);
        // Text boxes come last and so lie above ink and photos.
        paintPageTextBoxes(painter, textBoxes);
    }
    canvas = QImage();
    if (rgba.isEmpty())
        co_return std::nullopt;
    co_return PagePixels{std::move(rgba), g.width, g.height};
}

QCoro::Task<std::optional<RasterizedPage>> rasterizePage(PageRaster& raster, NotebookPage page,
                                                         std::vector<StrokePtr> strokes,
                                                         std::vector<TextBoxPtr> textBoxes,
                                                         std::vector<ImagePtr> images, int quality, double scale,
                                                         std::optional<QRectF> crop, const AppLocalizations* texts)
{
    auto painting = paintPagePixels(raster, std::move(page), std::move(strokes), std::move(textBoxes),
                                    std::move(images), scale, crop, texts);
    std::optional<PagePixels> pixels = co_await painting;
    if (!pixels)
        co_return std::nullopt;
    auto encoding = raster.encoder().encodeRgbaToJpeg(std::move(pixels->rgba), pixels->width, pixels->height, quality);
    QByteArray jpeg = co_await encoding;
    // Only the bytes were moved out of `pixels`; its width and height are still valid here.
    co_return RasterizedPage{std::move(jpeg), pixels->width, pixels->height};
}

} // namespace brivane
