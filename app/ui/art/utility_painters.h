#pragma once

// Small painters other screens draw with: typed text boxes of a page, the strokes of the
// input set-up's try area, the planner's hour grid, agenda rail and progress ring.

#include "app/ui/art/art_painter.h"
#include "app/ui/theme/text_style.h"

#include <QPointF>
#include <QString>

#include <vector>

namespace brivane {

// A typed text box as the page painters need it: top-left and maximum line width in page
// points, the body, and the box's text style (the ink editor derives it from the box).
struct TextLabel {
    double x = 0;
    double y = 0;
    double width = 0;
    QString text;
    TextStyle style;
};

// Paints the boxes in order into the painter's current coordinates (already page points):
// each body wraps at its width (never cut) from its top-left corner.
void paintTextLabels(QPainter& painter, const std::vector<TextLabel>& boxes);

// One point of a try-area stroke.
struct TryPadPoint {
    QPointF position;
    double pressure = 0; // 0 to 1
};
using TryPadStroke = std::vector<TryPadPoint>;

// The strokes (oldest first), clipped to the pad's rounded area. Its caller changes the stroke
// list in place, so it repaints at every rebuild.
class TryPadPainter : public Painter<TryPadPainter> {
public:
    TryPadPainter(const std::vector<TryPadStroke>& strokes, QColor ink)
        : m_strokes(&strokes)
        , m_ink(ink)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const TryPadPainter&) const { return true; }

private:
    const std::vector<TryPadStroke>* m_strokes;
    QColor m_ink;
};

// Hour lines of the day timeline, one per 52 units. Repaints when: line colour.
class HourGridPainter : public Painter<HourGridPainter> {
public:
    static constexpr double kHourHeight = 52;
    explicit HourGridPainter(QColor line)
        : m_line(line)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const HourGridPainter& old) const { return differs(m_line, old.m_line); }

private:
    QColor m_line;
};

// The rail beside one agenda item, through its dot at y = 34. Repaints when: line colour,
// dot colour, first flag, last flag.
class AgendaRailPainter : public Painter<AgendaRailPainter> {
public:
    static constexpr double kDotY = 34;
    AgendaRailPainter(QColor line, QColor dot, bool first, bool last)
        : m_line(line)
        , m_dot(dot)
        , m_first(first)
        , m_last(last)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const AgendaRailPainter& old) const
    {
        return differs(m_line, old.m_line) || differs(m_dot, old.m_dot) || m_first != old.m_first ||
            m_last != old.m_last;
    }

private:
    QColor m_line, m_dot;
    bool m_first, m_last;
};

// A track circle and a progress arc from the top, clockwise; progress clamped to 0..1.
// Repaints when: progress, progress colour, track colour.
class ProgressRingPainter : public Painter<ProgressRingPainter> {
public:
    ProgressRingPainter(double progress, QColor color, QColor track)
        : m_progress(progress)
        , m_color(color)
        , m_track(track)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const ProgressRingPainter& old) const
    {
        return differs(m_progress, old.m_progress) || differs(m_color, old.m_color) || differs(m_track, old.m_track);
    }

private:
    double m_progress;
    QColor m_color, m_track;
};

} // namespace brivane
