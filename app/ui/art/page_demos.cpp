// The page scenes: zoom and pan, split view with a movable divider, a shared notebook.

#include "app/ui/art/internal/demo_scenes.h"

#include "app/ui/art/internal/paint_support.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane::art {

namespace {

// QRectF's four-number constructor takes a width and a height, so the edges go in as two corner
// points: (12, 34, 142, 190) gives a card 130 wide and 156 high.
QRectF rectLTRB(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QRectF centredRect(QPointF centre, double w, double h)
{
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

// The rectangle as a path from its top-left corner, clockwise.
QPainterPath clockwiseRect(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    // Closing adds the left side as a segment, so it counts in the measured length. The 116 by 38
    // box of the shared scene measures 308, and half of that ends at its bottom right corner.
    path.closeSubpath();
    return path;
}

} // namespace

// Zoom z and pan p stay at 1 once reached; the factor 1 - b takes both back. At t = 1 the scale is
// 1 and the offset zero, as at t = 0, so the loop joins without a jump.
void paintMoveDemo(const DemoCanvas& c, double t)
{
    const QPointF centre(150, 110);
    const double z = demoPhase(t, 0.06, 0.28);
    const double p = demoPhase(t, 0.34, 0.60);
    const double b = demoPhase(t, 0.74, 0.86);
    const double s = 1 + 0.8 * z * (1 - b);
    const QPointF offset = QPointF(28, -64) * (p * (1 - b));

    c.paintViewport();
    c.paintMiniPage(centredRect(centre + offset, 116 * s, 164 * s));
    // Pops the state that paintViewport left saved with its clip, so the fingers below may reach
    // past the viewport.
    c.painter().restore();

    // The fingers show from 0.02 before the zoom phase to 0.02 after it, parting along one
    // diagonal as d goes from 14 to 48.
    if (t > 0.04 && t < 0.30) {
        const double d = 14 + 34 * z;
        c.paintTouchIndicator(centre + QPointF(-d, 0.7 * d));
        c.paintTouchIndicator(centre + QPointF(d, -0.7 * d));
    }
    if (t > 0.32 && t < 0.62)
        c.paintTouchIndicator(centre + QPointF(24, 30) + offset);
    if (t > 0.64 && t < 0.78)
        c.paintTouchIndicator(centre, demoPhase(t, 0.64, 0.76));
}

// Reaches 198 at t = 0.30, 102 at 0.66 and 150 again at 0.90. The weights 48, -96 and 48 add up to
// zero, which closes the loop.
double splitDividerPosition(double t)
{
    return 150 + 48 * demoPhase(t, 0.08, 0.30) - 96 * demoPhase(t, 0.42, 0.66) + 48 * demoPhase(t, 0.80, 0.90);
}

void paintSplitDemo(const DemoCanvas& c, double t)
{
    QPainter& painter = c.painter();
    const double v = splitDividerPosition(t);

    c.paintViewport();

    const QRectF notebook = rectLTRB(34, 28, v - 7, 192);
    painter.save();
    // Intersecting keeps the viewport's clip in force as well. The waves below do not depend on v,
    // so this clip is what cuts them when the pane narrows.
    painter.setClipRect(notebook, Qt::IntersectClip);
    painter.fillRect(notebook, c.colors().card);
    for (double y = 54; y < 186; y += 20)
        c.line(QPointF(42, y), QPointF(v - 15, y), c.colors().line, 1);
    c.stroke(handwritingWavePath(QPointF(46, 70), 90, 12), c.colors().ink, 2);
    c.stroke(handwritingWavePath(QPointF(46, 110), 64, 12), c.colors().ink, 2);
    painter.restore();

    const QRectF document = rectLTRB(v + 7, 28, 266, 192);
    painter.save();
    painter.setClipRect(document, Qt::IntersectClip);
    // The page follows the pane's width less 16: 45 at v = 198 and 141 at v = 102.
    c.paintMiniPage(centredRect(document.center(), std::max(266 - (v + 7) - 16, 40.0), 152));
    painter.restore();

    painter.restore(); // the viewport's clip

    // Both windows reach 0.02 beyond the two drags in splitDividerPosition. The return at 0.80 to
    // 0.90 keeps the thin muted handle.
    const bool active = (t > 0.06 && t < 0.32) || (t > 0.40 && t < 0.68);
    c.fillRounded(centredRect(QPointF(v, 110), active ? 6 : 4, 40), 3, active ? argb(demo::coral) : c.colors().muted);
    if (active)
        c.paintTouchIndicator(QPointF(v, 110));
    else if (t > 0.72 && t < 0.86)
        c.paintTouchIndicator(QPointF(v, 110), demoPhase(t, 0.72, 0.80));
}

// Card B is card A shifted by 146, and so is what is drawn on it. Writing starts on A and repeats
// on B 0.12 later; the box starts on B and repeats on A 0.12 later.
void paintSharedDemo(const DemoCanvas& c, double t, const QStringList& labels)
{
    const QRectF a = rectLTRB(12, 34, 142, 190);
    const QRectF b = rectLTRB(158, 34, 288, 190);
    const QColor coral = argb(demo::coral);
    c.paintCard(a);
    c.paintCard(b);

    if (labels.size() >= 2) {
        c.paintLabel(labels[0], QPointF(77, 17), 124);
        c.paintLabel(labels[1], QPointF(223, 17), 124);
    }

    const QPainterPath writingA = handwritingWavePath(QPointF(28, 84), 96);
    const double writtenA = demoPhase(t, 0.04, 0.32);
    c.stroke(partialPath(writingA, writtenA), c.colors().ink, 2.2);
    c.stroke(partialPath(handwritingWavePath(QPointF(174, 84), 96), demoPhase(t, 0.16, 0.44)), c.colors().ink, 2.2);

    const QPainterPath boxB = clockwiseRect(rectLTRB(164, 57, 280, 95));
    const double drawnB = demoPhase(t, 0.50, 0.66);
    c.stroke(partialPath(boxB, drawnB), coral, 2.4);
    c.stroke(partialPath(clockwiseRect(rectLTRB(18, 57, 134, 95)), demoPhase(t, 0.62, 0.78)), coral, 2.4);

    if ((t >= 0.10 && t <= 0.46) || (t >= 0.56 && t <= 0.80)) {
        for (int i = 0; i < 3; ++i) {
            // Six whole cycles per loop, each dot 0.3 of a cycle behind the one to its left; pulse
            // stays in 0..1, so the alpha runs from 0.3 to 1.
            const double pulse = (std::sin(2 * std::numbers::pi * (6 * t - 0.3 * i)) + 1) / 2;
            c.fillCircle(QPointF(144 + 6 * i, 112), 2.2, withAlpha(argb(demo::teal), 0.3 + 0.7 * pulse));
        }
    }

    const double k = demoPhase(t, 0.82, 0.92);
    if (k > 0) {
        for (const QRectF& card : {b, a}) {
            c.fillRounded(rectLTRB(card.left() + 14, card.bottom() - 52, card.right() - 14, card.bottom() - 16), 10,
                          withAlpha(argb(demo::gold), 0.3 * k));
            const QColor lineColor = withAlpha(c.colors().muted, k);
            c.line(QPointF(card.left() + 24, card.bottom() - 40),
                   QPointF(card.left() + 24 + 70 * k, card.bottom() - 40), lineColor, 2);
            c.line(QPointF(card.left() + 24, card.bottom() - 28),
                   QPointF(card.left() + 24 + 46 * k, card.bottom() - 28), lineColor, 2);
        }
    }

    if (t < 0.34) {
        // Same path and fraction as the stroke above, so the pen sits on the end of the ink. At
        // fraction 0 no ink is drawn, yet the pen already waits at the start.
        if (const auto point = pointOnPath(writingA, writtenA))
            c.paintPenCursor(*point);
    } else if (t > 0.48 && t < 0.68) {
        if (const auto point = pointOnPath(boxB, drawnB))
            c.paintPenCursor(*point, argb(demo::violet));
    }
}

} // namespace brivane::art
