/*
 * Draws an open book in a unit square, once in full colour on a rounded tile and once in two
 * colours inside a frame. turningPageAngles converts a controller value into page angles; a
 * painter built with those angles scales the book to the size it is given. Both painters work from
 * back to front: ground, the two resting pages, then the turning pages in sorted order. Resting
 * and turning pages come from the same outline function, so a page's shape runs without a jump
 * into the flat page it lands on.
 */
#include "app/ui/art/brand_painters.h"

#include "app/ui/art/easing.h"
#include "app/ui/art/internal/paint_support.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane {

using namespace art;

namespace {

// Both the flat left page and the upper bound in turningPageAngles use this one constant, so a
// finished page (t of 1) equals it exactly and drops out of the list.
constexpr double kPi = std::numbers::pi;

// The hinge stays at x = 0.5 while the outer edge follows the cosine. With reach 0.4 the edge is
// at 0.9 for angle 0, at 0.5 when upright and at 0.1 for pi.
QPainterPath bookPagePath(double angle, double reach, double hingeTop, double edgeTop, double edgeBottom,
                          double bottomControl, double hingeBottom, double topControl)
{
    const double c = reach * std::cos(angle);
    // The lift is zero when the page is flat and 0.1 when upright; the outer edge rises by 0.6 of
    // it, which bends the page instead of shifting it whole.
    const double t = 0.1 * std::sin(angle);
    const double e = 0.5 + c;
    QPainterPath path;
    path.moveTo(0.5, hingeTop);
    path.quadTo(0.5 + c / 2, topControl - t, e, edgeTop - 0.6 * t);
    path.lineTo(e, edgeBottom - 0.6 * t);
    path.quadTo(0.5 + c / 2, bottomControl - t, 0.5, hingeBottom);
    path.closeSubpath();
    return path;
}

// Turning pages nearer the left half first, so pages nearer the right lie on top.
std::vector<double> byDecreasingAngle(std::vector<double> angles)
{
    // The list is a copy, so a const paint can sort it without touching the painter's own angles,
    // which shouldRepaint compares element by element.
    std::stable_sort(angles.begin(), angles.end(), std::greater<double>());
    return angles;
}

} // namespace

QPainterPath badgePagePath(double angle)
{
    return bookPagePath(angle, 0.4, 0.28, 0.24, 0.7, 0.68, 0.74, 0.21);
}

QPainterPath markPagePath(double angle)
{
    return bookPagePath(angle, 0.37, 0.32, 0.27, 0.71, 0.69, 0.77, 0.23);
}

std::vector<double> turningPageAngles(double v, int pages, double stagger, double share)
{
    std::vector<double> angles;
    // The negated test also turns away NaN.
    if (!(v > 0) || v >= 1)
        return angles;
    for (int j = 0; j < pages; ++j) {
        // With the badge's values and v = 0.5, the three pages get 0.5 / 0.64 = 0.78, 0.32 / 0.64
        // = 0.5 and 0.14 / 0.64 = 0.22 before easing. share is a divisor and has to be above zero.
        double t = std::clamp((v - stagger * j) / share, 0.0, 1.0);
        // The ends skip the easing, so 0 and 1 stay exact and the filter below can rely on them.
        if (t > 0 && t < 1)
            t = kEaseInOutCubic.transform(t);
        const double angle = t * kPi;
        if (angle > 0 && angle < kPi)
            angles.push_back(angle);
    }
    return angles;
}

