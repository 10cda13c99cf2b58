#pragma once

// Pans, pinches and taps made with the pointers the canvas hands over for navigation: fingers,
// and mouse or pen presses routed to move the view. One pointer pans after an 18-pixel dead
// zone; two or more pan and pinch together about their centroid, keeping the page point that
// was under it there. A gesture that never moved and ended within 300 ms is a tap, counted by
// the most pointers held at once (one-finger tap, two-finger tap, ...).
//
//   TouchGestureTracker tracker(viewport, [](int fingers, QPointF at, microseconds t) { ... });
//   tracker.add(id, position, time); tracker.move(id, position); tracker.remove(id, time);

#include "app/ink/ink_viewport.h"

#include <QHash>
#include <QPointF>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace brivane {

class TouchGestureTracker {
public:
    static constexpr double kSlop = 18; // view pixels
    static constexpr std::chrono::microseconds kTapTimeout{300'000};

    using TapHandler = std::function<void(int pointerCount, QPointF position, std::chrono::microseconds time)>;

    TouchGestureTracker(InkViewport& viewport, TapHandler onTap);

    // A pointer joins. Without a time stamp it can still end a tap, but never starts one.
    void add(int pointerId, QPointF viewPos, std::optional<std::chrono::microseconds> time);
    void move(int pointerId, QPointF viewPos);
    // A pointer leaves; without a time stamp (a cancel) the gesture is no tap.
    void remove(int pointerId, std::optional<std::chrono::microseconds> time);
    // Forgets every pointer and ends the gesture, without a tap.
    void reset();

    bool holds(int pointerId) const { return pointers_.contains(pointerId); }
    bool isEmpty() const { return pointers_.isEmpty(); }
    int pointerCount() const { return int(pointers_.size()); }
    bool active() const { return active_; }
    InkViewport& viewport() const { return viewport_; }

private:
    void takeBaseline();
    QPointF centroid() const;
    double spreadAbout(QPointF centre) const;
    void endGesture();

    InkViewport& viewport_;
    TapHandler onTap_;
    QHash<int, QPointF> pointers_;
    QHash<int, QPointF> startPositions_;
    std::vector<int> order_; // join order, so the centroid sums in a stable order
    bool active_ = false;
    QPointF startCentroid_;
    double startSpread_ = 0;
    double startZoom_ = 1;
    QPointF anchor_;
    std::chrono::microseconds startTime_{0};
    bool startTimed_ = false;
    QPointF tapPosition_;
    int maximumCount_ = 0;
    bool moved_ = false;
};

} // namespace brivane
