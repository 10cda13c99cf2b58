#pragma once

// The hover and press overlay and the keyboard focus ring of a tappable shape that is no widget
// of its own (a row its list paints), from the states its owner keeps. A button draws the same
// looks through paintInkOverlay and paintFocusRing in component_support.h.

class QColor;
class QPainter;
class QPainterPath;

namespace brivane::components {

struct InkState {
    bool hovered = false;
    bool down = false;
};

// The overlay in `ink` at a low alpha, stronger while down; nothing when neither.
void paintInkOverlay(QPainter& painter, const QPainterPath& shape, InkState state, const QColor& ink);
// The ring just outside `shape`, for the shape that holds the keyboard focus.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QColor& color);

} // namespace brivane::components
