/*
 * Paints the layers of an editor pane in view pixels: the sheet with its template, PDF rasters,
 * images, stroke rasters, gesture feedback and the selection. Page geometry is mapped through the
 * viewport, and rasters go through drawImagePart, which chooses between an exact pixel copy and a
 * filtered draw. Stroke layers come as a base raster and a zoomed one, each possibly with a
 * pending replacement; they are cut so that they do not overlap, because Multiply would darken
 * shared pixels twice. Painter changes are wrapped in save and restore, so the layers can be
 * painted one after another.
 */
#include "app/ink/layers/canvas_painters.h"

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"
#include "app/ink/layers/ink_layer_raster.h"
#include "app/notebook/page_image_cache.h"
#include "app/notebook/page_templates.h"
#include "app/notebook/stroke_painter.h"
#include "app/ui/theme/app_palette.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// Two corners are enough because the page mapping is a uniform scale and a shift, without
// rotation.
QRectF pageRectToView(const InkViewport& viewport, const QRectF& rect)
{
    return QRectF(viewport.pageToView(rect.topLeft()), viewport.pageToView(rect.bottomRight()));
}

// Draws the part of `image` that lands inside `part`, the whole image mapping onto `target`.
// Only the source pixels under the painter's clip are read, so a small repaint costs a small
// draw; an image at its device size is copied at whole pixels instead of being filtered, and
// then only its `inked` pixels when those are known.
void drawImagePart(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& part,
                   const QRegion* inked = nullptr)
{
    if (image.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    QRectF area = part & target;
    if (painter.hasClipping())
        area &= painter.clipBoundingRect();
    if (area.isEmpty())
        return;
    // Source pixels per view unit; they turn the visible area into image pixels and, further down,
    // the chosen pixels back into view units.
    const double sx = image.width() / target.width();
    const double sy = image.height() / target.height();
    // Two spare pixels on each side keep the filter's edge out of sight.
    const QRect source = QRectF((area.left() - target.left()) * sx - 2, (area.top() - target.top()) * sy - 2,
                                area.width() * sx + 4, area.height() * sy + 4)
                             .toAlignedRect() &
        image.rect();
    if (source.isEmpty())
        return;
    // Recomputed from the whole-pixel source, so the rounding and the spare pixels do not shift
    // the picture. With a 200-pixel image on a 100-wide target, an area from 10 to 20 reads pixels
    // 18 to 42 and lands on 9 to 21; the clip to `part` then hides the excess.
    const QRectF destination(target.left() + source.left() / sx, target.top() + source.top() / sy, source.width() / sx,
                             source.height() / sy);
    painter.save();
    painter.setClipRect(part, Qt::IntersectClip);
    const QTransform device = painter.deviceTransform();
    // The exact copy needs a device transform without rotation or shear and a device size within
    // 0.01 pixel of the source size.
    const QRectF onDevice = device.mapRect(destination);
    if (device.type() <= QTransform::TxScale && std::abs(onDevice.width() - source.width()) < 0.01 &&
        std::abs(onDevice.height() - source.height()) < 0.01) {
        // Draw in device pixels. The device transform also holds what the painter adds beyond
        // the world transform (a widget's place in its window's backing store, the screen's
        // pixel ratio), which resetTransform would keep, so undo exactly that instead.
        painter.setWorldTransform(device.inverted() * painter.worldTransform());
        // The device position of the image's pixel (0, 0). Rounding once here puts all runs on the
        // same pixel grid, so neighbouring runs cannot drift apart.
        const QPoint origin = QPoint(qRound(onDevice.left()), qRound(onDevice.top())) - source.topLeft();
        const QRegion runs = inked && !inked->isEmpty() ? *inked & source : QRegion();
        qint64 runArea = 0;
        for (const QRect& run : runs)
            runArea += qint64(run.width()) * run.height();
        // Separate runs are drawn only when they cover less than two thirds of the source: for 300
        // by 100 pixels, less than 20000 of the 30000.
        if (!runs.isEmpty() && runArea * 3 < qint64(source.width()) * source.height() * 2) {
            for (const QRect& run : runs)
                painter.drawImage(origin + run.topLeft(), image, run);
        } else if (!inked || inked->isEmpty() || !runs.isEmpty()) {
            // Reached when the inked region is absent or empty, which counts as unknown, or when
            // the runs are too dense to be worth splitting. A known region with nothing inside the
            // source draws nothing at all.
            painter.drawImage(origin + source.topLeft(), image, source);
        }
    } else {
        // A raster filtered to another scale: a zoom waiting for its sharp tiles.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(destination, image, QRectF(source));
    }
    painter.restore();
}

// The parts of `rect` outside `hole`: up to four bands.
std::vector<QRectF> subtractRect(const QRectF& rect, const QRectF& hole)
{
    const QRectF cut = rect & hole;
    if (cut.isEmpty())
        return {rect};
    // The top and bottom bands take the full width, and the side bands only the height of the cut,
    // so no two overlap. For a 100 by 100 rectangle at the origin with a 40 by 40 hole at (20,
    // 30), the bands are y 0 to 30, y 70 to 100, and between them x 0 to 20 and x 60 to 100. A
    // hole over the whole rectangle gives an empty list.
    std::vector<QRectF> parts;
    if (cut.top() > rect.top())
        parts.emplace_back(QPointF(rect.left(), rect.top()), QPointF(rect.right(), cut.top()));
    if (cut.bottom() < rect.bottom())
        parts.emplace_back(QPointF(rect.left(), cut.bottom()), QPointF(rect.right(), rect.bottom()));
    if (cut.left() > rect.left())
        parts.emplace_back(QPointF(rect.left(), cut.top()), QPointF(cut.left(), cut.bottom()));
    if (cut.right() < rect.right())
        parts.emplace_back(QPointF(cut.right(), cut.top()), QPointF(rect.right(), cut.bottom()));
    return parts;
}

// Where a raster's pixels land in the view: its pixels cover image size / scale page points
// from its corner, a little more than its rectangle when that was rounded up to whole pixels.
QRectF rasterTarget(const InkViewport& viewport, const QRectF& rect, QSize pixels, double scale)
{
    // A rectangle 100.2 points wide rastered at scale 2 may hold 201 pixels, which is 100.5
    // points; at view scale 3 it has to land 301.5 wide. Stretching it to the rectangle instead
    // would squeeze the ink slightly.
    return QRectF(viewport.pageToView(rect.topLeft()), QSizeF(pixels) * (viewport.viewScale() / scale));
}

// Scales about the top-left corner of the selection's bounds, then shifts. With corner (10, 10),
// scale 2 and offset (5, 0), the point (20, 10) goes to (35, 10).
QPointF transformedSelectionPoint(const InkSelection& selection, QPointF p)
{
    const QPointF corner = selection.bounds.topLeft();
    return (p - corner) * selection.scale + corner + selection.offset;
}

} // namespace

