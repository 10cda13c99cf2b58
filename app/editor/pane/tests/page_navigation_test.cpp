// The page navigation bar, its compact form, the pane header, the floating bar and the side
// strip: which steps are possible, the texts, and what each control reports.

#include "app/editor/pane/editor_side_strip.h"
#include "app/editor/pane/internal/pane_widgets.h"
#include "app/editor/pane/page_navigation.h"
#include "app/editor/pane/tests/pane_fixture.h"
#include "app/ui/components/fit_text.h"
#include "platform/widgets/themed_button.h"

#include <QMenu>
#include <QVBoxLayout>

#include <vector>

namespace brivane {
namespace {

using namespace brivane::testing;

// Checks the controls that move between pages and the bars around them. setPage takes an index
// counted from 0 and a page count, and from these follow the enabled steps and the position text.
// Clicks are reported through callback members which the tests fill in. The controls do not turn
// the page themselves: after a report they stay where they were until setPage is called again.
struct StepCase {
    const char* name;
    int index;
    int count;
    // True when index > 0.
    bool previous;
    // True when index + 1 < count: index 4 of 5 gives 5 < 5, so there is no next page.
    bool next;
    const char* position;
};

// Shared by the full and the compact navigation, so the two cannot drift apart unnoticed.
const StepCase kStepCases[] = {
    {"first of five", 0, 5, false, true, "Page 1 of 5"},
    {"middle", 2, 5, true, true, "Page 3 of 5"},
    {"last of five", 4, 5, true, false, "Page 5 of 5"},
    {"one page only", 0, 1, false, false, "Page 1 of 1"},
};

class PageNavigationTest : public PaneFixture { };

TEST_F(PageNavigationTest, BarEnablesOnlyTheStepsThatLeadToAPage)
{
    auto* bar = new PageNavigationBar(&window);
    bar->show();
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.name);
        // The same bar goes through the cases in turn, so a step disabled by one case has to be
        // enabled again by the next, as the previous button is between the first two.
        bar->setPage(c.index, c.count);
        EXPECT_EQ(bar->previousButton()->isEnabled(), c.previous);
        EXPECT_EQ(bar->nextButton()->isEnabled(), c.next);
        EXPECT_EQ(bar->positionText()->text(), c.position);
    }
}

TEST_F(PageNavigationTest, CompactNavigationFollowsTheSameRules)
{
    auto* compact = new CompactPageNavigation(&window);
    compact->show();
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.name);
        compact->setPage(c.index, c.count);
        EXPECT_EQ(compact->previousButton()->isEnabled(), c.previous);
        EXPECT_EQ(compact->nextButton()->isEnabled(), c.next);
        EXPECT_EQ(compact->positionText()->text(), c.position);
    }
    // The compact form's step buttons are of another type, so an empty list here does not
    // contradict the checks above.
    EXPECT_TRUE(compact->findChildren<ThemedButton*>().isEmpty()) << "no add-page button";
}

TEST_F(PageNavigationTest, StepsReportTheNeighbouringIndexAndDisabledStepsNothing)
{
    auto* bar = new PageNavigationBar(&window);
    bar->show();
    std::vector<int> asked;
    bar->goToPage = [&](int index) { asked.push_back(index); };
    bar->setPage(2, 5);
    bar->previousButton()->click();
    bar->nextButton()->click();
    // Both are counted from index 2: the click on previous reported 1 but did not move the bar,
    // otherwise next would have reported 2.
    EXPECT_EQ(asked, (std::vector<int>{1, 3}));

    bar->setPage(0, 1);
    // Both buttons are disabled now, and click() on a disabled button does nothing, so the list
    // keeps its two entries.
    bar->previousButton()->click();
    bar->nextButton()->click();
    EXPECT_EQ(asked.size(), 2u) << "a one-page notebook goes nowhere";

    auto* compact = new CompactPageNavigation(&window);
    compact->goToPage = [&](int index) { asked.push_back(index); };
    // This navigation is never shown; setting the page and clicking work without it.
    compact->setPage(4, 5);
    compact->previousButton()->click();
    EXPECT_EQ(asked.back(), 3);
}

