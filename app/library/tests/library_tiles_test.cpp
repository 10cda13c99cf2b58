#include "app/library/library_tiles.h"

#include "app/base/app_clock.h"
#include "app/core/app_database_provider.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_ports.h"
#include "app/library/library_providers.h"
#include "app/library/tests/library_fixture.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace brivane {
namespace {

using testing::spinUntil;

class LibraryTilesTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        window.resize(800, 600);
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.show();
    }
    void TearDown() override
    {
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
        container.reset();
        LibraryDatabaseTest::TearDown();
    }
    void makeContainer(QSet<QString> shared = {})
    {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            appClockProvider.overrideWithValue(AppClock([this] { return now; })),
            sharedNotebookIdsProvider.overrideWithValue(shared),
        });
    }
    NotebookSummary summary(const QString& id, const QDateTime& updated)
    {
        NotebookSummary notebook;
        notebook.id = id;
        notebook.title = QStringLiteral("Organic chemistry");
        notebook.updatedAt = updated;
        return notebook;
    }
    void addPage(const QString& id, const QString& notebookId, int index)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, ?, ?, 'blank')"),
             {id, notebookId, index}, {{QStringLiteral("pages"), UpdateKind::insert}});
    }

    QWidget window;
    std::unique_ptr<ProviderContainer> container;
    QDateTime now = QDateTime(QDate(2026, 3, 12), QTime(0, 4));
};

TEST_F(LibraryTilesTest, TheCardWordsItsPagesAndLastEditAndTurnsCompactBelow190)
{
    addNotebook(QStringLiteral("N"), QStringLiteral("Organic chemistry"));
    addNotebook(QStringLiteral("E"), QStringLiteral("Empty"));
    addPage(QStringLiteral("p1"), QStringLiteral("N"), 0);
    addPage(QStringLiteral("p2"), QStringLiteral("N"), 1);
    makeContainer({QStringLiteral("N")});
    struct Case {
        QString id;
        QDateTime updated;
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
        ASSERT_TRUE(spinUntil([&] { return card->metaFacts() == c.facts; }))
            << card->metaFacts().join('|').toStdString();
        EXPECT_EQ(card->sharedBadge()->isVisibleTo(card), c.shared);
        if (c.shared) {
            EXPECT_EQ(card->sharedBadge()->toolTip(), QStringLiteral("Shared"));
        }
        EXPECT_FALSE(card->metaLine()->isStacked());
        // The line has its room under the title, whatever the cover would take.
        testing::drainEvents(10);
        EXPECT_TRUE(card->metaLine()->isVisibleTo(card));
        EXPECT_GE(card->metaLine()->height(), 14);
        EXPECT_LE(card->metaLine()->geometry().bottom(), card->contentsRect().bottom());
        delete card;
    }

    auto* card = new NotebookCard(*container, summary(QStringLiteral("N"), now), &window);
    card->show();
    for (const auto& [width, compact] : {std::pair{189, true}, std::pair{190, false}}) {
        card->setGeometry(0, 0, width, 260);
        EXPECT_EQ(card->isCompact(), compact) << width;
        // The compact card has the smaller title and menu button.
        EXPECT_EQ(card->menuButton()->width(), compact ? 30 : 36) << width;
    }
    // A title far too long for a compact card shrinks no further than 0.78, then is cut.
    card->setGeometry(0, 0, 150, 220);
    testing::drainEvents(10);
    card->title()->setText(QStringLiteral("Organic chemistry: reactions, mechanisms and syntheses"));
    EXPECT_DOUBLE_EQ(card->title()->shownScale(), 0.78);
    EXPECT_TRUE(card->title()->isElided());
}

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
        EXPECT_GE(tile->nameScale(), c.lowest - 1e-9);
        EXPECT_LE(tile->nameScale(), c.highest + 1e-9);
        delete tile;
    }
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
    EXPECT_EQ(tile->shownBackground(), lerpColor(palette.cardSurface, QColor(0xFF00ACC1), 0.07));
    tile->setHovered(true);
    EXPECT_TRUE(
        spinUntil([&] { return tile->shownBackground() == lerpColor(palette.cardSurface, QColor(0xFF00ACC1), 0.22); }));
    EXPECT_TRUE(spinUntil([&] { return tile->shownBorder().rgba() == 0xFF00ACC1; }));
    ASSERT_TRUE(spinUntil([&] { return tile->shownScale() == 1.04; }));
    EXPECT_EQ(tile->geometry().center(), QRect(100, 100, 250, 70).center());
    EXPECT_EQ(tile->width(), 260);
    tile->setHovered(false);
    ASSERT_TRUE(spinUntil([&] { return tile->shownScale() == 1.0; }));
    EXPECT_EQ(tile->geometry(), QRect(100, 100, 250, 70));
}

TEST_F(LibraryTilesTest, TheRecentStripSharesItsWidthBetweenTheNewestNotebooksAndTheNewNotebookCard)
{
    makeContainer();
    int created = 0;
    auto* strip = new RecentNotebooksStrip(
        *container, 160, [&] { ++created; }, &window);
    strip->setGeometry(0, 0, 700, 150);
    strip->show();
    ASSERT_TRUE(spinUntil([&] { return container->read(notebookListProvider).hasValue(); }));
    // With no notebooks the new-notebook card keeps the width it was given.
    EXPECT_TRUE(strip->cards().isEmpty());
    EXPECT_EQ(strip->newNotebookTile()->width(), 160);
    EXPECT_TRUE(strip->newNotebookTile()->isCard());
    strip->newNotebookTile()->click();
    EXPECT_EQ(created, 1);

    addNotebook(QStringLiteral("A"), QStringLiteral("Oldest"), {}, 1000);
    ASSERT_TRUE(spinUntil([&] { return strip->cards().size() == 1; }));
    EXPECT_NEAR(strip->newNotebookTile()->width(), 164.5, 0.5);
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
    EXPECT_NEAR(strip->newNotebookTile()->x(), 3 * (164.5 + 14), 1);
    EXPECT_EQ(strip->newNotebookTile()->geometry().right(), 699);
}

} // namespace
} // namespace brivane
