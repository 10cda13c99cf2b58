/*
 * Turns a pen stroke into a clean shape by trying fits in a fixed order and rebuilding the
 * winner's points. The points are cleaned and measured first, then the stroke is judged closed or
 * open, and that choice is final. A closed loop ends as some shape, at worst a smoothed outline,
 * while an open stroke passes the arrow, line and polyline or arc tests and may match none.
 * Candidates compete by mean error as a fraction of the stroke's size, and builders snap the
 * winner's angles and space points about 2 units apart. Nothing is kept between calls.
 */
#include "app/ink/shapes/shape_recognition.h"

#include "app/ink/shapes/polygon_shapes.h"
#include "app/ink/shapes/shape_geometry.h"
#include "app/ink/shapes/shape_recognition_stages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace brivane {

QString inkShapeKindName(InkShapeKind kind)
{
    switch (kind) {
    case InkShapeKind::freeform:
        return QStringLiteral("InkShapeKind.freeform");
    case InkShapeKind::line:
        return QStringLiteral("InkShapeKind.line");
    case InkShapeKind::polyline:
        return QStringLiteral("InkShapeKind.polyline");
    case InkShapeKind::arc:
        return QStringLiteral("InkShapeKind.arc");
    case InkShapeKind::circle:
        return QStringLiteral("InkShapeKind.circle");
    case InkShapeKind::ellipse:
        return QStringLiteral("InkShapeKind.ellipse");
    case InkShapeKind::triangle:
        return QStringLiteral("InkShapeKind.triangle");
    case InkShapeKind::square:
        return QStringLiteral("InkShapeKind.square");
    case InkShapeKind::rectangle:
        return QStringLiteral("InkShapeKind.rectangle");
    case InkShapeKind::star:
        return QStringLiteral("InkShapeKind.star");
    case InkShapeKind::polygon:
        return QStringLiteral("InkShapeKind.polygon");
    case InkShapeKind::arrow:
        return QStringLiteral("InkShapeKind.arrow");
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return QString();
}

std::optional<RecognizedShape> recognizeShape(const std::vector<QPointF>& input, double tolerance)
{
    using namespace shapes;
    // Pen input is always finite; anything else is refused rather than fed to loops that
    // count pieces and wrap angles.
    for (const QPointF& p : input)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return std::nullopt;
    // A zero, negative or non-finite tolerance counts as 0, which leaves only the size-relative
    // part of each limit and turns the end-hook merge off.
    const double tau = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0;

    Points points = dropNearDuplicates(input);
    if (points.size() < 2)
        return std::nullopt;
    const double size = boundingDiagonal(points);
    // The negated comparison also refuses a NaN size, and the second test catches finite
    // coordinates so far apart that the diagonal overflows.
    if (!(size >= 8) || !std::isfinite(size))
        return std::nullopt;
    points = collapseEndHook(points, size, tau);
    // The merge can swallow the whole stroke: (0,0), (10,0), (5,0) with tolerance 2 has every
    // point within 5 of the last, so one point remains.
    if (points.size() < 2)
        return std::nullopt;
    if (std::optional<Points> closed = detectClosedLoop(points, size))
        return recognizeClosedShape(*closed, size, tau);
    // The arrow goes before the line because a short barb can lie inside the line's band, and the
    // stroke would then lose its head.
    if (std::optional<RecognizedShape> arrow = recognizeArrow(points, tau))
        return arrow;
    std::optional<RecognizedShape> line = recognizeLine(points, tau);
    std::optional<RecognizedShape> open = recognizeOpenPath(points, size, tau);
    // The line's band and straightness tests also pass arcs of up to about 100 degrees; a
    // stroke that bows enough to be an acceptable arc was drawn as one.
    if (line && !(open && open->kind == InkShapeKind::arc))
        return line;
    return open;
}

namespace shapes {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double dot(QPointF u, QPointF v)
{
    return u.x() * v.x() + u.y() * v.y();
}

// With u of length 1, cross gives the signed distance off the line along u, and dot the position
// along it; recognizeLine uses both that way.
double cross(QPointF u, QPointF v)
{
    return u.x() * v.y() - u.y() * v.x();
}

// The angle snapped to the nearest multiple of step when it lies within limit of it.
double snapAngle(double angle, double step, double limit)
{
    // With a step of 45 and a limit of 7 degrees, 50 becomes 45, but 53 is 8 away and comes back
    // unchanged, bit for bit.
    const double nearest = std::round(angle / step) * step;
    return std::abs(angle - nearest) <= limit ? nearest : angle;
}

// Needs at least one point, since it repeats the first one at the end.
Points closedLoop(const Points& points)
{
    Points loop = points;
    loop.push_back(points.front());
    return loop;
}

// Half-open: `from` is included, `to` is not, and both must lie within the list.
Points slice(const Points& points, size_t from, size_t to)
{
    return Points(points.begin() + long(from), points.begin() + long(to));
}

void append(Points& out, const Points& piece)
{
    out.insert(out.end(), piece.begin(), piece.end());
}

} // namespace

Points dropNearDuplicates(const Points& points)
{
    Points kept;
    kept.reserve(points.size());
    for (const QPointF& p : points) {
        if (kept.empty()) {
            kept.push_back(p);
            continue;
        }
        const QPointF d = p - kept.back();
        // Compares squares, so 1e-6 stands for 0.001. Measuring from the last kept point lets slow
        // movement add up: in steps of 0.0004 every third point is kept.
        if (dot(d, d) > 1e-6)
            kept.push_back(p);
    }
    return kept;
}

Points collapseEndHook(const Points& points, double size, double tolerance)
{
    // The cap at half the size keeps a large tolerance from reaching across a small stroke.
    const double r = std::min(3 * tolerance, 0.5 * size);
    if (!(r > 0) || points.size() < 2)
        return points;
    const QPointF last = points.back();
    size_t first = points.size() - 1; // the first index of the run, the last point included
    // Walks back only while points stay within r, so an earlier part of the stroke that merely
    // passes near the end is not merged.
    while (first > 0 && length(points[first - 1] - last) <= r)
        --first;
    if (first == points.size() - 1)
        return points;
    Points out(points.begin(), points.begin() + long(first));
    out.push_back(centroid(slice(points, first, points.size())));
    return out;
}

std::optional<Points> detectClosedLoop(const Points& points, double size)
{
    if (points.empty())
        return std::nullopt;
    const QPointF start = points.front();
    // Ends closer than a fifth of the size make the whole stroke the loop; the remaining gap is
    // left for the callers to close.
    if (length(points.back() - start) < 0.2 * size)
        return points;
    const std::vector<double> lengths = cumulativeLengths(points);
    const double total = lengths.back();
    std::optional<size_t> nearest;
    double best = 0.2 * size;
    for (size_t i = 1; i < points.size(); ++i) {
        // Points in the first 60 % of the length are ignored, otherwise those just after the start
        // would be the nearest.
        if (lengths[i] < 0.6 * total)
            continue;
        const double d = length(points[i] - start);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // With a length of 100, a nearest return at 70 leaves a tail of 30 and is cut there; one at 62
    // leaves 38 and the stroke counts as open.
    if (!nearest || total - lengths[*nearest] > 0.35 * total)
        return std::nullopt;
    return slice(points, 0, *nearest + 1);
}

RecognizedShape recognizeClosedShape(const Points& points, double size, double tolerance)
{
    const Points samples = resampleByLength(points, 96);

    const std::optional<FittedEllipse> ellipse = fitEllipse(samples);
    // A missing fit gets an infinite error, so it can't win a comparison below.
    const double ellipseError = ellipse ? ellipseFitError(*ellipse, samples) / size : kInfinity;

    const std::optional<Points> corners = findClosedCorners(samples, size, tolerance);
    const double polygonError = corners ? meanDistanceToPolygon(samples, *corners, true) / size : kInfinity;

    // The drawn outline's length with the pen's jitter smoothed away.
    const Points loop = closedLoop(points);
    // 193 points over the closed loop make 192 equal pieces; the last point repeats the first and
    // is dropped, because smoothClosed works on a ring.
    Points ring = resampleByLength(loop, 193);
    ring.pop_back();
    ring = smoothClosed(ring, smoothingRadius(pathLength(loop) / 192, tolerance));
    const double outline = pathLength(closedLoop(ring));

    // The error alone can't reject an outline traced twice, as its points still lie on the
    // ellipse; the length limit does. The bump count turns away drawn polygons.
    const bool ellipseAcceptable = ellipse && ellipseError <= 0.045 + tolerance / size &&
        outline <= 1.1 * ellipsePerimeter(*ellipse) && countEllipseBumps(samples, *ellipse, size, tolerance) <= 3;
    const bool polygonCandidate =
        corners && polygonError <= tolerance / size + 0.035 && outline <= 1.1 * closedPerimeter(*corners);

    // Up to four corners need only the smaller error, more corners less than half the ellipse's,
    // since many-cornered polygons come close to an ellipse anyway. With an ellipse error of 0.03,
    // a quad at 0.02 wins, but a hexagon must be below 0.015.
    if (polygonCandidate &&
        (!ellipseAcceptable || (corners->size() <= 4 && polygonError < ellipseError) ||
         polygonError < ellipseError / 2))
        return buildPolygonShape(*corners);
    if (ellipseAcceptable)
        return buildEllipseShape(*ellipse);
    return buildFreeformShape(points);
}

std::optional<RecognizedShape> recognizeArrow(const Points& points, double tolerance)
{
    if (points.size() < 3)
        return std::nullopt;
    // The tip is the point farthest from the start. If that is the last point, nothing was drawn
    // back from it and there is no barb.
    const QPointF a = points.front();
    size_t tip = 0;
    double reach = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const double d = length(points[i] - a);
        if (d > reach) {
            reach = d;
            tip = i;
        }
    }
    if (reach < 8 || tip == points.size() - 1)
        return std::nullopt;
    const QPointF tipPoint = points[tip];
    for (size_t i = 0; i < tip; ++i)
        if (pointSegmentDistance(points[i], a, tipPoint) > 0.1 * reach + tolerance)
            return std::nullopt;

    // The barb ends at the point farthest from the tip; whatever follows it doesn't affect the
    // result.
    size_t barbEnd = tip + 1;
    double barbLength = -1;
    for (size_t i = tip + 1; i < points.size(); ++i) {
        const double d = length(points[i] - tipPoint);
        if (d > barbLength) {
            barbLength = d;
            barbEnd = i;
        }
    }
    if (barbLength < std::max(0.06 * reach, 4 * tolerance) || barbLength > 0.6 * reach)
        return std::nullopt;
    // Two directions can differ by up to a full turn: 170 and -170 degrees give 340, folded to the
    // real 20.
    double spread = std::abs(direction(points[barbEnd] - tipPoint) - direction(a - tipPoint));
    if (spread > kPi)
        spread = 2 * kPi - spread;
    if (spread < degrees(12) || spread > degrees(80))
        return std::nullopt;

    const double theta = snapAngle(direction(tipPoint - a), kPi / 4, degrees(7));
    const QPointF q = a + reach * QPointF(std::cos(theta), std::sin(theta));
    // The drawn barb sets the head's size within limits: for a reach of 100, a barb of 6 is drawn
    // as 10 and one of 60 as 35.
    const double h = std::clamp(barbLength, 0.1 * reach, 0.35 * reach);
    const double back1 = theta + kPi - degrees(28), back2 = theta + kPi + degrees(28);
    const QPointF b1 = q + h * QPointF(std::cos(back1), std::sin(back1));
    const QPointF b2 = q + h * QPointF(std::cos(back2), std::sin(back2));

    // One unbroken path: shaft, first barb out and back, second barb. Each piece omits its end
    // because the next begins there; only the last includes it.
    Points out = interpolateSegment(a, q);
    append(out, interpolateSegment(q, b1));
    append(out, interpolateSegment(b1, q));
    append(out, interpolateSegment(q, b2, true));
    return RecognizedShape{InkShapeKind::arrow, std::move(out)};
}

std::optional<RecognizedShape> recognizeLine(const Points& points, double tolerance)
{
    if (points.size() < 2)
        return std::nullopt;
    const Points samples = resampleByLength(points, 33);
    // The fit uses samples 4 to 28 of 33, so a hook at either end can't tilt the line.
    const Points middle = slice(samples, 4, 29);
    const QPointF c = centroid(middle);
    double sxx = 0, syy = 0, sxy = 0;
    for (const QPointF& p : middle) {
        const QPointF d = p - c;
        sxx += d.x() * d.x();
        syy += d.y() * d.y();
        sxy += d.x() * d.y();
    }
    // Main axis of the scatter around c. Level points give 0; upright ones have sxx - syy below
    // zero and give 90 degrees.
    const double phi = 0.5 * std::atan2(2 * sxy, sxx - syy);
    QPointF u(std::cos(phi), std::sin(phi));
    // The axis has no sense of direction, so it is turned to run the way the stroke was drawn.
    if (dot(points.back() - points.front(), u) < 0)
        u = -u;
    const auto project = [&](QPointF p) { return c + u * dot(p - c, u); };
    const QPointF from = project(points.front()), to = project(points.back());
    const double span = length(to - from);
    if (span < 8)
        return std::nullopt;

    const double band = 0.1 * span + tolerance;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The four samples at each end get twice the band: for a span of 100 and a tolerance of 1,
        // 22 instead of 11.
        const double limit = (i < 4 || i >= 29) ? 2 * band : band;
        if (std::abs(cross(samples[i] - c, u)) > limit)
            return std::nullopt;
    }

    // The band can't see a stroke that goes back and forth inside it, but its length can.
    // Smoothing first keeps jitter from counting, and the ends are left out again.
    const Points even = resampleByLength(points, 96);
    const Points smooth = smoothOpen(even, smoothingRadius(pathLength(even) / 95, tolerance));
    const Points inner = slice(smooth, 10, 86);
    if (pathLength(inner) > 1.1 * length(inner.back() - inner.front()))
        return std::nullopt;
    return buildLineShape(from, to);
}

