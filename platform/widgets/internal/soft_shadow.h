#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace brivane::soft_shadow {

// The shadow's stacked outlines: `layers` rounded rectangles filled with `layer`, from half the
// blur inside `base` (the shape moved by the shadow's offset) to half the blur outside it.
struct Layers {
    QRectF base;
    double radius = 0;
    double blur = 0;
    int layers = 1;
    QColor layer;
};

// The outlines of a shadow under `shape` rounded by `radius`: `color` carries the shadow's alpha,
// which the fully covered core reaches, `blur` how far it spreads.
Layers layersFor(const QRectF& shape, double radius, const QColor& color, QPointF offset, double blur);

// Fills every outline in turn.
void paintLayers(QPainter& painter, const Layers& shadow);

// The same shadow drawn from a small picture of it (four corners, four edges stretched, the
// solid middle filled), painted once per look and kept. False, having drawn nothing, where the
// picture would not give the same pixels: a transform other than a move and a whole-number
// scale, edges between device pixels, or a shape too small for its rounding and blur.
bool paintFromPieces(QPainter& painter, const Layers& shadow);

} // namespace brivane::soft_shadow
