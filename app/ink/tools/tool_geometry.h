#pragma once

// Small plane geometry the eraser, scribble and lasso share. Rectangles overlap only when they
// share interior (touching edges do not count); inside a polygon is the even-odd rule.

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <vector>

namespace brivane::tools {

inline bool rectsOverlap(const QRectF& a, const QRectF& b)
{
    return a.right() > b.left() && b.right() > a.left() && a.bottom() > b.top() && b.bottom() > a.top();
}

inline double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}
inline double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The rectangle spanned by two points, grown by `margin` on every side.
inline QRectF spanRect(QPointF a, QPointF b, double margin)
{
    return QRectF(QPointF(std::min(a.x(), b.x()) - margin, std::min(a.y(), b.y()) - margin),
                  QPointF(std::max(a.x(), b.x()) + margin, std::max(a.y(), b.y()) + margin));
}

inline QRectF boundingBox(const std::vector<QPointF>& points)
{
    if (points.empty())
        return {};
    double left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

inline bool insidePolygon(QPointF p, const std::vector<QPointF>& polygon)
{
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[j];
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x();
            if (p.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace brivane::tools
