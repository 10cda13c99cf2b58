/*
 * Puts the library's cards, tiles, drop targets, section headers and recent strip into a shown
 * window and checks their wording, the place of their parts and their answers to mouse, keyboard
 * and accessibility calls. Notebook cards and the strip read the database, the clock and the
 * shared ids through a provider container that each of their tests builds first, while folder
 * tiles get their item and count directly. Results that arrive from the database or through an
 * animation are awaited with spinUntil, and layout gets a short drain of events before areas are
 * read. Widgets have to go before the container, and the container before the database.
 */
#include "app/library/library_tiles.h"

#include "app/base/app_clock.h"
#include "app/core/app_database_provider.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_ports.h"
#include "app/library/library_providers.h"
#include "app/library/notebook_cover.h"
#include "app/library/tests/library_fixture.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>

namespace brivane {
namespace {

using testing::spinUntil;

// Gives each test an 800 by 600 window with English texts and the light theme, which the tiles get
// by being made as its children. The container stays null until a test makes one, since folder
// tiles and headers do without it.
class LibraryTilesTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        // The base goes first because the containers built later are handed its db.
        LibraryDatabaseTest::SetUp();
        window.resize(800, 600);
        // Texts and theme are installed before a tile exists, so a tile can look them up through
        // its parent from its constructor on.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.show();
    }
    void TearDown() override
    {
        // Cards and strips were built with a reference to the container, so they are deleted
        // before it. Only direct children are listed: a grandchild dies with its parent and would
        // otherwise be deleted twice.
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
        // The container's overrides hold the database, so it is let go before the base tears that
        // down.
        container.reset();
        LibraryDatabaseTest::TearDown();
    }
    // Call it before building a card or a strip, as both take the container by reference. Without
    // an argument no notebook counts as shared.
    void makeContainer(QSet<QString> shared = {})
    {
        // The clock reads the fixture's now at each call instead of keeping a copy. The captured
        // pointer stays good because TearDown drops the container while the fixture still exists.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            appClockProvider.overrideWithValue(AppClock([this] { return now; })),
            sharedNotebookIdsProvider.overrideWithValue(shared),
        });
    }
    // Every summary has the same title whatever its id, so a card built for "E" also reads
    // "Organic chemistry" although its row is called "Empty". The card is given this value
    // directly and no row is written.
    NotebookSummary summary(const QString& id, const QDateTime& updated)
    {
        NotebookSummary notebook;
        notebook.id = id;
        notebook.title = QStringLiteral("Organic chemistry");
        notebook.updatedAt = updated;
        return notebook;
    }
    // The table and the kind of change go along with the statement, as the SQL text alone is an
    // opaque string to whoever follows changes. The caller picks the index, counted from 0 in
    // these tests.
    void addPage(const QString& id, const QString& notebookId, int index)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, ?, ?, 'blank')"),
             {id, notebookId, index}, {{QStringLiteral("pages"), UpdateKind::insert}});
    }

    QWidget window;
    std::unique_ptr<ProviderContainer> container;
    // Four minutes past midnight, so that an edit five minutes earlier already belongs to the day
    // before. Wording based on elapsed hours instead of calendar days would show up here.
    QDateTime now = QDateTime(QDate(2026, 3, 12), QTime(0, 4));
};

