// The ellipse and circular-arc fits with their error measures, and the corner finders.

#include "app/ink/shapes/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane::shapes {

namespace {

constexpr double kPi = std::numbers::pi;

// The residual of a point against the ellipse, in page units along the mean radius.
double ellipseResidual(const FittedEllipse& e, QPointF p)
{
    // Negative inside the ellipse, positive outside. With half-axes 30 and 20, a ratio of 1.1
    // gives 2.5.
    return (ellipseRadiusRatio(e, p) - 1.0) * (e.a + e.b) / 2.0;
}

} // namespace

std::optional<FittedEllipse> fitEllipse(const Points& points)
{
    if (points.empty())
        return std::nullopt;
    // Works in two stages: the spread of the points gives centre, rotation and rough half-axes,
    // then least squares refines the half-axes alone. If the second stage fails, the rough ellipse
    // is returned.
    const QPointF c = centroid(points);
    const double count = double(points.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const QPointF& p : points) {
        const QPointF d = p - c;
        sxx += d.x() * d.x();
        syy += d.y() * d.y();
        sxy += d.x() * d.y();
    }
    sxx /= count;
    syy /= count;
    sxy /= count;
    // These are the variances along the long and the short axis, the eigenvalues of the 2 x 2
    // covariance matrix.
    const double m = (sxx + syy) / 2;
    const double r = std::sqrt(((sxx - syy) / 2) * ((sxx - syy) / 2) + sxy * sxy);
    const double lambda1 = m + r, lambda2 = m - r;
    // Points on a line or on one spot have no spread across it. The negated test also turns away
    // NaN.
    if (!(lambda2 > 1e-6))
        return std::nullopt;
    const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
    // Points spread evenly round a circle of radius R have variance R^2 / 2 along each axis: for R
    // = 10 that is 50, and sqrt(2 * 50) gives 10 back.
    const FittedEllipse estimate{c, std::sqrt(2 * lambda1), std::sqrt(2 * lambda2), theta};

    // Least squares for A X^2 + B Y^2 = 1 in the estimate's frame.
    double sX2 = 0, sY2 = 0, sX2Y2 = 0, sX4 = 0, sY4 = 0;
    for (const QPointF& p : points) {
        const QPointF q = rotateVector(p - c, -theta);
        const double x2 = q.x() * q.x(), y2 = q.y() * q.y();
        sX2 += x2;
        sY2 += y2;
        sX2Y2 += x2 * y2;
        sX4 += x2 * x2;
        sY4 += y2 * y2;
    }
    const double det = sX4 * sY4 - sX2Y2 * sX2Y2;
    if (!(std::abs(det) > 1e-12))
        return estimate;
    const double a = (sY4 * sX2 - sY2 * sX2Y2) / det;
    const double b = (sX4 * sY2 - sX2 * sX2Y2) / det;
    // A and B stand for 1 / a^2 and 1 / b^2, so a value of zero or less has no real half-axis.
    if (!(a > 0) || !(b > 0))
        return estimate;
    // The refined a may come out smaller than b; callers can't take a as the longer one.
    return FittedEllipse{c, 1 / std::sqrt(a), 1 / std::sqrt(b), theta};
}

double ellipseRadiusRatio(const FittedEllipse& e, QPointF p)
{
    // The ratio is 1 on the ellipse, below 1 inside and 0 at the centre. Both half-axes must be
    // nonzero.
    const QPointF q = rotateVector(p - e.centre, -e.rotation);
    return std::hypot(q.x() / e.a, q.y() / e.b);
}

double ellipseFitError(const FittedEllipse& e, const Points& points)
{
    if (points.empty())
        return 0;
    double total = 0;
    for (const QPointF& p : points) {
        const double d = length(p - e.centre);
        const double g = ellipseRadiusRatio(e, p);
        // d / g is where the ray from the centre through p meets the ellipse: for d = 12 and g =
        // 1.2 that is 10, an error of 2. At the centre d is 0 as well, so the special case avoids
        // 0 / 0.
        total += g == 0 ? d : std::abs(d - d / g);
    }
    return total / double(points.size());
}