void paintPageBackground(QPainter& painter, PageBackground background, const InkViewport& viewport,
                         const AppLocalizations* texts)
{
    const QRectF page = viewport.pageRectInView();
    if (page.isEmpty())
        return;
    painter.save();
    // A low, soft shadow: three widening layers below the sheet, darkest nearest.
    painter.setPen(Qt::NoPen);
    static constexpr struct {
        double dy, spread;
        int alpha;
    } shadow[] = {{3, 2, 10}, {2, 1, 22}, {1, 0, 40}};
    for (const auto& layer : shadow) {
        painter.setBrush(QColor(0, 0, 0, layer.alpha));
        // Only the rim outside the sheet shows; blending under it would cost a page of pixels.
        const QRectF cast =
            page.translated(0, layer.dy).adjusted(-layer.spread, -layer.spread / 2, layer.spread, layer.spread);
        for (const QRectF& rim : subtractRect(cast, page))
            painter.drawRect(rim);
    }
    painter.fillRect(page, Qt::white);
    // Without texts the sheet stays plain white.
    if (texts) {
        // The picture is requested at page size, so it is replayed under the page transform. It
        // holds drawing commands rather than pixels, so line work stays sharp at any zoom. The
        // clip is in view pixels and must come before the transform.
        if (auto picture = templatePicture(background, viewport.pageSize, *texts)) {
            painter.setClipRect(page, Qt::IntersectClip);
            painter.translate(page.topLeft());
            painter.scale(viewport.viewScale(), viewport.viewScale());
            painter.drawPicture(0, 0, *picture);
        }
    }
    painter.restore();
}

