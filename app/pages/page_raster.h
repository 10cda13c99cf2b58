#pragma once

// One notebook page flattened to a JPEG: its background (photo, PDF page or template), photos,
// strokes and text boxes, on white. The longer side never exceeds 4096 pixels. A PageRaster
// serves one batch (one export, one AI request) and keeps the PDF documents it opened until
// closeRenderedDocuments; calls on one raster must not overlap.
//
//   PageRaster raster(assets, encoder);
//   auto page = co_await rasterizePage(raster, page, strokes, boxes, images, 85, 150.0 / 72, {}, &texts);
//   raster.closeRenderedDocuments();

#include "app/l10n/app_localizations.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/ink_values.h"
#include "app/notebook/notebook_page.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QRectF>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

class PdfDocument;

inline constexpr int kMaxRasterSide = 4096;

// RGBA to JPEG on a worker thread that shares nothing with the caller.
class JpegEncoder {
public:
    virtual ~JpegEncoder() = default;
    // `rgba` is width x height x 4 bytes, rows top to bottom; alpha is not encoded.
    virtual QCoro::Task<QByteArray> encodeRgbaToJpeg(QByteArray rgba, int width, int height, int quality) const;
};

struct RasterizedPage {
    QByteArray bytes;
    int width = 1;
    int height = 1;
};

class PageRaster {
public:
    PageRaster(std::shared_ptr<const AssetStore> assets, std::shared_ptr<const JpegEncoder> encoder);
    ~PageRaster();
    PageRaster(const PageRaster&) = delete;
    PageRaster& operator=(const PageRaster&) = delete;

    const AssetStore& assets() const { return *assets_; }
    const JpegEncoder& encoder() const { return *encoder_; }
    // The open document of that asset, opened (once per batch) from `path`; null when unreadable.
    PdfDocument* documentFor(const QString& assetId, const QString& path);
    qsizetype openDocumentCount() const { return qsizetype(documents_.size()); }
    // Closes every document in the order they were opened.
    void closeRenderedDocuments();

private:
    std::shared_ptr<const AssetStore> assets_;
    std::shared_ptr<const JpegEncoder> encoder_;
    std::vector<std::pair<QString, std::unique_ptr<PdfDocument>>> documents_;
};

// The render rectangle and pixel size of a page at a scale, capped at 4096 on the longer side.
struct RasterGeometry {
    QRectF renderRect;
    double scale = 1;
    int width = 1;
    int height = 1;
};
RasterGeometry rasterGeometry(const NotebookPage& page, double scale, std::optional<QRectF> crop);

// The page's pixels before encoding: width x height x 4 bytes of RGBA, rows top to bottom.
struct PagePixels {
    QByteArray rgba;
    int width = 1;
    int height = 1;
};
// Paints the page (every step of rasterizePage but the encoding); none without pixel data.
QCoro::Task<std::optional<PagePixels>> paintPagePixels(PageRaster& raster, NotebookPage page,
                                                       std::vector<StrokePtr> strokes,
                                                       std::vector<TextBoxPtr> textBoxes, std::vector<ImagePtr> images,
                                                       double scale, std::optional<QRectF> crop,
                                                       const AppLocalizations* texts);

// The page as JPEG, or none when no pixels could be read back. Missing or broken assets leave
// their element out; encoder failures pass on.
QCoro::Task<std::optional<RasterizedPage>> rasterizePage(PageRaster& raster, NotebookPage page,
                                                         std::vector<StrokePtr> strokes,
                                                         std::vector<TextBoxPtr> textBoxes,
                                                         std::vector<ImagePtr> images, int quality, double scale,
                                                         std::optional<QRectF> crop, const AppLocalizations* texts);

} // namespace brivane
