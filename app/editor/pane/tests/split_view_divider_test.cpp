// The split view's divider: the percentage texts, the clamp and the flexes of the split layout,
// and what the strip reports for drags, double clicks and assistive-technology steps.

#include "app/editor/pane/split_view_divider.h"
#include "app/editor/pane/tests/pane_fixture.h"
#include "app/ui/theme/app_theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QEnterEvent>
#include <QToolTip>

#include <vector>

namespace brivane {
namespace {

using namespace brivane::testing;

// The ratio is first held to 0..1, then rounded to a whole percent: 0.555 gives 55.5 and rounds up
// to 56%, 0.004 gives 0.4 and rounds down to 0%, and 1.04 is cut to 1 before it could read 104%.
TEST(SplitRatioTest, PercentTextIsTheClampedRatioRounded)
{
    const std::pair<double, const char*> cases[] = {
        {0.5, "50%"}, {0.555, "56%"}, {1.04, "100%"}, {1.0, "100%"}, {0.0, "0%"}, {-0.3, "0%"}, {0.004, "0%"},
    };
    for (const auto& [ratio, text] : cases) {
        SCOPED_TRACE(ratio);
        EXPECT_EQ(ratioPercentText(ratio), text);
    }
}

// The lower bound is the larger of 240 / extent and 0.2, and the upper bound mirrors it. At 1000
// px that is 0.24 to 0.76; at 2000 px 240 px would be just 0.12, so the fifth wins; at 1200 px
// both rules give 0.2. At 480 px the bounds meet at 0.5, and below that they would cross, so the
// split is even.
TEST(SplitRatioTest, ClampKeepsEachPaneTwoHundredFortyPixelsOrAFifth)
{
    struct Case {
        double extent;
        double fraction;
        double clamped;
    } cases[] = {
        {1000, 0.1, 0.24}, {1000, 0.9, 0.76}, {1000, 0.6, 0.6}, // 240 px each
        {300, 0.3, 0.5},   {300, 0.9, 0.5},                     // too small to split unevenly
        {480, 0.7, 0.5},                                        // exactly 2 x 240
        {2000, 0.1, 0.2},  {2000, 0.9, 0.8},                    // a fifth beyond 1200 px
        {1200, 0.1, 0.2},  {0, 0.9, 0.5},     {-50, 0.2, 0.5},  // no space at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.extent << " " << c.fraction);
        // Bounds such as 1 - 0.24 need not be exact in binary, hence the tolerance.
        EXPECT_NEAR(clampSplit(c.fraction, c.extent), c.clamped, 1e-12);
    }
    // NaN fails every ordered comparison, so a plain minimum and maximum could let it through into
    // the layout; it needs a case of its own.
    EXPECT_EQ(clampSplit(std::nan(""), 1000), 0.5) << "a ratio that is no number shares evenly";
}

// The first flex is rounded and the second is what remains of 1000. For 0.7555 that is 756 and
// 244; rounding 244.5 separately could give 245 and a sum of 1001.
TEST(SplitRatioTest, FlexesShareAThousand)
{
    EXPECT_EQ(splitFlexes(0.5), std::make_pair(500, 500));
    EXPECT_EQ(splitFlexes(0.24), std::make_pair(240, 760));
    EXPECT_EQ(splitFlexes(0.7555), std::make_pair(756, 244));
}

// Records what the divider reports. Dividers made in one test write to the same lists, so a test
// that uses two must clear them in between. The window is the dividers' parent and deletes them.
class SplitViewDividerTest : public PaneFixture {
protected:
    std::vector<double> drags;
    std::vector<double> steps;
    int doubleTaps = 0;

