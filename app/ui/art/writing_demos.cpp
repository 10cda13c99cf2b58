// The writing scenes: pen and shape snapping, scribble to erase, the ruler, the highlighter
// and typing.

#include "app/ui/art/internal/demo_scenes.h"

#include "app/ui/art/internal/offscreen_layer.h"
#include "app/ui/art/internal/paint_support.h"

#include <QFontMetricsF>

#include <array>
#include <cmath>
#include <numbers>

namespace brivane::art {

namespace {

constexpr double kPi = std::numbers::pi;

// Takes the right and bottom edges, where QRectF's own four-number constructor takes width and
// height: (20, 14, 280, 206) is 260 by 192.
QRectF rectLTRB(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// The hand-drawn loop of the write scene: 65 points turning through 2.08 pi.
QPainterPath writeLoopPath()
{
    QPainterPath path;
    for (int j = 0; j <= 64; ++j) {
        // Starts at the top, as y grows downward, and turns about 0.25 radians past a full circle,
        // so the end overlaps the start as in a loop drawn by hand.
        const double theta = j * 6.53451271946677 / 64 - kPi / 2;
        // The radius stays within 36 to 44. Its base of 40, stretched by 1.15 across, matches the
        // 46 by 40 ellipse that paintWriteDemo fades in over this loop, so the two must change
        // together.
        const double r = 40 + 2.5 * std::sin(3 * theta + 0.4) + 1.5 * std::cos(5 * theta);
        const QPointF point(150 + 1.15 * r * std::cos(theta), 140 + r * std::sin(theta));
        if (j == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

// Each of the n legs crosses the full width and drops height / n. Ten legs over a height of 28
// drop 2.8 each and, ten being even, end at the bottom left.
QPainterPath zigzagPath(const QRectF& rect, int n)
{
    QPainterPath path;
    path.moveTo(rect.topLeft());
    for (int j = 1; j <= n; ++j)
        path.lineTo(j % 2 == 1 ? rect.right() : rect.left(), rect.top() + j * rect.height() / n);
    return path;
}

void paintCheckMark(const DemoCanvas& c, QPointF centre, double progress)
{
    if (!(progress > 0))
        return;
    QPainterPath path;
    path.moveTo(centre.x() - 14, centre.y());
    path.lineTo(centre.x() - 2, centre.y() + 12);
    path.lineTo(centre.x() + 20, centre.y() - 14);
    c.stroke(partialPath(path, progress), argb(demo::green), 4);
}

} // namespace

void paintWriteDemo(const DemoCanvas& c, double t)
{
    const QColor coral = argb(demo::coral);
    c.paintCard(rectLTRB(20, 14, 280, 206));

    const QPainterPath writing = handwritingWavePath(QPointF(42, 60), 150);
    const double written = demoPhase(t, 0.02, 0.38);
    c.stroke(partialPath(writing, written), c.colors().ink, 2.4);

    const QPainterPath loop = writeLoopPath();
    const double drawn = demoPhase(t, 0.42, 0.66);
    // The rough loop fades out by the same s that fades the exact ellipse in: at 0.25 their alphas
    // are 0.75 and 0.25.
    const double s = demoPhase(t, 0.74, 0.82);
    if (s < 1)
        c.stroke(partialPath(loop, drawn), withAlpha(coral, 1 - s), 2.6);
    if (s > 0) {
        c.painter().setPen(roundPen(withAlpha(coral, s), 2.6));
        c.painter().setBrush(Qt::NoBrush);
        c.painter().drawEllipse(QPointF(150, 140), 46, 40);
        c.painter().setPen(Qt::NoPen);
    }

    // A halo at the loop's end grows from radius 6 to 20 while its alpha falls from 0.6 to 0; at h
    // = 0.5 it has radius 13 and alpha 0.3.
    const double h = demoPhase(t, 0.66, 0.76);
    if (h > 0 && s < 1) {
        const QPointF end = loop.elementAt(loop.elementCount() - 1);
        c.strokeCircle(end, 6 + 14 * h, withAlpha(coral, 0.6 * (1 - h)), 2);
    }

    if (t < 0.4) {
        if (const auto point = pointOnPath(writing, written))
            c.paintPenCursor(*point);
    } else if (t < 0.8) {
        if (const auto point = pointOnPath(loop, drawn))
            c.paintPenCursor(*point);
    }
}

// Two lines of writing on the left card are each scribbled over, fade together with their scribble
// and give way to a check mark; the zigzag on the right card stays. The second scribble starts at
// 0.36, while the first is still fading until 0.40.
void paintScribbleDemo(const DemoCanvas& c, double t, const QStringList& labels)
{
    const QColor coral = argb(demo::coral);
    const QColor ink = c.colors().ink;
    c.paintCard(rectLTRB(8, 14, 146, 174));

    const double e = demoPhase(t, 0.32, 0.40);
    c.stroke(handwritingWavePath(QPointF(24, 74), 104, 16), withAlpha(ink, 1 - e), 2.4);
    const QPainterPath first = zigzagPath(rectLTRB(20, 52, 132, 80), 10);
    const double firstDrawn = demoPhase(t, 0.06, 0.30);
    c.stroke(partialPath(first, firstDrawn), withAlpha(coral, 1 - e), 2.2);
    paintCheckMark(c, QPointF(76, 66), demoPhase(t, 0.40, 0.46));

    const double l = demoPhase(t, 0.62, 0.70);
    c.stroke(handwritingWavePath(QPointF(24, 136), 104, 16), withAlpha(ink, 1 - l), 2.4);
    QPainterPath second;
    second.moveTo(20, 112);
    for (int j = 1; j <= 14; ++j)
        second.lineTo(20 + 8 * j, j % 2 == 1 ? 144 : 112);
    const double secondDrawn = demoPhase(t, 0.36, 0.60);
    c.stroke(partialPath(second, secondDrawn), withAlpha(coral, 1 - l), 2.2);
    paintCheckMark(c, QPointF(76, 128), demoPhase(t, 0.70, 0.76));

    if (t > 0.06 && t < 0.32) {
        if (const auto point = pointOnPath(first, firstDrawn))
            c.paintPenCursor(*point);
    } else if (t > 0.36 && t < 0.62) {
        if (const auto point = pointOnPath(second, secondDrawn))
            c.paintPenCursor(*point);
    }

    c.paintCard(rectLTRB(154, 14, 292, 174));
    // Each leg drops 60 / 16 = 3.75, less than the pen's 5, so neighbouring legs overlap near
    // their turns and the area looks coloured in.
    c.stroke(partialPath(zigzagPath(rectLTRB(176, 58, 270, 118), 16), demoPhase(t, 0.06, 0.60)), argb(demo::gold), 5);

    if (labels.size() >= 2) {
        c.paintLabel(labels[0], QPointF(77, 198), 140);
        c.paintLabel(labels[1], QPointF(223, 198), 140);
    }
}

void paintRulerDemo(const DemoCanvas& c, double t)
{
    QPainter& p = c.painter();
    const double a = demoPhase(t, 0.06, 0.30);
    const double phi = 0.2617993877991494 * a;
    // u runs along the ruler and n across it, toward the lower edge. They repeat the painter's
    // rotation by hand for the line, touches and pen, which are drawn after restore in canvas
    // coordinates.
    const QPointF u(std::cos(phi), std::sin(phi));
    const QPointF n(-std::sin(phi), std::cos(phi));
    const QPointF centre(150, 118);

    c.paintCard(rectLTRB(20, 14, 280, 206));

    p.save();
    p.translate(centre);
    p.rotate(phi * 180 / kPi);
    const QRectF body = rectLTRB(-104, -22, 104, 22);
    c.fillRounded(body, 6, withAlpha(c.colors().card, 0.9));
    p.setPen(roundPen(c.colors().muted, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 6, 6);
    for (int k = 0; k <= 40; ++k) {
        const double length = k % 10 == 0 ? 12 : k % 5 == 0 ? 8 : 4;
        const double x = 5.0 * k - 100;
        c.line(QPointF(x, -22), QPointF(x, -22 + length), c.colors().ink, 1);
    }
    const QString label = QString::number(int(std::floor(15 * a + 0.5))) + QChar(0x00B0);
    const QFont font = c.colors().label.font();
    const double lineHeight = c.colors().label.lineSpacing();
    const double width = QFontMetricsF(font).horizontalAdvance(label);
    p.setFont(font);
    p.setPen(c.colors().label.color);
    p.drawText(QRectF(-width / 2 - 1, 19 - lineHeight, width + 2, lineHeight), Qt::AlignCenter, label);
    p.setPen(Qt::NoPen);
    p.restore();

    const double w = demoPhase(t, 0.38, 0.78);
    // The line starts on the ruler's upper edge, 86 before the centre, and its full length of 172
    // ends 86 beyond it. On a level ruler that is (64, 96) to (236, 96).
    const QPointF from = centre - 86 * u - 22 * n;
    const QPointF to = from + w * 172 * u;
    if (w > 0)
        c.line(from, to, argb(demo::coral), 2.6);
    if (t > 0.03 && t < 0.33) {
        c.paintTouchIndicator(centre - 62 * u);
        c.paintTouchIndicator(centre + 62 * u);
    }
    // The pen bounces nine times, 4 to 8 off the edge, while the line itself stays straight.
    if (t > 0.36 && t < 0.82)
        c.paintPenCursor(to - (4 + 4 * std::abs(std::sin(9 * kPi * w))) * n);
}

void paintHighlightDemo(const DemoCanvas& c, double t)
{
    const QRectF card = rectLTRB(20, 14, 280, 206);
    c.paintCard(card);

    struct Stroke {
        double progress, y, length;
        QRgb color;
    };
    const Stroke strokes[] = {
        {demoPhase(t, 0.10, 0.40), 119, 206, demo::highlighterYellow},
        {demoPhase(t, 0.50, 0.75), 67, 176, demo::highlighterGreen},
    };

    OffscreenLayer layer(c.painter(), card);
    // The ink has to be down before the mode changes: multiply then darkens the highlighter with
    // the ink under it, and the words stay visible. Without a layer painter the writing and
    // highlights are left out, but the pen still shows.
    if (QPainter* lp = layer.painter()) {
        const DemoCanvas inner(*lp, c.colors());
        inner.stroke(handwritingWavePath(QPointF(42, 74), 170), c.colors().ink, 2.4);
        inner.stroke(handwritingWavePath(QPointF(42, 126), 200), c.colors().ink, 2.4);
        inner.stroke(handwritingWavePath(QPointF(42, 178), 130), c.colors().ink, 2.4);
        lp->setCompositionMode(QPainter::CompositionMode_Multiply);
        for (const Stroke& s : strokes) {
            if (s.progress > 0)
                inner.line(QPointF(36, s.y), QPointF(36 + s.length * s.progress, s.y), argb(s.color), 20, Qt::FlatCap);
        }
        layer.composite();
    }

    // The two time windows do not overlap, so at most one stroke is moving, and between them no
    // pen is drawn.
    const Stroke* moving = nullptr;
    for (const Stroke& s : strokes)
        if (s.progress > 0 && s.progress < 1)
            moving = &s;
    if (moving)
        c.paintPenCursor(QPointF(36 + moving->length * moving->progress, moving->y + 8), argb(demo::gold));
}

void paintKeyboardDemo(const DemoCanvas& c, double t)
{
    static constexpr std::array<std::array<int, 5>, 3> kWords = {{
        {38, 22, 46, 30, 18},
        {26, 40, 20, 52, 0},
        {44, 28, 34, 0, 0},
    }};
    // The sum of the words plus 7 for the gap after each, 189 + 166 + 127. It must follow any
    // change to kWords, or typing would stop short or finish early.
    constexpr double kTotal = 482;
    const double a = demoPhase(t, 0.04, 0.50);
    double budget = kTotal * a;

    c.paintCard(rectLTRB(20, 10, 280, 128), false);

    const double s = demoPhase(t, 0.58, 0.82);
    if (s > 0)
        c.fillRounded(rectLTRB(36, 58, 36 + 150 * s, 76), 4, withAlpha(argb(demo::gold), 0.55));

    bool anyBar = false;
    QPointF caret;
    for (int k = 0; k < 3; ++k) {
        const double y = 40 + 26 * k;
        double x = 40;
        for (const int w : kWords[k]) {
            // A 0 pads a short row. The break leaves this row only, so unspent budget goes on to
            // the next one.
            if (w == 0 || budget <= 0)
                break;
            const double shown = std::min(budget, double(w));
            c.fillRounded(rectLTRB(x, y - 4, x + shown, y + 4), 3, withAlpha(c.colors().ink, 0.8));
            anyBar = true;
            caret = QPointF(x + shown + 3, y);
            x += w + 7;
            // At a = 0.1 the budget is 48.2: the first word takes 38 + 7 and the second shows 3.2
            // of its 22. Within a gap the budget is negative, so the caret waits after the last
            // word.
            budget -= w + 7;
        }
    }
    // The caret blinks with t: at 0.2, floor(2.4) is even and it shows; at 0.1 it is hidden. It
    // goes once typing is done.
    if (anyBar && a < 1 && int(std::floor(12 * t)) % 2 == 0)
        c.line(caret - QPointF(0, 9), caret + QPointF(0, 9), argb(demo::coral), 2);

    if ((s > 0 && s < 1) || (t > 0.55 && t < 0.9)) {
        const double X = 36 + 150 * s;
        QPainterPath pointer;
        pointer.moveTo(X, 72);
        pointer.lineTo(X, 90);
        pointer.lineTo(X + 5, 85);
        pointer.lineTo(X + 10, 93);
        pointer.lineTo(X + 13, 91);
        pointer.lineTo(X + 8, 83);
        pointer.lineTo(X + 14, 83);
        pointer.closeSubpath();
        c.fill(pointer, c.colors().card);
        c.stroke(pointer, c.colors().ink, 1.6);
    }

    c.fillRounded(rectLTRB(46, 140, 254, 210), 10, withAlpha(c.colors().line, 0.45));
    // Keys are numbered across the rows, so t = 0.3 gives 11, the second key of the middle row.
    // After typing, -1 matches no key.
    const int lit = a < 1 ? int(std::floor(37 * t)) % 30 : -1;
    int number = 0;
    const int keysPerRow[] = {10, 9, 8};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < keysPerRow[r]; ++i, ++number) {
            const QRectF key(56 + 8 * r + 19 * i, 148 + 20 * r, 15, 15);
            c.fillRounded(key, 3, number == lit ? withAlpha(argb(demo::coral), 0.85) : c.colors().card);
        }
    }
}

} // namespace brivane::art
