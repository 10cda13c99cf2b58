#include "app/notebook/stroke_painter.h"

#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace brivane {

namespace {

QColor argbColor(qint64 argb)
{
    return QColor::fromRgba(QRgb(quint32(argb)));
}

// A quadratic curve through every inner sample as control point, ending at the midpoints.
QPainterPath smoothedPath(std::span<const InkPoint> points)
{
    QPainterPath path(QPointF(points[0].x, points[0].y));
    const size_t n = points.size();
    for (size_t j = 1; j + 1 < n; ++j) {
        const QPointF control(points[j].x, points[j].y);
        const QPointF next(points[j + 1].x, points[j + 1].y);
        path.quadTo(control, (control + next) / 2);
    }
    path.lineTo(points[n - 1].x, points[n - 1].y);
    return path;
}

// A flattened contour measured by arc length.
class MeasuredContour {
public:
    explicit MeasuredContour(const QPolygonF& polygon)
        : points_(polygon)
    {
        lengths_.reserve(size_t(polygon.size()));
        double total = 0;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            if (i > 0)
                total += QLineF(polygon[i - 1], polygon[i]).length();
            lengths_.push_back(total);
        }
    }

    double length() const { return lengths_.empty() ? 0 : lengths_.back(); }

    std::optional<QPointF> pointAt(double d) const
    {
        if (points_.isEmpty() || d < 0 || d > length())
            return std::nullopt;
        const size_t i = segmentAt(d);
        if (i + 1 >= lengths_.size())
            return points_.back();
        const double span = lengths_[i + 1] - lengths_[i];
        const double t = span > 0 ? (d - lengths_[i]) / span : 0;
        return points_[qsizetype(i)] + (points_[qsizetype(i + 1)] - points_[qsizetype(i)]) * t;
    }

    // The part of the contour from d0 to d1, added to `out` as one open sub-path.
    void addSegment(double d0, double d1, QPainterPath& out) const
    {
        const std::optional<QPointF> start = pointAt(d0);
        const std::optional<QPointF> end = pointAt(std::min(d1, length()));
        if (!start || !end)
            return;
        out.moveTo(*start);
        for (size_t i = segmentAt(d0) + 1; i < lengths_.size() && lengths_[i] < d1; ++i)
            out.lineTo(points_[qsizetype(i)]);
        out.lineTo(*end);
    }

private:
    // The index of the vertex that starts the segment holding distance d.
    size_t segmentAt(double d) const
    {
        auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
        const size_t index = size_t(it - lengths_.begin());
        return index == 0 ? 0 : index - 1;
    }

    QPolygonF points_;
    std::vector<double> lengths_;
};

QPen strokePen(QColor color, double width, Qt::PenCapStyle cap)
{
    QPen pen(color, width, Qt::SolidLine, cap, cap == Qt::SquareCap ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

// Every segment is a quadratic piece with a width of its own. Stroking each piece alone costs a
// stroker and rasteriser pass per piece (a page of handwriting took seconds), so pieces of the
// same width, in 1/32 steps of the base width, are stroked together as one path: overlapping
// pieces of one path merge, the look is the same.
void paintVariableWidthStroke(QPainter& painter, std::span<const InkPoint> points, QColor color,
                              const std::vector<double>& factors, double baseWidth)
{
    constexpr int kSteps = 32; // width levels from 0.5 to 1.5 times the base width
    std::array<QPainterPath, kSteps + 1> byLevel;
    std::array<bool, kSteps + 1> used{};
    // A live stroke is repainted for a few new pixels at a time: pieces outside the painted area
    // are left out rather than stroked and clipped.
    const std::optional<QRectF> clip =
        painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt;
    // Half the widest piece (1.5 times the base width) and room for antialiasing.
    const double reachMargin = baseWidth + 2;
    const size_t n = points.size();
    QPointF start(points[0].x, points[0].y);
    for (size_t j = 1; j < n; ++j) {
        const QPointF previous(points[j - 1].x, points[j - 1].y);
        const QPointF current(points[j].x, points[j].y);
        const QPointF end = j == n - 1 ? current : (previous + current) / 2;
        if (clip) {
            const double left = std::min({start.x(), previous.x(), end.x()}) - reachMargin;
            const double top = std::min({start.y(), previous.y(), end.y()}) - reachMargin;
            const double right = std::max({start.x(), previous.x(), end.x()}) + reachMargin;
            const double bottom = std::max({start.y(), previous.y(), end.y()}) + reachMargin;
            if (!QRectF(QPointF(left, top), QPointF(right, bottom)).intersects(*clip)) {
                start = end;
                continue;
            }
        }
        const double factor = std::clamp((factors[j - 1] + factors[j]) / 2, 0.0, 1.0);
        const int level = int(std::lround(factor * kSteps));
        QPainterPath& path = byLevel[size_t(level)];
        path.moveTo(start);
        path.quadTo(previous, end);
        used[size_t(level)] = true;
        start = end;
    }
    painter.setBrush(Qt::NoBrush);
    QPen pen = strokePen(color, baseWidth, Qt::RoundCap);
    for (int level = 0; level <= kSteps; ++level) {
        if (!used[size_t(level)])
            continue;
        pen.setWidthF(baseWidth * (double(level) / kSteps + 0.5));
        painter.setPen(pen);
        painter.drawPath(byLevel[size_t(level)]);
    }
}

void paintPenStroke(QPainter& painter, const InkStroke& stroke)
{
    const QColor color = argbColor(stroke.colorArgb);
    switch (stroke.penType) {
    case InkPenType::marker: {
        QColor marker = color;
        if (marker.alphaF() > 0.85)
            marker.setAlphaF(0.85);
        detail::paintStrokePath(painter, stroke.points, marker, Qt::SquareCap, stroke.lineStyle, stroke.baseWidth);
        return;
    }
    case InkPenType::fountain:
        if (stroke.lineStyle == InkLineStyle::solid && stroke.points.size() >= 3) {
            paintVariableWidthStroke(painter, stroke.points, color, strokeWidthFactors(stroke.points),
                                     stroke.baseWidth);
            return;
        }
        [[fallthrough]];
    case InkPenType::ballpoint:
        detail::paintStrokePath(painter, stroke.points, color, Qt::RoundCap, stroke.lineStyle, stroke.baseWidth);
        return;
    }
}

// Draws the highlighter into a layer of the device pixels it covers, then multiplies the layer
// over the target, so the stroke's own overlaps do not darken and the page shows through.
void paintHighlighterStroke(QPainter& painter, const InkStroke& stroke)
{
    const QRectF pageRect = strokeBounds(stroke).adjusted(-1, -1, 1, 1);
    const QTransform toDevice = painter.combinedTransform();
    QRect deviceRect = toDevice.mapRect(pageRect).toAlignedRect();
    // Only the visible part needs a layer; a recording (a picture) has no fixed size to clip to.
    if (painter.device() && painter.device()->devType() != QInternal::Picture)
        deviceRect &= QRect(0, 0, painter.device()->width(), painter.device()->height());
    if (deviceRect.isEmpty())
        return;
    QImage layer(deviceRect.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-deviceRect.x(), -deviceRect.y()));
        detail::paintStrokePath(layerPainter, stroke.points, argbColor(stroke.colorArgb), Qt::FlatCap,
                                InkLineStyle::solid, stroke.baseWidth);
    }
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(deviceRect.topLeft(), layer);
    painter.restore();
}

} // namespace

