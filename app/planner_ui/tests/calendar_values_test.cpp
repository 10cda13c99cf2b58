/*
 * Pins down the pure calendar calculations behind the planner views with fixed dates and literal
 * results, without creating a widget. Two small builders supply dates and occurrences, and each
 * test feeds them to the functions under test: layout breakpoints, month and week placement, block
 * geometry, the task list of a day and the review plan. Where the current moment matters it is
 * passed in as a value, so the results do not depend on the day the tests run. Several
 * expectations sit on either side of a boundary, such as midnight or a width limit, so a changed
 * comparison shows up here.
 */
#include "app/planner_ui/calendar_values.h"

#include <gtest/gtest.h>

#include <map>

namespace brivane {
namespace {

// Leaving out the hour gives local midnight, the form in which whole days are passed to the
// functions below.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The title doubles as the id, and the occurrence gets the same span as its event. The event is
// not marked all-day here, so a test that needs this sets the flag on the returned value.
EventOccurrence occurrence(const QDateTime& start, const QDateTime& end, const QString& title = QStringLiteral("E"))
{
    PlannerEvent event;
    event.id = title;
    event.title = title;
    event.start = start;
    event.end = end;
    return {event, start, end};
}

TEST(CalendarLayout, DashboardFormAndMonthBoxFollowTheWidth)
{
    // Each breakpoint belongs to the wider form: 639 is still one column and 640 is already two.
    EXPECT_EQ(dashboardFormFor(639), DashboardForm::oneColumn);
    EXPECT_EQ(dashboardFormFor(640), DashboardForm::twoColumns);
    EXPECT_EQ(dashboardFormFor(899), DashboardForm::twoColumns);
    EXPECT_EQ(dashboardFormFor(900), DashboardForm::threeColumns);

    EXPECT_DOUBLE_EQ(monthGridBoxHeight(560, 1000), 576);
    EXPECT_DOUBLE_EQ(monthGridBoxHeight(560, 400), 240); // 60 % of the height, under 280
    // A small first argument is raised to 280 and a large one is cut to 60 % of the second, here
    // 600. When both limits clash, as with 400 above, the 60 % limit wins over the minimum.
    EXPECT_DOUBLE_EQ(monthGridBoxHeight(100, 1000), 280);
    EXPECT_DOUBLE_EQ(monthGridBoxHeight(2000, 1000), 600);
}

TEST(MonthGrid, CellLinesAndWhatTheyShow)
{
    // Heights around the thresholds: 46 has no room for a line and 47 has room for one. From 98 on
    // the count stays at four however tall the cell is.
    EXPECT_EQ(monthCellLines(46), 0);
    EXPECT_EQ(monthCellLines(47), 1);
    EXPECT_EQ(monthCellLines(98), 4);
    EXPECT_EQ(monthCellLines(400), 4);
    EXPECT_EQ(monthCellLines(10), 0);

    struct Case {
        int occurrences;
        int lines;
        MonthCellContent expected;
    };
    // The expected numbers are titles shown, occurrences summed up in a "more" line, and marks
    // used when no line fits. The "more" line takes a line itself, so 3 occurrences in 2 lines
    // give one title and 2 more, while 2 in 2 lines show both. With no lines, 6 occurrences give 4
    // marks, the cap.
    const Case cases[] = {
        {3, 2, {1, 2, 0}}, {2, 2, {2, 0, 0}}, {6, 0, {0, 0, 4}}, {2, 0, {0, 0, 2}},
        {0, 3, {0, 0, 0}}, {5, 1, {0, 5, 0}}, {4, 4, {4, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monthCellContent(c.occurrences, c.lines), c.expected) << c.occurrences << " in " << c.lines;
}

TEST(MonthGrid, StartsOnTheMondayOnOrBeforeTheFirst)
{
    EXPECT_EQ(monthGridStart(at(2025, 9, 17)), at(2025, 9, 1));  // the 1st is a Monday
    EXPECT_EQ(monthGridStart(at(2025, 6, 30)), at(2025, 5, 26)); // the 1st is a Sunday
}

TEST(MonthGrid, OccurrencesShowFromTheirStartDateToTheirEndDate)
{
    const QDateTime start = at(2025, 9, 1);
    PlannerEvent allDay;
    allDay.allDay = true;
    const std::vector<EventOccurrence> list = {
        occurrence(at(2025, 8, 30, 10), at(2025, 9, 2, 0)), // before the grid, ends at midnight
        occurrence(at(2025, 9, 3, 22), at(2025, 9, 4, 1), QStringLiteral("night")),
        occurrence(at(2025, 9, 3, 9), at(2025, 9, 3, 8), QStringLiteral("backwards")),
        occurrence(at(2025, 10, 12, 9), at(2025, 10, 20, 9), QStringLiteral("late")),
    };
    // Each cell holds indexes into the list, not copies, so the list must keep its order for as
    // long as the cells are read.
    const auto cells = monthCellOccurrences(list, start);
    auto titles = [&](int i) {
        QStringList names;
        for (size_t index : cells[size_t(i)])
            names << list[index].event.title;
        return names.join(QLatin1Char(','));
    };
    EXPECT_EQ(titles(0), QStringLiteral("E"));
    EXPECT_EQ(titles(1), QStringLiteral("E")); // ending exactly at midnight still shows that day
    // The event that ends before it starts still appears on its start date, and a cell keeps the
    // order of the list.
    EXPECT_EQ(titles(2), QStringLiteral("night,backwards"));
    EXPECT_EQ(titles(3), QStringLiteral("night"));
    EXPECT_EQ(titles(4), QString());
    // With the grid starting on 1 September, cell 41 is 12 October, the last of 42 cells. The
    // "late" event starts there and runs to the 20th, so its other days have no cell.
    EXPECT_EQ(titles(40), QString());
    EXPECT_EQ(titles(41), QStringLiteral("late")); // cut at the grid's end
}

TEST(WeekGrid, EachColumnGetsTheOccurrencesOfItsKindThatTouchItsDay)
{
    const QDateTime monday = at(2025, 9, 1);
    // An all-day event includes its end date: this one covers Friday, Saturday, Sunday and also
    // Monday the 8th, although its end is that day's midnight.
    EventOccurrence trip = occurrence(at(2025, 9, 5), at(2025, 9, 8), QStringLiteral("trip")); // Fri to Mon
    trip.event.allDay = true;
    // Start and end are the same moment, yet an all-day event like this fills one day.
    EventOccurrence fair = occurrence(at(2025, 9, 2), at(2025, 9, 2), QStringLiteral("fair"));
    fair.event.allDay = true;
    const std::vector<EventOccurrence> week = {
        fair,
        occurrence(at(2025, 9, 2, 22), at(2025, 9, 3, 1), QStringLiteral("night")), // Tue to Wed
        occurrence(at(2025, 9, 3, 23), at(2025, 9, 4, 0), QStringLiteral("late")),  // ends at midnight
        trip,
    };
    auto titles = [&](int d, bool allDay) {
        QStringList names;
        for (const EventOccurrence& o : occurrencesForDay(week, addDaysKeepingTime(monday, d), allDay))
            names << o.event.title;
        return names.join(QLatin1Char(','));
    };
    // Indexed by days after Monday. The timed "late" event ends at Thursday 00:00 and is absent
    // from Thursday, unlike in the month grid, where an end at midnight still shows on that date.
    const QString timed[7] = {{}, u"night"_qs, u"night,late"_qs, {}, {}, {}, {}};
    const QString allDay[7] = {{}, u"fair"_qs, {}, {}, u"trip"_qs, u"trip"_qs, u"trip"_qs};
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(titles(d, false), timed[d]) << d;
        EXPECT_EQ(titles(d, true), allDay[d]) << d;
    }
    // The trip's Monday belongs to the next week's grid.
    EXPECT_EQ(occurrencesForDay({trip}, at(2025, 9, 8), true).size(), 1u);
}

TEST(DayColumn, BlockGeometry)
{
    const QDateTime day = at(2025, 9, 3);
    const auto single = [&](const QDateTime& s, const QDateTime& e) {
        return dayColumnBlocks(day, {occurrence(s, e)}, 200).front();
    };
    // 468 for 9:00 means 52 units an hour. Five minutes would be about 4 units high, so the
    // minimum height of 20 applies. The column is 200 wide and the block leaves 1 free on each
    // side.
    EXPECT_EQ(single(at(2025, 9, 3, 9), at(2025, 9, 3, 9, 5)), QRectF(1, 468, 198, 20));
    // A block is cut to the shown day: the part before midnight is dropped, and 1.5 hours at 52
    // give 78. The next case is cut at the bottom in the same way.
    EXPECT_EQ(single(at(2025, 9, 2, 22), at(2025, 9, 3, 1, 30)), QRectF(1, 0, 198, 78));
    EXPECT_EQ(single(at(2025, 9, 3, 23), at(2025, 9, 4, 2)).bottom(), kDayColumnHeight);

    // The second event overlaps both others, but the first and third do not overlap each other.
    // Two lanes are therefore enough, and the third reuses the left one.
    const auto blocks = dayColumnBlocks(day,
                                        {occurrence(at(2025, 9, 3, 9), at(2025, 9, 3, 10)),
                                         occurrence(at(2025, 9, 3, 9, 30), at(2025, 9, 3, 11)),
                                         occurrence(at(2025, 9, 3, 10, 30), at(2025, 9, 3, 12))},
                                        200);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].left(), 1);
    EXPECT_EQ(blocks[1].left(), 101);
    EXPECT_EQ(blocks[2].left(), 1);
    // All three blocks get half the column, 100 less 1 on each side, because they form one chain
    // of overlaps.
    for (const QRectF& block : blocks)
        EXPECT_EQ(block.width(), 98);

