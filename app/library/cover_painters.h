#pragma once

// The drawn parts of a notebook cover, each painting a canvas of the cover's size: the pattern
// over a preset's gradient and the spine down the left edge. Every shape is computed from the
// canvas size on each paint, so a cover looks the same at any size and nothing is cached.

#include "app/library/cover_presets.h"
#include "app/ui/art/art_painter.h"

#include <QPen>

namespace brivane {

// The pulse polyline of the heartbeat and curve patterns: flat from `start`, a small bump, a
// tall spike with a dip, a second bump, flat again up to `endX`; `amplitude` is the spike's
// height.
void drawPulseLine(QPainter& painter, QPointF start, double endX, const QPen& pen, double amplitude);

// The common pattern line: white at opacity 0.16, max(w / 90, 1) wide, butt caps.
double coverPatternStrokeWidth(double width);
// The spine's width (0.085 w) and its highlight's (max(0.012 w, 1.2)).
double coverSpineWidth(double width);
double coverSpineHighlightWidth(double width);

// Repaints when: the pattern changes.
class CoverPatternPainter : public Painter<CoverPatternPainter> {
public:
    explicit CoverPatternPainter(CoverPattern pattern)
        : pattern_(pattern)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const CoverPatternPainter& old) const { return pattern_ != old.pattern_; }

private:
    CoverPattern pattern_;
};

// A darkened strip with a white highlight on its right, as a book's bound edge.
// Repaints when: the colour changes.
class CoverSpinePainter : public Painter<CoverSpinePainter> {
public:
    explicit CoverSpinePainter(QColor color)
        : color_(color)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const CoverSpinePainter& old) const { return differs(color_, old.color_); }

private:
    QColor color_;
};

} // namespace brivane
