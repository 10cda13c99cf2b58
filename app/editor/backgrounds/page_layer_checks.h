#pragma once

// Which renders the photo or PDF under a page's ink needs for the current view. Each layer keeps
// a base image of the whole page sized for the page fitted to the screen and, only while the
// student has zoomed in far enough that the base would look blurred, a sharper detail: for a
// photo the whole photo at up to 4096 pixels, for a PDF page a tile of exactly the visible part
// at the current scale. A check compares what is held and what is under way with what the view
// wants and starts the missing renders; no detail is asked for while a gesture runs, and a
// detail the view no longer needs is dropped at once.
//
//   checkPdfLayer(renders, viewport, screen->devicePixelRatioF()); // after a frame, or a view change

#include "app/ink/ink_viewport.h"
#include "app/pages/pdf/page_layer_renders.h"

#include <QRectF>

#include <memory>
#include <optional>

namespace brivane {

inline constexpr int kPhotoBaseSideLimit = 2048;   // pixels on the longer side
inline constexpr int kPhotoDetailSideLimit = 4096; // pixels on the longer side
inline constexpr double kPdfBaseSideLimit = 4096;  // pixels on the page's longer side
// A detail is worth its memory only once the base would be enlarged by more than this.
inline constexpr double kDetailThreshold = 1.25;

struct PhotoRenderSizes {
    int base = 1;              // longer side of the base decode
    std::optional<int> detail; // longer side of the detail decode, when one is wanted
    bool operator==(const PhotoRenderSizes&) const = default;
};

// The photo sizes for a page whose longer side is `pageLongerSide` points, fitted at `fit` and
// shown at `scale` (fit x zoom) on a screen of `dpr`. Never above the photo's natural longer
// side when it is known; the detail, when wanted, is the photo at full resolution up to 4096.
PhotoRenderSizes photoRenderSizes(std::optional<int> naturalLongerSide, double dpr, double fit, double pageLongerSide,
                                  double scale);

struct PdfRenderScales {
    double base = 1;   // pixels per point of the whole-page render
    double wanted = 1; // pixels per point the view shows
    bool detailWanted() const { return wanted >= kDetailThreshold * base; }
    bool operator==(const PdfRenderScales&) const = default;
};

// The PDF scales: the base at the fitted page's resolution, its longer side within 4096 pixels.
PdfRenderScales pdfRenderScales(double dpr, double fit, double pageLongerSide, double zoom);

// Start the renders the view needs that are neither held nor under way. Nothing for a page
// without size or a view without size; a failed photo asks for nothing.
void checkPhotoLayer(const std::shared_ptr<PhotoLayerRenders>& layer, const InkViewport& viewport, double dpr);
void checkPdfLayer(const std::shared_ptr<PdfLayerRenders>& layer, const InkViewport& viewport, double dpr);

// Forget the detail (held or under way) and repaint.
void dropPhotoDetail(PhotoLayerRenders& layer);
void dropPdfDetail(PdfLayerRenders& layer);

} // namespace brivane
