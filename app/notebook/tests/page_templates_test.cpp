// Template geometry from the shape lists, the picture cache's keys and the weekday names.

#include "app/l10n/app_texts_lookup.h"
#include "app/notebook/page_templates.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace brivane {
namespace {

// The shapes of one template sorted by kind. Each list keeps the order of the shape list, which
// the tests rely on when they use front(), back() or an index.
struct Counts {
    std::vector<TemplateLine> horizontal, vertical, other;
    std::vector<TemplateOutline> outlines;
    std::vector<TemplateDot> dots;
    std::vector<TemplateLabel> labels;
};

Counts split(const std::vector<TemplateShape>& shapes)
{
    Counts c;
    for (const auto& shape : shapes) {
        if (const auto* l = std::get_if<TemplateLine>(&shape)) {
            // Directions are compared exactly, so a line that is off by a rounding error lands in
            // other and the counts of the tests fail. A line of zero length counts as horizontal.
            if (l->from.y() == l->to.y())
                c.horizontal.push_back(*l);
            else if (l->from.x() == l->to.x())
                c.vertical.push_back(*l);
            else
                c.other.push_back(*l);
        } else if (const auto* o = std::get_if<TemplateOutline>(&shape)) {
            c.outlines.push_back(*o);
        } else if (const auto* d = std::get_if<TemplateDot>(&shape)) {
            c.dots.push_back(*d);
        } else if (const auto* t = std::get_if<TemplateLabel>(&shape)) {
            c.labels.push_back(*t);
        }
    }
    return c;
}

class TemplatesTest : public ::testing::Test {
protected:
    std::unique_ptr<AppLocalizations> en = lookupAppTexts(QStringLiteral("en"));
    std::unique_ptr<AppLocalizations> it = lookupAppTexts(QStringLiteral("it"));
    // Uses the English texts, so label checks expect English words. The page is A4, 595 x 842,
    // unless a test passes another size.
    Counts shapes(PageBackground b, QSizeF size = kA4PageSize) { return split(templateShapes(b, size, *en)); }
};

TEST_F(TemplatesTest, RuledA4Has28LinesFrom72To828AndTheMargin)
{
    const Counts c = shapes(PageBackground::ruled);
    ASSERT_EQ(c.horizontal.size(), 28u);
    for (size_t i = 0; i < c.horizontal.size(); ++i) {
        // The last of the 28 rows is at 72 + 28 * 27 = 828; one more would be at 856, past the
        // page's height of 842.
        EXPECT_DOUBLE_EQ(c.horizontal[i].from.y(), 72 + 28.0 * double(i));
        EXPECT_DOUBLE_EQ(c.horizontal[i].from.x(), 6);
        // The rules stop 6 short of both page edges: 595 - 6 = 589.
        EXPECT_DOUBLE_EQ(c.horizontal[i].to.x(), 589);
        EXPECT_EQ(c.horizontal[i].color, templateColors::lightRule);
    }
    EXPECT_DOUBLE_EQ(c.horizontal.back().from.y(), 828);
    ASSERT_EQ(c.vertical.size(), 1u);
    EXPECT_DOUBLE_EQ(c.vertical[0].from.x(), 56);
    EXPECT_EQ(c.vertical[0].color, templateColors::marginLine);
    EXPECT_DOUBLE_EQ(c.vertical[0].width, 0.8);
}

TEST_F(TemplatesTest, ShortRuledPageHasNoRows)
{
    // The first row would be at 72, still on a page 74 high, so the empty list shows that a row
    // also needs some room below it.
    EXPECT_TRUE(shapes(PageBackground::ruled, {595, 74}).horizontal.empty());
}

TEST_F(TemplatesTest, GridAndGraphLineCountsAvoidThePageEdges)
{
    const Counts grid = shapes(PageBackground::grid);
    ASSERT_EQ(grid.horizontal.size(), 59u);
    ASSERT_EQ(grid.vertical.size(), 41u);
    // The spacing is 836.22 / 59, about 14.17. A 60th row would be at about 850 and a 42nd column
    // at about 595.3, both just outside the page.
    EXPECT_NEAR(grid.horizontal.back().from.y(), 836.22, 0.005);
    EXPECT_NEAR(grid.vertical.back().from.x(), 581.10, 0.005);
    EXPECT_GT(grid.horizontal.front().from.y(), 0);

    const Counts graph = shapes(PageBackground::graph);
    // Graph paper has the lines of the grid plus a stronger set with half as many, rounded down:
    // 59 / 2 gives 29 and 41 / 2 gives 20.
    EXPECT_EQ(graph.horizontal.size(), 59u + 29u);
    EXPECT_EQ(graph.vertical.size(), 41u + 20u);
    // The strong lines come last in the list, so painting in list order puts them over the light
    // ones.
    EXPECT_EQ(graph.horizontal.back().color, templateColors::strongRule);

    // There is one dot at each crossing of the grid's rows and columns.
    EXPECT_EQ(shapes(PageBackground::dotted).dots.size(), 59u * 41u);
}

TEST_F(TemplatesTest, TodoBaselinesRunFrom110To800)
{
    const Counts c = shapes(PageBackground::todo);
    // The 24 check boxes make 23 steps from 110 to 800, so the rows are 30 apart. Each box ends 2
    // above its baseline.
    ASSERT_EQ(c.outlines.size(), 24u);
    EXPECT_DOUBLE_EQ(c.outlines.front().rect.bottom(), 110 - 2);
    EXPECT_DOUBLE_EQ(c.outlines.back().rect.bottom(), 800 - 2);
    EXPECT_DOUBLE_EQ(c.outlines.front().rect.left(), 44);
    EXPECT_DOUBLE_EQ(c.outlines.front().rect.width(), 11);
    EXPECT_EQ(c.labels.front().text, QStringLiteral("To-do list"));
    EXPECT_EQ(c.labels.front().topLeft, QPointF(36, 32));
}

TEST_F(TemplatesTest, HourLabelsOfTimetableAndDailyPlanner)
{
    // Picks the hour labels by their ending, so titles and day names drop out without the test
    // knowing where they are placed.
    auto labelsEndingInHours = [](const Counts& c) {
        QStringList hours;
        for (const auto& l : c.labels)
            if (l.text.endsWith(QStringLiteral(":00")))
                hours << l.text;
        return hours;
    };
    const QStringList timetable = labelsEndingInHours(shapes(PageBackground::timetable));
    // Both ends count: 8 to 18 gives 11 labels, and 7 to 22 below gives 16. The timetable writes
    // hours without a leading zero, the daily planner with one.
    ASSERT_EQ(timetable.size(), 11);
    EXPECT_EQ(timetable.front(), QStringLiteral("8:00"));
    EXPECT_EQ(timetable.back(), QStringLiteral("18:00"));
    const QStringList daily = labelsEndingInHours(shapes(PageBackground::plannerDaily));
    ASSERT_EQ(daily.size(), 16);
    EXPECT_EQ(daily.front(), QStringLiteral("07:00"));
    EXPECT_EQ(daily.back(), QStringLiteral("22:00"));
}

TEST_F(TemplatesTest, WeeklyPlannerBoxesEndAtTheBottomMargin)
{
    const Counts c = shapes(PageBackground::plannerWeekly);
    ASSERT_EQ(c.outlines.size(), 8u);
    // The width of one column: the page less two margins of 36 and a gap of 12 between the
    // columns, so (595 - 84) / 2 = 255.5.
    const double b = (595 - 84) / 2.0;
    EXPECT_DOUBLE_EQ(c.outlines[3].rect.bottom(), 842 - 36);
    // Boxes 0 to 3 fill the left column and box 4 starts the right one, at 36 + 255.5 + 12 =
    // 303.5. A change in the order of the outlines breaks these indexes.
    EXPECT_DOUBLE_EQ(c.outlines[4].rect.left(), 36 + b + 12);
    EXPECT_DOUBLE_EQ(c.outlines[4].rect.top(), 80);
    QStringList boxLabels;
    for (const auto& l : c.labels)
        if (l.size == 9 && l.bold)
            boxLabels << l.text;
    EXPECT_EQ(boxLabels.front(), QStringLiteral("Monday"));
    EXPECT_EQ(boxLabels.back(), QStringLiteral("Notes"));
}

TEST_F(TemplatesTest, CornellAndCalendarDividers)
{
    const Counts cornell = shapes(PageBackground::cornell);
    // The cue column takes 28 % of the width between the margins: 36 + 0.28 * 523 = 182.44. The
    // comparison below is exact, so this has to round to the same double as the template's own
    // value.
    const double cue = 36 + 0.28 * (595 - 72);
    bool cueFound = false;
    for (const auto& l : cornell.vertical)
        cueFound |= l.from.x() == cue && l.from.y() == 80 && l.to.y() == 842 - 186;
    EXPECT_TRUE(cueFound);

    const Counts calendar = shapes(PageBackground::calendarMonth);
    // Seven day columns need eight lines, the two outer edges included.
    EXPECT_EQ(calendar.vertical.size(), 8u);
    QStringList days;
    // Size, weight and height on the page together single out the row of weekday names from the
    // calendar's other labels.
    for (const auto& l : calendar.labels)
        if (l.size == 9 && !l.bold && l.topLeft.y() == 85)
            days << l.text;
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.front(), QStringLiteral("Mon"));
}

