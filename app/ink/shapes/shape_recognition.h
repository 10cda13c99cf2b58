#pragma once

// Shape recognition for ink strokes: decides whether a hand-drawn stroke is meant as
// a line, arc, circle, ellipse, polygon, star or arrow and gives the clean points to draw in
// its place. A pure function of the points and a tolerance; runs on the UI thread.

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

enum class InkShapeKind {
    freeform,
    line,
    polyline,
    arc,
    circle,
    ellipse,
    triangle,
    square,
    rectangle,
    star,
    polygon,
    arrow
};

// The kind's display name, e.g. "InkShapeKind.circle".
QString inkShapeKindName(InkShapeKind kind);

// A recognised stroke: its kind and the points that draw the fitted shape, in page units.
struct RecognizedShape {
    InkShapeKind kind;
    std::vector<QPointF> points;
};

// Recognises the shape a stroke was meant as. `tolerance` is in the points' own units.
// No value when the input cannot be judged (too few or degenerate points).
std::optional<RecognizedShape> recognizeShape(const std::vector<QPointF>& points, double tolerance);

} // namespace brivane