TEST_F(PageNavigationTest, AddPageIsATextButtonWhenWideAndAnIconOtherwiseBothAdding)
{
    auto* bar = new PageNavigationBar(&window);
    bar->show();
    int added = 0;
    bar->addPage = [&] { ++added; };

    // The narrow form is the default, as setWide has not been called yet.
    EXPECT_FALSE(bar->addTextButton()->isVisible());
    EXPECT_TRUE(bar->addIconButton()->isVisible());
    EXPECT_EQ(bar->addIconButton()->toolTip(), "New page");
    bar->addIconButton()->click();

    bar->setWide(true);
    EXPECT_TRUE(bar->addTextButton()->isVisible());
    EXPECT_FALSE(bar->addIconButton()->isVisible());
    EXPECT_EQ(bar->addTextButton()->text(), "New page");
    bar->addTextButton()->click();
    // One click on the icon and one on the text button, both through the same callback.
    EXPECT_EQ(added, 2);

    EXPECT_EQ(bar->previousButton()->toolTip(), "Previous page");
    EXPECT_EQ(bar->nextButton()->toolTip(), "Next page");
    EXPECT_EQ(bar->moreButton()->toolTip(), "More");
}

TEST_F(PageNavigationTest, MoreMenuIsFilledAfreshEachTimeItOpens)
{
    auto* bar = new PageNavigationBar(&window);
    bar->show();
    int fills = 0;
    int exported = 0;
    bar->fillMoreMenu = [&](QMenu& menu) {
        ++fills;
        menu.addAction(QStringLiteral("Export as PDF"), [&] { ++exported; });
        // The second opening adds another entry, which makes leftovers visible: a refilled menu
        // has 2 entries, one that kept the first filling would have 3.
        if (fills > 1)
            menu.addAction(QStringLiteral("Page text"));
    };
    bar->moreButton()->click();
    // The click returns while the menu is still open, which is why it can be inspected here.
    ASSERT_NE(bar->shownMenu(), nullptr);
    EXPECT_EQ(bar->shownMenu()->actions().size(), 1);
    bar->shownMenu()->actions().at(0)->trigger();
    EXPECT_EQ(exported, 1);
    // trigger() runs the action without closing the menu, so it is closed by hand before the next
    // opening.
    bar->shownMenu()->close();

    bar->moreButton()->click();
    EXPECT_EQ(fills, 2);
    ASSERT_NE(bar->shownMenu(), nullptr);
    EXPECT_EQ(bar->shownMenu()->actions().size(), 2) << "entries of the second opening only";
    bar->shownMenu()->close();
}

