// The scenes of the larger features: lecture recording, the planner and the study tools.

#include "app/ui/art/internal/demo_scenes.h"

#include "app/ui/art/internal/paint_support.h"

#include <cmath>
#include <numbers>

namespace brivane::art {

namespace {

constexpr double kPi = std::numbers::pi;

QRectF rectLTRB(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

void paintRecordDemo(const DemoCanvas& c, double t)
{
    const QColor coral = argb(demo::coral);
    const QColor white = argb(demo::white);
    c.paintCard(rectLTRB(20, 14, 280, 206), false);

    // Three pulses as t goes from 0 to 1. At t = 0.5, m is 0.5, so the ring has radius 30 and
    // opacity 0.125; it has faded out by the time it jumps back to the start.
    const double m = std::fmod(3 * t, 1.0);
    c.fillCircle(QPointF(70, 66), 22 + 16 * m, withAlpha(coral, 0.25 * (1 - m)));
    c.fillCircle(QPointF(70, 66), 22, coral);
    c.fillRounded(QRectF(65, 54, 10, 18), 5, white);
    c.line(QPointF(70, 74), QPointF(70, 79), white, 2.4);

    const QColor bars = withAlpha(argb(demo::navy), 0.75);
    for (int i = 0; i < 16; ++i) {
        // The 6 * kPi * t term makes three full waves over the scene, so the bars at t = 1 match
        // those at t = 0 and the loop has no jump. The 1.3 step sets neighbours out of phase, and
        // heights stay between 6 and 24.
        const double g = std::abs(0.5 + 0.5 * std::sin(1.3 * i + 6 * kPi * t));
        const double half = (6 + 18 * g) / 2;
        const double x = 110 + 10 * i;
        c.line(QPointF(x, 66 - half), QPointF(x, 66 + half), bars, 4);
    }

    for (int k = 0; k < 3; ++k) {
        const double y = 116 + 28 * k;
        // Rows begin 0.22 apart with windows 0.15 long, so one is complete before the next starts:
        // the last runs from 0.59 to 0.74.
        const double p = demoPhase(t, 0.15 + 0.22 * k, 0.30 + 0.22 * k);
        if (!(p > 0))
            continue;
        // The rows read 0:05, 4:22 and 8:39; the seconds are padded to two digits.
        const QString time = QStringLiteral("%1:%2").arg(4 * k).arg(17 * k + 5, 2, 10, QChar('0'));
        c.paintLabel(time, QPointF(56, y), 40);
        const QColor barColor = k == 1 ? withAlpha(argb(demo::gold), 0.6) : c.colors().line;
        c.line(QPointF(80, y), QPointF(80 + (170 - 30 * k) * p, y), barColor, 7);
    }
}

void paintPlannerDemo(const DemoCanvas& c, double t)
{
    c.paintCard(rectLTRB(96, 14, 292, 206), false);

    // Five columns of 32.8 and four rows of 39 fill the area from (112, 34) to (276, 190). The
    // blocks below repeat these numbers, so the two must change together.
    for (int i = 0; i <= 5; ++i) {
        const double x = 112 + 32.8 * i;
        c.line(QPointF(x, 34), QPointF(x, 190), c.colors().line, 1);
    }
    for (int i = 0; i <= 4; ++i) {
        const double y = 34 + 39 * i;
        c.line(QPointF(112, y), QPointF(276, y), c.colors().line, 1);
    }

    // The photo drifts toward the planner card while it fades. Halfway its corner is at (48, 55)
    // with opacity 0.5, and at the end it is fully transparent.
    const double o = demoPhase(t, 0.05, 0.30);
    const QRectF photo(18 + 60 * o, 60 - 10 * o, 64, 84);
    c.fillRounded(photo, 6, withAlpha(c.colors().card, 1 - o));
    c.painter().setPen(roundPen(withAlpha(argb(demo::coral), 1 - o), 2));
    c.painter().setBrush(Qt::NoBrush);
    c.painter().drawRoundedRect(photo, 6, 6);
    // The outline was drawn straight on the painter, so the pen is put back to none before further
    // shapes are drawn.
    c.painter().setPen(Qt::NoPen);
    for (int k = 0; k < 4; ++k) {
        const double y = photo.top() + 18 + 14 * k;
        c.line(QPointF(photo.left() + 10, y), QPointF(photo.left() + 54, y), withAlpha(c.colors().muted, 0.6 * (1 - o)),
               3);
    }

    // Grid cell of the top end, and how many rows the block covers downward.
    struct Block {
        int column, row, span;
        QRgb color;
    };
    const Block blocks[] = {
        {0, 0, 2, demo::violet}, {1, 1, 1, demo::teal},   {2, 0, 1, demo::coral}, {3, 2, 2, demo::green},
        {4, 1, 2, demo::gold},   {1, 3, 1, demo::violet}, {3, 0, 1, demo::teal},
    };
    for (int i = 0; i < 7; ++i) {
        const Block& block = blocks[i];
        // Each window is 0.10 long and starts 0.07 after the one before, so neighbours overlap
        // slightly. The seventh ends at 0.84, just where the note's window opens.
        const double p = demoPhase(t, 0.32 + 0.07 * i, 0.42 + 0.07 * i);
        if (!(p > 0))
            continue;
        // Inset by 3 on every side of its cells. The block at column 3, row 2 with span 2 starts
        // at (213.4, 115) and measures 26.8 by 72. It then grows from its centre.
        const QRectF full(112 + 32.8 * block.column + 3, 34 + 39 * block.row + 3, 26.8, 39 * block.span - 6);
        const QPointF centre = full.center();
        const QRectF scaled(centre.x() - full.width() * p / 2, centre.y() - full.height() * p / 2, full.width() * p,
                            full.height() * p);
        c.fillRounded(scaled, 5, withAlpha(argb(block.color), 0.85));
    }

    const double n = demoPhase(t, 0.84, 0.92);
    if (n > 0) {
        // The note slides down 8 units, from 10 to 18, while it fades in.
        const double y0 = 18 - 8 * (1 - n);
        const QRectF note = rectLTRB(70, y0, 260, y0 + 40);
        c.fillRounded(note.translated(0, 3), 12, withAlpha(argb(demo::black), 0.12 * n));
        c.fillRounded(note, 12, withAlpha(c.colors().card, n));
        c.painter().setPen(roundPen(withAlpha(c.colors().line, n), 1));
        c.painter().setBrush(Qt::NoBrush);
        c.painter().drawRoundedRect(note, 12, 12);
        c.painter().setPen(Qt::NoPen);
        const double middle = note.center().y();
        c.fillCircle(QPointF(note.left() + 22, middle), 10, withAlpha(argb(demo::gold), n));
        const QColor text = withAlpha(c.colors().muted, 0.7 * n);
        c.line(QPointF(112, middle - 6), QPointF(222, middle - 6), text, 4);
        c.line(QPointF(112, middle + 7), QPointF(192, middle + 7), text, 4);
    }
}

void paintStudyDemo(const DemoCanvas& c, double t)
{
    c.paintCard(rectLTRB(10, 14, 136, 206), false);
    // The short lines, 58 and 40 long, each end a paragraph; the wider gap after y = 80 separates
    // the two.
    const struct {
        double y, length;
    } notes[] = {{40, 94}, {60, 94}, {80, 58}, {112, 94}, {132, 94}, {152, 94}, {172, 40}};
    for (int k = 0; k < 7; ++k) {
        const double p = demoPhase(t, 0.04 + 0.05 * k, 0.12 + 0.05 * k);
        if (p > 0)
            c.line(QPointF(26, notes[k].y), QPointF(26 + notes[k].length * p, notes[k].y), c.colors().line, 6);
    }

    c.paintCard(rectLTRB(144, 14, 292, 206), false);
    const QPointF centre(218, 110);
    const QPointF nodes[] = {{172, 54}, {266, 58}, {170, 168}, {268, 164}};
    const QRgb colors[] = {demo::coral, demo::teal, demo::gold, demo::green};
    for (int k = 0; k < 4; ++k) {
        const double p = demoPhase(t, 0.35 + 0.1 * k, 0.50 + 0.1 * k);
        if (!(p > 0))
            continue;
        // The branch and its dot grow together. For the first node at p = 0.5 the end is (195, 82)
        // and the dot's radius 5.5.
        const QPointF end = centre + p * (nodes[k] - centre);
        c.line(centre, end, c.colors().line, 2);
        c.fillCircle(end, 11 * p, argb(colors[k]));
    }
    // Drawn after the branches to cover the ends that meet in the centre.
    c.fillCircle(centre, 18, argb(demo::navy));

    // The tips pulse twice between 2 and 10 units from the centre. Even points use this radius and
    // odd ones stay at 3, which gives four tips, the first pointing up.
    const double outer = 10 * (0.6 + 0.4 * std::sin(4 * kPi * t));
    QPainterPath sparkle;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * kPi / 4 - kPi / 2;
        const double r = i % 2 == 1 ? 3 : outer;
        const QPointF point(270 + r * std::cos(angle), 30 + r * std::sin(angle));
        if (i == 0)
            sparkle.moveTo(point);
        else
            sparkle.lineTo(point);
    }
    sparkle.closeSubpath();
    c.fill(sparkle, argb(demo::gold));
}

} // namespace brivane::art