// Goes from the card's facts to its geometry, then to the compact limit and the longest title. The
// cases run on fresh cards at one size, the limit on one card that is resized.
TEST_F(LibraryTilesTest, TheCardWordsItsPagesAndLastEditAndTurnsCompactBelow190)
{
    addNotebook(QStringLiteral("N"), QStringLiteral("Organic chemistry"));
    addNotebook(QStringLiteral("E"), QStringLiteral("Empty"));
    addPage(QStringLiteral("p1"), QStringLiteral("N"), 0);
    addPage(QStringLiteral("p2"), QStringLiteral("N"), 1);
    // Only "N" is shared, so the cases cover a card with the badge and cards without it.
    makeContainer({QStringLiteral("N")});
    struct Case {
        QString id;
        QDateTime updated;
        // The facts in the order the card shows them; a notebook without pages has just one.
        QStringList facts;
        bool shared;
    };
    const Case cases[] = {
        // 23:59 yesterday is yesterday a few minutes after midnight.
        {QStringLiteral("N"),
         QDateTime(QDate(2026, 3, 11), QTime(23, 59)),
         {QStringLiteral("2 pages"), QStringLiteral("Updated yesterday")},
         true},
        // Without pages only the edit is told; a clock set back still says today.
        {QStringLiteral("E"), QDateTime(QDate(2026, 3, 14), QTime(9, 0)), {QStringLiteral("Updated today")}, false},
        {QStringLiteral("E"), QDateTime(QDate(2026, 3, 2), QTime(9, 0)), {QStringLiteral("Updated Mar 2")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updated.toString(Qt::ISODate).toStdString());
        auto* card = new NotebookCard(*container, summary(c.id, c.updated), &window);
        card->setGeometry(0, 0, 220, 300);
        card->show();
        // The page count comes from the database after the card is shown, so the facts are
        // awaited. On a timeout the message prints what the card had instead.
        ASSERT_TRUE(spinUntil([&] { return card->metaFacts() == c.facts; }))
            << card->metaFacts().join('|').toStdString();
        EXPECT_EQ(card->showsSharedBadge(), c.shared);
        // An absent badge must also give up its area, otherwise the title would keep a gap for it.
        EXPECT_EQ(card->sharedBadgeArea().isEmpty(), !c.shared);
        if (c.shared) {
            EXPECT_EQ(card->sharedBadgeToolTip(), QStringLiteral("Shared"));
            EXPECT_LT(card->sharedBadgeArea().right(), card->titleArea().left());
        }
        // At 220 wide even the two facts of "N" fit on one line.
        EXPECT_FALSE(card->isMetaStacked());
        // The line has its room under the title, whatever the cover would take.
        testing::drainEvents(10);
        EXPECT_FALSE(card->metaArea().isEmpty());
        // The next checks go down the card: cover, title, facts, lower edge. A cover that took too
        // much height would squeeze the facts below 14 or push them out of the contents.
        EXPECT_GE(card->metaArea().height(), 14);
        EXPECT_LE(card->metaArea().bottom(), card->contentsRect().bottom());
        EXPECT_LE(card->titleArea().bottom(), card->metaArea().top());
        EXPECT_LE(card->cover()->geometry().bottom(), card->titleArea().top());
        // The next case puts its card in the same place, so this one is removed first.
        delete card;
    }

    auto* card = new NotebookCard(*container, summary(QStringLiteral("N"), now), &window);
    card->show();
    // The limit is exclusive: 189 is compact and 190 is not. One card takes both widths in turn,
    // which shows that the state follows a resize and is not settled at construction.
    for (const auto& [width, compact] : {std::pair{189, true}, std::pair{190, false}}) {
        card->setGeometry(0, 0, width, 260);
        EXPECT_EQ(card->isCompact(), compact) << width;
        // The compact card has the smaller title and menu button.
        EXPECT_EQ(card->menuArea().width(), compact ? 30 : 36) << width;
    }
    // A title far too long for a compact card shrinks no further than 0.78, then is cut.
    NotebookSummary longer = summary(QStringLiteral("N"), now);
    longer.title = QStringLiteral("Organic chemistry: reactions, mechanisms and syntheses");
    auto* cut = new NotebookCard(*container, longer, &window);
    cut->setGeometry(0, 0, 150, 220);
    cut->show();
    testing::drainEvents(10);
    // 0.78 is the floor of the scale, so a title still too wide there has to lose its end. Both
    // checks together tell shrinking first and cutting second.
    EXPECT_DOUBLE_EQ(cut->titleScale(), 0.78);
    EXPECT_TRUE(cut->isTitleElided());
}

TEST_F(LibraryTilesTest, ANotebookCardsMenuButtonOpensByClickAndKeyboardWithoutOpeningTheNotebook)
{
    // The opener is stored in the container, which outlives the test body until TearDown. Sharing
    // the counter by pointer keeps it alive for as long as the opener can be called.
    auto opened = std::make_shared<int>(0);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        appDatabaseProvider.overrideWithValue(db),
        appClockProvider.overrideWithValue(AppClock([this] { return now; })),
        notebookOpenerProvider.overrideWithValue([opened](QWidget*, const QString&) { ++*opened; }),
    });
    // No row is added for "N" in this test, so the card has no pages to count.
    auto* card = new NotebookCard(*container, summary(QStringLiteral("N"), now), &window);
    card->setGeometry(0, 0, 220, 300);
    card->show();
    testing::drainEvents(10);
    int menus = 0;
    QObject::connect(card, &NotebookCard::menuRequested, [&] { ++menus; });
    EXPECT_EQ(card->menuToolTip(), QStringLiteral("More"));

    // The button is an area within the card and not a widget of its own, so the click goes to the
    // card at that position and the card has to tell the two apart.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->menuArea().center());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(*opened, 0);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->titleArea().center());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(*opened, 1);

    // The key goes to the card itself, which moves an inner focus from its body to the menu
    // button. Tab must therefore be handled by the card before it would leave for the next widget.
    QTest::keyClick(card, Qt::Key_Tab);
    EXPECT_TRUE(card->isMenuFocused());
    // Enter is the keypad's key and Return the main one, so both are covered: Enter on the button
    // opens the menu, Return on the body opens the notebook.
    QTest::keyClick(card, Qt::Key_Enter);
    EXPECT_EQ(menus, 2);
    QTest::keyClick(card, Qt::Key_Backtab);
    EXPECT_FALSE(card->isMenuFocused());
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(*opened, 2);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Organic chemistry"));
    // With no pages the description holds only the edit, which is today because the summary was
    // stamped with the clock's own time.
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Updated today"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(menus, 3);
}