    // A position just above the bottom edge maps to the last hour, and one above the top is held
    // at hour 0.
    EXPECT_EQ(dayColumnHourAt(1247.9), 23);
    EXPECT_EQ(dayColumnHourAt(0), 0);
    EXPECT_EQ(dayColumnHourAt(-3), 0);
}

TEST(TasksForDay, OverdueOnlyTodayAndDoneOnlyOnItsDay)
{
    const QDateTime now = at(2025, 9, 10, 15);
    const auto task = [](const char* id, QDateTime due, bool done = false, std::optional<QDateTime> completed = {}) {
        PlannerTask t;
        t.id = QString::fromUtf8(id);
        t.title = t.id;
        t.dueAt = due;
        t.done = done;
        t.completedAt = completed;
        return t;
    };
    // A task without a due date is expected on none of the days checked.
    PlannerTask undated;
    undated.id = QStringLiteral("undated");
    const std::vector<PlannerTask> tasks = {
        task("overdue", at(2025, 9, 7)),
        task("today", at(2025, 9, 10, 9)),
        task("tomorrow", at(2025, 9, 11)),
        task("doneToday", at(2025, 9, 9), true, at(2025, 9, 10, 8)),
        task("doneYesterday", at(2025, 9, 9), true, at(2025, 9, 9, 8)),
        task("doneNoTime", at(2025, 9, 10), true),
        undated,
    };
    const auto ids = [&](const QDateTime& day) {
        QStringList list;
        for (const PlannerTask& t : tasksForDay(tasks, day, now))
            list << t.id;
        return list.join(QLatin1Char(','));
    };
    // The expected order follows the due dates, 7, 9 and 10 September, not the input order or the
    // done state. A finished task is placed by its completion time, so "doneToday" appears
    // although it was due the day before, and "doneNoTime", which has none, is left out even on
    // its due day.
    EXPECT_EQ(ids(at(2025, 9, 10)), QStringLiteral("overdue,doneToday,today"));
    EXPECT_EQ(ids(at(2025, 9, 11)), QStringLiteral("tomorrow"));
    // The overdue task was due on the 7th and is missing here: overdue tasks are carried to the
    // current day, not to other days.
    EXPECT_EQ(ids(at(2025, 9, 9)), QStringLiteral("doneYesterday"));
}

TEST(ReviewPlan, DatesSpreadUpToTheDayBeforeTheExam)
{
    const QDateTime now = at(2025, 9, 1, 14, 30);
    const auto offsets = [&](int days, int count) {
        std::vector<int> list;
        for (const QDateTime& d : spreadReviewDates(addDaysKeepingTime(now, days), count, now)) {
            EXPECT_EQ(d.time(), QTime(0, 0));
            list.push_back(daysBetween(now, d));
        }
        return list;
    };
    // The days before the exam are cut into equal stretches and each review falls on the last day
    // of its stretch: 10 days and 5 reviews give stretches of 2, so offsets 1, 3, 5, 7 and 9.
    EXPECT_EQ(offsets(10, 5), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(offsets(45, 5), (std::vector<int>{8, 17, 26, 35, 44}));
    EXPECT_EQ(offsets(1, 1), (std::vector<int>{0}));
    // There is at most one date per day, so 7 reviews in 3 days shrink to 3 dates.
    EXPECT_EQ(offsets(3, 7), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(offsets(0, 3).empty());
    EXPECT_TRUE(offsets(-2, 3).empty());
    EXPECT_TRUE(offsets(5, 0).empty());
}

TEST(ReviewPlan, TasksShareTheDatesEarliestFirstAndKeepTheirOrder)
{
    const QDateTime now = at(2025, 9, 1, 14, 30);
    PlannerEvent exam;
    exam.id = QStringLiteral("exam-1");
    exam.title = QStringLiteral("Analysis");
    exam.subjectId = QStringLiteral("math");
    exam.start = at(2025, 9, 6, 9);
    QStringList topics;
    for (int i = 1; i <= 12; ++i)
        topics << QStringLiteral("T%1").arg(i);
    int ids = 0;
    // Twelve topics outweigh the requested 3 sessions: each topic becomes a task of its own.
    const auto tasks = buildReviewPlanTasks(
        exam, 3, topics, now, QStringLiteral("Review: "), [](int, int) { return QString(); },
        [&] { return QStringLiteral("id-%1").arg(++ids); });
    ASSERT_EQ(tasks.size(), 12u);
    // The map is sorted by date, so the counts read from it below run from the earliest day to the
    // last.
    std::map<QDate, int> perDay;
    for (size_t i = 0; i < tasks.size(); ++i) {
        ++perDay[tasks[i].dueAt->date()];
        EXPECT_EQ(tasks[i].title, QStringLiteral("Review: T%1").arg(i + 1));
        EXPECT_EQ(tasks[i].eventId, exam.id);
        EXPECT_EQ(tasks[i].subjectId, exam.subjectId);
        EXPECT_FALSE(tasks[i].dueHasTime);
        if (i > 0) { // whole seconds apart: the stored precision
            EXPECT_EQ(tasks[i - 1].createdAt.secsTo(tasks[i].createdAt), 1);
        }
    }
    std::vector<int> counts;
    for (const auto& [day, count] : perDay)
        counts.push_back(count);
    // Five days are free before the exam. The counts match task i, from 0, taking date i * 5 / 12
    // rounded down: tasks 0 to 2 get the first day, 3 and 4 the second, 5 to 7 the third.
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 3, 2, 2}));

    // Without topics the requested count decides the number of tasks, and the callback supplies
    // the whole title from a number starting at 1 and the total. The prefix is not put in front.
    const auto numbered = buildReviewPlanTasks(
        exam, 2, {}, now, QStringLiteral("Review: "),
        [](int i, int n) { return QStringLiteral("%1/%2").arg(i).arg(n); }, [] { return QStringLiteral("x"); });
    ASSERT_EQ(numbered.size(), 2u);
    EXPECT_EQ(numbered[1].title, QStringLiteral("2/2"));

    // One topic per line, trimmed, with blank lines dropped.
    EXPECT_EQ(parseReviewTopics(QStringLiteral("  Limits \n\n Derivatives\n  \n")),
              (QStringList{QStringLiteral("Limits"), QStringLiteral("Derivatives")}));
    EXPECT_TRUE(parseReviewTopics(QStringLiteral(" \n ")).isEmpty());
}

} // namespace
} // namespace brivane
