// Measures, resampling, smoothing, simplification and the axis snap.

#include "app/ink/shapes/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace brivane::shapes {

namespace {

constexpr double kPi = std::numbers::pi;

double dot(QPointF u, QPointF v)
{
    return u.x() * v.x() + u.y() * v.y();
}

double squaredLength(QPointF v)
{
    return dot(v, v);
}

// Keeps the indices RDP retains between first and last (both excluded) in order.
void simplifyRange(const Points& points, size_t first, size_t last, double epsilon, std::vector<size_t>& kept)
{
    if (last <= first + 1)
        return;
    // Starting below zero makes some point win even when all lie on the chord, so the split index
    // falls strictly inside the range.
    double farthest = -1;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
        const double d = pointSegmentDistance(points[i], points[first], points[last]);
        if (d > farthest) { // strict: the first of equally far points wins
            farthest = d;
            at = i;
        }
    }
    if (farthest > epsilon) {
        // Left part, split point, right part: this order keeps the indices ascending, which
        // simplifyPath relies on.
        simplifyRange(points, first, at, epsilon, kept);
        kept.push_back(at);
        simplifyRange(points, at, last, epsilon, kept);
    }
}

} // namespace

double wrapAngle(double angle)
{
    // Taking 2 pi from infinity changes nothing, so the loops below would never end. Finite angles
    // land above -pi and up to pi: 270 degrees becomes -90, and -180 becomes 180.
    if (!std::isfinite(angle))
        return angle;
    while (angle > kPi)
        angle -= 2 * kPi;
    while (angle <= -kPi)
        angle += 2 * kPi;
    return angle;
}

double direction(QPointF v)
{
    // A zero vector gives 0 rather than an error.
    return std::atan2(v.y(), v.x());
}

double length(QPointF v)
{
    return std::sqrt(squaredLength(v));
}

double pathLength(const Points& points)
{
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i)
        total += length(points[i] - points[i - 1]);
    return total;
}

std::vector<double> cumulativeLengths(const Points& points)
{
    // One entry per point, starting with 0, so entry i is the path length up to point i.
    std::vector<double> lengths;
    lengths.reserve(points.size());
    double total = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            total += length(points[i] - points[i - 1]);
        lengths.push_back(total);
    }
    return lengths;
}

double boundingDiagonal(const Points& points)
{
    if (points.empty())
        return 0;
    // Seeding from the first point, not from 0, keeps the page origin out of the box.
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return std::hypot(maxX - minX, maxY - minY);
}

QPointF centroid(const Points& points)
{
    if (points.empty())
        return {};
    double x = 0, y = 0;
    for (const QPointF& p : points) {
        x += p.x();
        y += p.y();
    }
    // The mean of the points, not of the enclosed area: densely sampled stretches pull it toward
    // themselves.
    return {x / double(points.size()), y / double(points.size())};
}

double closedPerimeter(const Points& vertices)
{
    if (vertices.empty())
        return 0;
    return pathLength(vertices) + length(vertices.front() - vertices.back());
}

double turnAngle(QPointF p, QPointF q, QPointF r)
{
    const QPointF u = q - p, v = r - q;
    const double lu = length(u), lv = length(v);
    // Without a direction on both sides there is no turn, and the division below would be by zero.
    if (lu == 0 || lv == 0)
        return 0;
    // From 0 for straight on to pi for a full reversal, the same for left and right. Rounding can
    // push the quotient a hair past 1, where acos would give NaN, hence the clamp.
    return std::acos(std::clamp(dot(u, v) / (lu * lv), -1.0, 1.0));
}

double pointSegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF w = b - a;
    const double w2 = squaredLength(w);
    if (w2 == 0)
        return length(p - a);
    // The clamp keeps the foot on the segment. From (0, 0) to (10, 0), the point (13, 4) has t =
    // 1.3, cut to 1, and so is 5 away from the end.
    const double t = std::clamp(dot(p - a, w) / w2, 0.0, 1.0);
    return length(p - (a + t * w));
}