// Each case bounds the scale from both sides. "Maths" must stay at 1.0, the middle word must
// shrink at least a little (0.99 or less), and the longest must stop exactly at 0.6.
TEST_F(LibraryTilesTest, AFolderNamesWidestWordShrinksItsNameToNoLessThanSixtyPercent)
{
    struct Case {
        QString name;
        double width; // of the tile
        double lowest;
        double highest;
    };
    const Case cases[] = {
        {QStringLiteral("Maths"), 280, 1.0, 1.0},
        {QStringLiteral("Electroencephalography"), 190, 0.6, 0.99},
        {QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis"), 190, 0.6, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        FolderItem folder;
        folder.id = QStringLiteral("F");
        folder.name = c.name;
        auto* tile = new FolderTile(folder, 3, &window);
        tile->setBaseGeometry(QRect(0, 0, int(c.width), 70));
        tile->show();
        testing::drainEvents(10);
        // The tiny margin absorbs rounding in the computed scale, so that 0.6 reached by
        // arithmetic still counts as 0.6.
        EXPECT_GE(tile->nameScale(), c.lowest - 1e-9);
        EXPECT_LE(tile->nameScale(), c.highest + 1e-9);
        // Holds at the floor too, where the longest word is still too wide for one line.
        EXPECT_LE(tile->nameLines().size(), 2);
        delete tile;
    }
}

TEST_F(LibraryTilesTest, AFolderTilesNameTakesTwoLinesAtMostAndItsPartsStayInsideTheTile)
{
    FolderItem folder;
    folder.id = QStringLiteral("F");
    folder.name = QStringLiteral("Storia moderna e contemporanea dell'Europa centrale e orientale");
    auto* tile = new FolderTile(folder, 12, &window);
    tile->setBaseGeometry(QRect(0, 0, 240, 70));
    tile->show();
    testing::drainEvents(10);
    const QStringList lines = tile->nameLines();
    // This is an assertion because the next line reads the last entry, which an empty list would
    // not have.
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the single ellipsis character; three full stops would not match.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    EXPECT_EQ(tile->countLines(), QStringList{QStringLiteral("12 items")});
    // Icon, name over count, then the menu button, left to right and inside the tile.
    EXPECT_LT(tile->iconArea().right(), tile->nameArea().left());
    EXPECT_LT(tile->nameArea().right(), tile->menuArea().left());
    EXPECT_LE(tile->nameArea().bottom(), tile->countArea().top());
    for (const QRect& part : {tile->iconArea(), tile->nameArea(), tile->countArea(), tile->menuArea()})
        EXPECT_TRUE(tile->rect().contains(part))
            << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
}

// Counts two signals side by side, menuRequested and the clicked signal of the button base class.
// After each input both counters are checked, so an input that fires the wrong one or both is
// caught.
TEST_F(LibraryTilesTest, AFolderTilesMenuButtonOpensByClickKeyboardAndAccessibilityButNeverOpensTheFolder)
{
    FolderItem folder;
    folder.id = QStringLiteral("F");
    folder.name = QStringLiteral("Chimica");
    auto* tile = new FolderTile(folder, 3, &window);
    tile->setBaseGeometry(QRect(0, 0, 250, 70));
    tile->show();
    testing::drainEvents(10);
    int menus = 0;
    int taps = 0;
    QObject::connect(tile, &FolderTile::menuRequested, [&] { ++menus; });
    QObject::connect(tile, &QAbstractButton::clicked, [&] { ++taps; });
    EXPECT_EQ(tile->menuToolTip(), QStringLiteral("Folder actions"));

    // By mouse: the button's area opens the menu, the rest of the tile opens the folder; a press
    // on the button that is let go elsewhere does neither.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->menuArea().center());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->nameArea().center());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(taps, 1);
    // Press and release are sent apart because mouseClick does both at one point. The release lies
    // inside the tile, where a plain button would count it as a click, so the tile has to remember
    // where the press began.
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->menuArea().center());
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->iconArea().center());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(taps, 1);

    // By keyboard: Tab moves from the tile onto its button, Space or Enter opens the menu there,
    // Shift+Tab goes back to the tile, whose Space opens the folder.
    EXPECT_FALSE(tile->isMenuFocused());
    QTest::keyClick(tile, Qt::Key_Tab);
    EXPECT_TRUE(tile->isMenuFocused());
    QTest::keyClick(tile, Qt::Key_Space);
    QTest::keyClick(tile, Qt::Key_Return);
    // One menu from the mouse plus one each from Space and Return makes 3.
    EXPECT_EQ(menus, 3);
    EXPECT_EQ(taps, 1);
    QTest::keyClick(tile, Qt::Key_Backtab);
    EXPECT_FALSE(tile->isMenuFocused());
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_EQ(menus, 3);
    EXPECT_EQ(taps, 2);

    // Assistive technology: a button named after the folder, its count as description, with a
    // press and a show-menu action.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tile);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Chimica"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("3 items"));
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The order counts as well, since the lists are compared entry by entry: press first, then
    // show menu.
    EXPECT_EQ(actions->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(menus, 4);
    // The press action comes out as the same clicked signal as a mouse click, so a listener needs
    // no separate path for assistive technology.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 3);
}

