// The painters of the tools: the cursor under the mouse, the ruler and the toolbar icons.

#include "app/ink/layers/canvas_painters.h"

#include "app/ink/ink_ruler.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/contrast.h"

#include <QFontMetricsF>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <numbers>

namespace brivane {

namespace {

constexpr double kMm = 72.0 / 25.4; // page points per millimetre
constexpr double kInkOutline = 0.9; // the ring around the ink parts of a tool icon, in its 24-unit grid

// Only the low 32 bits of the stored number count, read as alpha, red, green and blue. fromRgba
// keeps the alpha, which the QColor constructor taking a QRgb would drop.
QColor argb(qint64 value)
{
    return QColor::fromRgba(QRgb(quint32(value)));
}

// One line of text centred on `centre`, `size` units high in the painter's coordinates.
void drawCentredText(QPainter& painter, const QString& text, QPointF centre, int size, QColor color)
{
    // The font and the pen stay set on the painter, so callers wrap this in save and restore. The
    // size is in painter units: under a scale the text grows with the page.
    QFont font = painter.font();
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    const double width = metrics.horizontalAdvance(text);
    // drawText wants the baseline, not the top: with a height of 12 and an ascent of 9 around y =
    // 0 the top is at -6 and the baseline at 3.
    painter.drawText(QPointF(centre.x() - width / 2, centre.y() - metrics.height() / 2 + metrics.ascent()), text);
}

} // namespace

// paintToolCursor draws inside this rectangle and InkCanvasLayers::setHoverPosition repaints it at
// the old and the new place, so the cursor's size belongs here and nowhere else.
std::optional<QRectF> toolCursorRect(std::optional<QPointF> hover, const InkToolSettings& settings,
                                     const InkViewport& viewport)
{
    if (!hover)
        return std::nullopt;
    const double scale = viewport.viewScale();
    switch (settings.tool) {
    case InkTool::pen: {
        // At least 3 pixels across, so that a fine pen stays visible: a width of 2 at scale 1
        // would give a radius of 1 and gets 1.5.
        const double radius = std::max(1.5, scale * settings.penWidth / 2);
        return QRectF(*hover - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    }
    case InkTool::highlighter: {
        // At least 4 by 3 pixels, otherwise four times as wide as high: a width of 12 at scale 2
        // gives 24 by 6, a width of 4 at scale 1 gives 4 by 3.
        const double width = std::max(4.0, settings.highlighterWidth * scale);
        const double height = std::max(3.0, width / 4);
        return QRectF(hover->x() - width / 2, hover->y() - height / 2, width, height);
    }
    case InkTool::eraser: {
        if (settings.eraserMode == InkEraserMode::lasso)
            return std::nullopt;
        // Fit scale only: the eraser keeps its size on screen whatever the zoom.
        const double radius = settings.eraserRadius * viewport.pageFitScale();
        return QRectF(*hover - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    }
    default:
        return std::nullopt;
    }
}

void paintToolCursor(QPainter& painter, std::optional<QPointF> hover, const InkToolSettings& settings,
                     const InkViewport& viewport, QColor onSurface)
{
    // Tools without a footprint, and the eraser in lasso mode, leave here, so the switch below
    // meets only the pen, the highlighter and the round eraser.
    const std::optional<QRectF> rect = toolCursorRect(hover, settings, viewport);
    if (!rect)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (settings.tool) {
    case InkTool::pen:
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(argb(settings.penColor), 0.6));
        painter.drawEllipse(*rect);
        break;
    case InkTool::highlighter:
        painter.setPen(Qt::NoPen);
        painter.setBrush(argb(settings.highlighterColor));
        painter.drawRoundedRect(*rect, 1.5, 1.5);
        break;
    default: // the eraser
        painter.setPen(QPen(withAlpha(onSurface, 0.55), 1));
        painter.setBrush(withAlpha(onSurface, 0.08));
        painter.drawEllipse(*rect);
        break;
    }
    painter.restore();
}

std::vector<RulerTick> rulerTicks(double pixelsPerMm)
{
    // paintRuler passes the view scale times kMm, so at scale 1 a millimetre has 2.83 pixels and
    // only the 35 ticks at multiples of 5 are made; from a scale of about 1.06 on it is all 171.
    const bool everyMillimetre = pixelsPerMm >= 3;
    std::vector<RulerTick> ticks;
    for (int j = 0; j <= 170; ++j) {
        if (j % 10 == 0)
            ticks.push_back({j, 6});
        else if (j % 5 == 0)
            ticks.push_back({j, 4});
        else if (everyMillimetre)
            ticks.push_back({j, 2});
    }
    return ticks;
}

QString rulerAngleLabel(double angle)
{
    // Rounded before the remainder is taken, so 179.6 degrees becomes 180 and then 0. The
    // remainder keeps its sign: -45 degrees stays -45 until the step below lifts it to 135.
    long degrees = std::lround(angle * 180 / std::numbers::pi) % 180;
    if (degrees < 0)
        degrees += 180;
    return QString::number(degrees) + QChar(0x00B0);
}

QRectF rulerRectInView(const InkRuler& ruler, const InkViewport& viewport)
{
    const double c = std::cos(ruler.angle), s = std::sin(ruler.angle);
    QPolygonF corners;
    // The corners in millimetres from the centre, the same 180 by 25 mm body that paintRuler
    // draws. The two must change together, or a moved ruler leaves traces outside the repainted
    // area.
    for (const QPointF& p : {QPointF(-90, -12.5), QPointF(90, -12.5), QPointF(90, 12.5), QPointF(-90, 12.5)}) {
        const QPointF local = p * kMm;
        corners << viewport.pageToView(ruler.centre +
                                       QPointF(local.x() * c - local.y() * s, local.x() * s + local.y() * c));
    }
    return corners.boundingRect().adjusted(-2, -2, 2, 2);
}

void paintRuler(QPainter& painter, const InkRuler& ruler, const InkViewport& viewport, const RulerColors& colors)
{
    const double k = viewport.viewScale();
    if (k <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // After these three calls the coordinates are page points from the ruler's centre, with x
    // along its length: a point is scaled first, then turned, then moved.
    painter.translate(viewport.pageToView(ruler.centre));
    painter.rotate(ruler.angle * 180 / std::numbers::pi);
    painter.scale(k, k);

    const QRectF body(QPointF(-90 * kMm, -12.5 * kMm), QPointF(90 * kMm, 12.5 * kMm));
    // Dividing by k undoes the scale above, so the outline stays 1 pixel wide on screen whatever
    // the zoom. It is also why a k of zero has to leave early.
    painter.setPen(QPen(colors.outline, 1 / k));
    painter.setBrush(withAlpha(colors.body, 0.82));
    painter.drawRoundedRect(body, 2 * kMm, 2 * kMm);

    painter.setPen(QPen(colors.onSurface, 0.8 / k, Qt::SolidLine, Qt::FlatCap));
    for (const RulerTick& tick : rulerTicks(k * kMm)) {
        // The 170 mm scale is centred on the 180 mm body: tick 0 lies at -85 mm and tick 170 at 85
        // mm, which leaves 5 mm free at both ends.
        const double x = (tick.millimetre - 85) * kMm;
        painter.drawLine(QPointF(x, -12.5 * kMm), QPointF(x, (-12.5 + tick.length) * kMm));
    }
    for (int j = 0; j <= 170; j += 10)
        drawCentredText(painter, QString::number(j / 10), QPointF((j - 85) * kMm, -5 * kMm), 9, colors.onSurface);
    drawCentredText(painter, rulerAngleLabel(ruler.angle), QPointF(0, 5.5 * kMm), 11, colors.onSurface);
    painter.restore();
}

void paintToolIcon(QPainter& painter, const QRectF& square, InkTool tool, InkPenType penType, QColor ink, QColor body,
                   QColor accent, std::optional<QColor> inkOutline)
{
    if (tool == InkTool::text || tool == InkTool::hand)
        return;
    const double side = std::min(square.width(), square.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.center());
    // The parts are laid out upright around the centre, from -12 to 12, with the tip at positive
    // y; this turn brings the tip to the lower left.
    painter.rotate(45);
    painter.scale(side / 24, side / 24);
    painter.setPen(Qt::NoPen);
    // A part in the ink colour: its ring first (the same shape with a wide stroke), then the part.
    const auto inked = [&](const std::function<void()>& draw) {
        if (inkOutline) {
            // Half of the stroke falls inside the shape and is covered by the part drawn next, so
            // twice kInkOutline leaves a ring of 0.9 units.
            painter.setPen(QPen(*inkOutline, 2 * kInkOutline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(*inkOutline);
            draw();
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(ink);
        draw();
    };
    auto rounded = [&](QPointF a, QPointF b, double radius, QColor color) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(a, b), radius, radius);
    };
    auto inkRounded = [&](QPointF a, QPointF b, double radius) {
        inked([&] { painter.drawRoundedRect(QRectF(a, b), radius, radius); });
    };
    auto polygon = [&](std::initializer_list<QPointF> points, QColor color) {
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF(QList<QPointF>(points)));
    };
    auto disc = [&](QPointF centre, double radius, QColor color) {
        painter.setBrush(color);
        painter.drawEllipse(centre, radius, radius);
    };
    auto inkDisc = [&](QPointF centre, double radius) { inked([&] { painter.drawEllipse(centre, radius, radius); }); };
    switch (tool) {
    case InkTool::pen:
        switch (penType) {
        case InkPenType::fountain: {
            rounded({-3, -12}, {3, 3}, 2.5, body);
            // The collar and the nib as one shape, so that a ring goes round both.
            QPainterPath nib(QPointF(-3, 1));
            nib.lineTo(QPointF(-3, 3));
            nib.quadTo(QPointF(-3.2, 7), QPointF(0, 12));
            nib.quadTo(QPointF(3.2, 7), QPointF(3, 3));
            nib.lineTo(QPointF(3, 1));
            nib.closeSubpath();
            inked([&] { painter.drawPath(nib); });
            painter.setPen(QPen(accent, 0.8));
            painter.drawLine(QPointF(0, 6), QPointF(0, 10.5));
            painter.setPen(Qt::NoPen);
            disc({0, 6}, 0.9, accent);
            break;
        }
        case InkPenType::ballpoint:
            rounded({-2.4, -12}, {2.4, 5}, 2.4, body);
            rounded({-0.6, -11}, {0.6, -5}, 0, accent);
            polygon({{-2.4, 5}, {0, 10.5}, {2.4, 5}}, withAlpha(body, 0.55));
            inkDisc({0, 10.8}, 1.2);
            // Drawn last, so that it covers the accent strip from -11 to -9.5 and the strip shows
            // only below the cap, from -9.5 to -5.
            inkRounded({-2.4, -12}, {2.4, -9.5}, 0);
            break;
        case InkPenType::marker:
            rounded({-4, -12}, {4, 4}, 2, body);
            inkRounded({-4, -12}, {4, -8}, 0);
            rounded({-2.6, 4}, {2.6, 7}, 0.8, withAlpha(body, 0.55));
            inkRounded({-2, 7}, {2, 11.5}, 2);
            break;
        }
        break;
    case InkTool::highlighter: {
        rounded({-4.5, -12}, {4.5, 3}, 2.2, body);
        inkRounded({-4.5, -7}, {4.5, -3}, 0);
        const QPolygonF tip(QList<QPointF>{{-3.5, 3}, {3.5, 3}, {3.5, 8}, {-3.5, 11.5}});
        inked([&] { painter.drawPolygon(tip); });
        break;
    }
    case InkTool::eraser: {
        const QRectF whole(QPointF(-5, -11), QPointF(5, 10));
        QPainterPath outline;
        outline.addRoundedRect(whole, 2.5, 2.5);
        QPainterPath upper, lower;
        upper.addRect(QRectF(QPointF(-5, -11), QPointF(5, 0)));
        lower.addRect(QRectF(QPointF(-5, 0), QPointF(5, 10)));
        // Cutting the rounded outline with an upper and a lower rectangle gives two halves that
        // meet at y = 0 and keep the round corners.
        painter.fillPath(outline.intersected(upper), argb(0xFF5B7BD5));
        painter.fillPath(outline.intersected(lower), argb(0xFFF28B9B));
        painter.setPen(QPen(body, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        painter.drawLine(QPointF(-5, 0), QPointF(5, 0));
        break;
    }
    case InkTool::lasso: {
        QPainterPath loop;
        loop.addEllipse(QPointF(0, -3), 8.5, 7.5);
        painter.strokePath(dashesAlong(loop, 2.6, 4.4), QPen(body, 1.7, Qt::SolidLine, Qt::RoundCap));
        QPainterPath tail(QPointF(0, 5.5));
        tail.quadTo(QPointF(3.5, 8), QPointF(0.5, 11));
        // The tail is an open line, which `inked` would fill with its brush. Its ring is therefore
        // a wider stroke: 1.7 + 1.8 = 3.5, which shows 0.9 on each side.
        if (inkOutline)
            painter.strokePath(tail, QPen(*inkOutline, 1.7 + 2 * kInkOutline, Qt::SolidLine, Qt::RoundCap));
        painter.strokePath(tail, QPen(ink, 1.7, Qt::SolidLine, Qt::RoundCap));
        inkDisc({0.5, 11.2}, 1.6);
        break;
    }
    default:
        break;
    }
    painter.restore();
}

std::optional<QColor> inkOutlineFor(const QColor& ink, const QColor& background, const QColor& outline)
{
    // An ink exactly at the limit goes without a ring. The outline colour is returned unmeasured,
    // so choosing one that stands out is up to the caller.
    if (contrastRatio(ink, background) >= kGraphicContrast)
        return std::nullopt;
    return outline;
}

} // namespace brivane
