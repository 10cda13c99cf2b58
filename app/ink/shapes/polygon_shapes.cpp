/*
 * Turns the corners of a closed stroke into a clean outline, choosing the kind by corner count
 * first and by evenness after that. Quads with right angles go through a fitted rectangle and
 * perhaps a square; other shapes are made regular if they nearly are, and otherwise only have
 * near-level or near-upright edges snapped. Whatever the branch, the result ends in
 * densifyClosedPolygon. Page y grows downward, so an angle of -90 degrees points up and positive
 * angles run clockwise on screen.
 */
#include "app/ink/shapes/polygon_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane::shapes {

namespace {

constexpr double kPi = std::numbers::pi;

// The signed angle the corners turn through around c, summed over the closed outline.
double windingSum(const Points& corners, QPointF c)
{
    // A square gives four steps of 90 degrees, one full turn; a five-pointed star drawn as one
    // crossing line gives five steps of 144 degrees, two full turns. The sign tells the drawing
    // direction.
    const size_t n = corners.size();
    double total = 0;
    for (size_t j = 0; j < n; ++j)
        total += wrapAngle(direction(corners[(j + 1) % n] - c) - direction(corners[j] - c));
    return total;
}

// The angle of the form base + m * step nearest to angle.
double nearestOnGrid(double angle, double base, double step)
{
    // For angle 100, base -90 and step 90 degrees, 190 / 90 rounds to 2 and the result is 90.
    return base + step * std::round((angle - base) / step);
}

double turnAt(const Points& corners, size_t j)
{
    const size_t n = corners.size();
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at corner 0.
    return turnAngle(corners[(j + n - 1) % n], corners[j], corners[(j + 1) % n]);
}

} // namespace

RecognizedShape buildPolygonShape(const Points& corners)
{
    const size_t n = corners.size();
    // Eight or more corners are taken as a star without a check here; findClosedCorners lets that
    // many through only if isStarOutline agreed.
    if (n >= 8)
        return {InkShapeKind::star, densifyClosedPolygon(regularizeStar(corners))};
    if (n == 4 && isRightAngledQuad(corners)) {
        Points r = fitRectangle(corners);
        const double s1 = length(r[1] - r[0]), s2 = length(r[2] - r[1]);
        // Sides of 100 and 90 differ by 10, within 12 % of the longer, and become a square of side
        // 95; 100 and 85 differ by 15 and stay a rectangle.
        if (std::abs(s1 - s2) <= 0.12 * std::max(s1, s2))
            return {InkShapeKind::square, densifyClosedPolygon(makeSquare(r))};
        return {InkShapeKind::rectangle, densifyClosedPolygon(r)};
    }
    std::optional<Points> regular = regularizePolygon(corners);
    const Points outline = regular ? *regular : snapEdgesToAxes(corners, true);
    return {n == 3 ? InkShapeKind::triangle : InkShapeKind::polygon, densifyClosedPolygon(outline)};
}

bool isRightAngledQuad(const Points& corners)
{
    if (corners.size() != 4)
        return false;
    // Turns carry no sign, so both drawing directions pass. A side of length zero has turn 0 and
    // fails.
    for (size_t j = 0; j < 4; ++j)
        if (std::abs(turnAt(corners, j) - kPi / 2) > degrees(20))
            return false;
    return true;
}

Points fitRectangle(const Points& corners)
{
    if (corners.size() != 4)
        return corners;
    // The sides of a rectangle differ by quarter turns, which become full turns once multiplied by
    // 4, so all four sides vote for one angle. Sides at 10, 100, 190 and 280 degrees all map to
    // 40, and a quarter of that is 10. Weighting by length keeps short, shaky sides from tilting
    // the result.
    double sinSum = 0, cosSum = 0;
    for (size_t j = 0; j < 4; ++j) {
        const QPointF side = corners[(j + 1) % 4] - corners[j];
        const double alpha = direction(side), l = length(side);
        sinSum += l * std::sin(4 * alpha);
        cosSum += l * std::cos(4 * alpha);
    }
    double theta = std::atan2(sinSum, cosSum) / 4;
    if (std::abs(theta) <= degrees(7))
        theta = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (size_t j = 0; j < 4; ++j) {
        // The rotation is about the page origin, not the centre; turning the box corners back by
        // the same theta restores their place.
        const QPointF p = rotateVector(corners[j], -theta);
        if (j == 0 || p.x() < minX)
            minX = p.x();
        if (j == 0 || p.x() > maxX)
            maxX = p.x();
        if (j == 0 || p.y() < minY)
            minY = p.y();
        if (j == 0 || p.y() > maxY)
            maxY = p.y();
    }
    return {rotateVector({minX, minY}, theta), rotateVector({maxX, minY}, theta), rotateVector({maxX, maxY}, theta),
            rotateVector({minX, maxY}, theta)};
}

