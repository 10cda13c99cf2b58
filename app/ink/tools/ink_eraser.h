#pragma once

// Removing ink: the eraser drag (cutting away the touched parts of strokes, or removing every
// touched stroke) and scribble-to-erase (a quick back-and-forth pen scribble over ink removes
// what lies under it instead of being kept). The eraser changes the page live while it moves
// and records the whole drag as one InkEdit when it ends, so one undo brings everything back.

#include "app/ink/ink_canvas_controller.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace brivane {

// Starts a drag: clears the selection, forgets the last gesture, erases at the first point.
// The radius is in page points (the setting divided by the zoom).
void beginErase(InkCanvasController& c, QPointF pagePoint, double radius, InkEraserMode mode);
// Erases along the move from the previous sample to this one, so fast flicks miss nothing.
void eraseAt(InkCanvasController& c, QPointF pagePoint);
// Records exactly one InkEdit when anything changed; also the end of a cancelled drag.
void endErase(InkCanvasController& c);
// Offered every finished stroke: true when it was a scribble over ink and removed it (the
// stroke is then not kept); false leaves everything as it was. Pen strokes only, and never one
// the live stroke snapped to a shape (the controller's live snapped kind); call it before the
// live stroke's snapped kind is cleared.
bool scribbleErase(InkCanvasController& c, const InkStroke& finished);

// One eraser step in either mode over the segment from-to; true when the strokes changed.
bool eraseWholeStrokes(InkCanvasController& c, QPointF from, QPointF to);
bool eraseStrokeParts(InkCanvasController& c, QPointF from, QPointF to);

// Whether the eraser swept along from-to with that radius touches the stroke.
bool eraserHitsStroke(const InkStroke& stroke, const QRectF& bounds, QPointF from, QPointF to, double radius);
// None when the eraser misses the stroke; else the runs of points that survive, in order
// (possibly none at all).
std::optional<std::vector<std::vector<InkPoint>>> splitStrokeAtEraser(const InkStroke& stroke, QPointF from, QPointF to,
                                                                      const QRectF& bounds, double radius);
// The points with interpolated ones inserted so no two neighbours lie more than spacing apart.
std::vector<InkPoint> resampleStroke(std::span<const InkPoint> points, double spacing);

double pointToSegmentDistance(QPointF p, QPointF a, QPointF b);
double segmentToSegmentDistance(QPointF a, QPointF b, QPointF c, QPointF d);

// The direction a scribble goes back and forth in, relative to its principal axis.
enum class ScribbleAxis { across, along };
QString scribbleAxisName(ScribbleAxis axis); // "ScribbleAxis.along"

// None when the points are no scribble: too few, too small, too short or too few reversals.
std::optional<ScribbleAxis> classifyScribble(const std::vector<QPointF>& points);

struct ScribbleTargets {
    std::vector<StrokePtr> strokes;
    std::vector<TextBoxPtr> textBoxes;
    bool isEmpty() const { return strokes.empty() && textBoxes.empty(); }
};
// What a scribble of that axis and width covers among the candidates, in page order.
ScribbleTargets findScribbleTargets(const std::vector<QPointF>& points, ScribbleAxis axis,
                                    const std::vector<StrokePtr>& strokes, const std::vector<TextBoxPtr>& textBoxes,
                                    double width);

} // namespace brivane
