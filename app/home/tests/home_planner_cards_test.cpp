// The home screen's planner values: the next class and its badge, the tasks to do today and the
// coming reminders.

#include "app/home/home_planner_cards.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/planner/tests/planner_test_values.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using namespace std::chrono_literals;
using testing::plannerEvent;

// Leaving out the time gives midnight, which the cases use for whole days and for tasks without a
// set time.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(NextClass, BadgesFollowTheStartAgainstNow)
{
    const auto texts = lookupAppTexts(QStringLiteral("en"));
    // One lecture, 10:00 to 11:00 on 12 March, serves all the cases; only the clock moves.
    const std::vector<PlannerEvent> events{
        plannerEvent(QStringLiteral("lecture"), CalendarEventKind::lecture, at(2025, 3, 12, 10), at(2025, 3, 12, 11))};
    const struct {
        QDateTime now;
        QString badge;
    } cases[] = {
        {at(2025, 3, 12, 10, 30), QStringLiteral("In progress")}, {at(2025, 3, 12, 9, 15), QStringLiteral("In 45m")},
        {at(2025, 3, 12, 9, 59, 30), QStringLiteral("In 1m")},    {at(2025, 3, 11, 12), QStringLiteral("Tomorrow")},
        {at(2025, 3, 9, 12), QStringLiteral("Wed, Mar 12")},
    };
    // At 9:15 the start is 45 minutes off; at 9:59:30 the remaining 30 seconds still read as one
    // minute, not zero. Noon on 11 March is 22 hours before, yet the badge names the day instead
    // of the hours, and from 9 March it gives the date.
    for (const auto& c : cases) {
        const auto next = nextClassOccurrence(events, c.now);
        ASSERT_TRUE(next) << c.now.toString().toStdString();
        EXPECT_EQ(nextClassBadge(*texts, *next, c.now), c.badge) << c.now.toString().toStdString();
    }
    // Ended, or more than 8 days away: none.
    EXPECT_FALSE(nextClassOccurrence(events, at(2025, 3, 12, 11)));
    // From noon on 3 March the start is 8 days and 22 hours off, past the limit.
    EXPECT_FALSE(nextClassOccurrence(events, at(2025, 3, 3, 12)));
}

TEST(NextClass, OnlyTimedLecturesCountAndTheEarliestWins)
{
    // At 11:00 the exam is of the wrong kind, the all-day lecture has no hours and "ended" stopped
    // a minute before 11:00. That leaves "later" and "running"; the latter started first and wins
    // although it stands last in the list.
    const QDateTime now = at(2025, 3, 12, 11);
    const std::vector<PlannerEvent> events{
        plannerEvent(QStringLiteral("exam"), CalendarEventKind::exam, at(2025, 3, 12, 12), at(2025, 3, 12, 13)),
        plannerEvent(QStringLiteral("all day"), CalendarEventKind::lecture, at(2025, 3, 12), at(2025, 3, 12), true),
        plannerEvent(QStringLiteral("ended"), CalendarEventKind::lecture, at(2025, 3, 12, 9), at(2025, 3, 12, 10, 59)),
        plannerEvent(QStringLiteral("later"), CalendarEventKind::lecture, at(2025, 3, 13, 9), at(2025, 3, 13, 10)),
        plannerEvent(QStringLiteral("running"), CalendarEventKind::lecture, at(2025, 3, 12, 10), at(2025, 3, 12, 12)),
    };
    const auto next = nextClassOccurrence(events, now);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->event.id, QStringLiteral("running"));
    // The end is exclusive: the class that runs until 12:00 no longer counts at 12:00 itself.
    EXPECT_FALSE(isUpcomingClass(*next, at(2025, 3, 12, 12)));
}

TEST(ShortDuration, MinutesHoursAndBoth)
{
    EXPECT_EQ(formatShortDuration(45min), QStringLiteral("45m"));
    // Anything shorter than a minute must not come out as "0m".
    EXPECT_EQ(formatShortDuration(30s), QStringLiteral("1m"));
    // Whole hours drop the minutes part, while 90 minutes split into 1 hour and 30 minutes.
    EXPECT_EQ(formatShortDuration(2h), QStringLiteral("2h"));
    EXPECT_EQ(formatShortDuration(90min), QStringLiteral("1h 30m"));
}

TEST(TodayTasks, OpenTasksDueTodayOrEarlier)
{
    const QDateTime now = at(2025, 3, 12, 9);
    auto task = [](QString id, std::optional<QDateTime> due, bool done = false) {
        PlannerTask t;
        t.id = id;
        t.title = id;
        t.dueAt = due;
        t.done = done;
        return t;
    };
    const std::vector<PlannerTask> tasks{
        task(QStringLiteral("today late"), at(2025, 3, 12, 23)), task(QStringLiteral("tomorrow"), at(2025, 3, 13)),
        task(QStringLiteral("undated"), std::nullopt),           task(QStringLiteral("done"), at(2025, 3, 12), true),
        task(QStringLiteral("yesterday"), at(2025, 3, 11, 8)),
    };
    // The day decides, not the hour: at 9:00 a task due at 23:00 is already listed, while one due
    // at the next midnight is not. Undated and done tasks drop out. The result is sorted by due
    // time, so "yesterday" comes first though it was given last.
    const auto open = openTasksDueByToday(tasks, now);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].id, QStringLiteral("yesterday"));
    EXPECT_EQ(open[1].id, QStringLiteral("today late"));
}

// The card lists in the task list's order: a set time before none, then priority, not titles.
TEST(TodayTasks, FollowTheTaskListsOrder)
{
    const QDateTime now = at(2025, 3, 12, 9);
    auto task = [](QString id, QDateTime due, bool hasTime, TaskPriority priority) {
        PlannerTask t;
        t.id = id;
        t.title = id;
        t.dueAt = due;
        t.dueHasTime = hasTime;
        t.priority = priority;
        // The same creation time for all four keeps it from deciding the order.
        t.createdAt = at(2025, 3, 1, 8);
        return t;
    };
    // The titles run against the expected order, so sorting by title would fail. The untimed tasks
    // carry midnight as their due moment and would lead if that alone were compared; instead noon
    // and 18:00 come first despite their low priority, and then high goes before normal.
    const std::vector<PlannerTask> tasks{
        task(QStringLiteral("a untimed normal"), at(2025, 3, 12, 0), false, TaskPriority::normal),
        task(QStringLiteral("b untimed high"), at(2025, 3, 12, 0), false, TaskPriority::high),
        task(QStringLiteral("c at six"), at(2025, 3, 12, 18), true, TaskPriority::low),
        task(QStringLiteral("d at noon"), at(2025, 3, 12, 12), true, TaskPriority::low),
    };
    QStringList order;
    for (const PlannerTask& t : openTasksDueByToday(tasks, now))
        order << t.id;
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("d at noon"), QStringLiteral("c at six"), QStringLiteral("b untimed high"),
                           QStringLiteral("a untimed normal")}));
}

} // namespace
} // namespace brivane