TEST_F(TemplatesTest, WeekdayNamesStartOnMondayWithACapital)
{
    // Italian writes weekday names in lower case, so the capital shows that the function adds it.
    const QStringList names = weekdayNames(*it, QStringLiteral("EEEE"));
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.front(), QStringLiteral("Lunedì"));
    EXPECT_EQ(names.back(), QStringLiteral("Domenica"));
}

TEST_F(TemplatesTest, PictureCacheKeysOnBackgroundSizeAndLanguage)
{
    // The cache is shared beyond this fixture and may already hold pictures, so the test compares
    // growth and not absolute sizes.
    const qsizetype before = templatePictureCacheSize();
    for (const auto b : {PageBackground::blank, PageBackground::pdf, PageBackground::image})
        EXPECT_EQ(templatePicture(b, kA4PageSize, *en), nullptr);
    EXPECT_EQ(templatePictureCacheSize(), before);

    const auto first = templatePicture(PageBackground::ruled, kA4PageSize, *en);
    ASSERT_NE(first, nullptr);
    // The same size given as plain numbers must find the same entry. A page one unit higher or
    // another language must make a new one.
    EXPECT_EQ(templatePicture(PageBackground::ruled, {595, 842}, *en), first);
    EXPECT_NE(templatePicture(PageBackground::ruled, {595, 843}, *en), first);
    EXPECT_NE(templatePicture(PageBackground::ruled, kA4PageSize, *it), first);
    // Three new keys: English A4, English at height 843 and Italian A4. The count holds only if
    // none of them was cached before this test.
    EXPECT_EQ(templatePictureCacheSize(), before + 3);
}