double ellipsePerimeter(const FittedEllipse& e)
{
    const double sum = e.a + e.b;
    if (sum == 0)
        return 0;
    const double h = (e.a - e.b) * (e.a - e.b) / (sum * sum);
    // Ramanujan's approximation. For a circle h is 0 and this is exactly 2 pi r.
    return kPi * sum * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

int countEllipseBumps(const Points& points, const FittedEllipse& e, double size, double tolerance)
{
    const size_t n = points.size();
    if (n == 0)
        return 0;
    std::vector<double> residuals;
    residuals.reserve(n);
    for (const QPointF& p : points)
        residuals.push_back(ellipseResidual(e, p));
    // Starting at the lowest residual means no bump is split where the stroke begins and ends.
    const size_t start = size_t(std::min_element(residuals.begin(), residuals.end()) - residuals.begin());
    // A rise counts only above this threshold, and the next one only after a fall as large, so
    // jitter is not counted. With size 100 and tolerance 1 it is 4.5: residuals 0, 5, 3, 5 make
    // one bump, while 0, 5, 0, 5 make two.
    const double threshold = 0.035 * size + tolerance;
    bool rising = true;
    double extreme = residuals[start];
    int count = 0;
    for (size_t step = 1; step <= n; ++step) {
        const double value = residuals[(start + step) % n];
        if (rising) {
            if (value < extreme) {
                extreme = value;
            } else if (value - extreme > threshold) {
                ++count;
                extreme = value;
                rising = false;
            }
        } else {
            if (value > extreme) {
                extreme = value;
            } else if (extreme - value > threshold) {
                extreme = value;
                rising = true;
            }
        }
    }
    return count;
}

std::optional<FittedArc> fitArc(const Points& points)
{
    if (points.empty())
        return std::nullopt;
    const QPointF c0 = centroid(points);
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    for (const QPointF& p : points) {
        // Solves x^2 + y^2 + Dx + Ey + F = 0 by least squares. Coordinates relative to the
        // centroid keep the sums of powers small, which limits rounding loss for strokes far from
        // the origin.
        const double x = p.x() - c0.x(), y = p.y() - c0.y(), z = x * x + y * y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sx += x;
        sy += y;
        sxz += x * z;
        syz += y * z;
        sz += z;
    }
    const double count = double(points.size());
    // M (D, E, F) = rhs with M = [[sxx, sxy, sx], [sxy, syy, sy], [sx, sy, N]].
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double r1 = -sxz, r2 = -syz, r3 = -sz;
    const double det = det3(sxx, sxy, sx, sxy, syy, sy, sx, sy, count);
    // Points on one line, or fewer than three distinct ones, end here.
    if (!(std::abs(det) >= 1e-9)) // singular, or nearly so
        return std::nullopt;
    const double d = det3(r1, sxy, sx, r2, syy, sy, r3, sy, count) / det;
    const double e = det3(sxx, r1, sx, sxy, r2, sy, sx, r3, count) / det;
    const double f = det3(sxx, sxy, r1, sxy, syy, r2, sx, sy, r3) / det;
    // Completing the square gives centre (-D/2, -E/2) and this squared radius.
    const double r2sq = (d * d + e * e) / 4 - f;
    if (!(r2sq > 0))
        return std::nullopt;
    const QPointF centre = c0 + QPointF(-d / 2, -e / 2);

    double forward = 0, backward = 0, sweep = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        // Each step is wrapped by itself, so the sum crosses the half-turn seam without a jump and
        // can exceed a full turn.
        const double step = wrapAngle(direction(points[i] - centre) - direction(points[i - 1] - centre));
        if (step >= 0)
            forward += step;
        else
            backward += -step;
        sweep += step;
    }
    // The smaller total is the travel against the main direction. With 90 degrees forward and 10
    // back the arc stands with a sweep of 80; more than 15 back means the pen reversed.
    if (std::min(forward, backward) > degrees(15))
        return std::nullopt;
    return FittedArc{centre, std::sqrt(r2sq), direction(points.front() - centre), sweep};
}

double arcFitError(const FittedArc& arc, const Points& points)
{
    if (points.empty())
        return 0;
    double total = 0;
    // Measures against the whole circle, so points beyond the ends of the sweep are not penalised
    // for that.
    for (const QPointF& p : points)
        total += std::abs(length(p - arc.centre) - arc.radius);
    return total / double(points.size());
}

double arcLength(const FittedArc& arc)
{
    return arc.radius * std::abs(arc.sweep);
}

