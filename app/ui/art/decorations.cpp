/*
 * Builds small vector shapes and paints them from fractions of the given size or from a fixed
 * design canvas. The path helpers hold the geometry and know nothing of colour: the sparkles share
 * starPath, the sprout repeats leafPath, and the dashed border passes its outline through
 * dashedPath. Each paint restores the painter state it saves, so pens, brushes and scaling do not
 * leak into later drawing.
 */
#include "app/ui/art/decorations.h"

#include "app/ui/art/internal/paint_support.h"
#include "app/ui/art/measured_path.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace brivane {

using namespace art;

QPainterPath starPath(QPointF c, double r)
{
    // The control points sit close to the centre and pull the sides inwards. For r = 10 they are
    // 1.8 away on each axis, and the middle of a side passes 3.4 from the centre on each axis,
    // between points 10 away.
    const double k = 0.18 * r;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    path.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    path.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    path.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    path.closeSubpath();
    return path;
}

QPainterPath leafPath(QPointF base, QPointF tip, double h)
{
    const QPointF d = tip - base;
    const double length = std::hypot(d.x(), d.y());
    // A leaf of zero length gets a null normal instead of a division by zero and collapses to a
    // point.
    const QPointF n = length > 0 ? QPointF(-d.y(), d.x()) / length : QPointF();
    const QPointF m = base + 0.45 * d;
    QPainterPath path;
    path.moveTo(base);
    // A quadratic curve reaches half its control point's distance from the chord, hence 2 * h for
    // a half width of h. The widest place falls at 0.5 * 0.45 + 0.25 = 0.475 of the length.
    path.quadTo(m + 2 * h * n, tip);
    path.quadTo(m - 2 * h * n, base);
    return path;
}

void SproutMarkPainter::paint(QPainter& p, QSizeF size) const
{
    const double s = size.width() / 64.0;
    // Also keeps the division of the stroke width below away from zero.
    if (!(s > 0))
        return;
    p.save();
    p.scale(s, s);
    // Dividing by the scale cancels the painter's scaling: at width 128, s is 2 and the pen 0.7,
    // which shows as 1.4.
    p.setPen(roundPen(m_color, m_strokeWidth / s));
    p.setBrush(Qt::NoBrush);
    QPainterPath stem;
    stem.moveTo(9.5, 52);
    stem.cubicTo(17, 46.5, 26.5, 37.5, 37, 26.5);
    p.drawPath(stem);
    struct Leaf {
        QPointF base, tip;
        double half;
    };
    const Leaf leaves[] = {
        {{24, 38.5}, {26.2, 15}, 3.6},
        {{36.5, 27}, {51.5, 10.5}, 3.8},
        {{27.5, 38.5}, {50, 32}, 3.4},
    };
    for (const Leaf& leaf : leaves) {
        p.drawPath(leafPath(leaf.base, leaf.tip, leaf.half));
        // The midrib stops at 82 % of the leaf, short of the tip.
        p.drawLine(leaf.base, leaf.base + 0.82 * (leaf.tip - leaf.base));
    }
    p.restore();
}

void WaveBandPainter::paint(QPainter& p, QSizeF size) const
{
    const double w = size.width(), h = size.height();
    p.save();
    p.setPen(Qt::NoPen);

    QPainterPath back;
    back.moveTo(0, 0.5 * h);
    back.cubicTo(0.3 * w, 0.6 * h, 0.62 * w, 0.18 * h, w, 0.04 * h);
    back.lineTo(w, h);
    back.lineTo(0, h);
    back.closeSubpath();
    QLinearGradient backFill(QPointF(w, 0), QPointF(0, h));
    backFill.setColorAt(0, withAlpha(m_upper, 0.95));
    backFill.setColorAt(1, m_upper);
    p.setBrush(backFill);
    p.drawPath(back);

    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(withAlpha(Qt::white, 0.18), 1.2));
    // The lines start at 0.62, 0.69 and 0.76 of the height, between the back wave's edge at 0.5
    // and the front wave's at 0.86.
    for (int k = 0; k < 3; ++k) {
        const double o = 0.07 * k * h;
        QPainterPath line;
        line.moveTo(0, 0.62 * h + o);
        line.cubicTo(0.32 * w, 0.7 * h + o, 0.6 * w, 0.3 * h + o, w, 0.17 * h + o);
        p.drawPath(line);
    }

    // Drawn after the back wave and its lines, so it covers whatever of them reaches below its
    // edge.
    QPainterPath front;
    front.moveTo(0, 0.86 * h);
    front.cubicTo(0.35 * w, 0.86 * h, 0.6 * w, 0.52 * h, w, 0.42 * h);
    front.lineTo(w, h);
    front.lineTo(0, h);
    front.closeSubpath();
    QLinearGradient frontFill(QPointF(0, 0), QPointF(0, h));
    frontFill.setColorAt(0, blend(m_lower, m_upper, 0.25));
    frontFill.setColorAt(1, m_lower);
    p.setPen(Qt::NoPen);
    p.setBrush(frontFill);
    p.drawPath(front);
    p.restore();
}

void StrokesMarkPainter::paint(QPainter& p, QSizeF size) const
{
    // The scale comes from the width alone, so the drawing keeps its proportions and expects a
    // square area.
    const double s = size.width() / 30.0;
    p.save();
    p.setPen(strokePen(m_color, 1.8 * s, Qt::RoundCap));
    p.drawLine(QPointF(25 * s, 2 * s), QPointF(26 * s, 10 * s));
    p.drawLine(QPointF(12 * s, 8 * s), QPointF(18 * s, 14 * s));
    p.drawLine(QPointF(4 * s, 22 * s), QPointF(12 * s, 21 * s));
    p.restore();
}

