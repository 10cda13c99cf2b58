// Page steps and the page-turn glide: the threshold, where the neighbour comes to rest, and
// the settling after a pull, with its turn, its spring-back and its cancellation.

#include "app/editor/wiring/page_turn.h"

#include "app/ink/canvas/viewport_navigation.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace brivane {
namespace {

using testing::drainEvents;
using testing::ManualAnimationClock;

TEST(PageStepTest, TargetsAreClampedIntoTheNotebook)
{
    struct Case {
        int current, delta, count, target;
    } cases[] = {{2, 1, 3, 2}, {0, -1, 3, 0}, {0, 5, 3, 2}, {1, 1, 3, 2}, {2, -5, 3, 0}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::tuple{c.current, c.delta, c.count}));
        EXPECT_EQ(stepPageTarget(c.current, c.delta, c.count), c.target);
    }
}

TEST(PageTurnThresholdTest, ASeventhOfTheViewWithinLimits)
{
    EXPECT_NEAR(pageTurnThreshold(900), 128.57, 0.005);
    EXPECT_EQ(pageTurnThreshold(300), 64);
    EXPECT_EQ(pageTurnThreshold(1400), 160);
}

TEST(PageTurnTargetTest, TheNeighbourRestsWhereItWillBeShown)
{
    struct Case {
        const char* name;
        QSizeF view;
        double zoom;
        double inset;
        QSizeF neighbour;
    } cases[] = {
        {"A4 after A4", {611, 900}, 1, 0, {595, 842}},
        {"landscape neighbour, centred", {611, 900}, 1, 0, {842, 595}},
        {"zoomed in", {611, 900}, 2.5, 0, {595, 842}},
        {"with a bottom inset", {611, 900}, 2, 120, {595, 842}},
    };
    for (const Case& c : cases) {
        for (bool forward : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (forward ? " forward" : " backward"));
            InkViewport viewport;
            viewport.setViewSize(c.view);
            viewport.bottomInset = c.inset;
            viewport.zoom = c.zoom;
            viewport.pan = viewport.clampPanOffset(QPointF(0, forward ? -1e9 : 1e9)); // at the edge pulled
            const double target = pageTurnTarget(viewport, c.neighbour, forward);

            // The neighbour as the next view will show it, laid out on its own.
            InkViewport next;
            next.setViewSize(c.view);
            next.bottomInset = c.inset;
            next.zoom = c.zoom;
            next.setPageSize(c.neighbour);
            next.jumpToPageEdge(forward);
            const double currentHeight = viewport.pageRectInView().height();
            const double neighbourHeight = next.pageRectInView().height();
            const double neighbourTop = forward ? viewport.pan.y() + target + currentHeight + 24
                                                : viewport.pan.y() + target - 24 - neighbourHeight;
            EXPECT_NEAR(neighbourTop, next.pan.y(), 1e-9);
            EXPECT_EQ(forward, target < 0);
        }
    }
}

// The glide runs on a clock the test moves, frame by frame, so every moment of it is the same on
// any machine.
class PageTurnSettlerTest : public ::testing::Test {
protected:
    ManualAnimationClock animations; // first in, last out: no glide outlives it
    InkViewport viewport;
    PageTurnSettler settler{&viewport, nullptr};
    bool neighbourExists = true;
    std::vector<bool> turns;
    QObject layoutContext; // the editor's later layout pass
    std::vector<bool> interactingAtTurn;
    int settles = 0;

    void SetUp() override
    {
        viewport.setViewSize(QSizeF(611, 900));
        viewport.pan = viewport.clampPanOffset(QPointF(0, 0));
        // The editor's viewport listener.
        viewport.addListener([this] {
            const bool wasRunning = settler.running();
            settler.settleIfNeeded(
                [this](bool) { return neighbourExists ? std::optional<QSizeF>(QSizeF(595, 842)) : std::nullopt; },
                [this](bool forward) {
                    turns.push_back(forward);
                    interactingAtTurn.push_back(viewport.interacting);
                    // The new page is laid out at its edge on a later turn of the event loop.
                    QTimer::singleShot(0, &layoutContext, [this, forward] { viewport.jumpToPageEdge(forward); });
                });
            if (!wasRunning && settler.running())
                ++settles;
        });
    }
    // A pull of `overscroll` pixels, then the finger lifts.
    void pullAndRelease(double overscroll)
    {
        setViewportInteracting(viewport, true);
        setViewportOverscroll(viewport, overscroll);
        setViewportInteracting(viewport, false);
    }
    // Runs the glide's frames, 16 ms apart, for `ms`.
    void glideFor(int ms)
    {
        for (int t = 0; t < ms; t += 16)
            animations.advanceBy(std::min(16, ms - t));
    }
    // Runs a whole glide, then the turns of the event loop after it.
    bool settledAfterAGlide()
    {
        glideFor(PageTurnSettler::kDurationMs);
        drainEvents();
        return !settler.running() && !viewport.interacting;
    }
};

