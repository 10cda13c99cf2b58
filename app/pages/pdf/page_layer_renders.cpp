/*
 * Runs the base and detail renders of photo and PDF layers and decides which results may be
 * stored. A loader numbers its request, lets go of the layer while the work runs, then locks it
 * again and stores the result only if its number is still the newest. The counter, pending request
 * and stored image live in the layer's LatestRender slots, and base and detail use separate slots,
 * so neither supersedes the other. Disposing a layer raises the same counters.
 */
#include "app/pages/pdf/page_layer_renders.h"

#include "app/notebook/image_decoding.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// Each call of a loader is one numbered request of its render kind; only the newest one of a
// living layer may store its result.
template <class Request, class Result>
int beginRequest(LatestRender<Request, Result>& render, const Request& request)
{
    render.pending = request;
    return ++render.requests;
}

// Whether request `number` is still the newest; it is then no longer pending.
template <class Request, class Result>
bool finishRequest(bool disposed, LatestRender<Request, Result>& render, int number)
{
    // With request 2 started while 1 still runs, 1 returns to find the counter at 2 and is
    // dropped; `pending` is left alone because it now describes request 2.
    if (disposed || render.requests != number)
        return false;
    render.pending.reset();
    return true;
}

template <class Layer>
void notifyChanged(const Layer& layer)
{
    if (layer.onChanged)
        layer.onChanged();
}

QCoro::Task<> loadPdfRegion(std::shared_ptr<PdfLayerRenders> layer,
                            LatestRender<PdfRegionRequest, PdfRegionImage> PdfLayerRenders::*slot, QRectF rect,
                            double scale)
{
    const PdfRegionRequest request{rect, scale};
    // Only the request under way is compared, not the stored image, so repeating a finished
    // request renders again.
    if (layer->disposed || ((*layer).*slot).pending == request)
        co_return;
    const int number = beginRequest((*layer).*slot, request);
    const std::shared_ptr<const PdfDocumentHandle> document = layer->document;
    const qint64 pageNumber = layer->pageNumber;
    const std::weak_ptr<PdfLayerRenders> weak = layer;
    layer.reset(); // a render under way does not keep a gone layer alive
    auto rendering = renderPdfRegion(document, pageNumber, rect, scale);
    std::optional<PdfRegionImage> result = co_await rendering;
    const std::shared_ptr<PdfLayerRenders> alive = weak.lock();
    // finishRequest runs before `result` is tested, so a render that gave nothing also clears
    // `pending` and the same region can be asked for again.
    if (!alive || !finishRequest(alive->disposed, (*alive).*slot, number) || !result)
        co_return; // superseded or gone: the late image goes with `result`; without one, keep what was there
    ((*alive).*slot).stored = std::move(*result); // releases the image it replaces
    notifyChanged(*alive);
}

// Follows the same steps as loadPdfRegion, but a base decode without an image marks the layer
// failed, which blocks later base and detail decodes.
QCoro::Task<> loadPhoto(std::shared_ptr<PhotoLayerRenders> layer, LatestRender<int, QImage> PhotoLayerRenders::*slot,
                        int longerSide, bool isBase)
{
    if (layer->disposed || layer->failed || ((*layer).*slot).pending == longerSide)
        co_return;
    const int number = beginRequest((*layer).*slot, longerSide);
    const QString path = layer->path;
    const std::weak_ptr<PhotoLayerRenders> weak = layer;
    layer.reset();
    auto decoding = decodePhotoBackground(path, longerSide);
    PhotoDecode decoded = co_await decoding;
    const std::shared_ptr<PhotoLayerRenders> alive = weak.lock();
    if (!alive)
        co_return;
    // Recorded before the number is checked: the natural size belongs to the file, so even a
    // superseded decode reports it correctly.
    if (decoded.naturalLongerSide && !alive->disposed)
        alive->naturalLongerSide = decoded.naturalLongerSide;
    if (!finishRequest(alive->disposed, (*alive).*slot, number))
        co_return;
    if (decoded.image) {
        ((*alive).*slot).stored = std::move(*decoded.image);
        notifyChanged(*alive);
        // Runs after the base is stored and the natural size recorded, so the callback can rely on
        // both.
        if (isBase && alive->afterBase)
            alive->afterBase();
    } else if (isBase) {
        // Only the base counts as a failure; a detail decode without an image leaves the base on
        // show.
        alive->failed = true;
        notifyChanged(*alive);
    }
}

// Reports the natural longer side through `natural`, which the sizing rule fills in during
// decoding, so the pointer must stay valid for the whole call.
std::optional<QImage> decodeWithin(const QString& path, int longerSide, std::optional<int>* natural)
{
    return decodeImageFile(path, [longerSide, natural](QSize size) {
        const int longest = std::max(size.width(), size.height());
        *natural = longest;
        // Photos are never enlarged, and an empty size is passed through, which also keeps the
        // division below away from zero.
        if (longerSide >= longest || longest <= 0)
            return size;
        // Halves round away from zero; a side never shrinks below one pixel.
        const double ratio = double(longerSide) / longest;
        // 4000 x 3000 with a limit of 1000 gives ratio 0.25 and 1000 x 750; 5000 x 2 gives 0.2,
        // and the short side of 0.4 is raised from 0 to 1.
        return QSize(std::max(1, int(std::lround(size.width() * ratio))),
                     std::max(1, int(std::lround(ratio * size.height()))));
    });
}

} // namespace

void PdfLayerRenders::dispose()
{
    disposed = true;
    for (auto* render : {&base, &detail}) {
        render->stored.reset();
        render->pending.reset();
        // Makes the number of a render under way stale, so its late result cannot be stored.
        ++render->requests;
    }
}

void PhotoLayerRenders::dispose()
{
    disposed = true;
    for (auto* render : {&base, &detail}) {
        render->stored.reset();
        render->pending.reset();
        ++render->requests;
    }
}

QCoro::Task<PhotoDecode> decodePhotoBackground(QString path, int longerSide)
{
    // The worker gets copies of the path and the limit and never touches a layer; results reach
    // the layer only in loadPhoto, after the await.
    QFuture<PhotoDecode> decoding = QtConcurrent::run([path, longerSide] {
        PhotoDecode decoded;
        decoded.image = decodeWithin(path, longerSide, &decoded.naturalLongerSide);
        return decoded;
    });
    co_return co_await decoding;
}

QCoro::Task<> loadPhotoBase(std::shared_ptr<PhotoLayerRenders> layer, int longerSide)
{
    auto loading = loadPhoto(std::move(layer), &PhotoLayerRenders::base, longerSide, true);
    co_await loading;
}

QCoro::Task<> loadPhotoDetail(std::shared_ptr<PhotoLayerRenders> layer, int longerSide)
{
    auto loading = loadPhoto(std::move(layer), &PhotoLayerRenders::detail, longerSide, false);
    co_await loading;
}

QCoro::Task<> loadPdfBase(std::shared_ptr<PdfLayerRenders> layer, QRectF pageRect, double scale)
{
    auto loading = loadPdfRegion(std::move(layer), &PdfLayerRenders::base, pageRect, scale);
    co_await loading;
}

QCoro::Task<> loadPdfDetailTile(std::shared_ptr<PdfLayerRenders> layer, QRectF rect, double scale)
{
    auto loading = loadPdfRegion(std::move(layer), &PdfLayerRenders::detail, rect, scale);
    co_await loading;
}

} // namespace brivane
