/*
 * Checks the planner's rules that need neither a window nor a database: reminder choices and
 * labels, overlap columns, task sections and order, calendar paging and the folder tree. Rules
 * with many cases are written as tables of input and expected result, which a loop runs through.
 * The current time is passed in as an argument or, for the calendar state, supplied by replacing
 * the clock provider, so results do not depend on the day of the run. The section and order rules
 * are tested singly first and then together in the grouping test.
 */
#include "app/planner_ui/planner_state.h"
#include "app/planner_ui/planner_values.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "platform/providers/provider_container.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brivane {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid
// in every test.
const AppLocalizations& english()
{
    static const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(u"en");
    return *texts;
}

// Local time, with midnight as the default. Being local matters for the paging case that crosses a
// clock change.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Items without a time lose the choices of 10, 30 and 60 minutes, but a stored value is always
// kept: 30 reappears for such an item, and 90 is sorted in between 60 and 1440. A stored 60 that
// is already on offer is not listed twice.
TEST(ReminderValues, ChoicesByKindOfItemKeepAStoredOddValue)
{
    struct Case {
        bool noTime;
        std::optional<int> current;
        QList<int> expected;
    };
    const Case cases[] = {
        {false, std::nullopt, {0, 10, 30, 60, 1440, 2880, 10080}},
        {true, std::nullopt, {0, 1440, 2880, 10080}},
        {true, 30, {0, 30, 1440, 2880, 10080}},
        {false, 90, {0, 10, 30, 60, 90, 1440, 2880, 10080}},
        {false, 60, {0, 10, 30, 60, 1440, 2880, 10080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reminderChoices(c.noTime, c.current), c.expected) << c.noTime << " " << c.current.value_or(-1);
}

// A unit is used only if it divides the minutes evenly: 120 gives 2 hours, but 90 stays in
// minutes; 4320 is 3 days and 10080 is 1 week. Zero is worded by the kind of item, since "At start
// time" makes no sense without a time.
TEST(ReminderValues, LabelsPickTheLargestWholeUnit)
{
    struct Case {
        std::optional<int> minutes;
        bool noTime;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, false, "No reminder"}, {0, false, "At start time"},    {0, true, "On the day"},
        {60, false, "1 hour before"},         {120, false, "2 hours before"}, {90, false, "90 minutes before"},
        {1, false, "1 minute before"},        {1440, true, "1 day before"},   {2880, false, "2 days before"},
        {4320, false, "3 days before"},       {10080, true, "1 week before"}, {20160, false, "2 weeks before"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reminderLabel(english(), c.minutes, c.noTime), QString::fromUtf8(c.expected))
            << c.minutes.value_or(-1);
}

TEST(OverlapColumns, ClustersOverlappingBlocksAndLetsTouchingOnesShareAColumn)
{
    // Intervals are in minutes since midnight, so 540 is 9:00. An expected slot gives the column
    // first and then the number of columns its cluster is divided into; answers stand at the same
    // index as their intervals.
    struct Case {
        std::vector<TimeInterval> intervals;
        std::vector<OverlapSlot> expected;
    };
    const Case cases[] = {
        // 9-11 and 10-12 overlap; 12-13 starts a cluster of its own.
        {{{540, 660}, {600, 720}, {720, 780}}, {{0, 2}, {1, 2}, {0, 1}}},
        // Touching blocks do not overlap.
        {{{540, 600}, {600, 660}}, {{0, 1}, {0, 1}}},
        // 9-11, 10-12, 11-13: one cluster of two, the third reuses column 0.
        {{{540, 660}, {600, 720}, {660, 780}}, {{0, 2}, {1, 2}, {0, 2}}},
        // Input order is kept in the answer even when it is not by start.
        {{{660, 780}, {540, 660}, {600, 720}}, {{0, 2}, {0, 2}, {1, 2}}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assignOverlapColumns(c.intervals), c.expected);
}

// The title repeats the id, and the creation time is the same unless a test passes one, so age
// decides an order only where a case asks for it.
PlannerTask task(const char* id, std::optional<QDateTime> due, bool hasTime = false,
                 TaskPriority priority = TaskPriority::normal, QDateTime created = at(2025, 1, 1))
{
    PlannerTask t;
    t.id = QString::fromLatin1(id);
    t.title = t.id;
    t.dueAt = due;
    t.dueHasTime = hasTime;
    t.priority = priority;
    t.createdAt = created;
    return t;
}

// Days decide, not hours: a task due at 8:00 is still "today" at 20:00, while one due a minute
// before midnight is overdue two minutes later. "Tomorrow" is tested before the week, so on Sunday
// 9 March the Monday after is tomorrow, but on Saturday it is already "later" because the week
// ends on Sunday.
TEST(TaskSections, FollowTheCalendarWeekFromMondayToSunday)
{
    struct Case {
        QDateTime now;
        QDateTime due;
        TaskSection expected;
    };
    // 5 March 2025 is a Wednesday, 8 March a Saturday, 9 March a Sunday.
    const Case cases[] = {
        {at(2025, 3, 5, 20), at(2025, 3, 5, 8), TaskSection::today},
        {at(2025, 3, 5, 0, 1), at(2025, 3, 4, 23, 59), TaskSection::overdue},
        {at(2025, 3, 5, 12), at(2025, 3, 6), TaskSection::tomorrow},
        {at(2025, 3, 5, 12), at(2025, 3, 9, 18), TaskSection::thisWeek},
        {at(2025, 3, 5, 12), at(2025, 3, 10), TaskSection::later},
        {at(2025, 3, 8, 12), at(2025, 3, 9), TaskSection::tomorrow},
        {at(2025, 3, 8, 12), at(2025, 3, 10), TaskSection::later},
        {at(2025, 3, 9, 12), at(2025, 3, 10), TaskSection::tomorrow},
        {at(2025, 3, 9, 12), at(2025, 3, 11), TaskSection::later},
    };
    for (const Case& c : cases)
        EXPECT_EQ(taskSectionOf(task("t", c.due), c.now), c.expected)
            << c.now.toString(Qt::ISODate).toStdString() << " " << c.due.toString(Qt::ISODate).toStdString();

    PlannerTask finished = task("done", at(2025, 2, 25));
    // Being done outweighs the date: this task was due in February and would otherwise be overdue.
    finished.done = true;
    EXPECT_EQ(taskSectionOf(finished, at(2025, 3, 5)), TaskSection::done);
    EXPECT_EQ(taskSectionOf(task("none", std::nullopt), at(2025, 3, 5)), TaskSection::noDate);
}

TEST(TaskOrder, DayThenTimeThenPriorityThenAge)
{
    struct Case {
        PlannerTask first;
        PlannerTask second;
    };
    // The pair "with time" and "without" shows that the stored moment alone does not decide: the
    // untimed task is held at midnight, yet sorts after the one at 17:00 on the same day. In the
    // last pair any date beats no date, even low against high priority.
    const Case cases[] = {
        {task("earlier day", at(2025, 3, 5, 23)), task("later day", at(2025, 3, 6, 1), true)},
        {task("with time", at(2025, 3, 5, 17), true), task("without", at(2025, 3, 5))},
        {task("08:00", at(2025, 3, 5, 8), true), task("17:00", at(2025, 3, 5, 17), true)},
        {task("high", at(2025, 3, 5), false, TaskPriority::high), task("normal", at(2025, 3, 5))},
        {task("normal", at(2025, 3, 5)), task("low", at(2025, 3, 5), false, TaskPriority::low)},
        {task("older", at(2025, 3, 5), false, TaskPriority::normal, at(2025, 1, 1)),
         task("newer", at(2025, 3, 5), false, TaskPriority::normal, at(2025, 1, 2))},
        {task("dated low", at(2025, 9, 1), false, TaskPriority::low),
         task("undated high", std::nullopt, false, TaskPriority::high)},
    };
    for (const Case& c : cases) {
        // Each pair is compared both ways round, since a comparison that gave the same sign twice
        // would break sorting.
        EXPECT_LT(compareTasks(c.first, c.second), 0) << c.first.id.toStdString();
        EXPECT_GT(compareTasks(c.second, c.first), 0) << c.first.id.toStdString();
    }
    // Tasks that differ only in id and title compare as equal; neither serves as a tie-breaker.
    EXPECT_EQ(compareTasks(task("a", at(2025, 3, 5)), task("b", at(2025, 3, 5))), 0);
}

TEST(TaskGroups, OnlyNonEmptySectionsInOrderAndDoneNewestFirst)
{
    const QDateTime now = at(2025, 3, 5, 12); // a Wednesday
    std::vector<PlannerTask> tasks{task("later", at(2025, 3, 20)), task("undated", std::nullopt),
                                   task("today-b", at(2025, 3, 5)), task("today-a", at(2025, 3, 5, 9), true)};
    // Three finished tasks: the first completed on 1 March, the second on 4 March (1 + 1 * 3), the
    // third without a completion time. For the third the creation date of 10 January counts, which
    // puts it last.
    for (int i = 0; i < 3; ++i) {
        PlannerTask finished = task(i == 0 ? "done-old" : (i == 1 ? "done-new" : "done-none"), std::nullopt);
        finished.done = true;
        finished.createdAt = at(2025, 1, 10);
        if (i < 2)
            finished.completedAt = at(2025, 3, 1 + i * 3);
        tasks.push_back(finished);
    }
    const auto groups = groupTasksBySection(tasks, now);
    std::vector<TaskSection> sections;
    for (const auto& group : groups)
        sections.push_back(group.first);
    // Overdue, tomorrow and this week have no tasks here, so they must be missing from the answer
    // and not appear as empty groups.
    EXPECT_EQ(
        sections,
        (std::vector<TaskSection>{TaskSection::today, TaskSection::later, TaskSection::noDate, TaskSection::done}));
    ASSERT_EQ(groups[0].second.size(), 2u);
    // Inside a section the task order applies: today-a has a time and so comes before today-b,
    // although it was added later.
    EXPECT_EQ(groups[0].second[0].id, u"today-a");
    const auto& done = groups.back().second;
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].id, u"done-new");
    EXPECT_EQ(done[1].id, u"done-old");
    EXPECT_EQ(done[2].id, u"done-none"); // its creation time stands in
}

// A day the target month lacks becomes its last day, 28 or 29 February depending on the year, and
// a step from 28 February gives 28 March. Weeks have to move by calendar days: where clocks go
// forward in between, adding 7 * 24 hours to midnight on 26 March would give 1:00 on 2 April.
TEST(CalendarPaging, MonthsClampTheDayAndWeeksMoveSevenDays)
{
    struct Case {
        QDateTime day;
        CalendarMode mode;
        int delta;
        QDateTime expected;
    };
    const Case cases[] = {
        {at(2025, 1, 31), CalendarMode::month, 1, at(2025, 2, 28)},
        {at(2024, 1, 31), CalendarMode::month, 1, at(2024, 2, 29)},
        {at(2025, 2, 28), CalendarMode::month, 1, at(2025, 3, 28)},
        {at(2025, 3, 31), CalendarMode::month, -1, at(2025, 2, 28)},
        {at(2025, 12, 15), CalendarMode::month, 1, at(2026, 1, 15)},
        {at(2025, 1, 15), CalendarMode::month, -1, at(2024, 12, 15)},
        {at(2025, 3, 5), CalendarMode::week, -1, at(2025, 2, 26)},
        {at(2025, 3, 26), CalendarMode::week, 1, at(2025, 4, 2)}, // across the clock change
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendarPageDay(c.day, c.mode, c.delta), c.expected) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(CalendarState, ViewsSetTheModeAndKeepTheDay)
{
    // Only the clock is replaced. It says 15:20, but the calendar's day starts at midnight, as the
    // first check of the state shows.
    ProviderContainer container({appClockProvider.overrideWithValue([] { return at(2025, 1, 31, 15, 20); })});
    EXPECT_EQ(container.read(plannerViewProvider), PlannerView::day);
    EXPECT_EQ(container.read(plannerCalendarProvider), (PlannerCalendarState{at(2025, 1, 31), CalendarMode::month}));
    auto views = container.read(plannerViewProvider.notifier());
    auto calendar = container.read(plannerCalendarProvider.notifier());
    views->selectView(PlannerView::week);
    EXPECT_EQ(container.read(plannerCalendarProvider).mode, CalendarMode::week);
    // The day view has no calendar mode of its own, so the mode set by the week view stays in
    // place.
    views->selectView(PlannerView::day);
    EXPECT_EQ(container.read(plannerCalendarProvider).mode, CalendarMode::week);
    views->selectView(PlannerView::month);
    EXPECT_EQ(container.read(plannerCalendarProvider).mode, CalendarMode::month);
    // Two single steps go from 31 January to 28 February and on to 28 March. The original 31 is
    // not remembered, so the result differs from a single jump of two months.
    calendar->moveCalendarPage(1);
    calendar->moveCalendarPage(1);
    EXPECT_EQ(container.read(plannerCalendarProvider).day, at(2025, 3, 28));
    // Returns to the clock's day and leaves the month mode as it was.
    calendar->goToToday();
    EXPECT_EQ(container.read(plannerCalendarProvider), (PlannerCalendarState{at(2025, 1, 31), CalendarMode::month}));
}

TEST(FolderOptions, TreeOrderWithUnknownParentsAtTheTop)
{
    // Nodes give id, name, parent and colour, and arrive as a flat list with children apart from
    // their parents. The parent "gone" does not exist.
    const std::vector<FolderNode> folders{
        {"a", "Algebra", std::nullopt, 0xFFE53935},        {"b", "Biology", std::nullopt, std::nullopt},
        {"c", "Chapters", QString("a"), std::nullopt},     {"d", "Drafts", QString("c"), std::nullopt},
        {"e", "Elsewhere", QString("gone"), std::nullopt}, {"f", "Figures", QString("a"), std::nullopt},
    };
    // Each folder is followed directly by its descendants, with the depth counting its ancestors:
    // Drafts lies in Chapters in Algebra, so 2. Elsewhere is kept at depth 0, so a folder whose
    // parent is unknown can still be chosen.
    const std::vector<FolderOption> expected{
        {"a", "Algebra", 0, 0xFFE53935},   {"c", "Chapters", 1, std::nullopt}, {"d", "Drafts", 2, std::nullopt},
        {"f", "Figures", 1, std::nullopt}, {"b", "Biology", 0, std::nullopt},  {"e", "Elsewhere", 0, std::nullopt},
    };
    EXPECT_EQ(folderOptionsInTreeOrder(folders), expected);
}

} // namespace
} // namespace brivane
