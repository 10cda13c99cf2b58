#pragma once

// The painted landscape used as a background: sky gradient, glow, optional stars, soft clouds
// and five hill ranges fading toward the horizon. Stars and hill edges come from fixed-seed
// generators made afresh on every paint, so the picture never changes between paints.

#include "app/ui/art/art_painter.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <vector>

namespace brivane {

// The colours of one landscape (hills farthest first).
struct LandscapePalette {
    QColor skyTop;
    QColor skyMiddle;
    QColor horizon;
    QColor cloud;
    QColor glow;
    std::vector<QColor> hills;
    bool stars = false;
};

// Dusk with stars (behind the daily quote) and the lighter mountains (a notebook cover).
const LandscapePalette& duskLandscape();
const LandscapePalette& mountainsLandscape();

// One closed hill range across the whole width, down to the bottom edge.
QPainterPath hillPath(QSizeF size, double base, double amplitude, double peak, int seed, bool sharp);

// Repaints when: the palette object (by identity).
class LandscapePainter : public Painter<LandscapePainter> {
public:
    // The palette must outlive the painter (the two sets above live for the process).
    explicit LandscapePainter(const LandscapePalette& palette)
        : m_palette(&palette)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const LandscapePainter& old) const { return m_palette != old.m_palette; }

private:
    const LandscapePalette* m_palette;
};

// Paints the landscape over its whole area; takes whatever size its parent gives it.
class LandscapeBackdrop : public QWidget {
public:
    explicit LandscapeBackdrop(const LandscapePalette& palette, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LandscapePalette* m_palette;
};

} // namespace brivane
