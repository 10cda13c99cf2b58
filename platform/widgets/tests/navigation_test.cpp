/*
 * Drives a rail and a bar of five destinations with simulated mouse clicks and keys, then compares
 * button state, geometry and the destinationSelected signal with what a user should see. Control
 * runs both ways: the test sets the current index and the buttons follow, while a click or key
 * comes back only as a signal carrying the index. The focus and geometry tests show their window
 * first, because key focus and laid-out positions depend on it.
 */
#include "platform/widgets/navigation.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace brivane {
namespace {

using Form = NavigationDestinationButton::Form;

// The tests address these by position, 0 to 4, so reordering them breaks checks such as the
// "Lectures" tooltip expected at index 3.
QList<NavigationDestination> sections()
{
    return {{QString(QChar(0xE0F5)), QStringLiteral("Home")},
            {QString(QChar(0xE05F)), QStringLiteral("Notebooks")},
            {QString(QChar(0xE2B9)), QStringLiteral("Planner")},
            {QString(QChar(0xE118)), QStringLiteral("Lectures")},
            {QString(QChar(0xE412)), QStringLiteral("Study")}};
}

// A button counts only when isSelected() and isChecked() agree, so one that updates just one of
// the two reads as false. The list is as long as count(), so comparing it also checks how many
// buttons there are.
std::vector<bool> selectedFlags(const NavigationView& view)
{
    std::vector<bool> flags;
    for (int i = 0; i < view.count(); ++i)
        flags.push_back(view.destinationButton(i)->isSelected() && view.destinationButton(i)->isChecked());
    return flags;
}

TEST(NavigationRailTest, ShowsTheCurrentIndexAndReportsEveryTap)
{
    QWidget window;
    auto* rail = new NavigationRail(&window);
    rail->setDestinations(sections());
    rail->setCurrentIndex(2);
    window.resize(400, 600);
    // The window has no layout, so the rail gets its geometry by hand; the clicks below aim at the
    // centre of each button and need real positions.
    rail->setGeometry(0, 0, rail->sizeHint().width(), 600);
    window.show();
    EXPECT_EQ(selectedFlags(*rail), (std::vector<bool>{false, false, true, false, false}));

    QSignalSpy selected(rail, &NavigationView::destinationSelected);
    QTest::mouseClick(rail->destinationButton(4), Qt::LeftButton);
    QTest::mouseClick(rail->destinationButton(2), Qt::LeftButton); // the current one too
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 4);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 2);
    // The owner decides; a tap alone does not move the selection.
    EXPECT_EQ(rail->currentIndex(), 2);
    // Clicking the button that is already current must not uncheck it, even though the click was
    // reported.
    EXPECT_TRUE(rail->destinationButton(2)->isChecked());

    rail->setCurrentIndex(4);
    EXPECT_EQ(selectedFlags(*rail), (std::vector<bool>{false, false, false, false, true}));
    // With five destinations the valid indexes are 0 to 4. An index of 9 is not clamped and does
    // not keep the old 4; it leaves nothing current.
    rail->setCurrentIndex(9);
    EXPECT_EQ(rail->currentIndex(), -1);
}

TEST(NavigationRailTest, CompactIconOnlyAndExpandedForms)
{
    NavigationRail rail;
    rail.setDestinations(sections());
    EXPECT_EQ(rail.mode(), NavigationRail::Mode::compact);
    EXPECT_EQ(rail.sizeHint().width(), NavigationRail::kCompactWidth);
    EXPECT_EQ(rail.destinationButton(0)->form(), Form::railTile);
    // Kept while the labels are still visible, so that the icon-only form below can be shown to be
    // shorter.
    const int tileHeight = rail.destinationButton(0)->sizeHint().height();

    rail.setLabelsVisible(false);
    EXPECT_EQ(rail.destinationButton(3)->form(), Form::railIcon);
    EXPECT_LT(rail.destinationButton(3)->sizeHint().height(), tileHeight);
    EXPECT_EQ(rail.destinationButton(3)->toolTip(), "Lectures"); // the label stays reachable

    rail.setMode(NavigationRail::Mode::expanded);
    EXPECT_EQ(rail.destinationButton(0)->form(), Form::expandedRow);
    EXPECT_EQ(rail.destinationButton(0)->sizeHint().height(), 50);
    EXPECT_GT(rail.sizeHint().width(), NavigationRail::kCompactWidth);
}

TEST(NavigationRailTest, ArrowKeysMoveTheFocusAndEnterSelects)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* rail = new NavigationRail;
    layout->addWidget(rail);
    rail->setDestinations(sections());
    window.resize(200, 600);
    window.show();
    window.activateWindow();
    // Qt gives key focus only inside an active window, so without this wait the hasFocus() check
    // could fail for reasons unrelated to the rail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy selected(rail, &NavigationView::destinationSelected);
    rail->destinationButton(0)->setFocus();
    QTest::keyClick(rail->destinationButton(0), Qt::Key_Down);
    EXPECT_TRUE(rail->destinationButton(1)->hasFocus());
    QTest::keyClick(rail->destinationButton(1), Qt::Key_Down);
    // Two Down presses went from 0 to 2 without a signal, so Return gives the first and only one,
    // with index 2.
    QTest::keyClick(rail->destinationButton(2), Qt::Key_Return);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
    QTest::keyClick(rail->destinationButton(2), Qt::Key_Up);
    QTest::keyClick(rail->destinationButton(1), Qt::Key_Space);
    EXPECT_EQ(selected.last().at(0).toInt(), 1);
}

TEST(NavigationBarTest, GivesEveryDestinationAnEqualShare)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the bar spans the full 500 pixels of the window, which the exact widths
    // below rely on.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto* bar = new NavigationBar;
    layout->addWidget(bar);
    bar->setDestinations(sections());
    bar->setCurrentIndex(0);
    window.resize(500, 400);
    window.show();
    testing::drainEvents();
    for (int i = 0; i < bar->count(); ++i) {
        // 500 pixels shared by five destinations give 100 each, so the buttons start at 0, 100,
        // 200, 300 and 400.
        EXPECT_EQ(bar->destinationButton(i)->width(), 100) << i;
        EXPECT_EQ(bar->destinationButton(i)->x(), 100 * i) << i;
        EXPECT_EQ(bar->destinationButton(i)->form(), Form::barItem);
    }
    QSignalSpy selected(bar, &NavigationView::destinationSelected);
    bar->destinationButton(0)->setFocus();
    QTest::keyClick(bar->destinationButton(0), Qt::Key_Right);
    // Key_Enter is the keypad key; the rail test covers Key_Return.
    QTest::keyClick(bar->destinationButton(1), Qt::Key_Enter);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
}

} // namespace
} // namespace brivane