TEST_F(TemplatesTest, ThumbnailShowsTheScaledTemplateOnWhite)
{
    QImage tile(119, 168, QImage::Format_ARGB32);
    // Black to start with, so a white pixel later proves that the thumbnail paints its own
    // background.
    tile.fill(Qt::black);
    {
        QPainter painter(&tile);
        paintTemplateThumbnail(painter, tile.size(), PageBackground::ruled, *en);
    }
    // At a scale of 0.2 this pixel is near (150, 25) on the page, right of the margin line and
    // above the first rule at 72.
    EXPECT_EQ(tile.pixel(30, 5), qRgb(255, 255, 255));
    // The margin line at x = 56 lands at 11.2 on a tile scaled by 0.2.
    EXPECT_NE(tile.pixel(11, 5), qRgb(255, 255, 255));

    QImage blank(119, 168, QImage::Format_ARGB32);
    blank.fill(Qt::black);
    {
        QPainter painter(&blank);
        paintTemplateThumbnail(painter, blank.size(), PageBackground::blank, *en);
    }
    EXPECT_EQ(blank.pixel(11, 5), qRgb(255, 255, 255));
}

// At the new-notebook dialog's tile size each template's pattern shows: its darkest pixel is
// plainly grey, not a near-white that reads as a blank page.
TEST_F(TemplatesTest, ThumbnailsAtTileSizeShowTheirPattern)
{
    for (const PageBackground background : {PageBackground::dotted, PageBackground::ruled, PageBackground::grid}) {
        SCOPED_TRACE(int(background));
        QImage tile(100, 141, QImage::Format_ARGB32);
        {
            QPainter painter(&tile);
            painter.setRenderHint(QPainter::Antialiasing);
            paintTemplateThumbnail(painter, tile.size(), background, *en);
        }
        int darkest = 255;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                darkest = std::min(darkest, qGray(tile.pixel(x, y)));
        EXPECT_LT(darkest, 215);
    }
}

} // namespace
} // namespace brivane