void BrandBadgePainter::paint(QPainter& p, QSizeF size) const
{
    const double w = size.width(), h = size.height();
    const double a = std::min(w, h);
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient background(QPointF(0, 0), QPointF(w, h));
    background.setColorAt(0, argb(0xFF34437F));
    background.setColorAt(1, argb(0xFF24305E));
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0, 0, w, h), m_cornerRatio * a, m_cornerRatio * a);

    const double b = m_bookScale * a;
    // From here on coordinates and pen widths are fractions of the book's side, with the book
    // centred in the area.
    p.translate((w - b) / 2, (h - b) / 2);
    p.scale(b, b);

    QPainterPath cover;
    cover.moveTo(0.5, 0.79);
    cover.quadTo(0.3, 0.73, 0.06, 0.77);
    cover.lineTo(0.06, 0.27);
    cover.lineTo(0.94, 0.27);
    cover.lineTo(0.94, 0.77);
    cover.quadTo(0.7, 0.73, 0.5, 0.79);
    cover.closeSubpath();
    p.fillPath(cover, argb(0xFFF2705E));

    const QPen textPen = strokePen(argb(0x3324305E), 0.022, Qt::RoundCap);
    for (const double angle : {kPi, 0.0}) {
        p.fillPath(badgePagePath(angle), argb(0xFFFBF8F3));
        // The exact comparison holds because the angle is one of the two literals in the loop's
        // list, not a computed value.
        const bool right = angle == 0.0;
        const double x0 = right ? 0.57 : 0.43;
        const double x1 = right ? 0.81 : 0.19;
        const double last = right ? 0.69 : 0.31;
        p.setPen(textPen);
        for (int k = 0; k < 4; ++k) {
            const double y = 0.34 + 0.09 * k;
            // The fourth line stops halfway, like the end of a paragraph: 0.69 lies midway between
            // 0.57 and 0.81.
            p.drawLine(QPointF(x0, y), QPointF(k == 3 ? last : x1, y));
        }
        p.setPen(Qt::NoPen);
    }

    for (const double angle : byDecreasingAngle(m_angles)) {
        // The shadow is the page's own outline moved down a little. It has to be filled before the
        // page, which then covers all but the lower rim.
        p.fillPath(badgePagePath(angle).translated(0, 0.012), argb(0x22000000));
        const QColor base = argb(angle > kPi / 2 ? 0xFFEDE4D6 : 0xFFFBF8F3);
        // Shading grows from 0 for a flat page to 0.6 for an upright one; at pi / 3 it is (1 -
        // 0.5) * 0.6 = 0.3.
        const double shade = (1 - std::abs(std::cos(angle))) * 0.6;
        p.fillPath(badgePagePath(angle), blend(base, argb(0xFFCFC3B0), shade));
    }

    // Painted last, so the ribbon stays in front of pages that are turning.
    QPainterPath ribbon;
    ribbon.moveTo(0.52, 0.72);
    ribbon.lineTo(0.6, 0.72);
    ribbon.lineTo(0.6, 0.9);
    ribbon.lineTo(0.56, 0.86);
    ribbon.lineTo(0.52, 0.9);
    ribbon.closeSubpath();
    p.fillPath(ribbon, argb(0xFFE8B04A));
    p.restore();
}

void BrandMarkPainter::paint(QPainter& p, QSizeF size) const
{
    const double w = size.width(), h = size.height();
    const double a = std::min(w, h);
    p.save();
    p.translate((w - a) / 2, (h - a) / 2);
    p.scale(a, a);

    QPen frame = roundPen(m_line, 0.055);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.04, 0.04, 0.92, 0.92), 0.3, 0.3);

    QPainterPath base;
    base.moveTo(0.1, 0.72);
    base.lineTo(0.1, 0.79);
    base.quadTo(0.32, 0.79, 0.5, 0.85);
    base.quadTo(0.68, 0.79, 0.9, 0.79);
    base.lineTo(0.9, 0.72);
    // The path is left open: filling closes it implicitly, while the stroke below leaves the top
    // edge undrawn.
    p.fillPath(base, m_fill);
    frame.setWidthF(0.045);
    p.strokePath(base, frame);

    const QPen outline = strokePen(withAlpha(m_fill, 0.35), 0.02);
    const QPen textPen = strokePen(blend(m_line, m_fill, 0.42), 0.028, Qt::RoundCap);
    for (const double angle : {kPi, 0.0}) {
        const QPainterPath page = markPagePath(angle);
        p.fillPath(page, m_line);
        p.strokePath(page, outline);
        const bool right = angle == 0.0;
        const double x0 = right ? 0.57 : 0.43;
        const double x1 = right ? 0.79 : 0.21;
        for (int k = 0; k < 4; ++k) {
            const double y = 0.36 + 0.085 * k;
            const double end = k == 3 ? (x0 + x1) / 2 : x1;
            QPainterPath line;
            line.moveTo(x0, y + 0.012);
            // The control point lies above both ends, so the text line arches slightly, like the
            // page's curved edge.
            line.quadTo((x0 + end) / 2, y - 0.012, end, y);
            p.strokePath(line, textPen);
        }
    }

    for (const double angle : byDecreasingAngle(m_angles)) {
        p.fillPath(markPagePath(angle).translated(0, 0.015), withAlpha(m_fill, 0.4));
        const double shade = (1 - std::abs(std::cos(angle))) * 0.35;
        p.fillPath(markPagePath(angle), blend(m_line, m_fill, shade));
    }
    p.restore();
}

} // namespace brivane
