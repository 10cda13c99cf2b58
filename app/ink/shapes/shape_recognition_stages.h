#pragma once

// The stages of recognizeShape, each on its own so that tests can reach them: preparing the
// points, telling closed from open strokes, the closed and open recognisers, and the builders
// of the generated points. `size` is the stroke's bounding-box diagonal, computed once from
// the prepared points; `tolerance` is the page length of one screen pixel.

#include "app/ink/shapes/shape_geometry.h"
#include "app/ink/shapes/shape_recognition.h"

#include <optional>

namespace brivane::shapes {

// Drops every point within 0.001 of the last point kept.
Points dropNearDuplicates(const Points& points);
// Merges the hook or dot the pen leaves where it stops into one end point.
Points collapseEndHook(const Points& points, double size, double tolerance);
// The closed loop (cut where an overshoot comes back nearest the start), or nothing when open.
std::optional<Points> detectClosedLoop(const Points& points, double size);

// Circle, ellipse, polygon kinds or, failing those, a smoothed freeform outline.
RecognizedShape recognizeClosedShape(const Points& points, double size, double tolerance);
// A shaft and one barb drawn back from the tip, rebuilt with two symmetric barbs.
std::optional<RecognizedShape> recognizeArrow(const Points& points, double tolerance);
std::optional<RecognizedShape> recognizeLine(const Points& points, double tolerance);
// The better of a sharp-cornered polyline and a circular arc, or nothing.
std::optional<RecognizedShape> recognizeOpenPath(const Points& points, double size, double tolerance);

// Circle when the axes are within 0.85 of each other, else an ellipse snapped to the axes
// within 8 degrees.
RecognizedShape buildEllipseShape(const FittedEllipse& ellipse);
RecognizedShape buildFreeformShape(const Points& points);
// Keeps the start and the length; the direction snaps to a multiple of 45 degrees within 7.
RecognizedShape buildLineShape(QPointF from, QPointF to);
// Sweep and start snap to multiples of 90 degrees within 8, each on its own.
RecognizedShape buildArcShape(const FittedArc& arc);

} // namespace brivane::shapes