TEST_F(PageTurnSettlerTest, AShortPullSpringsBack)
{
    pullAndRelease(-100);
    ASSERT_TRUE(settler.running());
    EXPECT_TRUE(viewport.interacting);
    // It glides back over its whole time instead of jumping.
    glideFor(PageTurnSettler::kDurationMs / 2);
    EXPECT_LT(viewport.pageTurnOffset, 0);
    EXPECT_GT(viewport.pageTurnOffset, -100);
    glideFor(PageTurnSettler::kDurationMs / 2 - 20);
    EXPECT_TRUE(settler.running()) << "20 ms before its end";
    EXPECT_TRUE(viewport.interacting);
    EXPECT_NE(viewport.pageTurnOffset, 0);
    ASSERT_TRUE(settledAfterAGlide());
    EXPECT_EQ(viewport.pageTurnOffset, 0);
    EXPECT_TRUE(turns.empty());
    EXPECT_EQ(settles, 1);
}

TEST_F(PageTurnSettlerTest, AFarPullTurnsToAnExistingPage)
{
    const double goal = pageTurnTarget(viewport, QSizeF(595, 842), true);
    std::vector<double> glide;
    viewport.addListener([&] {
        if (settler.running())
            glide.push_back(viewport.pageTurnOffset);
    });
    pullAndRelease(-130);
    glideFor(PageTurnSettler::kDurationMs);
    EXPECT_EQ(turns, std::vector<bool>{true});
    // Every frame moved towards the neighbour's resting place, and the last one reached it.
    ASSERT_GE(glide.size(), 3u);
    EXPECT_EQ(glide.front(), -130);
    EXPECT_TRUE(std::is_sorted(glide.begin(), glide.end(), std::greater<double>()));
    EXPECT_DOUBLE_EQ(glide.back(), goal);
    EXPECT_EQ(interactingAtTurn, std::vector<bool>{true}); // cleared only after the new page is in place
    ASSERT_TRUE(settledAfterAGlide());
    EXPECT_EQ(viewport.pageTurnOffset, 0);
    drainEvents();
    EXPECT_EQ(settles, 1); // clearing the flag started no second glide
    EXPECT_EQ(turns.size(), 1u);
}

TEST_F(PageTurnSettlerTest, BackwardTurnsAndTheLastPageSpringsBack)
{
    pullAndRelease(130);
    ASSERT_TRUE(settledAfterAGlide());
    EXPECT_EQ(turns, std::vector<bool>{false});

    neighbourExists = false; // the last page: nothing to turn to
    pullAndRelease(-130);
    ASSERT_TRUE(settledAfterAGlide());
    EXPECT_EQ(turns, std::vector<bool>{false});
    EXPECT_EQ(viewport.pageTurnOffset, 0);
}

TEST_F(PageTurnSettlerTest, NoSettlingWhileInteractingOrWithoutOverscroll)
{
    setViewportInteracting(viewport, true);
    setViewportOverscroll(viewport, -150);
    EXPECT_FALSE(settler.running());
    setViewportOverscroll(viewport, 0);
    setViewportInteracting(viewport, false);
    EXPECT_FALSE(settler.running());
    EXPECT_EQ(settles, 0);
}

TEST_F(PageTurnSettlerTest, CancelStopsWhereItIs)
{
    pullAndRelease(-150);
    glideFor(PageTurnSettler::kDurationMs / 2);
    ASSERT_LT(viewport.pageTurnOffset, -160) << "on its way to the next page";
    settler.cancel();
    const double stopped = viewport.pageTurnOffset;
    EXPECT_FALSE(settler.running());
    glideFor(PageTurnSettler::kDurationMs); // past where the glide would have ended
    drainEvents();
    EXPECT_EQ(viewport.pageTurnOffset, stopped);
    EXPECT_TRUE(turns.empty());
    EXPECT_TRUE(viewport.interacting); // no further change at all
}

TEST(PageTurnSettlerLifetimeTest, DestroyedDuringAGlideChangesNothingMore)
{
    ManualAnimationClock animations;
    InkViewport viewport;
    viewport.setViewSize(QSizeF(611, 900));
    bool turned = false;
    {
        PageTurnSettler settler(&viewport, nullptr);
        setViewportOverscroll(viewport, -140);
        settler.settleIfNeeded([](bool) { return std::optional<QSizeF>(QSizeF(595, 842)); },
                               [&](bool) { turned = true; });
        ASSERT_TRUE(settler.running());
        animations.advanceBy(50);
        ASSERT_LT(viewport.pageTurnOffset, -140) << "under way";
    }
    const double left = viewport.pageTurnOffset;
    animations.advanceBy(PageTurnSettler::kDurationMs); // past where the glide would have ended
    drainEvents();
    EXPECT_EQ(viewport.pageTurnOffset, left);
    EXPECT_FALSE(turned);
}

} // namespace
} // namespace brivane