TEST_F(LibraryTilesTest, TheDropTargetsAndTheSectionHeaderAreAsLargeAsWhatTheyPaint)
{
    auto* remove = new DeleteDropTarget(&window);
    // Taken before a label is set, this is the size of the bare icon with its spacing, the base
    // for the comparison below.
    const QSize empty = remove->sizeHint();
    remove->setLabel(QStringLiteral("Remove"));
    EXPECT_EQ(remove->label(), QStringLiteral("Remove"));
    // The label's width on top of the icon, the gap and 24 of space on each side.
    EXPECT_GT(remove->sizeHint().width(), empty.width() + 30);
    // Width adds up to 76 from space, icon, gap and space; the height below to 52 from 16 above,
    // 20 of icon and 16 beneath.
    EXPECT_GE(empty.width(), 24 + 20 + 8 + 24);
    EXPECT_GE(empty.height(), 16 + 20 + 16);

    auto* up = new MoveUpDropTarget(&window);
    up->setLabel(QStringLiteral("Move to the main library"));
    EXPECT_EQ(up->label(), QStringLiteral("Move to the main library"));
    EXPECT_GE(up->sizeHint().height(), 16 + 20 + 16);
    const AppPalette& palette = appPaletteOf(up);
    EXPECT_EQ(up->inkColor(), palette.title);
    // Hovering swaps the ink from the title colour to the accent colour at once, so no waiting is
    // needed here, unlike the folder tile's tint.
    up->setHovered(true);
    EXPECT_EQ(up->inkColor(), palette.accent);

    // No count means no badge at all, which is why the count is optional instead of starting from
    // 0.
    auto* plain = new SectionHeader(QStringLiteral("Folders"), std::nullopt, &window);
    auto* counted = new SectionHeader(QStringLiteral("Folders"), 42, &window);
    EXPECT_TRUE(plain->badgeArea().isEmpty());
    EXPECT_EQ(counted->count(), 42);
    EXPECT_GT(counted->sizeHint().width(), plain->sizeHint().width() + 8);
    // The badge is placed within the header's current size, so the header first takes the size it
    // asks for.
    counted->resize(counted->sizeHint());
    const QRect badge = counted->badgeArea();
    EXPECT_FALSE(badge.isEmpty());
    EXPECT_TRUE(counted->rect().contains(badge));
    // The plain header's width stands for the title alone, so the badge must begin at least 8
    // beyond it.
    EXPECT_GE(badge.left(), plain->sizeHint().width() + 8);
}