double strokeExtentWidth(const InkStroke& stroke)
{
    return stroke.tool == InkTool::pen ? 1.5 * stroke.baseWidth : stroke.baseWidth;
}

QRectF strokeBounds(const InkStroke& stroke)
{
    if (stroke.points.isEmpty())
        return QRectF(0, 0, 0, 0);
    double left = stroke.points[0].x, right = left, top = stroke.points[0].y, bottom = top;
    for (const InkPoint& p : stroke.points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const double half = strokeExtentWidth(stroke) / 2;
    return QRectF(QPointF(left - half, top - half), QPointF(right + half, bottom + half));
}

void paintStroke(QPainter& painter, const InkStroke& stroke)
{
    if (stroke.points.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (stroke.tool == InkTool::pen)
        paintPenStroke(painter, stroke);
    else if (stroke.tool == InkTool::highlighter)
        paintHighlighterStroke(painter, stroke);
    painter.restore();
}

std::vector<double> strokeWidthFactors(std::span<const InkPoint> points)
{
    std::vector<double> factors;
    factors.reserve(points.size());
    if (points.empty())
        return factors;
    const double firstPressure = points.front().pressure;
    const bool pressureVaries =
        std::any_of(points.begin(), points.end(), [&](const InkPoint& p) { return p.pressure != firstPressure; });
    if (pressureVaries) {
        for (const InkPoint& p : points)
            factors.push_back(p.pressure);
        return factors;
    }
    if (points.back().timeMs == points.front().timeMs) {
        factors.assign(points.size(), 0.5);
        return factors;
    }
    std::optional<double> speed;
    for (size_t j = 0; j < points.size(); ++j) {
        if (j > 0) {
            const double dt = double(points[j].timeMs - points[j - 1].timeMs);
            if (dt > 0) {
                const double v = std::hypot(points[j].x - points[j - 1].x, points[j].y - points[j - 1].y) / dt;
                speed = speed ? 0.7 * *speed + 0.3 * v : v;
            }
        }
        factors.push_back(speed ? std::clamp(0.85 - 0.35 * *speed, 0.2, 0.85) : 0.5);
    }
    return factors;
}

namespace detail {

void paintStrokePath(QPainter& painter, std::span<const InkPoint> points, QColor color, Qt::PenCapStyle cap,
                     InkLineStyle style, double width)
{
    if (points.empty())
        return;
    if (points.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(points[0].x, points[0].y), width / 2, width / 2);
        return;
    }
    const QPainterPath path = smoothedPath(points);
    switch (style) {
    case InkLineStyle::solid:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(strokePen(color, width, cap));
        painter.drawPath(path);
        return;
    case InkLineStyle::dashed: {
        const double dash = 3 * width + 3;
        const double gap = 2 * width + 3;
        QPainterPath dashes;
        for (const QPolygonF& polygon : path.toSubpathPolygons()) {
            const MeasuredContour contour(polygon);
            for (double d = 0; d < contour.length(); d += dash + gap)
                contour.addSegment(d, std::min(d + dash, contour.length()), dashes);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(strokePen(color, width, Qt::FlatCap));
        painter.drawPath(dashes);
        return;
    }
    case InkLineStyle::dotted: {
        const double step = 2 * width + 2;
        QPainterPath dots;
        for (const QPolygonF& polygon : path.toSubpathPolygons()) {
            const MeasuredContour contour(polygon);
            for (double d = 0; d <= contour.length(); d += step) {
                if (const std::optional<QPointF> centre = contour.pointAt(d))
                    dots.addEllipse(*centre, width / 2, width / 2);
            }
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(dots);
        return;
    }
    }
}

} // namespace detail

} // namespace brivane