void paintPdfPageLayer(QPainter& painter, const InkViewport& viewport,
                       const std::vector<std::pair<QImage, QRectF>>& rasters)
{
    if (rasters.empty())
        return;
    painter.save();
    painter.setClipRect(viewport.pageRectInView(), Qt::IntersectClip);
    // Rasters are drawn in list order, so where two overlap the later one lies on top.
    for (const auto& [image, rect] : rasters) {
        const QRectF target = pageRectToView(viewport, rect);
        drawImagePart(painter, image, target, target);
    }
    painter.restore();
}

void paintPageImageLayer(QPainter& painter, const std::vector<ImagePtr>& images, PageImageCache& cache,
                         const InkViewport& viewport)
{
    if (images.empty())
        return;
    painter.save();
    painter.setClipRect(viewport.pageRectInView(), Qt::IntersectClip);
    // The list order is the stacking order: later images cover earlier ones.
    for (const ImagePtr& image : images)
        paintPageImage(cache, painter, *image, pageRectToView(viewport, image->rect()));
    painter.restore();
}

void paintStrokeLayer(QPainter& painter, const InkLayerRaster* base, const InkLayerRaster* zoomed,
                      const InkViewport& viewport, bool multiply)
{
    if (!base && !zoomed)
        return;
    const QRectF page = viewport.pageRectInView();
    painter.save();
    // The two rasters never overlap on screen, so multiplying each where it lies is the same
    // as multiplying one layer made of both.
    if (multiply)
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setClipRect(page, Qt::IntersectClip);
    const QRectF zoomedTarget =
        zoomed ? rasterTarget(viewport, zoomed->rect, zoomed->image.size(), zoomed->scale) : QRectF();
    if (base) {
        const QRectF target = rasterTarget(viewport, base->rect, base->image.size(), base->scale);
        // The base is cut around the zoomed raster's real pixel extent, not its nominal rectangle,
        // so the two meet exactly where the zoomed pixels end. The inked region is passed only
        // when multiplying; otherwise the whole source is drawn.
        for (const QRectF& part : zoomed ? subtractRect(target, zoomedTarget) : std::vector<QRectF>{target})
            drawImagePart(painter, base->image, target, part, multiply ? &base->inked : nullptr);
    }
    if (zoomed)
        drawImagePart(painter, zoomed->image, zoomedTarget, zoomedTarget, multiply ? &zoomed->inked : nullptr);
    painter.restore();
}

void paintStrokeLayer(QPainter& painter, const InkLayerRaster* base, const InkLayerRaster* zoomed,
                      const InkPendingRaster& basePending, const InkPendingRaster& zoomedPending,
                      const InkViewport& viewport, bool multiply)
{
    // With nothing pending, the overload above does the work with at most four rectangles instead
    // of regions.
    if (!basePending.raster && !zoomedPending.raster) {
        paintStrokeLayer(painter, base, zoomed, viewport, multiply);
        return;
    }
    painter.save();
    if (multiply)
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QRectF page = viewport.pageRectInView();
    painter.setClipRect(page, Qt::IntersectClip);
    auto targetOf = [&](const InkLayerRaster& raster) {
        return rasterTarget(viewport, raster.rect, raster.image.size(), raster.scale);
    };
    // Each raster is drawn only where none above it lies; regions in whole view pixels, so that
    // neighbours neither overlap (multiplying twice) nor leave gaps.
    auto readyInView = [&](const InkPendingRaster& pending) {
        QRegion region;
        if (!pending.raster)
            return region;
        const QRectF target = targetOf(*pending.raster);
        // View pixels per raster pixel. One factor serves both axes because rasterTarget scales
        // them equally.
        const double k = target.width() / pending.raster->image.width();
        // toRect rounds both edges, so tiles that share an edge meet on the same pixel: at factor
        // 0.5 and a target starting at 0, a shared edge at raster pixel 101 lies at 50.5 and
        // becomes 51 for both.
        for (const QRect& tile : pending.ready)
            region += QRectF(target.topLeft() + QPointF(tile.topLeft()) * k, QSizeF(tile.size()) * k).toRect();
        return region;
    };
    auto drawWithin = [&](const InkLayerRaster* raster, const QRegion& allowed, bool pending) {
        if (!raster || allowed.isEmpty())
            return;
        painter.save();
        painter.setClipRegion(allowed, Qt::IntersectClip);
        const QRectF target = targetOf(*raster);
        // For a pending raster the inked region is not consulted; the ready tiles in the clip
        // decide what is drawn.
        drawImagePart(painter, raster->image, target, target, multiply && !pending ? &raster->inked : nullptr);
        painter.restore();
    };
    // Goes from the topmost raster down: ready tiles of the zoomed replacement, the present zoomed
    // raster, ready tiles of the base replacement, the present base. `covered` gathers what is
    // already claimed, and each step subtracts it first. Adding a raster means placing it in this
    // order and extending `covered` after it.
    QRegion covered = readyInView(zoomedPending);
    drawWithin(zoomedPending.raster, covered, true);
    if (zoomed) {
        const QRegion area = QRegion(targetOf(*zoomed).toRect()) - covered;
        drawWithin(zoomed, area, false);
        covered += area;
    }
    const QRegion baseReady = readyInView(basePending) - covered;
    drawWithin(basePending.raster, baseReady, true);
    covered += baseReady;
    // Rounding the page outwards takes in its partly covered edge pixels; the page clip set above
    // trims the rest.
    drawWithin(base, QRegion(page.toAlignedRect()) - covered, false);
    painter.restore();
}