std::optional<Points> findClosedCorners(const Points& points, double size, double tolerance)
{
    Points v = simplifyPath(points, 0.04 * size + tolerance);
    // A last vertex this near the first stands for the same corner, so only the first is kept.
    if (v.size() >= 2 && length(v.back() - v.front()) < 0.15 * size)
        v.pop_back();
    const double shortEdge = 0.08 * size;
    bool removed = true;
    while (removed && v.size() >= 3) {
        removed = false;
        const size_t n = v.size();
        for (size_t j = 0; j < n; ++j) {
            const QPointF& prev = v[(j + n - 1) % n];
            const QPointF& next = v[(j + 1) % n];
            // Only the edge before v[j] is measured; the edge after it is measured at the next
            // vertex. One vertex goes per pass and the scan restarts, because a removal changes
            // the edges and turns of its neighbours.
            if (length(v[j] - prev) < shortEdge || turnAngle(prev, v[j], next) < degrees(25)) {
                v.erase(v.begin() + long(j));
                removed = true;
                break;
            }
        }
    }
    if (v.size() < 3)
        return std::nullopt;
    if (v.size() <= 6 || isStarOutline(v))
        return v;
    return std::nullopt;
}

bool isStarOutline(const Points& vertices)
{
    const size_t n = vertices.size();
    if (n % 2 != 0 || n < 8 || n > 12)
        return false;
    const QPointF c = centroid(vertices);
    std::vector<double> radii;
    for (const QPointF& p : vertices)
        radii.push_back(length(p - c));
    const size_t phase = radii[0] > radii[1] ? 0 : 1;
    std::vector<double> outer, inner;
    for (size_t j = 0; j < n; ++j)
        ((j % 2 == phase) ? outer : inner).push_back(radii[j]);
    const auto mean = [](const std::vector<double>& values) {
        double sum = 0;
        for (double v : values)
            sum += v;
        return sum / double(values.size());
    };
    const double mo = mean(outer), mi = mean(inner);
    // With notches this shallow the outline is closer to a regular polygon than to a star.
    if (mi >= 0.8 * mo)
        return false;
    for (double r : outer)
        if (std::abs(r - mo) > 0.2 * mo)
            return false;
    for (double r : inner)
        if (std::abs(r - mi) > 0.25 * mi)
            return false;
    // The bands above can overlap: with means of 100 and 75, an outer radius of 80 and an inner
    // one of 93 both pass, yet the notch lies farther out than the tip.
    return *std::min_element(outer.begin(), outer.end()) > *std::max_element(inner.begin(), inner.end());
}

std::optional<Points> findOpenCorners(const Points& points, double size, double tolerance)
{
    Points v = simplifyPath(points, 0.04 * size + tolerance);
    if (v.size() < 2)
        return std::nullopt;
    const double shortSegment = 0.08 * size;
    bool removed = true;
    while (removed && v.size() >= 3) {
        removed = false;
        const size_t n = v.size();
        // Short hooks at either end go first, by dropping the end point itself. The loop stops at
        // two vertices, so a short straight stroke still returns its two ends.
        if (length(v[1] - v[0]) < shortSegment) {
            v.erase(v.begin());
            removed = true;
        } else if (length(v[n - 1] - v[n - 2]) < shortSegment) {
            v.pop_back();
            removed = true;
        } else {
            for (size_t j = 1; j + 1 < n; ++j) {
                if (length(v[j] - v[j - 1]) < shortSegment || turnAngle(v[j - 1], v[j], v[j + 1]) < degrees(25)) {
                    v.erase(v.begin() + long(j));
                    removed = true;
                    break;
                }
            }
        }
    }
    if (v.size() > 7)
        return std::nullopt;
    return v;
}

bool cornersAreSharp(const Points& points, const Points& vertices, double tolerance)
{
    // The first and last vertices are ends, not corners, and are skipped.
    for (size_t j = 1; j + 1 < vertices.size(); ++j) {
        const QPointF prev = vertices[j - 1], corner = vertices[j], next = vertices[j + 1];
        const double s = std::min(length(corner - prev), length(next - corner));
        // For a shorter side of 100 and tolerance 1, ink within 30 of the corner may stray 5 from
        // the nearer edge. A rounded corner cuts across farther than that and fails.
        const double limit = 0.045 * s + 0.5 * tolerance;
        for (const QPointF& p : points) {
            if (length(p - corner) > 0.3 * s)
                continue;
            const double d = std::min(pointSegmentDistance(p, prev, corner), pointSegmentDistance(p, corner, next));
            if (d > limit)
                return false;
        }
    }
    return true;
}

} // namespace brivane::shapes
