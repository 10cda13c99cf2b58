/*
 * Exercises chips, alone and in groups, and segmented buttons through simulated clicks and keys,
 * reading the result from both the selection and the signals. Helpers build a shown window holding
 * three items, indexed 0 to 2, and each test picks the selection mode. Signal counts matter as
 * much as the final state, since they show that an action which changes nothing also reports
 * nothing. Long presses are triggered by firing the chip's own timer between a press and its
 * release.
 */
#include "platform/widgets/chips.h"
#include "platform/widgets/segmented_buttons.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace brivane {
namespace {

using Indexes = QList<int>;

// The group becomes a child of the window, which deletes it, so the pointer is good only while the
// caller's window lives.
ChipGroup* makeGroup(QWidget& window, ChipGroup::Mode mode)
{
    auto* group = new ChipGroup(mode, &window);
    for (const char* label : {"Pen", "Highlighter", "Eraser"})
        group->addChip(QString::fromLatin1(label));
    // No layout manages the window, so the group needs a size of its own before its chips can be
    // clicked.
    group->resize(400, 80);
    window.resize(420, 100);
    window.show();
    return group;
}

TEST(ChipGroupTest, ChoiceKeepsExactlyOneAndReportsOnlyChanges)
{
    QWidget window;
    ChipGroup* group = makeGroup(window, ChipGroup::Mode::choice);
    group->setCurrentIndex(0);
    QSignalSpy current(group, &ChipGroup::currentChanged);
    QSignalSpy selection(group, &ChipGroup::selectionChanged);
    EXPECT_EQ(current.count(), 0); // programmatic selection is silent

    QTest::mouseClick(group->chip(2), Qt::LeftButton);
    // Choosing chip 2 also drops chip 0, so the list holds one index and not {0, 2}.
    EXPECT_EQ(group->selectedIndexes(), Indexes({2}));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
    EXPECT_EQ(selection.at(0).at(0).value<Indexes>(), Indexes({2}));

    // Tapping the chosen chip again keeps the choice and says nothing.
    QTest::mouseClick(group->chip(2), Qt::LeftButton);
    EXPECT_EQ(group->currentIndex(), 2);
    EXPECT_EQ(current.count(), 1);

    // Once an empty choice is allowed, the same tap that was ignored above clears the choice, and
    // currentChanged carries -1 for it.
    group->setAllowEmptyChoice(true);
    QTest::mouseClick(group->chip(2), Qt::LeftButton);
    EXPECT_EQ(group->currentIndex(), -1);
    EXPECT_EQ(current.last().at(0).toInt(), -1);
}

TEST(ChipGroupTest, FilterTogglesEachChipAndWorksFromTheKeyboard)
{
    QWidget window;
    ChipGroup* group = makeGroup(window, ChipGroup::Mode::filter);
    QSignalSpy selection(group, &ChipGroup::selectionChanged);
    QTest::mouseClick(group->chip(0), Qt::LeftButton);
    QTest::mouseClick(group->chip(2), Qt::LeftButton);
    EXPECT_EQ(group->selectedIndexes(), Indexes({0, 2}));
    group->chip(0)->setFocus();
    QTest::keyClick(group->chip(0), Qt::Key_Space);
    EXPECT_EQ(group->selectedIndexes(), Indexes({2}));
    // Two clicks and one Space make three changes, each reported once with the whole selection and
    // not just the chip that flipped.
    ASSERT_EQ(selection.count(), 3);
    EXPECT_EQ(selection.last().at(0).value<Indexes>(), Indexes({2}));
}

// The timer that ends a press held long enough, fired by the tests instead of waiting for it.
QTimer* longPressTimer(ChipButton* chip)
{
    // The lookup goes by object name, so the name must stay equal to the one the chip gives its
    // timer. With no match findChild() returns null, and the callers dereference the result.
    return chip->findChild<QTimer*>(QStringLiteral("chipLongPressTimer"));
}

TEST(ChipGroupTest, LongPressIsReportedInsteadOfAClick)
{
    QWidget window;
    ChipGroup* group = makeGroup(window, ChipGroup::Mode::filter);
    QSignalSpy longPressed(group, &ChipGroup::chipLongPressed);
    QSignalSpy selection(group, &ChipGroup::selectionChanged);
    ChipButton* chip = group->chip(1);
    QTest::mousePress(chip, Qt::LeftButton);
    EXPECT_EQ(longPressed.count(), 0);
    // The timer runs only while the button is held, so it has to be fired after the press and
    // before the release. The long press is reported at that moment and does not wait for the
    // release.
    ASSERT_TRUE(testing::fireTimer(*longPressTimer(chip))); // held long enough
    EXPECT_EQ(longPressed.count(), 1);
    QTest::mouseRelease(chip, Qt::LeftButton);
    EXPECT_EQ(longPressed.at(0).at(0).toInt(), 1);
    // The release that ends a long press must not toggle the filter chip, so the selection stays
    // empty and silent.
    EXPECT_EQ(selection.count(), 0);
    EXPECT_TRUE(group->selectedIndexes().isEmpty());
}

TEST(ChipButtonTest, OwnerDecidesTheStateAndAHeldPressIsNoClick)
{
    QWidget window;
    auto* chip = new ChipButton(QStringLiteral("Exams"), &window);
    chip->resize(chip->sizeHint());
    window.show();
    QSignalSpy clicks(chip, &QAbstractButton::clicked);
    QSignalSpy holds(chip, &ChipButton::longPressed);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(chip->isChecked()) << "on its own a chip flips with each click";

    chip->setAutoToggle(false);
    QTest::mouseClick(chip, Qt::LeftButton);
    // Turning off the automatic toggle silences nothing: both clicks are still reported, so that
    // an owner can act on them.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(chip->isChecked()) << "with the owner deciding, a click leaves the state alone";

    QTest::mousePress(chip, Qt::LeftButton);
    ASSERT_TRUE(testing::fireTimer(*longPressTimer(chip)));
    EXPECT_EQ(holds.count(), 1);
    QTest::mouseRelease(chip, Qt::LeftButton);
    EXPECT_FALSE(longPressTimer(chip)->isActive());
    EXPECT_EQ(clicks.count(), 2) << "the held press is not a click";
    // The owner's own setChecked() still works while clicks no longer change the state.
    chip->setChecked(false);
    EXPECT_FALSE(chip->isChecked());
}

// As with the chips, the window owns the result. Each segment is given a label and an empty second
// value.
SegmentedButtons* makeSegments(QWidget& window, SegmentedButtons::Mode mode)
{
    auto* segments = new SegmentedButtons(mode, &window);
    segments->setSegments(
        {{QStringLiteral("Fountain"), {}}, {QStringLiteral("Ballpoint"), {}}, {QStringLiteral("Marker"), {}}});
    segments->resize(360, 40);
    window.resize(400, 60);
    window.show();
    return segments;
}

// A chip with a colour dot shows that colour before its label and asks for the room it takes.
TEST(ChipButtonTest, ADotShowsItsColourBeforeTheLabel)
{
    QWidget window;
    auto* plain = new ChipButton(QStringLiteral("Calculus 1"), &window);
    // Both chips carry the same label, so any difference in width or pixels comes from the dot
    // alone.
    auto* dotted = new ChipButton(QStringLiteral("Calculus 1"), &window);
    const QColor teal(0xFF00897B);
    dotted->setDotColor(teal);
    EXPECT_GT(dotted->sizeHint().width(), plain->sizeHint().width());
    dotted->resize(dotted->sizeHint());
    plain->resize(plain->sizeHint());
    window.show();
    // Counts only pixels that are exactly teal, which leaves out the blended edge of the dot, and
    // looks only in the left third of the image, so a dot placed after the label would not be
    // found.
    const auto countOf = [&](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 3; ++x)
                count += image.pixelColor(x, y) == teal ? 1 : 0;
        return count;
    };
    EXPECT_GT(countOf(dotted->grab().toImage()), 20);
    EXPECT_EQ(countOf(plain->grab().toImage()), 0);
    // Clearing the colour must also give back the room the dot took, not merely stop painting it.
    dotted->setDotColor(std::nullopt);
    EXPECT_EQ(dotted->sizeHint(), plain->sizeHint());
}