void SparkleMarkPainter::paint(QPainter& p, QSizeF size) const
{
    const double a = std::min(size.width(), size.height());
    p.save();
    p.setPen(strokePen(m_color, std::max(1.0, 0.08 * a), Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The radius leaves room for half the pen: for a = 20 it is 9.2, plus 0.8 of the 1.6 pen,
    // which just reaches the edge. Below a = 12.5 the pen stays at 1.
    p.drawPath(starPath(QPointF(size.width() / 2, size.height() / 2), 0.92 * a / 2));
    p.restore();
}

void SparklesMarkPainter::paint(QPainter& p, QSizeF size) const
{
    const double w = size.width();
    struct Star {
        double x, y, r;
        quint32 color;
    };
    const Star stars[] = {
        {0.42, 0.58, 0.3, 0xFF2E3A72},
        {0.76, 0.2, 0.14, 0xFF7B70B5},
        {0.8, 0.78, 0.1, 0xFFE27D72},
    };
    p.save();
    p.setPen(Qt::NoPen);
    for (const Star& star : stars) {
        p.setBrush(argb(star.color));
        // Vertical positions are fractions of the width too, so the stars stay symmetric whatever
        // the height.
        p.drawPath(starPath(QPointF(star.x * w, star.y * w), star.r * w));
    }
    p.restore();
}

void HeartMarkPainter::paint(QPainter& p, QSizeF size) const
{
    const double w = size.width(), h = size.height();
    QPainterPath path;
    path.moveTo(0.5 * w, 0.9 * h);
    // Runs from the bottom tip up the left lobe to the notch and back down the right. Some control
    // points lie outside the area, but the curve itself stays inside.
    path.cubicTo(0.1 * w, 0.62 * h, -0.02 * w, 0.3 * h, 0.24 * w, 0.16 * h);
    path.cubicTo(0.38 * w, 0.08 * h, 0.48 * w, 0.2 * h, 0.5 * w, 0.32 * h);
    path.cubicTo(0.54 * w, 0.18 * h, 0.66 * w, 0.06 * h, 0.8 * w, 0.16 * h);
    path.cubicTo(1.04 * w, 0.32 * h, 0.9 * w, 0.62 * h, 0.5 * w, 0.9 * h);
    p.save();
    p.setPen(strokePen(m_color, std::max(1.0, 0.08 * w), Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

QPainterPath dashedPath(const QPainterPath& outline, double dash, double gap)
{
    QPainterPath dashes;
    // A dash of zero with no gap would never advance the loop below; a gap of zero is allowed and
    // gives touching dashes.
    if (!(dash > 0) || gap < 0)
        return dashes;
    const MeasuredPath measured(outline);
    for (int i = 0; i < measured.contourCount(); ++i) {
        const double length = measured.length(i);
        // A contour of length 25 with dash 6 and gap 5 yields 0 to 6, 11 to 17 and a shortened 22
        // to 25. The pattern is not stretched to fit, so the spacing where a closed contour meets
        // its start varies.
        for (double d = 0; d < length;) {
            const double end = std::min(d + dash, length);
            measured.extract(i, d, end, dashes);
            d = end + gap;
        }
    }
    return dashes;
}

void DashedBorderPainter::paint(QPainter& p, QSizeF size) const
{
    // The inset is half the default stroke width of 1.3, which puts the line's outer edge on the
    // area's edge; the two belong together.
    const QRectF area = QRectF(QPointF(0, 0), size).adjusted(0.65, 0.65, -0.65, -0.65);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QPainterPath outline;
    outline.addRoundedRect(area, m_radius, m_radius);
    p.save();
    p.setPen(strokePen(m_color, m_strokeWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(dashedPath(outline, m_dash, m_gap));
    p.restore();
}

void WaveformBarsPainter::paint(QPainter& p, QSizeF size) const
{
    // One bar per 6 units: a width of 100 gives 16 bars and leaves 4 units free on the right.
    const int n = int(std::floor(size.width() / 6));
    if (n <= 0)
        return;
    // Seeded afresh on each paint and drawn from once per bar in order, so a repaint at the same
    // size shows the same bars, whatever the progress.
    SeededRandom random(m_seed);
    const double height = size.height();
    const QPen played = strokePen(m_played, 2.2, Qt::RoundCap);
    const QPen remaining = strokePen(m_remaining, 2.2, Qt::RoundCap);
    p.save();
    for (int j = 0; j < n; ++j) {
        const double u = random.nextDouble();
        const double f = double(j) / n;
        // The random part weakens towards the right. With u and f both 0.5, v is 0.5 * 0.65 * 1.0
        // + 0.35 = 0.675, a bar of 24.84 in a height of 40.
        const double v = std::clamp(u * 0.65 * (1.2 - 0.4 * f) + 0.35, 0.1, 1.0);
        const double b = std::max(3.0, 0.92 * height * v);
        // The first bar has f = 0 and so counts as played even at progress 0; with NaN the
        // comparison fails and every bar is drawn as remaining.
        p.setPen(f <= m_progress ? played : remaining);
        const double x = 6.0 * j + 3;
        p.drawLine(QPointF(x, height / 2 - b / 2), QPointF(x, height / 2 + b / 2));
    }
    p.restore();
}

} // namespace brivane
