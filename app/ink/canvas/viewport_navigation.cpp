/*
 * Turns each zoom, pan or resize into a matching zoom, pan and pageTurnOffset. zoomAt works
 * through zoomAnchored, which like panBy ends in applyPan, where the part of a vertical pull that
 * clamping cut off becomes overscroll.
 */
#include "app/ink/canvas/viewport_navigation.h"

#include <algorithm>
#include <cmath>

namespace brivane {

void zoomAt(InkViewport& v, QPointF focalView, double factor)
{
    zoomAnchored(v, v.viewToPage(focalView), focalView, v.zoom * factor);
}

void zoomAnchored(InkViewport& v, QPointF pagePoint, QPointF viewPoint, double zoom)
{
    // A NaN or infinite zoom leaves the old one in place. The new zoom has to be set before
    // viewScale is read for the pan.
    if (std::isfinite(zoom))
        v.zoom = std::clamp(zoom, InkViewport::kMinZoom, InkViewport::kMaxZoom);
    applyPan(v, viewPoint - pagePoint * v.viewScale());
    v.notifyListeners();
}

void panBy(InkViewport& v, QPointF delta)
{
    // The page is shown at pan plus overscroll, so the request starts from both. While
    // interacting, with pan 8 at its limit, overscroll 30 and delta -10, the request is 28 and 20
    // stays overscroll.
    applyPan(v, v.pan + QPointF(0, v.pageTurnOffset) + delta);
    v.notifyListeners();
}

void applyPan(InkViewport& v, QPointF requested)
{
    v.pan = v.clampPanOffset(requested);
    double overscroll = v.interacting ? requested.y() - v.pan.y() : 0.0;
    if ((overscroll > 0 && !v.hasPreviousPage) || (overscroll < 0 && !v.hasNextPage) || !std::isfinite(overscroll))
        overscroll = 0;
    v.pageTurnOffset = overscroll;
}

void resetZoom(InkViewport& v)
{
    v.zoom = 1;
    v.interacting = false;
    v.pageTurnOffset = 0;
    v.pan = v.clampPanOffset(QPointF(0, 0));
    v.notifyListeners();
}

void resizeViewport(InkViewport& v, QSizeF size)
{
    if (size == v.viewSize)
        return;
    const QSizeF old = v.viewSize;
    if (old.width() > 0 && old.height() > 0) {
        // Has to be read before viewSize changes, or the centre would be that of the new size.
        const QPointF centre = v.viewCentreOnPage();
        v.viewSize = size;
        const QPointF viewCentre(size.width() / 2, size.height() / 2);
        v.pan = v.clampPanOffset(viewCentre - centre * v.viewScale() - QPointF(0, v.pageTurnOffset));
        // The fit scale changed with the size: the layers redraw their rasters at the new one.
        v.notifyListeners();
        return;
    }
    if (v.pendingRestore && size.width() > 0 && size.height() > 0) {
        v.setViewSize(size); // applies the waiting restore
        return;
    }
    v.viewSize = size;
    v.pan = v.clampPanOffset(QPointF(0, 0));
    v.notifyListeners();
}

void setViewportOverscroll(InkViewport& v, double overscroll)
{
    if (v.pageTurnOffset == overscroll)
        return;
    v.pageTurnOffset = overscroll;
    v.notifyListeners();
}

void setViewportInteracting(InkViewport& v, bool interacting)
{
    if (v.interacting == interacting)
        return;
    v.interacting = interacting;
    v.notifyListeners();
}

} // namespace brivane
