// The destinations of the navigation frame: which piece each form of the frame uses, how the
// selection shows and how taps and keys report, and the bottom bar's equal shares.

#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_clock.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/shell/app_root.h"
#include "app/shell/navigation_tiles.h"
#include "app/shell/section_rail.h"
#include "app/shell/section_scaffold.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/components/card_styles.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Index order matters to the tests: 0 is Home, 1 Notebooks, 2 Planner, 4 AI Study. The text of
// index 1 is later expected as a tooltip.
QList<NavigationItem> fiveItems()
{
    QList<NavigationItem> items;
    for (const char* label : {"Home", "Notebooks", "Planner", "Lectures", "AI Study"})
        items.append({QStringLiteral("\uE0F5"), QString::fromLatin1(label)});
    return items;
}

} // namespace

// Uses the bar alone, without the app around it, so nothing answers its signal. That is what shows
// that a tap only reports.
TEST(NavigationTiles, BarGivesEachDestinationAnEqualShareAndReportsTaps)
{
    QWidget window;
    auto* bar = new CompactNavigationBar(&window);
    bar->setItems(fiveItems());
    // Set before the window is shown, and checked below on both the visual state and the checked
    // state that goes with it.
    bar->setCurrentIndex(2);
    window.resize(400, 800);
    bar->setGeometry(0, 700, 400, bar->sizeHint().height());
    window.show();
    drainEvents();
    ASSERT_EQ(bar->count(), 5);
    for (int i = 0; i < 5; ++i) {
        NavigationTileButton* item = bar->destinationButton(i);
        EXPECT_EQ(item->objectName(), QStringLiteral("nav-%1").arg(i));
        EXPECT_EQ(item->width(), 80) << "a fifth of 400";
        EXPECT_EQ(item->isSelected(), i == 2);
        EXPECT_EQ(item->isChecked(), i == 2) << "announced with its selected state";
    }
    // Connected only now, so the spy counts just the two clicks that follow.
    QSignalSpy chosen(bar, &SectionNavigation::destinationSelected);
    QTest::mouseClick(bar->destinationButton(4), Qt::LeftButton);
    QTest::mouseClick(bar->destinationButton(2), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 2) << "the current one reports too";
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 4);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 2);
    EXPECT_TRUE(bar->destinationButton(2)->isSelected()) << "the frame decides the selection";
    EXPECT_FALSE(bar->destinationButton(4)->isSelected());

    // The inset is added to the height and takes nothing from the tiles: 66 without it, 86 with
    // 20.
    bar->setBottomInset(20);
    EXPECT_EQ(bar->sizeHint().height(), 8 + 50 + 8 + 20);
}

TEST(NavigationTiles, SelectionPillFadesAndKeysMoveTheFocus)
{
    // Set explicitly so that there is a fade to observe, whatever the surroundings would choose.
    setAnimationsDisabled(false);
    QWidget window;
    auto* rail = new SectionRail(&window);
    rail->setItems(fiveItems());
    rail->setGeometry(0, 0, SectionRail::kCompactWidth, 600);
    window.resize(800, 600);
    window.show();
    drainEvents();
    rail->setCurrentIndex(0);
    auto* first = rail->destinationButton(0);
    // Read before the event loop runs again, while the fade cannot have finished. The spin after
    // it lets the fade reach exactly 1.0.
    EXPECT_LT(first->selectionValue(), 1.0) << "the pill fades in";
    EXPECT_TRUE(spinUntil([&] { return first->selectionValue() == 1.0; }));
    setAnimationsDisabled(true);
    // With animations off both ends of the change land within the call: the new tile is at 1.0 and
    // the old one at 0.0 with no events run between.
    rail->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(rail->destinationButton(1)->selectionValue(), 1.0) << "reduced motion: at once";
    EXPECT_DOUBLE_EQ(first->selectionValue(), 0.0);
    setAnimationsDisabled(std::nullopt);

    // Down moves only the keyboard focus. The report comes from Return on the focused tile, and
    // the spy is created in between so that it would count nothing the arrow key did.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_TRUE(rail->destinationButton(1)->hasFocus());
    QSignalSpy chosen(rail, &SectionNavigation::destinationSelected);
    QTest::keyClick(rail->destinationButton(1), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);

    // Icons alone keep the destinations, their names and the selection.
    rail->setLabelsVisible(false);
    // The button is fetched again and cast, because isIconOnly belongs to the rail's own tile type
    // and not to the common button.
    auto* tile = qobject_cast<RailDestinationTile*>(rail->destinationButton(1));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isIconOnly());
    EXPECT_TRUE(tile->isSelected());
    EXPECT_EQ(tile->sizeHint().height(), 40);
    EXPECT_EQ(tile->toolTip(), u"Notebooks") << "an icon alone still names its section";
}

