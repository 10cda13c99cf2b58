/*
 * Evaluates timing curves given as x and y Beziers over a shared parameter: transform() finds the
 * parameter that yields x, then returns the height there. easingCurve() hands the same control
 * points to Qt.
 */
#include "app/ui/art/easing.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// One coordinate of the curve; the end points are 0 and 1, so the term for the first one drops
// out.
double bezier(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

} // namespace

double CubicEasing::transform(double x) const
{
    // Also catches NaN, which becomes 0.
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    // Newton steps from x itself, then bisection if they wander off: the horizontal coordinate
    // rises monotonically for control points inside 0..1, so the solution is unique.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(m_x1, m_x2, s) - x;
        if (std::abs(error) < 1e-12)
            return bezier(m_y1, m_y2, s);
        const double slope = bezierSlope(m_x1, m_x2, s);
        // A nearly flat slope would make the Newton step huge, so bisection takes over.
        if (std::abs(slope) < 1e-9)
            break;
        s -= error / slope;
        if (s < 0 || s > 1)
            break;
    }
    double lo = 0, hi = 1;
    s = x;
    // Sixty halvings narrow the interval to about 1e-18, so the loop needs no failure case.
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        const double value = bezier(m_x1, m_x2, s);
        if (std::abs(value - x) < 1e-12)
            break;
        (value < x ? lo : hi) = s;
    }
    return bezier(m_y1, m_y2, s);
}

QEasingCurve CubicEasing::easingCurve() const
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2), QPointF(1.0, 1.0));
    return curve;
}

} // namespace brivane