TEST_F(LibraryTilesTest, AHoveredFolderTileTakesTheStrongerTintAndGrowsAboutItsCentre)
{
    FolderItem folder;
    folder.id = QStringLiteral("F");
    folder.name = QStringLiteral("Chimica");
    folder.colorArgb = 0xFF00ACC1;
    auto* tile = new FolderTile(folder, 0, &window);
    tile->setBaseGeometry(QRect(100, 100, 250, 70));
    tile->show();
    const AppPalette& palette = appPaletteOf(tile);
    // At rest the surface is mixed with 7 percent of the folder's colour, on hover with 22
    // percent. The hovered values are awaited because they are reached by animation.
    EXPECT_EQ(tile->shownBackground(), lerpColor(palette.cardSurface, QColor(0xFF00ACC1), 0.07));
    tile->setHovered(true);
    EXPECT_TRUE(
        spinUntil([&] { return tile->shownBackground() == lerpColor(palette.cardSurface, QColor(0xFF00ACC1), 0.22); }));
    EXPECT_TRUE(spinUntil([&] { return tile->shownBorder().rgba() == 0xFF00ACC1; }));
    // The comparison is exact, so the animation has to end on 1.04 itself and not just near it.
    ASSERT_TRUE(spinUntil([&] { return tile->shownScale() == 1.04; }));
    EXPECT_EQ(tile->geometry().center(), QRect(100, 100, 250, 70).center());
    // 250 times 1.04 is 260. The tile grows by 5 on each side, which keeps the centre where it
    // was.
    EXPECT_EQ(tile->width(), 260);
    tile->setHovered(false);
    ASSERT_TRUE(spinUntil([&] { return tile->shownScale() == 1.0; }));
    // The way back ends on the base rectangle to the pixel, so repeated hovering cannot make the
    // tile drift.
    EXPECT_EQ(tile->geometry(), QRect(100, 100, 250, 70));
}

TEST_F(LibraryTilesTest, TheRecentStripSharesItsWidthBetweenTheNewestNotebooksAndTheNewNotebookCard)
{
    makeContainer();
    int created = 0;
    auto* strip = new RecentNotebooksStrip(
        *container, 160, [&] { ++created; }, &window);
    // Four places with three gaps of 14 share the 700: (700 - 42) / 4 = 164.5, the width expected
    // below.
    strip->setGeometry(0, 0, 700, 150);
    strip->show();
    // Waits until the list has loaded, so that no cards means no notebooks and not an unfinished
    // query.
    ASSERT_TRUE(spinUntil([&] { return container->read(notebookListProvider).hasValue(); }));
    // With no notebooks the new-notebook card keeps the width it was given.
    EXPECT_TRUE(strip->cards().isEmpty());
    EXPECT_EQ(strip->newNotebookTile()->width(), 160);
    EXPECT_TRUE(strip->newNotebookTile()->isCard());
    strip->newNotebookTile()->click();
    EXPECT_EQ(created, 1);

    addNotebook(QStringLiteral("A"), QStringLiteral("Oldest"), {}, 1000);
    ASSERT_TRUE(spinUntil([&] { return strip->cards().size() == 1; }));
    // One notebook is enough for the change from 160 to 164.5: the width is split by four places
    // even while two of them are empty.
    EXPECT_NEAR(strip->newNotebookTile()->width(), 164.5, 0.5);
    // The last argument rises with each notebook and decides the order, newest first.
    addNotebook(QStringLiteral("B"), QStringLiteral("Middle"), {}, 2000);
    addNotebook(QStringLiteral("C"), QStringLiteral("Newer"), {}, 3000);
    addNotebook(QStringLiteral("D"), QStringLiteral("Newest"), {}, 4000);
    const auto shownIds = [&] {
        QStringList ids;
        for (NotebookCard* card : strip->cards())
            ids.append(card->notebook().id);
        return ids;
    };
    // The newest three; the oldest makes way.
    const QStringList ids{QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B")};
    ASSERT_TRUE(spinUntil([&] { return shownIds() == ids; })) << shownIds().join(',').toStdString();
    for (NotebookCard* card : strip->cards()) {
        EXPECT_NEAR(card->width(), 164.5, 0.5);
        EXPECT_FALSE(card->isDraggable());
    }
    // Three cards and three gaps lie to its left: 3 * 178.5 = 535.5, with room for rounding to
    // whole pixels.
    EXPECT_NEAR(strip->newNotebookTile()->x(), 3 * (164.5 + 14), 1);
    // QRect's right edge is the last pixel inside, so 699 means the strip's 700 are used up.
    EXPECT_EQ(strip->newNotebookTile()->geometry().right(), 699);
}

} // namespace
} // namespace brivane