// Runs the whole app in one scope and resizes it through four sizes, so it also covers the change
// from one form to the next with the selection kept right.
TEST(NavigationTiles, EachFormOfTheFrameUsesItsOwnPieces)
{
    FakeStore fake;
    auto scope = scopeFor(settledStudent(), fake.store);
    scope->resize(1280, 820);
    scope->mountRoot();
    scope->show();
    drainEvents();
    auto* frame = scope->root()->findChild<SectionScaffold*>();
    ASSERT_NE(frame, nullptr);
    struct Case {
        QSize size;
        const char* piece;
        bool iconOnly;
    };
    // The two 800 wide rows differ only in height: at 700 the tiles keep their labels, at 500 they
    // drop to icons. The wide rail uses a different class, and the 400 wide window moves to the
    // bar.
    const Case cases[] = {{QSize(1280, 820), "brivane::ExpandedRailItem", false},
                          {QSize(800, 700), "brivane::RailDestinationTile", false},
                          {QSize(800, 500), "brivane::RailDestinationTile", true},
                          {QSize(400, 800), "brivane::CompactNavigationItem", false}};
    Router& router = static_cast<AppRoot*>(scope->root())->router();
    for (const Case& c : cases) {
        scope->resize(c.size);
        drainEvents();
        // Asked anew after each resize, since the form may have changed between bar and rail, and
        // a view kept from the previous size may no longer be the one in use.
        SectionNavigation* view = frame->form() == SectionFrameForm::bar
            ? static_cast<SectionNavigation*>(frame->bar())
            : static_cast<SectionNavigation*>(frame->rail());
        ASSERT_EQ(view->count(), 5);
        // Compares the runtime class name, namespace included, so renaming or moving one of these
        // classes means changing the table too.
        EXPECT_STREQ(view->destinationButton(3)->metaObject()->className(), c.piece) << c.size.width();
        if (auto* tile = qobject_cast<RailDestinationTile*>(view->destinationButton(3))) {
            EXPECT_EQ(tile->isIconOnly(), c.iconOnly) << c.size.height();
        }
        EXPECT_TRUE(view->destinationButton(0)->isSelected()) << "home is shown";
        // Goes through the real button, so the path is click, report, router, and back to the
        // frame's selection. In the test of the bar alone the same click left the selection
        // unchanged.
        view->destinationButton(2)->click();
        drainEvents();
        EXPECT_EQ(router.location(), u"/planner");
        EXPECT_TRUE(view->destinationButton(2)->isSelected()) << "the selection follows the router";
        // Returns home, because the next size begins by expecting Home to be selected.
        view->destinationButton(0)->click();
        drainEvents();
    }
}

// The bottom bar's labels are scaled down until they fit their share, in each language, at the
// narrowest shares (a 360 and a 400 wide window), at both weights: none is cut to an ellipsis.
TEST(NavigationTiles, BarLabelsFitTheirShareInEveryLanguage)
{
    for (const char* language : {"it", "en", "es", "fr", "de", "pt", "ro", "pl"}) {
        const std::unique_ptr<const AppLocalizations> texts(lookupAppTexts(QString::fromLatin1(language)));
        for (const QString& label : {texts->navHome(), texts->navNotebooks(), texts->navPlanner(), texts->lectures(),
                                     texts->studyHubTitle()}) {
            // The shares are 72 and 80, which leave label boxes of 64 and 72 once the 8 is taken
            // off.
            for (const double share : {360.0 / 5, 400.0 / 5}) {
                for (const int weight : {500, 600}) {
                    const double width = share - 8; // the label's box inside its share
                    const QFont font =
                        scaledLabelFont(label, width, components::interfaceStyle(12, weight, Qt::white), 0.0);
                    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(label), width)
                        << language << ' ' << label.toStdString() << ' ' << share << ' ' << weight;
                }
            }
        }
    }
    // A label that fits keeps the style's own size.
    const TextStyle style = components::interfaceStyle(12, 500, Qt::white);
    // Compares whole fonts, so a label with room to spare must come back with nothing altered. The
    // 72 is the label box of a 400 wide window.
    EXPECT_EQ(scaledLabelFont(QStringLiteral("Home"), 72, style, 0.0), style.font());
}
