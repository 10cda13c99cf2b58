#include "app/notebook/stroke_painter.h"

#include <QPainterPath>
#include <QtMath>

#include <algorithm>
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

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// A vertex of the flattened centre line with the half widths of the segments that end and start
// there (they differ where one piece of the path meets the next).
struct CentreVertex {
    QPointF p;
    double rIn;
    double rOut;
};

// The centre line flattened to within `tolerance` page points. Repeated positions are merged:
// they have no direction to offset (a piece that does not move draws nothing).
class CentreLine {
public:
    explicit CentreLine(double tolerance)
        : tolerance_(tolerance)
    {
    }

    void add(QPointF p, double rIn, double rOut)
    {
        if (!vertices_.empty()) {
            CentreVertex& last = vertices_.back();
            const QPointF d = p - last.p;
            if (dot(d, d) < 1e-12) {
                last.rOut = rOut;
                return;
            }
        }
        vertices_.push_back({p, rIn, rOut});
    }

    // A piece of one half width r from the last vertex through `control` to `end`, where the next
    // piece starts with half width rNext: uniform steps, as many as keep the curve within the
    // tolerance of its chords.
    void addQuad(QPointF control, QPointF end, double r, double rNext)
    {
        const QPointF start = vertices_.back().p;
        vertices_.back().rOut = r;
        const QPointF chord = end - start;
        const double chordLength = std::hypot(chord.x(), chord.y());
        const QPointF offset = control - start;
        const double deviation =
            chordLength > 0 ? std::abs(cross(chord, offset)) / chordLength : std::hypot(offset.x(), offset.y());
        const int steps = std::clamp(int(std::ceil(std::sqrt(deviation / (2 * tolerance_)))), 1, 64);
        for (int k = 1; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double u = 1 - t;
            add(start * (u * u) + control * (2 * u * t) + end * (t * t), r, k == steps ? rNext : r);
        }
    }

    const std::vector<CentreVertex>& vertices() const { return vertices_; }

    void reverse()
    {
        std::reverse(vertices_.begin(), vertices_.end());
        for (CentreVertex& v : vertices_)
            std::swap(v.rIn, v.rOut);
    }

private:
    double tolerance_;
    std::vector<CentreVertex> vertices_;
};

// Builds the outline of a variable-width stroke: each side offset by the half width, round joins
// on the outside of turns and where the width steps, round caps at both ends. Every part turns the
// same way round its centre vertex, and on the inside of a turn the side runs through the vertex
// itself; with that, the outline's winding number is positive exactly on the union of the
// segments' bands, the joins and the caps, so a winding fill covers self-overlaps and sharp turns
// without holes or notches.
class OutlineBuilder {
public:
    // `tolerance` is the largest gap between an arc and its chords in page points.
    explicit OutlineBuilder(double tolerance)
        : tolerance_(tolerance)
    {
    }

    // Appends the left side of `line` in its direction, then the cap around its last vertex.
    void addSideAndCap(const std::vector<CentreVertex>& line)
    {
        const size_t m = line.size();
        QPointF direction = unit(line[1].p - line[0].p);
        double length = distance(line[0].p, line[1].p);
        QPointF normal = leftNormal(direction);
        outline_ << line[0].p + normal * line[0].rOut;
        for (size_t k = 1; k + 1 < m; ++k) {
            const CentreVertex& v = line[k];
            const QPointF nextDirection = unit(line[k + 1].p - v.p);
            const double nextLength = distance(v.p, line[k + 1].p);
            const QPointF nextNormal = leftNormal(nextDirection);
            addJoin(v, direction, length, nextDirection, nextLength);
            direction = nextDirection;
            length = nextLength;
            normal = nextNormal;
        }
        const CentreVertex& last = line[m - 1];
        outline_ << last.p + normal * last.rIn;
        // Half a turn around the end: from the left offset through the forward direction.
        addArc(last.p, normal, last.rIn, M_PI);
    }

    const QPolygonF& outline() const { return outline_; }

private:
    static QPointF unit(QPointF d)
    {
        const double length = std::hypot(d.x(), d.y());
        return length > 0 ? d / length : QPointF(1, 0);
    }

