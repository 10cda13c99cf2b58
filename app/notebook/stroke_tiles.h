#pragma once

// Ink painted from an immutable snapshot of a page's strokes, by whichever thread holds it: the
// canvas's raster tiles on the ink pool, the export's page rasteriser and the library's page
// previews all draw their ink through here, so a stroke looks the same in each. A snapshot
// shares the stroke list it was made from (no copy) and knows, index by index, the page area
// each stroke can leave paint in, so a painter can skip the strokes outside its part of the page.
//
//   StrokeSnapshotPtr snapshot = snapshotOf(std::make_shared<const std::vector<StrokePtr>>(strokes));
//   paintStrokeTile(tile, *snapshot, raster.topLeft(), scale, QRect(0, 0, 256, 256));

#include "app/notebook/ink_values.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

namespace brivane {

// A stroke list shared by object: two lists are the same list when they are the same object.
using StrokeList = std::shared_ptr<const std::vector<StrokePtr>>;

// Where a stroke can leave paint: its bounds, grown for the marker, whose square caps and
// mitred corners reach past half its width.
QRectF paintedStrokeArea(const InkStroke& stroke, const QRectF& bounds);
// The same from the stroke's own bounds.
QRectF paintedStrokeArea(const InkStroke& stroke);

struct StrokeSnapshot {
    StrokeList strokes;        // never null
    std::vector<QRectF> areas; // paintedStrokeArea of each stroke, index by index
};
using StrokeSnapshotPtr = std::shared_ptr<const StrokeSnapshot>;

// Measures every stroke of `strokes` (null: none), taking the areas of the strokes `reuse`
// holds too (the same objects) from it, so that the snapshot after an edit costs only the
// strokes the edit brought. Safe on any thread: strokes are immutable.
StrokeSnapshotPtr snapshotOf(StrokeList strokes, const StrokeSnapshot* reuse = nullptr);
// The snapshot of a list that is not shared yet (copied once).
StrokeSnapshotPtr snapshotOf(const std::vector<StrokePtr>& strokes);

// Draws, in order, the strokes from index `first` on whose area meets `reach` (page points)
// with a painter already mapped from page points. `cancelled` is asked between strokes; false
// when it said so (the painting is then incomplete).
bool paintSnapshotStrokes(QPainter& painter, const StrokeSnapshot& strokes, const QRectF& reach, size_t first = 0,
                          const std::function<bool()>& cancelled = {});

// Paints into `image` the part `pixels` of a raster whose pixel (0, 0) lies at page point
// `origin` and that has `scale` pixels per point: `image` is pixels.size() and starts
// transparent. False when `cancelled` stopped it.
bool paintStrokeTile(QImage& image, const StrokeSnapshot& strokes, QPointF origin, double scale, const QRect& pixels,
                     const std::function<bool()>& cancelled = {});

} // namespace brivane
