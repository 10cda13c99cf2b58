#pragma once

// The painters of the canvas layers. Each paints one layer into a painter whose coordinates are
// the canvas's logical pixels, maps page points through the viewport and changes no state.
// Stored ink comes in as cached rasters (ink_layer_raster.h); everything else is drawn from
// the controller's values.

#include "app/l10n/app_localizations.h"
#include "app/notebook/ink_enums.h"
#include "app/notebook/ink_values.h"
#include "app/notebook/page_background.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>
#include <vector>

namespace brivane {

class InkCanvasController;
class InkRuler;
class InkToolSettings;
class InkViewport;
class PageImageCache;
class TextLayoutCache;
struct InkLayerRaster;
struct InkPendingRaster;

// The page's shadow, the white sheet and the template picture (none without texts).
void paintPageBackground(QPainter& painter, PageBackground background, const InkViewport& viewport,
                         const AppLocalizations* texts);

// The PDF page or photo a page is made of: each image stretched into its page rectangle,
// bottom first, clipped to the page.
void paintPdfPageLayer(QPainter& painter, const InkViewport& viewport,
                       const std::vector<std::pair<QImage, QRectF>>& rasters);

// Placed photos in list order, clipped to the page; a placeholder for a photo still loading.
void paintPageImageLayer(QPainter& painter, const std::vector<ImagePtr>& images, PageImageCache& cache,
                         const InkViewport& viewport);

// One cached ink layer: the base raster except where the sharper zoomed raster lies, then the
// zoomed raster. `multiply` (the highlighter layer) multiplies the layer over what is beneath.
void paintStrokeLayer(QPainter& painter, const InkLayerRaster* base, const InkLayerRaster* zoomed,
                      const InkViewport& viewport, bool multiply);
// The same while rasters are still being painted: the finished tiles of each pending raster
// over the raster of its kind that was there before, scaled, and the page raster under both.
void paintStrokeLayer(QPainter& painter, const InkLayerRaster* base, const InkLayerRaster* zoomed,
                      const InkPendingRaster& basePending, const InkPendingRaster& zoomedPending,
                      const InkViewport& viewport, bool multiply);

// The lasso (danger colour when it erases), the eraser circle and the stroke being drawn.
void paintGestureOverlay(QPainter& painter, const InkCanvasController& controller, const InkViewport& viewport,
                         QColor accent, QColor danger);

// Dashes 6 long starting every 10 along each contour of the path, as open sub-paths.
QPainterPath dashedPath(const QPainterPath& path);
// The same with dashes `dash` long starting every `period`.
QPainterPath dashesAlong(const QPainterPath& path, double dash, double period);

// The selection: its raster (when given; `rasterRect` is the page area its pixels cover) at the
// selection's current place, the frame and the scale handle.
void paintSelection(QPainter& painter, const InkCanvasController& controller, const InkViewport& viewport,
                    const QImage* raster, const QRectF& rasterRect, QColor accent);
// The selection frame in view coordinates: the transformed bounds mapped to the view, grown by 8.
std::optional<QRectF> selectionFrameInView(const InkCanvasController& controller, const InkViewport& viewport);

// The tool's footprint under the mouse (pen, highlighter, eraser; other tools nothing).
void paintToolCursor(QPainter& painter, std::optional<QPointF> hover, const InkToolSettings& settings,
                     const InkViewport& viewport, QColor onSurface);
// The rectangle that cursor fills, or none when it draws nothing.
std::optional<QRectF> toolCursorRect(std::optional<QPointF> hover, const InkToolSettings& settings,
                                     const InkViewport& viewport);

struct RulerColors {
    QColor body; // surface container lowest, else surface
    QColor outline;
    QColor onSurface; // ticks and labels
};
struct RulerTick {
    int millimetre = 0; // 0 .. 170 from the left end
    double length = 0;  // in millimetres
};
// The ticks drawn when one millimetre spans `pixelsPerMm` screen pixels: the 5 and 10 mm
// ticks always, the others from 3 pixels per millimetre on.
std::vector<RulerTick> rulerTicks(double pixelsPerMm);
// The angle label: whole degrees reduced to 0 .. 179, then "°".
QString rulerAngleLabel(double angle);
void paintRuler(QPainter& painter, const InkRuler& ruler, const InkViewport& viewport, const RulerColors& colors);
// The view rectangle the ruler covers, labels included.
QRectF rulerRectInView(const InkRuler& ruler, const InkViewport& viewport);

// The toolbar picture of a tool inside `square` (text and hand draw nothing). With `inkOutline`
// the parts in the ink colour are ringed with it, for an ink too close to what lies below.
void paintToolIcon(QPainter& painter, const QRectF& square, InkTool tool, InkPenType penType, QColor ink, QColor body,
                   QColor accent, std::optional<QColor> inkOutline = std::nullopt);
// The ring an icon part in the colour `ink` needs on `background`: none when the ink itself
// stands out by 3:1 (what an icon needs), else `outline`.
std::optional<QColor> inkOutlineFor(const QColor& ink, const QColor& background, const QColor& outline);

// The top-left corner of the selection action bar of size `bar` in a canvas of size
// `available`: centred above the frame, else below its scale handle, else inside its top.
QPointF placeSelectionActions(QSizeF available, QSizeF bar, const QRectF& target);

} // namespace brivane