    // `axis` is the direction in which the strip is dragged, not the one in which it is long:
    // Qt::Horizontal gives an upright strip, 600 px tall, between panes that lie side by side.
    SplitViewDivider* makeDivider(Qt::Orientation axis)
    {
        auto* divider = new SplitViewDivider(axis, &window);
        if (axis == Qt::Horizontal)
            divider->setGeometry(400, 0, SplitViewDivider::kThickness, 600);
        else
            divider->setGeometry(0, 300, 800, SplitViewDivider::kThickness);
        divider->onDrag = [this](double d) { drags.push_back(d); };
        divider->onStep = [this](double s) { steps.push_back(s); };
        divider->onDoubleTap = [this] { ++doubleTaps; };
        divider->show();
        return divider;
    }
};

TEST_F(SplitViewDividerTest, IsAStripTwentyPixelsAcrossItsAxisWithTheMatchingResizeCursor)
{
    SplitViewDivider* upright = makeDivider(Qt::Horizontal);
    EXPECT_EQ(upright->width(), 20);
    EXPECT_EQ(upright->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(upright->handleRect().size(), QSizeF(4, 44));
    // The centre is taken from a QRectF because QRect::center() works in whole pixels: for a 20 px
    // width it gives 9, not 10.
    EXPECT_EQ(upright->handleRect().center(), QRectF(upright->rect()).center());

    SplitViewDivider* lying = makeDivider(Qt::Vertical);
    EXPECT_EQ(lying->height(), 20);
    EXPECT_EQ(lying->cursor().shape(), Qt::SplitVCursor);
    EXPECT_EQ(lying->handleRect().size(), QSizeF(44, 4));
}

// The first move goes 40 px down and none sideways, so it runs across the strip's axis. The
// pointer ends 4 px to the side, and that must not turn the same press into a drag.
TEST_F(SplitViewDividerTest, ADragAcrossTheAxisReportsNothing)
{
    SplitViewDivider* divider = makeDivider(Qt::Horizontal);
    press(divider, {10, 100});
    moveHeld(divider, {10, 140});
    moveHeld(divider, {14, 200}); // a little sideways later changes nothing
    release(divider, {14, 200});
    EXPECT_TRUE(drags.empty());
    EXPECT_FALSE(divider->isDragging());
}

TEST_F(SplitViewDividerTest, ADragAlongTheAxisReportsItsMovementInPixels)
{
    SplitViewDivider* divider = makeDivider(Qt::Horizontal);
    press(divider, {10, 100});
    moveHeld(divider, {40, 104});
    EXPECT_TRUE(divider->isDragging());
    moveHeld(divider, {25, 180}); // only the horizontal part counts
    release(divider, {25, 180});
    // Each report is the distance since the previous one, not since the press: 40 - 10 = 30, then
    // 25 - 40 = -15. The first includes the whole way from the press, so the divider stays under
    // the pointer.
    EXPECT_EQ(drags, (std::vector<double>{30, -15}));
    EXPECT_FALSE(divider->isDragging());

    drags.clear();
    SplitViewDivider* lying = makeDivider(Qt::Vertical);
    press(lying, {300, 10});
    moveHeld(lying, {290, -20});
    moveHeld(lying, {500, -25});
    release(lying, {500, -25});
    // Here the vertical part counts: -20 - 10 = -30, then -25 - (-20) = -5. The 210 px sideways in
    // the second move are ignored.
    EXPECT_EQ(drags, (std::vector<double>{-30, -5}));
}

TEST_F(SplitViewDividerTest, DoubleClickReportsEvenWhenTheRatioIsAlreadyEven)
{
    SplitViewDivider* divider = makeDivider(Qt::Horizontal);
    divider->setRatio(0.5);
    press(divider, {10, 100});
    release(divider, {10, 100});
    // Qt sends a double click in place of the second press, so the sequence is press, release,
    // double click, release.
    sendMouse(divider, QEvent::MouseButtonDblClick, {10, 100}, Qt::LeftButton, Qt::LeftButton);
    release(divider, {10, 100});
    EXPECT_EQ(doubleTaps, 1);
    EXPECT_TRUE(drags.empty());
}

TEST_F(SplitViewDividerTest, HandleWidensAndTakesTheAccentWhileActiveAndReturnsAfterACancelledDrag)
{
    SplitViewDivider* divider = makeDivider(Qt::Horizontal);
    const AppPalette& palette = appPaletteOf(divider);
    EXPECT_EQ(divider->handleThickness(), 4);
    EXPECT_EQ(divider->handleColor(), palette.controlMuted);

    press(divider, {10, 100});
    moveHeld(divider, {30, 100});
    ASSERT_TRUE(divider->isActive());
    // The thickness is awaited, as it need not have reached 6 right after the move, while the
    // active state must be there at once.
    EXPECT_TRUE(spinUntil([&] { return divider->handleThickness() == 6; }));
    EXPECT_EQ(divider->handleColor(), palette.accent);

    // Ends the drag without a release event, so the handle must not depend on one to become thin
    // again.
    divider->cancelDrag();
    EXPECT_FALSE(divider->isDragging());
    EXPECT_TRUE(spinUntil([&] { return divider->handleThickness() == 4; }));

    // Hovering alone makes it active too.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), divider->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(divider, &enter);
    EXPECT_TRUE(divider->isHovered());
    EXPECT_TRUE(spinUntil([&] { return divider->handleThickness() == 6; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(divider, &leave);
    EXPECT_FALSE(divider->isActive());
}

TEST_F(SplitViewDividerTest, AccessibilityNodeCarriesTheLabelTheValueAndFivePercentSteps)
{
    SplitViewDivider* divider = makeDivider(Qt::Horizontal);
    divider->setRatio(0.98);
    EXPECT_EQ(divider->label(), "Drag to give one notebook more space");
    EXPECT_EQ(divider->valueText(), "98%");
    // The announced neighbours are clamped like the value: 0.98 + 0.05 reads 100%, not 103%, and
    // 0.02 - 0.05 reads 0%.
    EXPECT_EQ(divider->increasedValueText(), "100%");
    EXPECT_EQ(divider->decreasedValueText(), "93%");
    divider->setRatio(0.02);
    EXPECT_EQ(divider->decreasedValueText(), "0%");

    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(divider);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), "Drag to give one notebook more space");
    EXPECT_EQ(node->text(QAccessible::Value), "2%");
    QAccessibleActionInterface* actions = node->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    // A step is reported as a signed difference and is not cut at the ends: at a ratio of 0.02 the
    // decrease still reports the full -0.05. Clamping is left to whoever receives it.
    EXPECT_EQ(steps, (std::vector<double>{0.05, -0.05}));
}

TEST_F(SplitViewDividerTest, TooltipFollowsAfterThePointerRestsSevenHundredMilliseconds)
{
    SplitViewDivider* divider = makeDivider(Qt::Horizontal);
    // The tooltip is shared by the whole application, so one left from an earlier test would spoil
    // the check that none shows yet.
    QToolTip::hideText();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), divider->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(divider, &enter);
    drainEvents();
    EXPECT_FALSE(QToolTip::isVisible());
    // Not before the pointer has rested the whole delay; then it shows.
    auto* delay = divider->findChild<QTimer*>(QStringLiteral("dividerTooltipTimer"));
    // The test finds the timer by its object name and fires it by hand, which spares the real
    // wait. Renaming the timer in the divider breaks this test.
    ASSERT_NE(delay, nullptr);
    EXPECT_TRUE(delay->isActive());
    EXPECT_EQ(delay->interval(), 700);
    ASSERT_TRUE(fireTimer(*delay));
    EXPECT_TRUE(spinUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "Drag to give one notebook more space");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(divider, &leave);
    EXPECT_TRUE(spinUntil([] { return !QToolTip::isVisible(); }));
}

} // namespace
} // namespace brivane