TEST_F(PageNavigationTest, PaneHeaderShowsItsTitleMarksTheActivePaneAndCloses)
{
    auto* header = new PaneHeader(&window);
    header->show();
    int closed = 0;
    // Here close is a callback member to be assigned, not QWidget::close; the header reports the
    // wish to close and leaves the rest to its owner.
    header->close = [&] { ++closed; };
    header->setTitle(QStringLiteral("Biology"));
    EXPECT_EQ(header->titleText()->text(), "Biology");

    const AppColorScheme& scheme = appThemeOrLight(header).scheme;
    // If the theme used one colour for both roles, the two checks below could not tell active from
    // inactive.
    ASSERT_NE(scheme.primary, scheme.onSurfaceVariant);
    header->setActive(true);
    EXPECT_EQ(header->bookIcon()->glyphColor(), scheme.primary);
    header->setActive(false);
    EXPECT_EQ(header->bookIcon()->glyphColor(), scheme.onSurfaceVariant);

    EXPECT_EQ(header->closeButton()->toolTip(), "Close");
    header->closeButton()->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(PageNavigationTest, FloatingBarCentresItsPillOfControls)
{
    // Made without a parent; the bar has to place it inside its pill, whose geometry is then read
    // through the button's parent.
    auto* button = new ThemedButton(QStringLiteral("Done"), ThemedButton::Kind::text);
    auto* bar = new FloatingBar({button}, &window);
    bar->setGeometry(0, 0, 600, 80);
    bar->show();
    // Layouts are applied when events are handled, so the geometry is not final before this.
    drainEvents();
    ASSERT_NE(button->parentWidget(), nullptr);
    const QRect pill = button->parentWidget()->geometry();
    // One pixel of tolerance because QRect::center() works in whole numbers: a pill 100 wide at x
    // = 250 ends at 349 and has its centre at 299.
    EXPECT_NEAR(pill.center().x(), 300, 1);
    EXPECT_EQ(pill.top(), 4);
    EXPECT_LT(pill.width(), 600) << "the pill takes only the width it needs";
}

// --- the side strip ---

class EditorSideStripTest : public PaneFixture { };

TEST_F(EditorSideStripTest, EnablesStepsAndDeletingByPosition)
{
    auto* strip = new EditorSideStrip(&window);
    strip->show();
    struct Case {
        const char* name;
        int index, count;
        // The value of remove follows the count alone: it is true from two pages on, wherever the
        // current page is.
        bool previous, next, remove;
        const char* counter;
        const char* tooltip;
    } cases[] = {
        {"only page", 0, 1, false, false, false, "1/1", "Page 1 of 1"},
        {"first of two", 0, 2, false, true, true, "1/2", "Page 1 of 2"},
        {"last of two", 1, 2, true, false, true, "2/2", "Page 2 of 2"},
        {"inside", 3, 10, true, true, true, "4/10", "Page 4 of 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strip->setPage(c.index, c.count);
        EXPECT_EQ(strip->previousButton()->isEnabled(), c.previous);
        EXPECT_EQ(strip->nextButton()->isEnabled(), c.next);
        EXPECT_EQ(strip->deletePageButton()->isEnabled(), c.remove);
        // Adding a page is possible in every case, even when there is just one.
        EXPECT_TRUE(strip->newPageButton()->isEnabled());
        // The strip is narrow, so it shows the short counter and leaves the full wording to the
        // tooltip.
        EXPECT_EQ(strip->positionText()->text(), c.counter);
        EXPECT_EQ(strip->positionText()->toolTip(), c.tooltip);
    }
    EXPECT_EQ(strip->newPageButton()->toolTip(), "New page");
    EXPECT_EQ(strip->deletePageButton()->toolTip(), "Delete page");
    EXPECT_EQ(strip->pageMenuButton()->toolTip(), "Page options");
}

TEST_F(EditorSideStripTest, ALongCounterShrinksToFortyEightPixelsInsteadOfBeingCut)
{
    auto* strip = new EditorSideStrip(&window);
    strip->show();
    // Two four-digit numbers make the counter wider than its label.
    strip->setPage(9998, 9999);
    drainEvents();
    EXPECT_EQ(strip->positionText()->width(), EditorSideStrip::kLabelWidth);
    const pane::ScaledDownLabel* counter = strip->positionText();
    EXPECT_EQ(counter->text(), "9999/9999");
    // Guards the next check: if the text already fitted into 48 pixels, no shrinking would be
    // tested.
    ASSERT_GT(counter->naturalWidth(), 48);
    // The scale is 48 / natural width: a text 60 pixels wide would be shown at 0.8.
    EXPECT_NEAR(counter->shownScale() * counter->naturalWidth(), 48, 1e-9);

    strip->setPage(0, 3);
    // The label that was just shrunk must return to full size, and a short text is not enlarged to
    // fill the width.
    EXPECT_EQ(strip->positionText()->shownScale(), 1.0) << "a short counter keeps its size";
}

TEST_F(EditorSideStripTest, ReportsEveryControlAndFillsThePageMenuOnEachOpening)
{
    auto* strip = new EditorSideStrip(&window);
    strip->show();
    std::vector<int> asked;
    int added = 0;
    int deleted = 0;
    int fills = 0;
    strip->goToPage = [&](int index) { asked.push_back(index); };
    strip->newPage = [&] { ++added; };
    strip->deletePage = [&] { ++deleted; };
    strip->fillPageMenu = [&](QMenu& menu) {
        ++fills;
        menu.addAction(QStringLiteral("Previous versions"));
    };
    // The middle page of three, where both steps and deleting are enabled.
    strip->setPage(1, 3);
    strip->previousButton()->click();
    strip->nextButton()->click();
    strip->newPageButton()->click();
    strip->deletePageButton()->click();
    EXPECT_EQ(asked, (std::vector<int>{0, 2}));
    EXPECT_EQ(added, 1);
    // The strip reports the click at once and asks nothing itself; the deletion question is a
    // separate dialog.
    EXPECT_EQ(deleted, 1);

    strip->pageMenuButton()->click();
    ASSERT_NE(strip->shownMenu(), nullptr);
    EXPECT_EQ(strip->shownMenu()->actions().size(), 1);
    strip->shownMenu()->close();
    strip->pageMenuButton()->click();
    // Counted over both openings: the menu is filled again rather than kept from the first time.
    EXPECT_EQ(fills, 2);
    ASSERT_NE(strip->shownMenu(), nullptr);
    strip->shownMenu()->close();

    strip->setPage(0, 1);
    strip->deletePageButton()->click();
    EXPECT_EQ(deleted, 1) << "the last page cannot be deleted";
}

} // namespace
} // namespace brivane
