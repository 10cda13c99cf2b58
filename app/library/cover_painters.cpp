/*
 * Draws a cover's pattern and spine with QPainter, in coordinates that start at the canvas's
 * top-left corner. CoverPatternPainter::paint turns away empty sizes, derives a few shared
 * measures and passes them to the helper of the chosen pattern. The helpers rely on that check,
 * since several loop by a step that must be above zero. They also leave their own pen and brush on
 * the painter, so both paint methods wrap the drawing in save and restore. Some shapes run past
 * the canvas, and no clip is set here to cut them.
 */
#include "app/library/cover_painters.h"

#include "app/ui/art/blur.h"
#include "app/ui/theme/app_palette.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane {

namespace {

QColor white(double opacity)
{
    return withAlpha(QColor(Qt::white), opacity);
}

// The value's own alpha byte scales the opacity: 0xFF5B4E96 at 0.2 gives 0.2, while a colour
// written without the leading FF would come out invisible.
QColor rgb(QRgb value, double opacity = 1)
{
    return withAlpha(QColor::fromRgba(value), opacity * qAlpha(value) / 255.0);
}

// Sets cap and join explicitly because QPen's own defaults are a square cap and a bevel join. A
// flat cap ends the line exactly at its end point.
QPen linePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
             Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    return pen;
}

// `width` is the canvas width, not the pen's: a canvas 180 wide gives a line of 2, and below 90
// the line stays at 1.
QPen patternPen(double width)
{
    return linePen(white(0.16), coverPatternStrokeWidth(width));
}

// Leaves the painter with no pen, so anything stroked afterwards has to set its pen again.
void fillPolygon(QPainter& painter, const QPolygonF& polygon, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(polygon);
}

// Dots sit in the middle of square cells of side f. With w = 180 and h = 240, f is 20: nine
// columns at x = 10, 30 ... 170 and twelve rows down to y = 230, each dot 2.5 in radius. A zero f
// would never end the loops.
void paintDots(QPainter& painter, double w, double h, double f)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.16));
    for (int j = 0; f / 2 + j * f < h; ++j)
        for (int i = 0; f / 2 + i * f < w; ++i)
            painter.drawEllipse(QPointF(f / 2 + i * f, f / 2 + j * f), f / 8, f / 8);
}

void paintStripes(QPainter& painter, double w, double h, double f)
{
    QPen pen = patternPen(w);
    pen.setWidthF(f / 3);
    painter.setPen(pen);
    // Each line climbs at 45 degrees from the bottom edge to the top. Starting at x = -h makes the
    // first one end in the top-left corner, so the upper left is covered too. For 180 x 240 the
    // step is 24, which gives 18 lines from x = -240 to 168.
    for (int i = 0; - h + i * 1.2 * f < w; ++i) {
        const double x = -h + i * 1.2 * f;
        painter.drawLine(QPointF(x, h), QPointF(x + h, 0));
    }
}

void paintGrid(QPainter& painter, double w, double h, double f)
{
    painter.setPen(patternPen(w));
    // Counting from 1 and stopping short of the far side keeps lines off the canvas edges: a
    // height of 240 with f = 20 gives lines at 20 to 220.
    for (int i = 1; i * f < h; ++i)
        painter.drawLine(QPointF(0, i * f), QPointF(w, i * f));
    for (int i = 1; i * f < w; ++i)
        painter.drawLine(QPointF(i * f, 0), QPointF(i * f, h));
}

void paintWaves(QPainter& painter, double w, double h, double f)
{
    painter.setPen(patternPen(w));
    painter.setBrush(Qt::NoBrush);
    // The condition lets a last baseline fall up to f below the canvas, so the bottom edge isn't
    // left bare.
    for (int row = 0; f + row * 1.3 * f < h + f; ++row) {
        const double y0 = f + row * 1.3 * f;
        QPolygonF line;
        // Two samples per f hit the sine only at 0, 1, 0 and -1, so the line is made of straight
        // slopes with a period of 2f. With f = 20 the offsets at x = 0, 10, 20, 30 are 0, 5, 0,
        // -5. A finer step would round the waves.
        for (int k = 0; k * f / 2 <= w; ++k) {
            const double x = k * f / 2;
            line << QPointF(x, y0 + 0.25 * f * std::sin(std::numbers::pi * x / f));
        }
        painter.drawPolyline(line);
    }
}

