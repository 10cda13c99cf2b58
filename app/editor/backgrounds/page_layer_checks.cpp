#include "app/editor/backgrounds/page_layer_checks.h"

#include "platform/async/task_chain.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// A pixel count from a computed size: rounded up, within the limit (and the natural size when
// known), at least one pixel. A size that is not a number counts as the smallest.
int pixelSide(double value, std::optional<int> natural, int limit)
{
    if (std::isnan(value))
        return 1;
    double side = std::min(std::ceil(value), double(limit));
    if (natural)
        side = std::min(side, double(*natural));
    return std::max(1, int(side));
}

int longerSide(const QImage& image)
{
    return std::max(image.width(), image.height());
}

double pageLongerSide(const InkViewport& viewport)
{
    return std::max(viewport.pageSize.width(), viewport.pageSize.height());
}

// Whether a check can size anything: a page and a view that both have an area. Before the
// first layout the fit scale means nothing, and a render for it would be thrown away.
bool measurable(const InkViewport& viewport)
{
    return pageLongerSide(viewport) > 0 && viewport.pageSize.width() > 0 && viewport.pageSize.height() > 0 &&
        viewport.viewSize.width() > 0 && viewport.viewSize.height() > 0;
}

template <class Layer>
void notifyChanged(const Layer& layer)
{
    if (layer.onChanged)
        layer.onChanged();
}

} // namespace

PhotoRenderSizes photoRenderSizes(std::optional<int> naturalLongerSide, double dpr, double fit, double pageLongerSide,
                                  double scale)
{
    PhotoRenderSizes sizes;
    sizes.base = pixelSide(fit * pageLongerSide * dpr, naturalLongerSide, kPhotoBaseSideLimit);
    const int wanted = pixelSide(pageLongerSide * scale * dpr, naturalLongerSide, kPhotoDetailSideLimit);
    if (wanted > kDetailThreshold * sizes.base)
        sizes.detail = std::clamp(naturalLongerSide.value_or(kPhotoDetailSideLimit), 1, kPhotoDetailSideLimit);
    return sizes;
}

PdfRenderScales pdfRenderScales(double dpr, double fit, double pageLongerSide, double zoom)
{
    return PdfRenderScales{std::min(fit * dpr, kPdfBaseSideLimit / pageLongerSide), fit * zoom * dpr};
}

void checkPhotoLayer(const std::shared_ptr<PhotoLayerRenders>& layer, const InkViewport& viewport, double dpr)
{
    if (!layer || layer->disposed || layer->failed || !measurable(viewport))
        return;
    const double fit = viewport.pageFitScale();
    const PhotoRenderSizes sizes =
        photoRenderSizes(layer->naturalLongerSide, dpr, fit, pageLongerSide(viewport), fit * viewport.zoom);

    const bool baseHeld = layer->base.stored && longerSide(*layer->base.stored) == sizes.base;
    if (!baseHeld && layer->base.pending != sizes.base)
        runDetached(loadPhotoBase(layer, sizes.base));

    if (!sizes.detail) {
        if (layer->detail.stored || layer->detail.pending)
            dropPhotoDetail(*layer);
        return;
    }
    // Until the first decode tells the natural size, a detail could only be asked for at the
    // 4096 limit: a photo smaller than that would be decoded twice, or for nothing.
    if (!layer->naturalLongerSide)
        return; // the base decode checks again when it arrives
    if (viewport.interacting)
        return; // details wait until the gesture ends
    if (layer->detail.stored && longerSide(*layer->detail.stored) == *sizes.detail)
        return;
    if (layer->detail.pending == *sizes.detail)
        return;
    runDetached(loadPhotoDetail(layer, *sizes.detail));
}

void checkPdfLayer(const std::shared_ptr<PdfLayerRenders>& layer, const InkViewport& viewport, double dpr)
{
    if (!layer || layer->disposed || !measurable(viewport))
        return;
    const QSizeF page = viewport.pageSize;
    const PdfRenderScales scales =
        pdfRenderScales(dpr, viewport.pageFitScale(), pageLongerSide(viewport), viewport.zoom);

    const bool baseHeld = layer->base.stored && layer->base.stored->scale == scales.base;
    const bool baseAsked = layer->base.pending && layer->base.pending->scale == scales.base;
    if (!baseHeld && !baseAsked)
        runDetached(loadPdfBase(layer, QRectF(QPointF(0, 0), page), scales.base));

    if (!scales.detailWanted()) {
        if (layer->detail.stored || layer->detail.pending)
            dropPdfDetail(*layer);
        return;
    }
    if (viewport.interacting)
        return;
    const QRectF visible = visiblePageArea(viewport);
    if (!(visible.left() < visible.right()) || !(visible.top() < visible.bottom()))
        return;
    if (const std::optional<PdfRegionImage>& tile = layer->detail.stored) {
        // The tile already shows the whole view sharply.
        const QPointF lastInside = visible.bottomRight() - QPointF(0.001, 0.001);
        if (tile->scale == scales.wanted && tile->rect.contains(visible.topLeft()) && tile->rect.contains(lastInside))
            return;
    }
    const PdfRegionRequest request{visible, scales.wanted};
    if (layer->detail.pending == request)
        return;
    runDetached(loadPdfDetailTile(layer, visible, scales.wanted));
}

void dropPhotoDetail(PhotoLayerRenders& layer)
{
    const bool shown = layer.detail.stored.has_value();
    layer.detail.stored.reset();
    ++layer.detail.requests; // a decode under way is discarded when it arrives
    layer.detail.pending.reset();
    if (shown)
        notifyChanged(layer);
}

void dropPdfDetail(PdfLayerRenders& layer)
{
    const bool shown = layer.detail.stored.has_value();
    layer.detail.stored.reset();
    ++layer.detail.requests;
    layer.detail.pending.reset();
    if (shown)
        notifyChanged(layer);
}

} // namespace brivane