QPointF rotateVector(QPointF v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

Points interpolateSegment(QPointF p, QPointF q, bool includeEnd)
{
    // A length of 5 gives 3 pieces of about 1.67. Coinciding ends still give one piece, and the
    // cap of a million keeps the conversion to int in range, at the price of longer pieces on huge
    // segments.
    const double pieces = std::ceil(length(q - p) / 2.0);
    // A non-finite length would ask for endless pieces; one piece keeps the ends.
    const int n = std::isfinite(pieces) ? std::max(1, int(std::min(pieces, 1e6))) : 1;
    Points out;
    out.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        out.push_back(p + (q - p) * (double(i) / n));
    if (includeEnd)
        out.push_back(q);
    return out;
}

double meanDistanceToPolygon(const Points& points, const Points& vertices, bool closed)
{
    if (points.empty() || vertices.empty())
        return 0;
    double total = 0;
    for (const QPointF& p : points) {
        double best = std::numeric_limits<double>::infinity();
        if (vertices.size() == 1)
            best = length(p - vertices[0]);
        for (size_t j = 0; j + 1 < vertices.size(); ++j)
            best = std::min(best, pointSegmentDistance(p, vertices[j], vertices[j + 1]));
        // The closing edge is not among the consecutive pairs above, so it is tried separately.
        if (closed && vertices.size() > 1)
            best = std::min(best, pointSegmentDistance(p, vertices.back(), vertices.front()));
        total += best;
    }
    return total / double(points.size());
}

Points resampleByLength(const Points& points, int n)
{
    if (n <= 0 || points.empty())
        return {};
    Points out;
    out.reserve(size_t(n));
    out.push_back(points.front());
    // n samples have n - 1 gaps between them.
    const double spacing = n > 1 ? pathLength(points) / double(n - 1) : 0;
    if (spacing > 0 && std::isfinite(spacing)) {
        // Path length walked since the last sample, carried over vertices so that spacing follows
        // the path and not its points. It stays below spacing after each segment, so a zero-length
        // segment never reaches the division by r.
        double carried = 0;
        for (size_t i = 1; i < points.size() && int(out.size()) < n; ++i) {
            QPointF prev = points[i - 1];
            const QPointF cur = points[i];
            double r = length(cur - prev);
            while (carried + r >= spacing && int(out.size()) < n) {
                const QPointF q = prev + (cur - prev) * ((spacing - carried) / r);
                out.push_back(q);
                prev = q;
                r = length(cur - q);
                carried = 0;
            }
            carried += r;
        }
    }
    // Fills up when the path has no length or rounding lost the last sample, so the result has
    // exactly n points.
    while (int(out.size()) < n)
        out.push_back(points.back());
    // Rounding can leave the last emitted sample a hair before the end; the end is the end.
    if (n > 1)
        out.back() = points.back();
    return out;
}

int smoothingRadius(double spacing, double tolerance)
{
    if (!(spacing > 0))
        return 2;
    // Spacing 0.5 and tolerance 1.5 give a radius of 6. The result stays between 2 and 12, and the
    // upper bound is tested before the cast, so a huge quotient never overflows int.
    const double samples = std::ceil(2.0 * tolerance / spacing);
    if (!(samples > 2))
        return 2;
    return samples >= 12 ? 12 : int(samples);
}

Points smoothClosed(const Points& points, int k)
{
    const long n = long(points.size());
    if (n == 0 || k <= 0)
        return points;
    Points out;
    out.reserve(points.size());
    const double count = 2.0 * k + 1;
    for (long j = 0; j < n; ++j) {
        double x = 0, y = 0;
        for (long l = -k; l <= k; ++l) {
            // The double modulo brings negative indices round: with n = 10, index -2 becomes 8. It
            // also holds when k exceeds n.
            const QPointF& p = points[size_t(((j + l) % n + n) % n)];
            x += p.x();
            y += p.y();
        }
        out.emplace_back(x / count, y / count);
    }
    return out;
}

Points smoothOpen(const Points& points, int k)
{
    const long n = long(points.size());
    Points out = points;
    if (k <= 0)
        return out;
    const double count = 2.0 * k + 1;
    // The first and last k points have no full window and stay as drawn; with 2k points or fewer
    // nothing changes. Reading from points and not from out keeps smoothed values out of later
    // averages.
    for (long j = k; j < n - k; ++j) {
        double x = 0, y = 0;
        for (long l = j - k; l <= j + k; ++l) {
            x += points[size_t(l)].x();
            y += points[size_t(l)].y();
        }
        out[size_t(j)] = QPointF(x / count, y / count);
    }
    return out;
}

Points simplifyPath(const Points& points, double epsilon)
{
    if (points.size() < 3)
        return points;
    // The recursion leaves out both ends, so they are added here and below and survive any
    // epsilon.
    std::vector<size_t> kept{0};
    simplifyRange(points, 0, points.size() - 1, epsilon, kept);
    kept.push_back(points.size() - 1);
    Points out;
    out.reserve(kept.size());
    for (size_t i : kept)
        out.push_back(points[i]);
    return out;
}

Points snapEdgesToAxes(const Points& vertices, bool closed)
{
    Points v = vertices;
    const size_t n = v.size();
    if (n < 2)
        return v;
    const size_t edges = closed ? n : n - 1;
    for (size_t j = 0; j < edges; ++j) {
        // References into v: each edge sees what the edges before it moved. A level edge changes
        // only y and an upright one only x, so a right-angled corner keeps both snaps.
        QPointF& p = v[j];
        QPointF& q = v[(j + 1) % n];
        const QPointF d = q - p;
        const double alpha = std::abs(direction(d));
        double t = std::fmod(alpha, kPi / 2);
        // The angle to the nearest axis: 175 degrees leaves 85 after fmod, and the smaller of 85
        // and 5 is 5, near enough to snap.
        t = std::min(t, kPi / 2 - t);
        if (t > degrees(7))
            continue;
        if (std::abs(d.x()) > std::abs(d.y())) {
            // The mean keeps the edge's midpoint where it was.
            const double y = (p.y() + q.y()) / 2;
            p.setY(y);
            q.setY(y);
        } else {
            const double x = (p.x() + q.x()) / 2;
            p.setX(x);
            q.setX(x);
        }
    }
    return v;
}

} // namespace brivane::shapes
