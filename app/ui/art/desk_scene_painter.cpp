/*
 * Draws one still picture back to front, so each later shape covers what lies behind it: swoosh,
 * shadows, dark book, paper, the stack, then the mug and its plant. All coordinates are fixed
 * design units, and paint() maps them to the target with a single scale taken from the width. The
 * small helpers build edge-to-edge gradients and rounded outlines in those same units, so a shape
 * and its shading scale together. Between steps the pen is kept off, and every step that draws
 * lines with a pen turns it off again afterwards.
 */
#include "app/ui/art/desk_scene_painter.h"

#include "app/ui/art/blur.h"
#include "app/ui/art/decorations.h"
#include "app/ui/art/internal/paint_support.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace brivane {

using namespace art;

namespace {

// The ramp is pinned to the top and bottom of the box, so passing the filled shape's own bounds
// spreads both colours over its full height. Colours are 0xAARRGGBB.
QLinearGradient vertical(const QRectF& box, quint32 top, quint32 bottom)
{
    QLinearGradient g(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
    g.setColorAt(0, argb(top));
    g.setColorAt(1, argb(bottom));
    return g;
}

QLinearGradient horizontal(const QRectF& box, quint32 left, quint32 right)
{
    QLinearGradient g(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    g.setColorAt(0, argb(left));
    g.setColorAt(1, argb(right));
    return g;
}

// Takes the four edges, not a width and height: box(253, 92, 445, 144) is 192 wide and 52 high.
QRectF box(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// A rectangle with one radius on its top corners (or left) and another on the others.
QPainterPath roundedCorners(const QRectF& r, double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    QPainterPath path;
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - topRight, r.top());
    // Each corner is a quadratic curve whose control point is the square corner itself. A radius
    // of 0 gives a sharp corner. The two radii along one side must not add up to more than that
    // side, or the outline crosses itself.
    path.quadTo(r.right(), r.top(), r.right(), r.top() + topRight);
    path.lineTo(r.right(), r.bottom() - bottomRight);
    path.quadTo(r.right(), r.bottom(), r.right() - bottomRight, r.bottom());
    path.lineTo(r.left() + bottomLeft, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottomLeft);
    path.lineTo(r.left(), r.top() + topLeft);
    path.quadTo(r.left(), r.top(), r.left() + topLeft, r.top());
    path.closeSubpath();
    return path;
}

QPainterPath roundedBox(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

void DeskScenePainter::paint(QPainter& p, QSizeF size) const
{
    // Only the width sets the scale, which keeps the proportions: a width of 1020 gives s = 2 and
    // a drawing 360 high. The height of the size is not read.
    const double s = size.width() / kDesignWidth;
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    if (!(s > 0))
        return;
    p.save();
    p.scale(s, s);
    // Set after scaling, so the rectangle is in design units. Intersecting keeps whatever clip the
    // caller had already set.
    p.setClipRect(QRectF(0, 0, kDesignWidth, kDesignHeight), Qt::IntersectClip);
    p.setPen(Qt::NoPen);

    // Backdrop swoosh.
    QPainterPath swoosh;
    swoosh.moveTo(250, 180);
    swoosh.cubicTo(270, 120, 330, 30, 420, 18);
    swoosh.cubicTo(480, 10, 510, 30, 510, 60);
    swoosh.lineTo(510, 180);
    swoosh.closeSubpath();
    const QColor backdrop = argb(m_dark ? 0xFF3A3768 : 0xFFE6DDF3);
    QLinearGradient swooshFill(QPointF(290, 160), QPointF(500, 30));
    // Both stops share one colour, so only the opacity changes: clear at the lower left, strongest
    // at the upper right.
    swooshFill.setColorAt(0, withAlpha(backdrop, 0));
    swooshFill.setColorAt(1, withAlpha(backdrop, m_dark ? 0.6 : 0.9));
    p.fillPath(swoosh, swooshFill);

    // Shadows under the stack and the mug.
    QPainterPath shadows;
    // Both ellipses go into one path, so a single blur call covers them. They are painted before
    // the objects that stand on them.
    shadows.addEllipse(box(40, 158, 400, 172));
    shadows.addEllipse(box(420, 150, 500, 162));
    fillBlurred(p, shadows, withAlpha(argb(0xFF3A3360), m_dark ? 0.35 : 0.12), 5);

    // Closed dark book behind the stack.
    p.fillPath(roundedBox(box(253, 92, 445, 144), 3), vertical(box(253, 92, 445, 144), 0xFF5E6697, 0xFF4A5285));
    // Overlaps the top of the book by two units (92 to 94), which leaves no gap between the cover
    // and this lighter edge.
    p.fillRect(box(255, 89, 443, 94), argb(0xFF8288B6));

    // Sheet of paper.
    QPainterPath backSheet;
    // The side from (50, 152) back to (36, 40) is also the left side of the front sheet, so the
    // two must be moved together.
    backSheet.moveTo(36, 40);
    backSheet.lineTo(12, 152);
    backSheet.lineTo(50, 152);
    backSheet.closeSubpath();
    p.fillPath(backSheet, horizontal(box(12, 40, 50, 152), 0xFFE4E1F0, 0xFFD3CFE6));
    QPainterPath sheet;
    sheet.moveTo(36, 40);
    sheet.quadTo(37, 36, 42, 36);
    sheet.lineTo(214, 27);
    sheet.lineTo(236, 147);
    sheet.lineTo(50, 152);
    sheet.closeSubpath();
    p.fillPath(sheet, vertical(box(36, 27, 236, 152), 0xFFFBFAFD, 0xFFEDEAF5));
    p.strokePath(sheet, strokePen(argb(0xFFDAD6E8), 0.8));
    QPainterPath heart;
    // The outline ends where it began without being closed; the round caps cover the joint at the
    // lower point.
    heart.moveTo(216, 96);
    heart.cubicTo(208, 90, 207, 82, 212, 81);
    heart.cubicTo(215, 80, 216, 83, 216, 85);
    heart.cubicTo(217, 82, 219, 80, 222, 82);
    heart.cubicTo(225, 85, 222, 91, 216, 96);
    p.strokePath(heart, strokePen(argb(0xFF8E8AA8), 1.2, Qt::RoundCap));
    QPainterPath flourish;
    flourish.moveTo(165, 101);
    flourish.quadTo(180, 96, 200, 96);
    p.strokePath(flourish, strokePen(argb(0xFF8E8AA8), 1.0, Qt::RoundCap));

    // Bottom book.
    p.fillPath(roundedBox(box(50, 147, 380, 168), 3), vertical(box(50, 147, 380, 168), 0xFFE9D9E4, 0xFFDCCBE0));
    // The pages sit two units inside the cover at the top, right and bottom, so a rim of the cover
    // stays visible.
    p.fillRect(box(320, 149, 378, 166), vertical(box(320, 149, 378, 166), 0xFFF5EBD8, 0xFFEADBC0));

    // Middle book with its pages and spine lines.
    const QRectF middle = box(72, 115, 365, 157);
    // The larger radius on the left rounds the spine, while the opening side stays nearly square.
    p.fillPath(roundedCorners(middle, 8, 2, 2, 8), vertical(middle, 0xFF59618F, 0xFF3F4778));
    p.fillRect(box(277, 120, 362, 154), vertical(box(277, 120, 362, 154), 0xFFF8EFD9, 0xFFE9DABC));
    p.setPen(strokePen(argb(0xFFD9C8A6), 0.6));
    // Computing y from k avoids adding up rounding errors. The lines run from 124 (k = 0) to 151.2
    // (k = 8); k = 9 would give 154.6 and ends the loop.
    for (int k = 0; 124 + 3.4 * k < 153; ++k) {
        const double y = 124 + 3.4 * k;
        p.drawLine(QPointF(279, y), QPointF(360, y));
    }
    p.setPen(strokePen(argb(0xFF6E76A6), 1));
    p.drawLine(QPointF(90, 117), QPointF(90, 155));
    p.drawLine(QPointF(97, 117), QPointF(97, 155));
    p.setPen(Qt::NoPen);

    // Thin notebook on top.
    QPainterPath notebook;
    notebook.moveTo(106, 120);
    notebook.lineTo(118, 106);
    notebook.lineTo(326, 108);
    notebook.lineTo(322, 126);
    notebook.closeSubpath();
    p.fillPath(notebook, vertical(box(106, 106, 326, 126), 0xFFEDEBF7, 0xFFD7D3EC));
    p.setPen(strokePen(argb(0xFFC7C2E2), 2));
    p.drawLine(QPointF(190, 114), QPointF(250, 114));
    // The mug's rim is drawn with drawEllipse, which would be outlined if this pen stayed set.
    p.setPen(Qt::NoPen);

    // Mug with rim and handle.
    const QRectF mug = box(429, 102, 479, 157);
    p.fillPath(roundedCorners(mug, 2, 2, 7, 7), horizontal(mug, 0xFFF7F5FB, 0xFFE2DEF0));
    p.setBrush(argb(0xFFD9D4EA));
    // The rim spans 99 to 106 and is drawn over the body, hiding its straight top edge at 102.
    p.drawEllipse(box(429, 99, 479, 106));
    QPainterPath handle;
    // Both ends lie just inside the mug's right edge at 479, so the thick stroke joins the body
    // without a gap.
    handle.moveTo(478, 112);
    handle.cubicTo(494, 110, 494, 138, 477, 140);
    p.strokePath(handle, strokePen(argb(0xFFE6E2F2), 4.5, Qt::RoundCap));

    // Plant: stems, then leaves with their veins.
    const QPen stem = strokePen(argb(0xFF6E69A8), 1.4, Qt::RoundCap);
    // All three stems start at y = 102, within the rim's ellipse, and are drawn after it, so they
    // seem to grow out of the mug.
    const struct {
        QPointF from, control, to;
    } stems[] = {
        {{453, 102}, {450, 60}, {452, 25}},
        {{452, 102}, {440, 80}, {425, 60}},
        {{455, 102}, {462, 80}, {478, 62}},
    };
    for (const auto& st : stems) {
        QPainterPath path;
        path.moveTo(st.from);
        path.quadTo(st.control, st.to);
        p.strokePath(path, stem);
    }
    const struct {
        QPointF base, tip;
        double half;
    } leaves[] = {
        {{452, 52}, {446, 18}, 5.5}, {{452, 60}, {465, 30}, 5}, {{436, 76}, {410, 47}, 6},
        {{466, 80}, {486, 50}, 5.5}, {{444, 92}, {408, 84}, 4},
    };
    const QPen vein = strokePen(argb(0xFFB9B5E2), 0.7);
    for (const auto& leaf : leaves) {
        // The gradient follows the leaf's own axis, so the base is the darker end whichever way
        // the leaf points.
        QLinearGradient fill(leaf.base, leaf.tip);
        fill.setColorAt(0, argb(0xFF6F6AAE));
        fill.setColorAt(1, argb(0xFF9E99D3));
        p.fillPath(leafPath(leaf.base, leaf.tip, leaf.half), fill);
        p.setPen(vein);
        // The vein stops at 80% of the leaf: from (452, 52) towards (446, 18) it ends at (447.2,
        // 24.8).
        p.drawLine(leaf.base, leaf.base + 0.8 * (leaf.tip - leaf.base));
        p.setPen(Qt::NoPen);
    }
    p.restore();
}

} // namespace brivane
