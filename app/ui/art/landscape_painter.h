#pragma once

// The painted landscape used as a background: sky gradient, glow, optional stars, soft clouds
// and five hill ranges fading toward the horizon. Stars and hill edges come from fixed-seed
// generators made afresh on every paint, so the picture never changes between paints.

#include "app/ui/art/art_painter.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <memory>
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

// The landscape over the whole of `size` at `ratio` device pixels per logical pixel, on a
// transparent picture. Safe on any thread.
QImage paintLandscapePicture(const LandscapePalette& palette, QSize size, qreal ratio);

// Paints the landscape over its whole area; takes whatever size its parent gives it. The scene
// is costly (its soft shapes are blurred) and changes only with the size, so it is painted once
// per size into a picture. The first picture is painted on a worker as soon as the widget has a
// size, which at start-up is a while before its first paint.
class LandscapeBackdrop : public QWidget {
public:
    explicit LandscapeBackdrop(const LandscapePalette& palette, QWidget* parent = nullptr);

    // The picture the last paint drew (null before the first paint).
    const QImage& picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Painting;

    bool fits(const QImage& picture) const;

    const LandscapePalette* m_palette;
    QImage m_picture;
    // Before the first paint, the picture of the latest size, which a worker paints. Pictures
    // of sizes passed over are finished and dropped by their workers.
    std::shared_ptr<Painting> m_painting;
};

} // namespace brivane