std::optional<RecognizedShape> recognizeOpenPath(const Points& points, double size, double tolerance)
{
    if (points.size() < 2)
        return std::nullopt;
    const Points samples = resampleByLength(points, 96);
    const double smoothLength = pathLength(smoothOpen(samples, smoothingRadius(pathLength(samples) / 95, tolerance)));

    const std::optional<Points> vertices = findOpenCorners(samples, size, tolerance);
    const double polylineError = vertices ? meanDistanceToPolygon(samples, *vertices, false) / size : kInfinity;
    const bool polylineAcceptable = vertices && polylineError <= 0.035 + tolerance / size &&
        smoothLength <= 1.1 * pathLength(*vertices) && cornersAreSharp(samples, *vertices, tolerance);

    const std::optional<FittedArc> arc = fitArc(samples);
    const double arcError = arc ? arcFitError(*arc, samples) / size : kInfinity;
    // Below 30 degrees of sweep a stroke is too flat to call an arc, and above 330 it is nearly a
    // full circle.
    const bool arcAcceptable = arc && arcError <= tolerance / size + 0.03 && std::abs(arc->sweep) >= degrees(30) &&
        std::abs(arc->sweep) <= degrees(330) && smoothLength <= 1.1 * arcLength(*arc);

    // Same preference as for closed strokes: up to four vertices need the smaller error, more need
    // less than half the arc's.
    if (polylineAcceptable &&
        (!arcAcceptable || (vertices->size() <= 4 && polylineError < arcError) || polylineError < arcError / 2)) {
        const Points snapped = snapEdgesToAxes(*vertices, false);
        if (snapped.size() == 2)
            return buildLineShape(snapped[0], snapped[1]);
        Points out;
        for (size_t j = 0; j + 1 < snapped.size(); ++j)
            append(out, interpolateSegment(snapped[j], snapped[j + 1]));
        // The pieces leave out their end points, so the last vertex is added here.
        out.push_back(snapped.back());
        return RecognizedShape{InkShapeKind::polyline, std::move(out)};
    }
    if (arcAcceptable)
        return buildArcShape(*arc);
    return std::nullopt;
}