TEST(SegmentedButtonsTest, SingleSelectionFollowsClicksAndArrowKeys)
{
    QWidget window;
    SegmentedButtons* segments = makeSegments(window, SegmentedButtons::Mode::single);
    EXPECT_EQ(segments->currentIndex(), 0); // never empty
    QSignalSpy current(segments, &SegmentedButtons::currentChanged);

    // The segments are areas of one widget and not buttons of their own, so the click needs a
    // position, taken from segmentRect().
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center());
    EXPECT_EQ(segments->currentIndex(), 2);
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center());
    EXPECT_EQ(current.count(), 1); // the selected one again changes nothing

    segments->setFocus();
    QTest::keyClick(segments, Qt::Key_Left);
    EXPECT_EQ(segments->currentIndex(), 1);
    QTest::keyClick(segments, Qt::Key_Left);
    QTest::keyClick(segments, Qt::Key_Left); // stops at the first
    EXPECT_EQ(segments->currentIndex(), 0);
    // The three changes are the click to 2, then Left to 1 and Left to 0. The repeated click on 2
    // and the Left pressed at 0 add none.
    ASSERT_EQ(current.count(), 3);
    EXPECT_EQ(current.last().at(0).toInt(), 0);
}

TEST(SegmentedButtonsTest, MultipleSelectionTogglesAndCanKeepOneAtLeast)
{
    QWidget window;
    SegmentedButtons* segments = makeSegments(window, SegmentedButtons::Mode::multiple);
    // Unlike single mode, which starts with segment 0 selected, multiple mode starts with nothing
    // selected.
    EXPECT_TRUE(segments->selectedIndexes().isEmpty());
    QSignalSpy selection(segments, &SegmentedButtons::selectionChanged);
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(0).center());
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center());
    EXPECT_EQ(segments->selectedIndexes(), Indexes({0, 2}));

    segments->setEmptySelectionAllowed(false);
    // From {0, 2} this click may remove 0, but the next may not remove 2, as that would leave
    // nothing. So only one more signal joins the first two, which makes three.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(0).center());
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center());
    EXPECT_EQ(segments->selectedIndexes(), Indexes({2})); // the last one stays on
    EXPECT_EQ(selection.count(), 3);

    segments->setFocus();
    QTest::keyClick(segments, Qt::Key_Left); // moves the focus only
    EXPECT_EQ(segments->selectedIndexes(), Indexes({2}));
    QTest::keyClick(segments, Qt::Key_Space);
    // The focus was on 2 after the last click, so Left took it to 1 and Space added that segment.
    // The list is in index order, not in the order of selection, which would be {2, 1}.
    EXPECT_EQ(segments->selectedIndexes(), Indexes({1, 2}));
}

} // namespace
} // namespace brivane
