#pragma once

// The study-desk drawing of the study hub's header: a tilted sheet with a heart doodle, a
// stack of books with a notebook, a dark book behind, a mug with a plant, soft shadows and a
// pale swoosh. Fixed shapes on a 510 x 180 design canvas scaled to the width; the theme's
// darkness changes only the swoosh and the shadows.

#include "app/ui/art/art_painter.h"

namespace brivane {

class DeskScenePainter : public Painter<DeskScenePainter> {
public:
    static constexpr double kDesignWidth = 510;
    static constexpr double kDesignHeight = 180;
    // Where the host writes its title: design point (94, 42), 150 units wide, turned by
    // -0.07 radians about that point.
    static constexpr double kTitleX = 94, kTitleY = 42, kTitleWidth = 150, kTitleAngle = -0.07;

    explicit DeskScenePainter(bool dark)
        : m_dark(dark)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    // Repaints when: dark flag.
    bool shouldRepaint(const DeskScenePainter& old) const { return m_dark != old.m_dark; }

private:
    bool m_dark;
};

} // namespace brivane