    static double distance(QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

    static QPointF leftNormal(QPointF d) { return QPointF(-d.y(), d.x()); }

    // Where the segment before v ends and the one after starts on this side. The side follows the
    // round end of radius R around v (the wider segment's cap): from where it meets the incoming
    // band, turning from the left normal towards the direction of travel, to where it meets the
    // outgoing band. When that turn is backwards, the side is inside a turn and passes through v.
    void addJoin(const CentreVertex& v, QPointF d1, double length1, QPointF d2, double length2)
    {
        const QPointF n1 = leftNormal(d1), n2 = leftNormal(d2);
        const double R = std::max(v.rIn, v.rOut);
        const double back = std::min(std::sqrt(std::max(0.0, R * R - v.rIn * v.rIn)), length1);
        const double ahead = std::min(std::sqrt(std::max(0.0, R * R - v.rOut * v.rOut)), length2);
        const QPointF start = v.p - d1 * back + n1 * v.rIn;
        const QPointF end = v.p + d2 * ahead + n2 * v.rOut;
        const double turn = std::atan2(-cross(d1, d2), dot(d1, d2)); // positive: this side is outside
        const double sweep = std::atan2(back, v.rIn) + turn + std::atan2(ahead, v.rOut);
        if (std::abs(sweep) * R <= tolerance_ && back == 0 && ahead == 0) {
            // A turn too slight to show: one offset vertex on the bisector serves both segments.
            const QPointF bisector = n1 + n2;
            const double length = std::hypot(bisector.x(), bisector.y());
            outline_ << v.p + (length > 0 ? bisector / length : n1) * R;
            return;
        }
        outline_ << start;
        if (sweep > 0) {
            outline_ << v.p + unit(start - v.p) * R;
            addArc(v.p, unit(start - v.p), R, sweep);
            outline_ << v.p + unit(end - v.p) * R;
        } else {
            outline_ << v.p;
        }
        outline_ << end;
    }

    // The inner points of the arc of radius r around c that starts at direction `from` (a unit
    // vector) and turns by `angle` the way a left normal turns towards its direction of travel.
    void addArc(QPointF c, QPointF from, double r, double angle)
    {
        const QPointF towards(from.y(), -from.x());
        const double maxStep = r > tolerance_ ? 2 * std::acos(1 - tolerance_ / r) : M_PI;
        const int steps = std::max(1, int(std::ceil(angle / maxStep)));
        const double step = angle / steps;
        const double cosStep = std::cos(step), sinStep = std::sin(step);
        double cosA = 1, sinA = 0;
        for (int i = 1; i < steps; ++i) {
            const double c1 = cosA * cosStep - sinA * sinStep;
            sinA = sinA * cosStep + cosA * sinStep;
            cosA = c1;
            outline_ << c + (from * cosA + towards * sinA) * r;
        }
    }

    double tolerance_;
    QPolygonF outline_;
};

// The fountain pen: every piece of the smoothed path gets the width of its two samples, and the
// whole stroke is filled as one outline. Stroking each piece with a pen of its own width cost a
// stroker and rasteriser pass per piece; one fill costs one rasteriser pass.
void paintVariableWidthStroke(QPainter& painter, std::span<const InkPoint> points, QColor color,
                              const std::vector<double>& factors, double baseWidth)
{
    const QTransform transform = painter.combinedTransform();
    const double scale = std::sqrt(std::abs(transform.determinant()));
    if (!(scale > 0))
        return;
    const size_t n = points.size();
    auto at = [&](size_t i) { return QPointF(points[i].x, points[i].y); };
    // Piece j (1 .. n-1) runs from the midpoint before sample j-1 through it to the midpoint after
    // (the first from sample 0, the last to sample n-1).
    auto pieceStart = [&](size_t j) { return j == 1 ? at(0) : (at(j - 2) + at(j - 1)) / 2; };
    auto pieceEnd = [&](size_t j) { return j == n - 1 ? at(n - 1) : (at(j - 1) + at(j)) / 2; };
    // Widths come in 1/32 steps of the base width from 0.5 to 1.5 times it, so that neighbouring
    // pieces of nearly the same pressure share one width and their boundary shows no step.
    constexpr int kSteps = 32;
    auto halfWidth = [&](size_t j) {
        const double factor = std::clamp((factors[j - 1] + factors[j]) / 2, 0.0, 1.0);
        return baseWidth * (double(std::lround(factor * kSteps)) / kSteps + 0.5) / 2;
    };
    // A live stroke is repainted for a few new pixels at a time: the pieces before the first and
    // after the last one that reaches the painted area are left out. What the outline draws at a
    // cut lies within the left-out piece's reach, so outside that area too.
    size_t first = 1, last = n - 1;
    if (painter.hasClipping()) {
        const QRectF clip = painter.clipBoundingRect();
        const double reach = baseWidth + 2; // half the widest piece and room for antialiasing
        auto reachesClip = [&](size_t j) {
            const QPointF a = pieceStart(j), b = at(j - 1), c = pieceEnd(j);
            const QRectF box(QPointF(std::min({a.x(), b.x(), c.x()}) - reach, std::min({a.y(), b.y(), c.y()}) - reach),
                             QPointF(std::max({a.x(), b.x(), c.x()}) + reach, std::max({a.y(), b.y(), c.y()}) + reach));
            return box.intersects(clip);
        };
        while (first <= last && !reachesClip(first))
            ++first;
        if (first > last)
            return;
        while (!reachesClip(last))
            --last;
    }
    constexpr double kPixelTolerance = 0.15;
    const double tolerance = kPixelTolerance / scale;
    CentreLine line(tolerance);
    line.add(pieceStart(first), halfWidth(first), halfWidth(first));
    for (size_t j = first; j <= last; ++j)
        line.addQuad(at(j - 1), pieceEnd(j), halfWidth(j), j < last ? halfWidth(j + 1) : halfWidth(j));

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A stroke that never left its first spot has no piece long enough to draw.
    if (line.vertices().size() == 1)
        return;
    OutlineBuilder outline(tolerance);
    outline.addSideAndCap(line.vertices());
    line.reverse();
    outline.addSideAndCap(line.vertices());
    painter.drawPolygon(outline.outline(), Qt::WindingFill);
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
