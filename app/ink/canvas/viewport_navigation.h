#pragma once

// The moves of a pane's view that fingers, wheel, trackpad, toolbar and shortcuts share. Zoom
// stays within 1..10 and pans are clamped like the viewport's own (a page smaller than the
// view is centred, a larger one may leave at most 8 pixels of empty view at an edge). While
// the view is being interacted with, a pull beyond the top or bottom edge is kept as
// overscroll, but only towards a page that exists; the editor turns pages with it.

#include "app/ink/ink_viewport.h"

#include <QPointF>
#include <QSizeF>

namespace brivane {

// Zooms by a factor keeping the page point under the focal view point in place; notifies.
void zoomAt(InkViewport& v, QPointF focalView, double factor);
// Zoom becomes z (clamped), and the page point lands on the view point; notifies.
void zoomAnchored(InkViewport& v, QPointF pagePoint, QPointF viewPoint, double zoom);
// Moves the page by a view delta; notifies.
void panBy(InkViewport& v, QPointF delta);
// Sets the pan to the clamped request and the overscroll to what clamping cut off vertically
// (only while interacting, only towards an existing page). Does not notify.
void applyPan(InkViewport& v, QPointF requested);
// Zoom 1, the page centred, no overscroll, not interacting; notifies.
void resetZoom(InkViewport& v);
// The canvas's size on every layout: keeps the page point at the view centre, applies a
// waiting restore once the size is known, else starts at pan (0, 0); always clamped. Notifies
// when the size changed: the fit scale, and with it every raster of the page, follows the size.
void resizeViewport(InkViewport& v, QSizeF size);
// These two notify only when the value changes.
void setViewportOverscroll(InkViewport& v, double overscroll);
void setViewportInteracting(InkViewport& v, bool interacting);

} // namespace brivane
