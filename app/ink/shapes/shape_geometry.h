#pragma once

// Geometry the shape recogniser judges strokes by: arc-length resampling, smoothing, path
// simplification, ellipse and circular-arc fits with their error measures, and the corner
// finders for closed and open strokes. Every function is pure: it returns new lists and never
// changes what it is given. Page units, y down; angles in radians.

#include <QPointF>

#include <optional>
#include <vector>

namespace brivane::shapes {

using Points = std::vector<QPointF>;

// An ellipse: `a` is the semi-axis along `rotation`, `b` the one across it (not necessarily
// the shorter one).
struct FittedEllipse {
    QPointF centre;
    double a = 0;
    double b = 0;
    double rotation = 0;
};

// A circular arc: `start` is the direction from the centre to the first point, `sweep` the
// signed angle swept to the last point (positive: increasing angle).
struct FittedArc {
    QPointF centre;
    double radius = 0;
    double start = 0;
    double sweep = 0;
};

// Radians from degrees, exact to double precision.
constexpr double degrees(double d)
{
    return d * 3.14159265358979323846 / 180.0;
}

// Puts an angle difference into (-pi, pi].
double wrapAngle(double angle);
// atan2 of the vector, in (-pi, pi].
double direction(QPointF v);
double length(QPointF v);

// Measures and primitives.
double pathLength(const Points& points);
std::vector<double> cumulativeLengths(const Points& points);
double boundingDiagonal(const Points& points);
QPointF centroid(const Points& points);
double closedPerimeter(const Points& vertices);
// Angle between q - p and r - q: 0 straight on, pi straight back; 0 for a zero-length leg.
double turnAngle(QPointF p, QPointF q, QPointF r);
double pointSegmentDistance(QPointF p, QPointF a, QPointF b);
QPointF rotateVector(QPointF v, double angle);
// p to q in ceil(|q - p| / 2) equal pieces (at least one); q itself only with includeEnd.
Points interpolateSegment(QPointF p, QPointF q, bool includeEnd = false);
double meanDistanceToPolygon(const Points& points, const Points& vertices, bool closed);

// Resampling, smoothing, simplification.
// Exactly n points evenly spaced along the polyline, from its first to its last point.
Points resampleByLength(const Points& points, int n);
// Smoother radius: the samples in two screen pixels, 2 to 12.
int smoothingRadius(double spacing, double tolerance);
Points smoothClosed(const Points& points, int k);
// Leaves the first k and the last k points where they are.
Points smoothOpen(const Points& points, int k);
Points simplifyPath(const Points& points, double epsilon);
// Makes edges within 7 degrees of an axis exactly horizontal or vertical, in edge order.
Points snapEdgesToAxes(const Points& vertices, bool closed);

// Ellipse fit and its measures.
std::optional<FittedEllipse> fitEllipse(const Points& points);
// 1 on the ellipse, below 1 inside, above 1 outside.
double ellipseRadiusRatio(const FittedEllipse& e, QPointF p);
// Mean distance from the points to the ellipse along the rays from its centre.
double ellipseFitError(const FittedEllipse& e, const Points& points);
double ellipsePerimeter(const FittedEllipse& e);
// How often the outline swells away from the ellipse (a drawn polygon: once per corner).
int countEllipseBumps(const Points& points, const FittedEllipse& e, double size, double tolerance);

// Circular-arc fit and its measures; no arc when the stroke goes back on itself.
std::optional<FittedArc> fitArc(const Points& points);
double arcFitError(const FittedArc& arc, const Points& points);
double arcLength(const FittedArc& arc);

// Corner finders. Closed: 3 to 6 corners, or the 8, 10 or 12 corners of a star outline.
std::optional<Points> findClosedCorners(const Points& points, double size, double tolerance);
bool isStarOutline(const Points& vertices);
// Open: 2 to 7 vertices.
std::optional<Points> findOpenCorners(const Points& points, double size, double tolerance);
// False when the stroke rounds any inner vertex of the polyline off.
bool cornersAreSharp(const Points& points, const Points& vertices, double tolerance);

} // namespace brivane::shapes
