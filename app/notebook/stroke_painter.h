#pragma once

// Turns strokes into paint. The painter draws in page coordinates: the caller has already
// mapped the painter from page points to the screen. Pen strokes are smoothed through the
// midpoints of their samples; the fountain pen's width follows pressure (or writing speed when
// the pressure never changes); ballpoint and marker draw at one width; dashes and dots are cut
// by arc length; the highlighter is multiplied over what lies beneath through an offscreen
// layer, so dark writing stays visible through it.

#include "app/notebook/ink_values.h"

#include <QPainter>
#include <QSizeF>

#include <vector>

namespace brivane {

// 1.5 x baseWidth for pen strokes (the fountain pen's widest line), baseWidth for the rest.
double strokeExtentWidth(const InkStroke& stroke);
// The points' bounding box inflated by half the extent width; an empty rectangle at (0, 0)
// for a stroke without points.
QRectF strokeBounds(const InkStroke& stroke);

// Draws one stroke: pen and highlighter strokes; other tools draw nothing.
void paintStroke(QPainter& painter, const InkStroke& stroke);

// One width factor per point: the pressures when they vary, else from the writing speed
// (slow is thick), else 0.5 throughout.
std::vector<double> strokeWidthFactors(std::span<const InkPoint> points);

namespace detail {
// A solid, dashed or dotted line through the points at one width (exposed for tests).
void paintStrokePath(QPainter& painter, std::span<const InkPoint> points, QColor color, Qt::PenCapStyle cap,
                     InkLineStyle style, double width);
} // namespace detail

} // namespace brivane