RecognizedShape buildEllipseShape(const FittedEllipse& ellipse)
{
    FittedEllipse e = ellipse;
    InkShapeKind kind = InkShapeKind::ellipse;
    // Axes of 100 and 86 give 0.86 and become a circle of radius 93; 100 and 80 stay an ellipse.
    if (std::min(e.a, e.b) / std::max(e.a, e.b) >= 0.85) {
        kind = InkShapeKind::circle;
        e.a = e.b = (e.a + e.b) / 2;
        e.rotation = 0;
    } else {
        e.rotation = snapAngle(e.rotation, kPi / 2, degrees(8));
    }
    const int n = std::max(48, int(std::ceil(ellipsePerimeter(e) / 2)));
    const double cr = std::cos(e.rotation), sr = std::sin(e.rotation);
    Points out;
    out.reserve(size_t(n) + 1);
    for (int j = 0; j <= n; ++j) {
        const double t = j * 2 * kPi / n;
        const double x = e.a * std::cos(t), y = e.b * std::sin(t);
        out.emplace_back(e.centre.x() + x * cr - y * sr, e.centre.y() + x * sr + y * cr);
    }
    // The cosine and sine of a full turn are rounded, so the first point is copied to close the
    // outline exactly.
    out.back() = out.front();
    return {kind, std::move(out)};
}

