// The widget-free measurements of the library: grid columns and tile sizes at the widths where
// the clamp and the rounding matter, which tags get chips, the compact card threshold, the
// wording of the last edit across midnight, and the recent strip with few and many notebooks.

#include "app/library/library_layout.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

TEST(LibraryLayout, NotebookGridColumnsAndTileSizes)
{
    struct Case {
        double width;
        int columns;
        double tileWidth;
        double tileHeight;
    };
    const Case cases[] = {
        {300, 2, 141, 196.7},       // one column would fit; two is the least
        {1000, 4, 236.5, 290.29},   //
        {2000, 8, 234.25, 288.085}, // nine would fit; eight is the most
        {635, 2, 308.5, 360.85},    // a third column needs 636
        {636, 3, 200, 254.52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const NotebookGrid grid = notebookGridFor(c.width);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_NEAR(grid.tileWidth, c.tileWidth, 1e-9);
        EXPECT_NEAR(grid.tileHeight, c.tileHeight, 1e-9);
    }
}

std::vector<TagItem> tags(int count)
{
    std::vector<TagItem> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({QString::number(i), QStringLiteral("tag %1").arg(i)});
    return list;
}

QStringList ids(const std::vector<TagItem>& list)
{
    QStringList out;
    for (const TagItem& tag : list)
        out << tag.id;
    return out;
}

TEST(LibraryLayout, TagChipsShowFourAndTheSelectedOneOnceThereAreMoreThanFive)
{
    struct Case {
        int count;
        std::optional<QString> selected;
        QStringList shown;
        QStringList overflow;
    };
    const Case cases[] = {
        {5, QStringLiteral("5"), {"1", "2", "3", "4", "5"}, {}},
        {6, QStringLiteral("6"), {"1", "2", "3", "4", "6"}, {"5"}},
        {6, QStringLiteral("2"), {"1", "2", "3", "4"}, {"5", "6"}},
        {7, std::nullopt, {"1", "2", "3", "4"}, {"5", "6", "7"}},
        {6, QStringLiteral("gone"), {"1", "2", "3", "4"}, {"5", "6"}},
        {0, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const TagChips chips = tagChipsFor(tags(c.count), c.selected);
        EXPECT_EQ(ids(chips.shown), c.shown);
        EXPECT_EQ(ids(chips.overflow), c.overflow);
    }
}

TEST(LibraryLayout, CardsNarrowerThan190AreCompact)
{
    EXPECT_TRUE(isCompactNotebookCard(189));
    EXPECT_FALSE(isCompactNotebookCard(190));
}

TEST(LibraryLayout, EditedTextCountsCalendarDays)
{
    const QDate today(2025, 3, 1); // the day after February's last
    struct Case {
        QDate updated;
        EditedWhen when;
    };
    const Case cases[] = {
        {QDate(2025, 3, 1), EditedWhen::today},      {QDate(2025, 3, 4), EditedWhen::today}, // a clock set back
        {QDate(2025, 2, 28), EditedWhen::yesterday}, {QDate(2025, 2, 27), EditedWhen::earlier},
        {QDate(2024, 3, 1), EditedWhen::earlier},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editedWhen(c.updated, today), c.when) << c.updated.toString(Qt::ISODate).toStdString();
    // 23:59 yesterday reads as yesterday a few minutes after midnight.
    const QDateTime updated(QDate(2025, 2, 28), QTime(23, 59));
    EXPECT_EQ(editedWhen(updated.date(), updated.addSecs(5 * 60).date()), EditedWhen::yesterday);
}

TEST(LibraryLayout, RecentStripSharesTheWidthOnceANotebookShows)
{
    struct Case {
        double width;
        int notebooks;
        int shown;
        double tileWidth;
    };
    const Case cases[] = {
        {700, 3, 3, 164.5}, // four tiles: three cards and the new-notebook tile
        {700, 9, 3, 164.5},
        {700, 1, 1, 164.5},
        {700, 0, 0, 160}, // only the new-notebook tile, at the width asked for
        {100, 5, 0, 160}, // not even one tile fits: the new-notebook tile alone
        {5000, 40, 11, (5000 - 11 * 14) / 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.notebooks);
        const RecentStrip strip = recentStripFor(c.width, 160, c.notebooks);
        EXPECT_EQ(strip.notebooks, c.shown);
        EXPECT_DOUBLE_EQ(strip.tileWidth, c.tileWidth);
    }
}

} // namespace
} // namespace brivane
