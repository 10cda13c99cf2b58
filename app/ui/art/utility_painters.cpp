/*
 * Draws wrapped text boxes, pen strokes, hour lines, an agenda rail and a progress ring on a
 * QPainter the caller supplies. Each painter works from the values given to its constructor and
 * the size passed to paint, and keeps its pen, brush and clip changes between save and restore so
 * they do not reach the next drawing. TryPadPainter holds a pointer to the caller's stroke list,
 * so that list must outlive it.
 */
#include "app/ui/art/utility_painters.h"

#include "app/ui/art/internal/paint_support.h"

#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace brivane {

using namespace art;

void paintTextLabels(QPainter& painter, const std::vector<TextLabel>& boxes)
{
    for (const TextLabel& box : boxes) {
        if (box.text.isEmpty())
            continue;
        QTextLayout layout(box.text, box.style.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        const bool fixedLines = box.style.lineHeight.has_value();
        const double lineHeight = box.style.lineSpacing();
        double y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Setting the width is what fills the line with text, so it must come before height()
            // is read; a negative width counts as 0.
            line.setLineWidth(std::max(0.0, box.width));
            // With a line height of 20 and a font line of 16, the lines sit at y 2, 22 and 42.
            if (fixedLines) {
                // Centre the font's own line box in the style's line height.
                line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
                y += lineHeight;
            } else {
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
        }
        layout.endLayout();
        painter.save();
        painter.setPen(box.style.color.isValid() ? box.style.color : QColor(Qt::black));
        layout.draw(&painter, QPointF(box.x, box.y));
        painter.restore();
    }
}

void TryPadPainter::paint(QPainter& p, QSizeF size) const
{
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 24, 24);
    p.setClipPath(clip, Qt::IntersectClip);
    for (const TryPadStroke& stroke : *m_strokes) {
        // A lone point has no segment to draw, so it becomes a dot; an empty stroke falls through
        // to the loop, which then runs zero times.
        if (stroke.size() == 1) {
            const TryPadPoint& point = stroke.front();
            const double r = 3 * point.pressure + 2;
            p.setPen(Qt::NoPen);
            p.setBrush(m_ink);
            p.drawEllipse(point.position, r, r);
            continue;
        }
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            // The later point sets the width, so pressure 0.5 there gives 3.5; round caps fill the
            // joints between segments.
            p.setPen(strokePen(m_ink, 4 * stroke[i].pressure + 1.5, Qt::RoundCap));
            p.drawLine(stroke[i - 1].position, stroke[i].position);
        }
    }
    p.restore();
}

void HourGridPainter::paint(QPainter& p, QSizeF size) const
{
    p.save();
    p.setPen(strokePen(m_line, 1));
    for (int k = 1; k <= 23; ++k)
        p.drawLine(QPointF(0, kHourHeight * k), QPointF(size.width(), kHourHeight * k));
    p.drawLine(QPointF(0, 0), QPointF(0, size.height()));
    p.restore();
}

void AgendaRailPainter::paint(QPainter& p, QSizeF size) const
{
    const double x = size.width() / 2;
    // An item that is both first and last gets 34 for top and bottom, so no line is drawn.
    const double top = m_first ? kDotY : 0;
    const double bottom = m_last ? kDotY : size.height();
    p.save();
    if (bottom > top) {
        p.setPen(strokePen(m_line, 2));
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(m_dot);
    p.drawEllipse(QPointF(x, kDotY), 4.5, 4.5);
    p.restore();
}

void ProgressRingPainter::paint(QPainter& p, QSizeF size) const
{
    const QRectF ring = QRectF(QPointF(0, 0), size).adjusted(4, 4, -4, -4);
    if (ring.width() <= 0 || ring.height() <= 0)
        return;
    // NaN is caught first because clamp would let it through to lround.
    const double value = std::isnan(m_progress) ? 0 : std::clamp(m_progress, 0.0, 1.0);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(m_track, 5, Qt::RoundCap));
    p.drawEllipse(ring);
    if (value > 0) {
        // Qt angles run counter-clockwise in sixteenths of a degree; a negative span is clockwise.
        p.setPen(strokePen(m_color, 5, Qt::RoundCap));
        // A value of 0.25 gives a span of -1440, a quarter turn from the top to the right.
        p.drawArc(ring, 90 * 16, -int(std::lround(value * 360 * 16)));
    }
    p.restore();
}

} // namespace brivane