RecognizedShape buildFreeformShape(const Points& points)
{
    const Points loop = closedLoop(points);
    const int n = std::max(24, int(std::ceil(pathLength(loop) / 2)));
    Points ring = resampleByLength(loop, n + 1);
    ring.pop_back();
    // The radius grows with the ring: 150 points give 1, 300 give 2, and from about 313 it stays
    // at 3.
    const int k = std::clamp(int(std::lround(n * 0.008)), 1, 3);
    ring = smoothClosed(smoothClosed(ring, k), k);
    ring.push_back(ring.front());
    return {InkShapeKind::freeform, std::move(ring)};
}

RecognizedShape buildLineShape(QPointF from, QPointF to)
{
    const double theta = direction(to - from);
    const double snapped = snapAngle(theta, kPi / 4, degrees(7));
    // An unsnapped angle comes back identical, so the exact comparison holds and the end point
    // keeps its value without rounding.
    if (snapped != theta)
        to = from + length(to - from) * QPointF(std::cos(snapped), std::sin(snapped));
    return {InkShapeKind::line, interpolateSegment(from, to, true)};
}

RecognizedShape buildArcShape(const FittedArc& arc)
{
    const double sweep = snapAngle(arc.sweep, kPi / 2, degrees(8));
    const double start = snapAngle(arc.start, kPi / 2, degrees(8));
    // A quarter circle of radius 50 is about 78.5 long and gets 40 pieces. The count uses the
    // sweep's size; its sign still sets the drawing direction below.
    const int n = std::max(8, int(std::ceil(std::abs(sweep) * arc.radius / 2)));
    Points out;
    out.reserve(size_t(n) + 1);
    for (int j = 0; j <= n; ++j) {
        const double angle = start + j * sweep / n;
        out.push_back(arc.centre + arc.radius * QPointF(std::cos(angle), std::sin(angle)));
    }
    return {InkShapeKind::arc, std::move(out)};
}

} // namespace shapes

} // namespace brivane
