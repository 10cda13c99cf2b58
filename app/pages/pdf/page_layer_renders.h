#pragma once

// The render state of the photo and PDF background layers of one canvas page, and the loaders
// that fill it. Each kind of render (photo base, photo detail, PDF base, PDF detail tile) counts
// its requests: only the newest request's result is stored, the previous image is released when
// it is replaced, and a result that arrives after a newer request, or after the layer was
// disposed, is released at once. The loaders never fail.
//
//   auto layer = std::make_shared<PdfLayerRenders>(document, pageNumber);
//   layer->onChanged = [canvas] { canvas->update(); };
//   co_await loadPdfDetailTile(layer, visibleRect, scale);

#include "app/pages/pdf/pdf_backgrounds.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// One kind of render: the request counter, the request under way and the stored result.
template <class Request, class Result>
struct LatestRender {
    int requests = 0;
    std::optional<Request> pending;
    std::optional<Result> stored;
};

struct PdfRegionRequest {
    QRectF rect;
    double scale = 1;
    bool operator==(const PdfRegionRequest&) const = default;
};

class PdfLayerRenders {
public:
    PdfLayerRenders(std::shared_ptr<const PdfDocumentHandle> document, qint64 pageNumber)
        : document(std::move(document))
        , pageNumber(pageNumber)
    {
    }

    std::shared_ptr<const PdfDocumentHandle> document;
    qint64 pageNumber;
    LatestRender<PdfRegionRequest, PdfRegionImage> base;
    LatestRender<PdfRegionRequest, PdfRegionImage> detail;
    std::function<void()> onChanged; // a stored result changed: repaint
    bool disposed = false;

    // Releases both images, supersedes the renders under way and stores nothing afterwards.
    void dispose();
};

// The base render of the whole page (or `pageRect`) at `scale`; a call equal to the pending
// request does nothing.
QCoro::Task<> loadPdfBase(std::shared_ptr<PdfLayerRenders> layer, QRectF pageRect, double scale);
// The sharper tile of `rect` at `scale` while zoomed in.
QCoro::Task<> loadPdfDetailTile(std::shared_ptr<PdfLayerRenders> layer, QRectF rect, double scale);

// A decoded photo and the natural longer side that decoding found.
struct PhotoDecode {
    std::optional<QImage> image;
    std::optional<int> naturalLongerSide;
};
// The photo's first frame with its longer side at most `longerSide` (never enlarged), decoded
// on a worker; no image when the file cannot be decoded.
QCoro::Task<PhotoDecode> decodePhotoBackground(QString path, int longerSide);

class PhotoLayerRenders {
public:
    explicit PhotoLayerRenders(QString path)
        : path(std::move(path))
    {
    }

    QString path;
    LatestRender<int, QImage> base;
    LatestRender<int, QImage> detail;
    std::optional<int> naturalLongerSide; // recorded by every decode
    bool failed = false;                  // a base decode gave nothing: no further decodes
    std::function<void()> onChanged;
    std::function<void()> afterBase; // the layer's size check, once the natural size is known
    bool disposed = false;

    void dispose();
};

// The base photo at most `longerSide` pixels on its longer side; a base that gives nothing marks
// the layer failed. Nothing is decoded for a failed layer or a call equal to the pending one.
QCoro::Task<> loadPhotoBase(std::shared_ptr<PhotoLayerRenders> layer, int longerSide);
QCoro::Task<> loadPhotoDetail(std::shared_ptr<PhotoLayerRenders> layer, int longerSide);

} // namespace brivane
