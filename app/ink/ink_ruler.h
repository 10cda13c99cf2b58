#pragma once

// The ruler of one editor screen: a 180 by 25 mm straight-edge laid over the page. One per
// InkToolSettings, created with it; never stored. Moving, turning and snapping it, and its
// geometry, live with the ruler tool; this is the value every layer and tool shares.

#include "app/notebook/ink_notifier.h"

#include <QPointF>

#include <optional>

namespace brivane {

class InkRuler : public InkNotifier {
public:
    static constexpr double kPointsPerMm = 72.0 / 25.4;
    static constexpr double kHalfLength = 90 * kPointsPerMm;  // 255.1181102362205
    static constexpr double kHalfWidth = 12.5 * kPointsPerMm; // 35.43307086614173

    QPointF centre{0, 0};           // page points
    double angle = 0;               // radians, from the page's x axis towards its y axis
    bool placed = false;            // put on a page yet
    std::optional<double> rawAngle; // unsnapped angle accumulated by turning
};

} // namespace brivane