// Curves are flattened to polygons first, and the pattern starts afresh on each contour. Lengths
// are in the path's own units.
QPainterPath dashesAlong(const QPainterPath& path, double dash, double period)
{
    QPainterPath dashes;
    // A period of zero or less would keep the loop below from ever reaching the end of a contour.
    if (period <= 0 || dash <= 0)
        return dashes;
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        if (contour.size() < 2)
            continue;
        std::vector<double> at{0}; // arc length at each vertex
        for (qsizetype i = 1; i < contour.size(); ++i)
            at.push_back(at.back() + QLineF(contour[i - 1], contour[i]).length());
        const double length = at.back();
        auto pointAt = [&](double d) {
            // Finds the segment holding distance d. With vertices at 0, 10 and 30, d = 15 gives i
            // = 2 and t = 0.25. At d equal to the full length the search runs off the end, and the
            // clamp brings it back to the last segment; the lower limit keeps i - 1 valid.
            const size_t i =
                std::clamp<size_t>(size_t(std::upper_bound(at.begin(), at.end(), d) - at.begin()), 1, at.size() - 1);
            const double span = at[i] - at[i - 1];
            // Repeated vertices make segments of zero length, which must not be divided by.
            const double t = span > 0 ? (d - at[i - 1]) / span : 0;
            return contour[qsizetype(i - 1)] + (contour[qsizetype(i)] - contour[qsizetype(i - 1)]) * t;
        };
        // A contour 23 long with dash 6 and period 10 gets dashes 0 to 6, 10 to 16 and 20 to 23,
        // the last one cut at the end.
        for (double d = 0; d < length; d += period) {
            const double end = std::min(d + dash, length);
            dashes.moveTo(pointAt(d));
            // Adds the vertices strictly inside the dash, so that it bends round corners instead
            // of cutting across them.
            for (size_t i = size_t(std::upper_bound(at.begin(), at.end(), d) - at.begin());
                 i < at.size() && at[i] < end; ++i)
                dashes.lineTo(contour[qsizetype(i)]);
            dashes.lineTo(pointAt(end));
        }
    }
    return dashes;
}

QPainterPath dashedPath(const QPainterPath& path)
{
    // Six on and four off. The callers here pass outlines already in view pixels, so the dashes
    // keep their size on screen at any zoom.
    return dashesAlong(path, 6, 10);
}

