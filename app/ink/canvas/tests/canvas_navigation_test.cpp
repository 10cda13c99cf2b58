// Moving the view: the viewport operations every navigation path shares, and the gesture
// tracker's pans, pinches and taps with their dead zone and time limit.

#include "app/ink/canvas/touch_gesture_tracker.h"
#include "app/ink/canvas/viewport_navigation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brivane {
namespace {

using namespace std::chrono_literals;

// A 595 x 842 page in a 611 x 858 view fits at scale 1 (16-pixel margin).
InkViewport fittedViewport()
{
    // The page size is the viewport's default, which the sizes in these tests depend on. Half the
    // margin on each side puts the page's corner at view point (8, 8).
    InkViewport v;
    resizeViewport(v, QSizeF(611, 858));
    return v;
}

// Compares with a tolerance because mapping a point to the page and back goes through a scale and
// leaves rounding errors.
void expectNear(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
}

TEST(ViewportNavigation, ZoomKeepsTheFocalPointAndStaysInRange)
{
    InkViewport v = fittedViewport();
    ASSERT_DOUBLE_EQ(v.pageFitScale(), 1.0);
    int notified = 0;
    v.addListener([&] { ++notified; });
    const QPointF focal(200, 300);
    const QPointF under = v.viewToPage(focal);
    // The last argument multiplies the current zoom: 1 * 3 is 3, the later 3 * 100 is cut to 10,
    // and 10 * 0.001 is raised to 1. Zoom and pan change together, yet listeners hear of it once.
    zoomAt(v, focal, 3);
    EXPECT_DOUBLE_EQ(v.zoom, 3);
    expectNear(v.pageToView(under), focal, "the page point stays under the focal point");
    EXPECT_EQ(notified, 1);
    zoomAt(v, focal, 100);
    EXPECT_DOUBLE_EQ(v.zoom, 10);
    zoomAt(v, focal, std::exp(-0.5));
    EXPECT_NEAR(v.zoom, 10 * 0.6065306597, 1e-6);
    zoomAt(v, focal, 0.001);
    EXPECT_DOUBLE_EQ(v.zoom, 1);
    expectNear(v.pan, QPointF(8, 8), "at zoom 1 the page is where the fit puts it");
}

TEST(ViewportNavigation, PanIsClampedAndOverscrollNeedsANeighbourAndInteraction)
{
    InkViewport v = fittedViewport();
    // At zoom 2 the page measures 1190 x 1684, larger than the view both ways, so there is room to
    // pan.
    zoomAt(v, QPointF(300, 400), 2);
    const QPointF before = v.pan;
    panBy(v, QPointF(-50, -40));
    expectNear(v.pan, before + QPointF(-50, -40), "a free pan");
    panBy(v, QPointF(5000, 0));
    EXPECT_DOUBLE_EQ(v.pan.x(), 8) << "at most 8 pixels of empty view at the left";

    panBy(v, QPointF(0, 5000));
    EXPECT_DOUBLE_EQ(v.pan.y(), 8);
    EXPECT_EQ(v.pageTurnOffset, 0) << "not interacting";
    setViewportInteracting(v, true);
    panBy(v, QPointF(0, 100));
    EXPECT_EQ(v.pageTurnOffset, 0) << "no previous page";
    v.hasPreviousPage = true;
    // The pan already rests at its upper limit of 8, so the whole 100 pixels go into the page-turn
    // offset.
    panBy(v, QPointF(0, 100));
    EXPECT_DOUBLE_EQ(v.pageTurnOffset, 100);
    EXPECT_DOUBLE_EQ(v.pan.y(), 8);
    // Pulling back first uses up the offset of 100. The rest moves the page to its lower limit and
    // stops there, as hasNextPage was not set.
    panBy(v, QPointF(0, -5000));
    EXPECT_EQ(v.pageTurnOffset, 0) << "no next page to pull towards";
}

TEST(ViewportNavigation, ResetAndResize)
{
    InkViewport v = fittedViewport();
    zoomAt(v, QPointF(100, 100), 4);
    setViewportInteracting(v, true);
    resetZoom(v);
    EXPECT_EQ(v.zoom, 1);
    EXPECT_FALSE(v.interacting);
    expectNear(v.pan, QPointF(8, 8), "centred");

    zoomAt(v, QPointF(100, 100), 3);
    const QPointF centre = v.viewCentreOnPage();
    // A new size changes the fit scale, so whoever draws at that scale hears of it.
    int notified = 0;
    const int listener = v.addListener([&] { ++notified; });
    // The view gets smaller, so the fit scale drops, while the zoom relative to that scale stays 3
    // and the pan is recomputed around the old centre.
    resizeViewport(v, QSizeF(500, 700));
    EXPECT_EQ(notified, 1);
    resizeViewport(v, QSizeF(500, 700));
    EXPECT_EQ(notified, 1);
    // The listener refers to a local that is destroyed before v, so it is detached once the
    // counting is over.
    v.removeListener(listener);
    EXPECT_DOUBLE_EQ(v.zoom, 3);
    expectNear(v.viewCentreOnPage(), centre, "the page point at the centre stays there");

    InkViewport restored;
    // The view has no size yet, so the centre and zoom can't become a pan until the resize below.
    restored.restoreView(QPointF(300, 400), 2);
    resizeViewport(restored, QSizeF(611, 858));
    EXPECT_DOUBLE_EQ(restored.zoom, 2);
    expectNear(restored.viewCentreOnPage(), QPointF(300, 400), "a waiting restore is applied");
}

struct Tap {
    int count = 0;
    QPointF position;
};

// The tracker is declared last because it is built from the viewport and its callback writes to
// taps; both must exist before it and outlive it.
class TrackerTest : public ::testing::Test {
protected:
    InkViewport viewport = fittedViewport();
    std::vector<Tap> taps;
    TouchGestureTracker tracker{viewport, [this](int count, QPointF at, std::chrono::microseconds) {
                                    taps.push_back({count, at});
                                }};
};

// The finger travels 10 pixels, then 20, which passes the dead zone and makes (320, 400) the
// baseline. The move to (270, 380) therefore pans by (-50, -20), not by the (-30, -20) from where
// the finger went down.
TEST_F(TrackerTest, OnePointerPansAfterTheDeadZone)
{
    zoomAt(viewport, QPointF(300, 400), 2);
    const QPointF start = viewport.pan;
    tracker.add(1, {300, 400}, 0us);
    tracker.move(1, {310, 400});
    EXPECT_EQ(viewport.pan, start) << "inside the 18-pixel dead zone";
    tracker.move(1, {320, 400});
    EXPECT_TRUE(tracker.active());
    EXPECT_TRUE(viewport.interacting);
    EXPECT_EQ(viewport.pan, start) << "activation takes a new baseline: no jump";
    tracker.move(1, {270, 380});
    expectNear(viewport.pan, start + QPointF(-50, -20), "then the page follows the finger");
    tracker.remove(1, 100'000us);
    EXPECT_FALSE(viewport.interacting);
    EXPECT_TRUE(taps.empty());
}

TEST_F(TrackerTest, TwoPointersPinch)
{
    // Fingers at x 200 and 300 have their centroid at 250 and a spread of 50, the distance from
    // the centroid to either finger.
    tracker.add(1, {200, 400}, 0us);
    tracker.add(2, {300, 400}, std::nullopt);
    tracker.move(1, {185, 400}); // centroid and spread change by 7.5: still in the dead zone
    EXPECT_FALSE(tracker.active());
    tracker.move(1, {160, 400}); // spread 50 -> 70: beyond it, and a new baseline
    ASSERT_TRUE(tracker.active());
    EXPECT_EQ(viewport.zoom, 1) << "activation does not zoom yet";
    const QPointF anchor = viewport.viewToPage({230, 400}); // under the new centroid
    tracker.move(2, {440, 400});                            // spread 70 -> 140: twice the zoom, centroid at 300
    EXPECT_NEAR(viewport.zoom, 2.0, 1e-9);
    expectNear(viewport.pageToView(anchor), QPointF(300, 400), "the anchor follows the centroid");
    tracker.remove(1, 50'000us);
    tracker.remove(2, 60'000us);
    EXPECT_TRUE(taps.empty()) << "a pinch is no tap";
}

TEST_F(TrackerTest, TapsCountTheMostPointersHeld)
{
    tracker.add(1, {100, 100}, 1'000'000us);
    tracker.add(2, {150, 100}, 1'010'000us);
    tracker.add(3, {200, 100}, 1'020'000us);
    tracker.remove(2, 1'100'000us);
    tracker.remove(1, 1'120'000us);
    tracker.remove(3, 1'200'000us);
    // A single tap is reported, when the last finger lifts. It counts the three held at once,
    // although they left one by one, and lasts 200 ms from the first press to the last release.
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].count, 3);
    EXPECT_EQ(taps[0].position, QPointF(100, 100)) << "where the first pointer went down";

    tracker.add(4, {100, 100}, 2'000'000us);
    tracker.remove(4, 2'300'000us);
    EXPECT_EQ(taps.size(), 2u) << "300 ms is still a tap";
}

// Four presses that fail for different reasons: held for 301 ms, moved 18 pixels and back, lifted
// without a time, and pressed without a time. The second shows that returning to the start doesn't
// make the press a tap again.
TEST_F(TrackerTest, NoTapWhenHeldTooLongMovedOrCancelled)
{
    tracker.add(1, {100, 100}, 0us);
    tracker.remove(1, 301'000us);
    tracker.add(1, {100, 100}, 0us);
    tracker.move(1, {100, 118}); // moved 18: no tap, even though it never panned far
    tracker.move(1, {100, 100});
    tracker.remove(1, 100'000us);
    tracker.add(1, {100, 100}, 0us);
    tracker.remove(1, std::nullopt);
    tracker.add(1, {100, 100}, std::nullopt);
    tracker.remove(1, 10'000us);
    EXPECT_TRUE(taps.empty());
}

TEST_F(TrackerTest, ResetEndsTheGestureWithoutATap)
{
    tracker.add(1, {100, 100}, 0us);
    tracker.move(1, {160, 100});
    ASSERT_TRUE(viewport.interacting);
    // Clears the viewport's interacting flag too, which would otherwise stay set, since the later
    // remove finds no pointer to end the gesture with.
    tracker.reset();
    EXPECT_FALSE(viewport.interacting);
    EXPECT_TRUE(tracker.isEmpty());
    tracker.remove(1, 10'000us); // unknown by now
    tracker.move(1, {0, 0});
    EXPECT_TRUE(taps.empty());
}

} // namespace
} // namespace brivane
