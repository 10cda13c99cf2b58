// Moving through the welcome tour: dragging with the mouse, scrolling sideways, the slide of
// the next button, and reduced motion, which jumps without a slide.

#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_clock.h"
#include "app/onboarding/welcome_screen.h"
#include "app/shell/app_root.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/art/feature_demo.h"
#include "app/ui/swipe_pager.h"
#include "platform/router/router_view.h"
#include "platform/testing/test_support.h"

#include <QAbstractButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

struct Tour {
    FakeStore fake;
    std::unique_ptr<AppScope> scope;
    // The pager measures drags on this clock, which only drag() moves.
    std::shared_ptr<qint64> nowMs = std::make_shared<qint64>(0);

    explicit Tour(bool reducedMotion)
    {
        setAnimationsDisabled(reducedMotion);
        StartupValues values;
        values.ageBand = AgeBand::adult;
        values.inputSetup = InputSetup::pen;
        scope = scopeFor(values, fake.store);
        scope->resize(1100, 800);
        scope->mountRoot();
        scope->show();
        drainEvents();
        if (welcome())
            pager()->setClock([now = nowMs] { return *now; });
    }
    ~Tour() { setAnimationsDisabled(std::nullopt); }
    WelcomeScreen* welcome()
    {
        return qobject_cast<WelcomeScreen*>(static_cast<AppRoot*>(scope->root())->routerView()->currentPage());
    }
    SwipePager* pager() { return welcome()->pager(); }
    // The widget under the middle of the page shown now: the drag starts on it, as a student's would.
    QWidget* target()
    {
        QWidget* page = pager()->page(pager()->currentIndex());
        QWidget* under = page->childAt(page->rect().center());
        return under ? under : page;
    }
    bool settled() { return !pager()->isAnimating(); }

    // Presses on the page shown, moves `dx` sideways in 8 steps 5 ms apart and lets go;
    // `pauseMs` passes before letting go (a pause is no flick).
    void drag(int dx, int pauseMs = 0)
    {
        QWidget* widget = target();
        // Through the window, so the events find their widget the way the platform's do.
        QWindow* window = widget->window()->windowHandle();
        const QPoint from = widget->mapTo(widget->window(), widget->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            *nowMs += 5;
            QTest::mouseMove(window, from + QPoint(dx * i / steps, 0), 5);
        }
        *nowMs += pauseMs;
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(dx, 0), pauseMs);
    }
};

void scrollSideways(QWidget* widget, int pixels, Qt::ScrollPhase phase)
{
    const QPointF at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(pixels, 0), QPoint(pixels, 0), Qt::NoButton, Qt::NoModifier,
                      phase, false);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(WelcomeSwipe, DragFarEnoughChangesThePageAShortOneSlidesBack)
{
    Tour tour(false);
    ASSERT_NE(tour.welcome(), nullptr);
    const int width = tour.pager()->width();
    ASSERT_GT(width, 300);

    tour.drag(-width * 2 / 5);
    EXPECT_EQ(tour.welcome()->currentIndex(), 1) << "dragged to the left: the next page";
    ASSERT_TRUE(spinUntil([&] { return tour.settled(); }));
    EXPECT_DOUBLE_EQ(tour.pager()->position(), 1.0);
    EXPECT_EQ(tour.welcome()->findChild<QWidget*>(QStringLiteral("welcome-dots"))->accessibleName(), u"Page 2 of 11");

    tour.drag(-width / 10, 150);
    ASSERT_TRUE(spinUntil([&] { return tour.settled(); }));
    EXPECT_EQ(tour.welcome()->currentIndex(), 1) << "a short, slow drag goes back";
    EXPECT_DOUBLE_EQ(tour.pager()->position(), 1.0);

    tour.drag(width * 2 / 5);
    ASSERT_TRUE(spinUntil([&] { return tour.settled(); }));
    EXPECT_EQ(tour.welcome()->currentIndex(), 0) << "dragged to the right: back a page";
    tour.drag(width * 2 / 5);
    ASSERT_TRUE(spinUntil([&] { return tour.settled(); }));
    EXPECT_EQ(tour.welcome()->currentIndex(), 0) << "nothing before the first page";
    EXPECT_DOUBLE_EQ(tour.pager()->position(), 0.0);
}