void paintCircles(QPainter& painter, double w, double h, double f)
{
    painter.setPen(patternPen(w));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(0.9 * w, 0.85 * h);
    // Rings grow from a point near the bottom-right corner until their radius reaches 1.2 h. For
    // 180 x 240 that is twelve rings with radii 20, 44 ... 284, enough to pass the top-left
    // corner, about 260 away.
    for (int i = 0; f + i * 1.2 * f < 1.2 * h; ++i) {
        const double r = f + i * 1.2 * f;
        painter.drawEllipse(centre, r, r);
    }
}

void paintZigzag(QPainter& painter, double w, double h)
{
    // Eight rows share the height, and each swings by 0.18 of a row. With h = 240, a is 30 and g
    // is 5.4; the last row is centred on y = 228 and reaches 233.4, still inside the canvas.
    const double a = h / 8;
    const double g = 0.18 * a;
    const double q = w / 12;
    const double width = std::max(w / 160, 0.8);
    const QPen shadow = linePen(rgb(0xFF5B4E96, 0.2), width, Qt::FlatCap, Qt::RoundJoin);
    const QPen line = linePen(white(0.42), width, Qt::FlatCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    for (int j = 0; j < 8; ++j) {
        const double y = (j + 0.6) * a;
        QPolygonF row;
        row << QPointF(0, y);
        // Odd points go up and even ones down; the row runs on past the right edge so that no line
        // end shows there.
        for (int k = 1; k * q <= w + w / 6; ++k)
            row << QPointF(k * q, y + (k % 2 == 1 ? -g : g));
        // The shadow goes first, one line width lower, so the white line lies on top of it.
        painter.setPen(shadow);
        painter.drawPolyline(row.translated(0, width));
        painter.setPen(line);
        painter.drawPolyline(row);
    }
}

void paintCode(QPainter& painter, double w, double h, double m, QPointF c)
{
    // s scales the whole sign. Its outer tips lie 1.7 s from the centre, so with m = 180 it spans
    // about 98 in width.
    const double s = 0.16 * m;
    const double cx = c.x();
    const double cy = c.y();
    painter.setPen(linePen(rgb(0xFFD5D8E6), std::max(w / 70, 1.4), Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(
        QPolygonF{QPointF(cx - s, cy - 0.6 * s), QPointF(cx - 1.7 * s, cy), QPointF(cx - s, cy + 0.6 * s)});
    painter.drawLine(QPointF(cx + 0.35 * s, cy - 0.95 * s), QPointF(cx - 0.35 * s, cy + 0.95 * s));
    painter.drawPolyline(
        QPolygonF{QPointF(cx + s, cy - 0.6 * s), QPointF(cx + 1.7 * s, cy), QPointF(cx + s, cy + 0.6 * s)});
    // Comes last because fillPolygon drops the pen that the three strokes above share.
    fillPolygon(painter, QPolygonF{QPointF(0.6 * w, h), QPointF(w, 0.55 * h), QPointF(w, h)}, white(0.04));
}

// Degrees turn clockwise on screen because y grows downwards: 90 points straight down, 270
// straight up.
QPointF polar(QPointF from, double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    return from + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

void paintMolecule(QPainter& painter, double w, double m, QPointF c)
{
    const double k = std::max(w / 110, 1.0);
    const double r = 0.15 * m;
    // A hexagon standing on its tip is about 0.87 r wide from centre to side. Moving the two
    // centres that far left and right of c makes the rings share one upright edge.
    const QPointF left = c - QPointF(0.87 * r, 0);
    const QPointF right = c + QPointF(0.87 * r, 0);
    // Vertices count clockwise from the lower right: 0 lower right, 1 bottom, 2 lower left, 3
    // upper left, 4 top, 5 upper right. So 0 and 5 of the left ring meet 2 and 3 of the right one.
    const auto vertex = [r](QPointF centre, int i) { return polar(centre, r, 30 + 60 * i); };

    painter.setPen(linePen(rgb(0xFF4A5A92), k, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const QPointF centre : {left, right}) {
        QPolygonF hexagon;
        for (int i = 0; i < 6; ++i)
            hexagon << vertex(centre, i);
        painter.drawPolygon(hexagon);
    }

    const auto atom = [&painter, k](QPointF at, double radius) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb(0xFFB9C1DD));
        painter.drawEllipse(at, radius, radius);
        painter.setPen(linePen(rgb(0xFF6D7AAE), 0.8 * k));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, radius, radius);
    };
    // Each pair is the ring vertex a bond leaves from and its direction in degrees, as polar reads
    // them.
    const std::pair<QPointF, double> bonds[] = {{vertex(left, 3), 207},
                                                {vertex(left, 4), 270},
                                                {vertex(right, 0), -27},
                                                {vertex(right, 1), 75.6},
                                                {vertex(right, 5), -81}};
    for (const auto& [from, angle] : bonds) {
        const QPointF to = polar(from, 0.85 * r, angle);
        // Set again on each round, since atom() leaves its thinner outline pen behind. The atom
        // follows its line and covers the line's end.
        painter.setPen(linePen(rgb(0xFF4A5A92), k, Qt::FlatCap, Qt::RoundJoin));
        painter.drawLine(from, to);
        atom(to, 0.16 * r);
    }
    for (const QPointF at : {vertex(left, 0), vertex(left, 2), vertex(right, 3), vertex(right, 4)})
        atom(at, 0.1 * r);
}

void paintHeartbeat(QPainter& painter, double w, double m, QPointF c)
{
    const double s = 0.62 * m;
    const double k = std::max(w / 140, 0.9);
    const double cx = c.x();
    const double cy = c.y();
    // The outline starts at the lower tip, climbs the left side to the notch at cy - 0.18 s and
    // comes back down the right side. The two halves are deliberately separate curves with
    // different numbers, so changing one doesn't mirror into the other.
    QPainterPath heart(QPointF(cx, cy + 0.42 * s));
    heart.cubicTo(QPointF(cx - 0.62 * s, cy + 0.05 * s), QPointF(cx - 0.5 * s, cy - 0.45 * s),
                  QPointF(cx - 0.18 * s, cy - 0.38 * s));
    heart.cubicTo(QPointF(cx - 0.05 * s, cy - 0.35 * s), QPointF(cx, cy - 0.25 * s), QPointF(cx, cy - 0.18 * s));
    heart.cubicTo(QPointF(cx, cy - 0.25 * s), QPointF(cx + 0.08 * s, cy - 0.4 * s),
                  QPointF(cx + 0.24 * s, cy - 0.38 * s));
    heart.cubicTo(QPointF(cx + 0.55 * s, cy - 0.36 * s), QPointF(cx + 0.6 * s, cy + 0.08 * s),
                  QPointF(cx, cy + 0.42 * s));
    painter.setPen(linePen(rgb(0xFF7D939B, 0.7), k));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(heart);
    drawPulseLine(painter, QPointF(0.18 * w, cy), 0.92 * w, linePen(rgb(0xFF6B828B), k, Qt::FlatCap, Qt::RoundJoin),
                  0.32 * s);
}

void paintCurve(QPainter& painter, double w, double h)
{
    drawPulseLine(painter, QPointF(0.16 * w, 0.5 * h), 0.94 * w, linePen(rgb(0xFF8D7E73), std::max(w / 160, 0.8)),
                  0.17 * h);
    const double k = std::max(w / 90, 1.2);
    QPainterPath stroke(QPointF(0.34 * w, 0.97 * h));
    stroke.cubicTo(QPointF(0.5 * w, 0.85 * h), QPointF(0.5 * w, 0.35 * h), QPointF(0.6 * w, 0.22 * h));
    // The bend starts in nearly the same direction in which the cubic ends, so the join shows no
    // corner; moving either control point alone would make one.
    stroke.quadTo(QPointF(0.66 * w, 0.14 * h), QPointF(0.72 * w, 0.18 * h));
    painter.setPen(linePen(rgb(0xFF2E2A2A), k, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(0xFF2E2A2A));
    painter.drawEllipse(QPointF(0.8 * w, 0.34 * h), 0.7 * k, 0.7 * k);
}

void paintSwirls(QPainter& painter, double w, double h)
{
    painter.setPen(linePen(white(0.22), std::max(w / 120, 1.0), Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        // Each copy moves 0.12 w right and 0.05 h up. The second ends at the right edge, and the
        // third and fourth run beyond it.
        const QPointF d(0.12 * w * i, -0.05 * h * i);
        QPainterPath swirl(QPointF(0.22 * w, 0.62 * h) + d);
        swirl.cubicTo(QPointF(0.35 * w, 0.2 * h) + d, QPointF(0.6 * w, 0.25 * h) + d, QPointF(0.55 * w, 0.48 * h) + d);
        swirl.cubicTo(QPointF(0.5 * w, 0.7 * h) + d, QPointF(0.75 * w, 0.72 * h) + d, QPointF(0.88 * w, 0.5 * h) + d);
        painter.drawPath(swirl);
    }
    QPainterPath glow;
    // Both radii use w, which keeps the glow round on a canvas that isn't square.
    glow.addEllipse(QPointF(0.78 * w, 0.78 * h), 0.28 * w, 0.28 * w);
    fillBlurred(painter, glow, white(0.08), 0.06 * w);
}

} // namespace

double coverPatternStrokeWidth(double width)
{
    return std::max(width / 90, 1.0);
}

double coverSpineWidth(double width)
{
    return 0.085 * width;
}

// The lower limit takes over below a width of 100: a cover 64 wide gets 1.2 rather than 0.77.
double coverSpineHighlightWidth(double width)
{
    return std::max(0.012 * width, 1.2);
}

void drawPulseLine(QPainter& painter, QPointF start, double endX, const QPen& pen, double amplitude)
{
    // Pairs of position along the line, 0 to 1, and height in units of the amplitude, negative
    // upwards. From x = 32 to 188 with an amplitude of 34, the spike (0.46, -1) lands at x =
    // 103.76, 34 above the start, and the dip (0.51, 0.55) 18.7 below it.
    static constexpr std::pair<double, double> steps[] = {{0, 0},    {0.30, 0},     {0.34, -0.18}, {0.38, 0},
                                                          {0.42, 0}, {0.46, -1},    {0.51, 0.55},  {0.55, 0},
                                                          {0.60, 0}, {0.64, -0.25}, {0.68, 0},     {1, 0}};
    const double d = endX - start.x();
    QPolygonF line;
    for (const auto& [t, y] : steps)
        line << QPointF(start.x() + t * d, start.y() + y * amplitude);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    painter.restore();
}

void CoverPatternPainter::paint(QPainter& painter, QSizeF size) const
{
    const double w = size.width();
    const double h = size.height();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(w > 0) || !(h > 0))
        return;
    // f is the pattern unit, nine to the width, and m the shorter side, which keeps the central
    // motifs inside either shape of canvas. c lies right of the middle, close to the centre of the
    // area beside the spine: (0.085 + 1) / 2 = 0.5425.
    const double f = w / 9;
    const double m = std::min(w, h);
    const QPointF c(0.54 * w, 0.5 * h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // There is no default branch, so a new CoverPattern member paints nothing until it gets a
    // case.
    switch (pattern_) {
    case CoverPattern::plain:
        fillPolygon(painter, QPolygonF{QPointF(0.55 * w, 0), QPointF(w, 0), QPointF(w, 0.45 * h)}, white(0.10));
        break;
    case CoverPattern::dots:
        paintDots(painter, w, h, f);
        break;
    case CoverPattern::stripes:
        paintStripes(painter, w, h, f);
        break;
    case CoverPattern::grid:
        paintGrid(painter, w, h, f);
        break;
    case CoverPattern::waves:
        paintWaves(painter, w, h, f);
        break;
    case CoverPattern::circles:
        paintCircles(painter, w, h, f);
        break;
    case CoverPattern::zigzag:
        paintZigzag(painter, w, h);
        break;
    case CoverPattern::code:
        paintCode(painter, w, h, m, c);
        break;
    case CoverPattern::molecule:
        paintMolecule(painter, w, m, c);
        break;
    case CoverPattern::mountains:
        // The landscape behind the cover takes the place of gradient and pattern.
        break;
    case CoverPattern::heartbeat:
        paintHeartbeat(painter, w, m, c);
        break;
    case CoverPattern::curve:
        paintCurve(painter, w, h);
        break;
    case CoverPattern::swirls:
        paintSwirls(painter, w, h);
        break;
    }
    painter.restore();
}

void CoverSpinePainter::paint(QPainter& painter, QSizeF size) const
{
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0) || !(h > 0))
        return;
    const double s = coverSpineWidth(w);
    // The outer edge goes 24% towards the dark colour, and the inner edge comes 45% of the way
    // back. About 13% of the darkening is left there, so the strip still stands out from the plain
    // colour.
    const QColor left = lerpColor(color_, QColor::fromRgba(0xFF0E1124), 0.24);
    const QColor right = lerpColor(left, color_, 0.45);
    QLinearGradient gradient(QPointF(0, 0), QPointF(s, 0));
    gradient.setColorAt(0, left);
    gradient.setColorAt(1, right);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, s, h), gradient);
    // The highlight begins where the spine ends, so the two together take up slightly more than
    // coverSpineWidth.
    painter.fillRect(QRectF(s, 0, coverSpineHighlightWidth(w), h), white(0.6));
    painter.restore();
}

} // namespace brivane
