#pragma once

// Synthetic pen strokes for the shape tests: exact figures sampled like a pen would, with a
// small deterministic jitter so that no test depends on perfectly clean input.

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace brivane::shapes::testing {

using Stroke = std::vector<QPointF>;

inline double rad(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

inline QPointF polar(QPointF centre, double radius, double angle)
{
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

// A linear congruential generator: the same jitter on every platform and standard library.
class Jitter {
public:
    explicit Jitter(uint32_t seed)
        : state_(seed)
    {
    }
    double next(double amplitude)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return amplitude * (double(state_ >> 8) / double(1u << 24) * 2 - 1);
    }

private:
    uint32_t state_;
};

inline Stroke jittered(const Stroke& stroke, double amplitude, uint32_t seed)
{
    Jitter jitter(seed);
    Stroke out;
    for (const QPointF& p : stroke) {
        const double dx = jitter.next(amplitude);
        out.push_back(p + QPointF(dx, jitter.next(amplitude)));
    }
    return out;
}

// The corners joined by straight runs sampled about `step` apart, the last corner included.
inline Stroke through(const Stroke& corners, double step = 2)
{
    Stroke out;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const QPointF a = corners[i], b = corners[i + 1];
        const int n = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / step)));
        for (int k = 0; k < n; ++k)
            out.push_back(a + (b - a) * (double(k) / n));
    }
    out.push_back(corners.back());
    return out;
}

// n points along a circle from the angle `from`, turning by `sweep` (positive: y-down clockwise).
inline Stroke arcStroke(QPointF centre, double radius, double from, double sweep, int n)
{
    Stroke out;
    for (int i = 0; i < n; ++i)
        out.push_back(polar(centre, radius, from + sweep * i / (n - 1)));
    return out;
}

// The corners of a star outline, outer corner first at `firstAngle`.
inline Stroke starCorners(QPointF centre, int tips, double outer, double inner, double firstAngle)
{
    Stroke out;
    for (int i = 0; i < 2 * tips; ++i)
        out.push_back(polar(centre, i % 2 ? inner : outer, firstAngle + i * std::numbers::pi / tips));
    return out;
}

inline Stroke closed(Stroke corners)
{
    corners.push_back(corners.front());
    return corners;
}

inline double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

inline double largestStep(const Stroke& points)
{
    double largest = 0;
    for (size_t i = 1; i < points.size(); ++i)
        largest = std::max(largest, distance(points[i - 1], points[i]));
    return largest;
}

// The points of an outline where it changes direction by more than a few degrees: its corners.
inline Stroke outlineCorners(const Stroke& outline, bool isClosed)
{
    Stroke ring = outline;
    if (isClosed && ring.size() > 1 && distance(ring.front(), ring.back()) < 1e-9)
        ring.pop_back();
    const size_t n = ring.size();
    Stroke corners;
    for (size_t i = 0; i < n; ++i) {
        if (!isClosed && (i == 0 || i + 1 == n)) {
            corners.push_back(ring[i]);
            continue;
        }
        const QPointF a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
        const double turn = std::abs(std::remainder(
            std::atan2(c.y() - b.y(), c.x() - b.x()) - std::atan2(b.y() - a.y(), b.x() - a.x()), 2 * std::numbers::pi));
        if (turn > rad(3))
            corners.push_back(b);
    }
    return corners;
}

} // namespace brivane::shapes::testing