TEST(WelcomeSwipe, QuickFlickAndSidewaysScrollingChangeThePage)
{
    Tour tour(false);
    ASSERT_NE(tour.welcome(), nullptr);
    const int width = tour.pager()->width();

    tour.drag(-width / 12);
    EXPECT_EQ(tour.welcome()->currentIndex(), 1) << "a quick flick is enough";
    ASSERT_TRUE(spinUntil([&] { return tour.settled(); }));

    // Trackpad: the row follows the fingers and settles on the page it points at.
    for (int i = 0; i < 6; ++i)
        scrollSideways(tour.pager(), -width / 15, i == 0 ? Qt::ScrollBegin : Qt::ScrollUpdate);
    EXPECT_GT(tour.pager()->position(), 1.2);
    EXPECT_LT(tour.pager()->position(), 2.0);
    scrollSideways(tour.pager(), 0, Qt::ScrollEnd);
    EXPECT_EQ(tour.welcome()->currentIndex(), 2);
    ASSERT_TRUE(spinUntil([&] { return tour.settled(); }));
    EXPECT_DOUBLE_EQ(tour.pager()->position(), 2.0);

    // Without an end phase, a pause ends the gesture.
    scrollSideways(tour.pager(), width / 20, Qt::NoScrollPhase);
    EXPECT_TRUE(spinUntil([&] { return tour.settled() && tour.pager()->position() == 2.0; }))
        << "a small scroll slides back";
    EXPECT_EQ(tour.welcome()->currentIndex(), 2);

    // Up and down scrolling is left to the page.
    const QPointF at = tour.pager()->rect().center();
    QWheelEvent vertical(at, tour.pager()->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(tour.pager(), &vertical);
    EXPECT_FALSE(vertical.isAccepted());
    EXPECT_EQ(tour.welcome()->currentIndex(), 2);
}

TEST(WelcomeSwipe, NextSlidesAndReducedMotionJumps)
{
    {
        Tour tour(false);
        ASSERT_NE(tour.welcome(), nullptr);
        tour.scope->root()->findChild<QAbstractButton*>(QStringLiteral("welcome-next"))->click();
        EXPECT_EQ(tour.welcome()->currentIndex(), 1) << "the index changes at once";
        EXPECT_TRUE(tour.pager()->isAnimating());
        EXPECT_LT(tour.pager()->position(), 1.0);
        ASSERT_TRUE(spinUntil([&] { return tour.settled(); }));
        EXPECT_DOUBLE_EQ(tour.pager()->position(), 1.0);
    }
    {
        Tour tour(true);
        ASSERT_NE(tour.welcome(), nullptr);
        tour.welcome()->next();
        EXPECT_FALSE(tour.pager()->isAnimating()) << "reduced motion: no slide";
        EXPECT_DOUBLE_EQ(tour.pager()->position(), 1.0);
        // Only the page in sight is shown, so the others' demos rest.
        EXPECT_FALSE(tour.pager()->page(0)->isVisible());
        EXPECT_TRUE(tour.pager()->page(1)->isVisible());
        EXPECT_FALSE(tour.pager()->page(2)->isVisible());

        tour.drag(-tour.pager()->width() / 2);
        EXPECT_EQ(tour.welcome()->currentIndex(), 2);
        EXPECT_FALSE(tour.pager()->isAnimating());
        EXPECT_DOUBLE_EQ(tour.pager()->position(), 2.0) << "a swipe lands at once too";

        tour.welcome()->setCurrentIndex(tour.welcome()->pageCount() - 1);
        auto* skip = tour.scope->root()->findChild<QAbstractButton*>(QStringLiteral("welcome-skip"));
        EXPECT_FALSE(skip->isEnabled()) << "no skip on the last page";
        EXPECT_TRUE(skip->isVisibleTo(tour.welcome())) << "faded out, but keeping its place";
    }
}
