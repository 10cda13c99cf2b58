/*
 * Turns touch points into panning, zooming and taps on a viewport. The first add() opens a
 * gesture, move() drives it once the fingers leave the dead zone, and removing the last finger
 * closes it and may report a tap. Movement is measured from a baseline that is retaken whenever
 * the set of fingers changes.
 */
#include "app/ink/canvas/touch_gesture_tracker.h"

#include "app/ink/canvas/viewport_navigation.h"

#include <QLineF>

#include <cmath>

namespace brivane {

TouchGestureTracker::TouchGestureTracker(InkViewport& viewport, TapHandler onTap)
    : viewport_(viewport)
    , onTap_(std::move(onTap))
{
}

void TouchGestureTracker::add(int pointerId, QPointF viewPos, std::optional<std::chrono::microseconds> time)
{
    // No pointers down marks a new gesture. Without a start time it can never become a tap.
    if (pointers_.isEmpty()) {
        startTime_ = time.value_or(std::chrono::microseconds{0});
        startTimed_ = time.has_value();
        tapPosition_ = viewPos;
        maximumCount_ = 0;
        moved_ = false;
        startPositions_.clear();
        order_.clear();
    }
    if (!pointers_.contains(pointerId))
        order_.push_back(pointerId);
    pointers_.insert(pointerId, viewPos);
    startPositions_.insert(pointerId, viewPos);
    maximumCount_ = std::max(maximumCount_, int(pointers_.size()));
    // A new finger shifts the centroid; a fresh baseline keeps that from moving the page.
    takeBaseline();
}

void TouchGestureTracker::move(int pointerId, QPointF viewPos)
{
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end())
        return;
    *it = viewPos;
    // Stays set, so a finger that wanders off and returns is no tap.
    if (QLineF(startPositions_.value(pointerId), viewPos).length() >= kSlop)
        moved_ = true;
    const QPointF centre = centroid();
    const double spread = spreadAbout(centre);
    if (active_) {
        // With spreads of 50 then 100, a zoom of 1.5 becomes 3. One finger has no spread and only
        // pans.
        const double zoom = startSpread_ > 0 ? startZoom_ * spread / startSpread_ : startZoom_;
        zoomAnchored(viewport_, anchor_, centre, zoom);
        return;
    }
    if (QLineF(startCentroid_, centre).length() >= kSlop || std::abs(spread - startSpread_) >= kSlop) {
        active_ = true;
        setViewportInteracting(viewport_, true);
        takeBaseline(); // from here on, so the page does not jump by the dead zone
    }
}

void TouchGestureTracker::remove(int pointerId, std::optional<std::chrono::microseconds> time)
{
    if (!pointers_.contains(pointerId))
        return;
    pointers_.remove(pointerId);
    std::erase(order_, pointerId);
    if (!pointers_.isEmpty()) {
        takeBaseline();
        return;
    }
    // The tap is decided before endGesture() clears active_.
    const bool tap = !active_ && !moved_ && time && startTimed_ && *time - startTime_ <= kTapTimeout;
    const int count = maximumCount_;
    const QPointF position = tapPosition_;
    endGesture();
    if (tap && onTap_)
        onTap_(count, position, *time);
}

// Abandons the gesture without reporting a tap.
void TouchGestureTracker::reset()
{
    pointers_.clear();
    startPositions_.clear();
    order_.clear();
    endGesture();
}

void TouchGestureTracker::takeBaseline()
{
    startCentroid_ = centroid();
    startSpread_ = spreadAbout(startCentroid_);
    startZoom_ = viewport_.zoom;
    anchor_ = viewport_.viewToPage(startCentroid_);
}

QPointF TouchGestureTracker::centroid() const
{
    if (order_.empty())
        return {};
    QPointF sum;
    for (int id : order_)
        sum += pointers_.value(id);
    return sum / double(order_.size());
}

// Mean distance to the centre: two fingers 100 apart give 50.
double TouchGestureTracker::spreadAbout(QPointF centre) const
{
    if (order_.size() < 2)
        return 0;
    double sum = 0;
    for (int id : order_)
        sum += QLineF(centre, pointers_.value(id)).length();
    return sum / double(order_.size());
}

void TouchGestureTracker::endGesture()
{
    // Interaction is switched off only if it was switched on, keeping the calls paired.
    if (!active_)
        return;
    active_ = false;
    setViewportInteracting(viewport_, false);
}

} // namespace brivane