void paintGestureOverlay(QPainter& painter, const InkCanvasController& controller, const InkViewport& viewport,
                         QColor accent, QColor danger)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (controller.lassoPoints.size() >= 2) {
        const QColor color = controller.lassoErases ? danger : accent;
        QPolygonF polygon;
        for (const QPointF& p : controller.lassoPoints)
            polygon << viewport.pageToView(p);
        QPainterPath outline;
        outline.addPolygon(polygon);
        outline.closeSubpath();
        painter.fillPath(outline, withAlpha(color, 0.08));
        // The dashes are already cut into the path, so the pen is solid. Its round caps add 0.8 at
        // either end, leaving gaps of about 2.4 of the nominal 4.
        painter.strokePath(dashedPath(outline), QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    if (controller.eraserPosition) {
        // The radius is scaled like the page, so the circle covers the same part of the page at
        // any zoom.
        const double radius = controller.eraserRadius * viewport.viewScale();
        painter.setPen(QPen(QColor(0, 0, 0, 153), 1));
        painter.setBrush(QColor(0, 0, 0, 34));
        painter.drawEllipse(viewport.pageToView(*controller.eraserPosition), radius, radius);
    }
    // Drawn last because it changes the clip and the transform, while the lasso and the eraser
    // circle above are in plain view pixels.
    if (const std::optional<InkStroke> live = controller.liveStrokeOf()) {
        const QRectF page = viewport.pageRectInView();
        painter.setClipRect(page, Qt::IntersectClip);
        painter.translate(page.topLeft());
        painter.scale(viewport.viewScale(), viewport.viewScale());
        paintStroke(painter, *live);
    }
    painter.restore();
}

std::optional<QRectF> selectionFrameInView(const InkCanvasController& controller, const InkViewport& viewport)
{
    const std::optional<InkSelection>& selection = controller.selection();
    if (!selection)
        return std::nullopt;
    const QRectF bounds = selection->bounds;
    const QRectF moved(transformedSelectionPoint(*selection, bounds.topLeft()),
                       transformedSelectionPoint(*selection, bounds.bottomRight()));
    // The 8 pixels are added after mapping to the view, so the frame keeps the same distance from
    // the content at any zoom.
    return pageRectToView(viewport, moved).adjusted(-8, -8, 8, 8);
}

void paintSelection(QPainter& painter, const InkCanvasController& controller, const InkViewport& viewport,
                    const QImage* raster, const QRectF& rasterRect, QColor accent)
{
    const std::optional<InkSelection>& selection = controller.selection();
    if (!selection)
        return;
    painter.save();
    if (raster && !raster->isNull()) {
        // This inner save limits the page clip to the raster, so the frame and its handle can
        // still be drawn beyond the page's edge.
        painter.save();
        painter.setClipRect(viewport.pageRectInView(), Qt::IntersectClip);
        // The raster's rectangle goes through the same transform as the frame, so both follow a
        // move or a scaling together. While the scale changes, the existing pixels are stretched.
        const QRectF target(viewport.pageToView(transformedSelectionPoint(*selection, rasterRect.topLeft())),
                            viewport.pageToView(transformedSelectionPoint(*selection, rasterRect.bottomRight())));
        drawImagePart(painter, *raster, target, target);
        painter.restore();
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The selection was tested above, so the frame has a value.
    const QRectF frame = *selectionFrameInView(controller, viewport);
    QPainterPath outline;
    outline.addRoundedRect(frame, 6, 6);
    painter.fillPath(outline, withAlpha(accent, 0.06));
    painter.strokePath(dashedPath(outline), QPen(accent, 1.4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The scale handle, radius 9 on the frame's bottom-right corner. The white fill comes before
    // the accent ring, as it would otherwise cover the ring's inner half.
    painter.drawEllipse(frame.bottomRight(), 9, 9);
    painter.setPen(QPen(accent, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(frame.bottomRight(), 9, 9);
    painter.restore();
}

QPointF placeSelectionActions(QSizeF available, QSizeF bar, const QRectF& target)
{
    // Centres the bar on the target, at least 6 from either side. The inner max keeps the upper
    // limit from falling below 6, which clamp does not allow; a bar wider than the space starts at
    // 6.
    const double x =
        std::clamp(target.center().x() - bar.width() / 2, 6.0, std::max(6.0, available.width() - bar.width() - 6));
    // A target top at 100 and a bar height of 40 put the bar at 50. A top at 30 gives -20, so the
    // place below is tried: 19 is the handle's radius of 9 plus the same gap of 10.
    double y = target.top() - 10 - bar.height();
    if (y < 6) {
        y = target.bottom() + 19; // below the scale handle
        // With no room above or below, the bar goes inside the target, 6 under its top edge, and
        // is then kept within the available height.
        if (y + bar.height() > available.height() - 6)
            y = std::clamp(target.top() + 6, 6.0, std::max(6.0, available.height() - bar.height() - 6));
    }
    return {x, y};
}

} // namespace brivane
