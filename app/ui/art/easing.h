#pragma once

// Timing curves of the animations: cubic Bezier curves from (0, 0) to (1, 1) with two control
// points, evaluated by solving for the curve parameter whose horizontal coordinate is x. The
// app's named curves live here, for painters (transform) and for Qt animations (easingCurve).

#include <QEasingCurve>

namespace brivane {

class CubicEasing {
public:
    constexpr CubicEasing(double x1, double y1, double x2, double y2)
        : m_x1(x1)
        , m_y1(y1)
        , m_x2(x2)
        , m_y2(y2)
    {
    }

    // The curve's height at x; x is clamped to 0..1, and 0 and 1 map to exactly 0 and 1.
    double transform(double x) const;
    // The same curve as a Qt easing curve, for QVariantAnimation and friends.
    QEasingCurve easingCurve() const;

private:
    double m_x1, m_y1, m_x2, m_y2;
};

// The ease-in-out curve (0.42, 0, 0.58, 1) of the feature demos.
inline constexpr CubicEasing kEaseInOut{0.42, 0.0, 0.58, 1.0};
// The ease-in-out cubic curve (0.645, 0.045, 0.355, 1) of the turning book pages.
inline constexpr CubicEasing kEaseInOutCubic{0.645, 0.045, 0.355, 1.0};
// The ease-out cubic curve (0.215, 0.61, 0.355, 1) of slides, glides and toasts coming to rest.
inline constexpr CubicEasing kEaseOutCubic{0.215, 0.61, 0.355, 1.0};

} // namespace brivane