Points makeSquare(const Points& rectangle)
{
    if (rectangle.size() < 3)
        return rectangle;
    const QPointF c = centroid(rectangle);
    const double phi = direction(rectangle[1] - rectangle[0]);
    // Half of the mean side, hence the 4: sides of 100 and 90 give 47.5.
    const double h = (length(rectangle[1] - rectangle[0]) + length(rectangle[2] - rectangle[1])) / 4;
    Points out;
    for (QPointF corner : {QPointF(-h, -h), QPointF(h, -h), QPointF(h, h), QPointF(-h, h)})
        out.push_back(c + rotateVector(corner, phi));
    return out;
}

std::optional<Points> regularizePolygon(const Points& corners)
{
    const size_t n = corners.size();
    if (n < 3)
        return std::nullopt;

    double meanSide = 0;
    std::vector<double> sides;
    for (size_t j = 0; j < n; ++j) {
        sides.push_back(length(corners[(j + 1) % n] - corners[j]));
        meanSide += sides.back();
    }
    meanSide /= double(n);
    // One side more than 15 % off the mean is enough to refuse.
    for (double s : sides)
        if (std::abs(s - meanSide) > 0.15 * meanSide)
            return std::nullopt;

    double meanTurn = 0;
    std::vector<double> turns;
    for (size_t j = 0; j < n; ++j) {
        turns.push_back(turnAt(corners, j));
        meanTurn += turns.back();
    }
    meanTurn /= double(n);
    for (double t : turns)
        if (std::abs(t - meanTurn) > degrees(12))
            return std::nullopt;

    const QPointF c = centroid(corners);
    double radius = 0;
    for (const QPointF& p : corners)
        radius += length(p - c);
    radius /= double(n);

    // k counts the full turns around the centre: 1 for a pentagon, 2 for a pentagram, negative
    // when drawn the other way. It must share no factor with n: six corners with k = 2 would run
    // twice over a triangle. Corners all on one spot give k = 0 and are refused too.
    const double step = 2 * kPi / double(n);
    const long k = std::lround((windingSum(corners, c) / double(n)) / step);
    if (k == 0 || greatestCommonDivisor(std::abs(k), long(n)) != 1)
        return std::nullopt;

    // Upright when nearly so: a corner pointing straight up, else a side lying flat on top.
    double u = direction(corners[0] - c);
    for (double reference : {-kPi / 2, kPi / double(n) - kPi / 2}) {
        const double w = nearestOnGrid(u, reference, step);
        if (std::abs(u - w) <= degrees(8)) {
            u = w;
            break;
        }
    }

    Points out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Stepping by k keeps the drawn order and direction, so a pentagram visits every second
        // corner position.
        const double angle = double(k) * double(i) * step + u;
        out.push_back(c + radius * QPointF(std::cos(angle), std::sin(angle)));
    }
    return out;
}

Points regularizeStar(const Points& corners)
{
    const size_t n = corners.size();
    if (n < 2)
        return corners;
    const QPointF c = centroid(corners);
    std::vector<double> radii;
    for (const QPointF& p : corners)
        radii.push_back(length(p - c));
    // Outer and inner corners alternate, so the farther of the first two fixes which is which; f
    // is the first outer one.
    const size_t f = radii[0] > radii[1] ? 0 : 1;
    double outer = 0, inner = 0;
    // For j = 0 and f = 1 the remainder is -1, so the test is against 0 rather than 1. The count n
    // must be even for the two means to be right.
    for (size_t j = 0; j < n; ++j)
        ((long(j) - long(f)) % 2 == 0 ? outer : inner) += radii[j];
    outer /= double(n / 2);
    inner /= double(n / 2);

    const double d = windingSum(corners, c) >= 0 ? 2 : -2;
    double o = direction(corners[f] - c);
    // The grid step is the angle between two tips, 72 degrees for ten corners, so it is a tip and
    // not a notch that comes to point up.
    const double upright = nearestOnGrid(o, -kPi / 2, 4 * kPi / double(n));
    if (std::abs(o - upright) <= degrees(8))
        o = upright;

    Points out;
    out.reserve(n);
    for (size_t v = 0; v < n; ++v) {
        const long offset = long(v) - long(f);
        const double r = offset % 2 == 0 ? outer : inner;
        const double angle = o + d * (kPi / double(n)) * double(offset);
        out.push_back(c + r * QPointF(std::cos(angle), std::sin(angle)));
    }
    return out;
}

Points densifyClosedPolygon(const Points& corners)
{
    Points out;
    const size_t n = corners.size();
    for (size_t j = 0; j < n; ++j) {
        const Points piece = interpolateSegment(corners[j], corners[(j + 1) % n]);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    // Repeating the first corner itself closes the outline exactly.
    if (n > 0)
        out.push_back(corners.front());
    return out;
}

long greatestCommonDivisor(long a, long b)
{
    while (b != 0) {
        // The remainder is lifted to zero or above when a is negative. For (2, 6) the pairs run
        // (6, 2), (2, 0) and give 2; a second argument of 0 gives back a.
        long r = a % b;
        if (r < 0)
            r += b < 0 ? -b : b;
        a = b;
        b = r;
    }
    return a;
}

} // namespace brivane::shapes
