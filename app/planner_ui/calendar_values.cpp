/*
 * Turns dates, sizes and lists of occurrences or tasks into the plain values the calendar views
 * draw: rectangles, line counts, index lists and due dates. The functions share no state and take
 * the current time as an argument. dayColumnBlocks places its blocks with dayColumnY, so they sit
 * on the same scale as anything else placed with it, and buildReviewPlanTasks takes its due dates
 * from spreadReviewDates. Occurrences keep their input order throughout, while tasksForDay sorts
 * its result.
 */
#include "app/planner_ui/calendar_values.h"

#include "app/planner_ui/planner_values.h"

#include <algorithm>
#include <cmath>

namespace brivane {

DashboardForm dashboardFormFor(int width)
{
    // The larger limit is tested first, because a width of 900 or more passes the 640 test as
    // well.
    if (width >= kDashboardThreeColumnsFrom)
        return DashboardForm::threeColumns;
    if (width >= kDashboardTwoColumnsFrom)
        return DashboardForm::twoColumns;
    return DashboardForm::oneColumn;
}

double monthGridBoxHeight(double width, double height)
{
    const double most = 0.6 * height;
    // Capped by the upper limit, since std::clamp needs its limits in order: at a height of 400
    // both are 240. For 390 by 700 the formula gives about 437.6, which is cut to 420.
    const double least = std::min(most, 280.0);
    return std::clamp(width / 7 * 0.95 * 6 + 120, least, most);
}

QDateTime monthGridStart(const QDateTime& day)
{
    return startOfWeek(QDateTime(QDate(day.date().year(), day.date().month(), 1), QTime(0, 0)));
}

int monthCellLines(double cellHeight)
{
    // A height of 70 gives 40 / 17 = 2.35, so two lines; below 30 the value is negative and is
    // held at 0.
    return std::clamp(int(std::floor((cellHeight - 30) / 17)), 0, 4);
}

MonthCellContent monthCellContent(int occurrences, int lines)
{
    if (occurrences <= 0)
        return {};
    if (lines <= 0)
        return {0, 0, std::min(occurrences, 4)};
    if (occurrences <= lines)
        return {occurrences, 0, 0};
    // The "+n" takes a line itself, so the occurrence it displaces is counted in it: 5 occurrences
    // on 3 lines give 2 chips and "+3".
    return {lines - 1, occurrences - lines + 1, 0};
}

MonthCells monthCellOccurrences(const std::vector<EventOccurrence>& occurrences, const QDateTime& gridStart)
{
    MonthCells cells;
    const QDate first = gridStart.date();
    for (size_t index = 0; index < occurrences.size(); ++index) {
        const EventOccurrence& occurrence = occurrences[index];
        // Shown from its start's date to its end's date; a timed end before its start still
        // shows on the start's day.
        const qint64 from = std::max<qint64>(first.daysTo(occurrence.start.date()), 0);
        // Cut to the grid's last day, as from is to its first. An occurrence wholly before or
        // after the grid ends up with from above to, so the loop does not run and no index leaves
        // the array.
        const qint64 to = std::min<qint64>(
            std::max(first.daysTo(occurrence.end.date()), first.daysTo(occurrence.start.date())), kMonthGridDays - 1);
        for (qint64 i = from; i <= to; ++i)
            cells[size_t(i)].push_back(index);
    }
    return cells;
}

double dayColumnY(const QDateTime& day, const QDateTime& t)
{
    if (t <= day)
        return 0;
    if (t >= addDaysKeepingTime(day, 1))
        return kDayColumnHeight;
    // Clock time rather than elapsed time, so 09:30 is at 9.5 * 52 = 494 on a day with a clock
    // change too. Seconds are ignored.
    return (t.time().hour() + t.time().minute() / 60.0) * kHourHeight;
}

std::vector<QRectF> dayColumnBlocks(const QDateTime& day, const std::vector<EventOccurrence>& occurrences, double width)
{
    std::vector<TimeInterval> intervals;
    intervals.reserve(occurrences.size());
    const qint64 base = day.toSecsSinceEpoch();
    // Minutes from the day's midnight, negative for an event that began the day before. The order
    // has to stay that of the occurrences, as places is read by the same index.
    for (const EventOccurrence& o : occurrences)
        intervals.push_back(
            {int((o.start.toSecsSinceEpoch() - base) / 60), int((o.end.toSecsSinceEpoch() - base) / 60)});
    const std::vector<OverlapSlot> places = assignOverlapColumns(intervals);
    std::vector<QRectF> blocks;
    blocks.reserve(occurrences.size());
    for (size_t i = 0; i < occurrences.size(); ++i) {
        const double top = dayColumnY(day, occurrences[i].start);
        const double height =
            std::clamp(dayColumnY(day, occurrences[i].end) - top, double(kMinBlockHeight), double(kDayColumnHeight));
        const double share = width / places[i].columns;
        // One unit stays free on either side: with a width of 100 and two columns, share is 50 and
        // the second block starts at 51 and is 48 wide.
        blocks.emplace_back(places[i].column * share + 1, top, share - 2, height);
    }
    return blocks;
}

int dayColumnHourAt(double y)
{
    return std::clamp(int(std::floor(y / kHourHeight)), 0, 23);
}

std::vector<EventOccurrence> occurrencesForDay(const std::vector<EventOccurrence>& week, const QDateTime& day,
                                               bool allDay)
{
    const QDateTime next = addDaysKeepingTime(day, 1);
    std::vector<EventOccurrence> list;
    for (const EventOccurrence& o : week) {
        if (o.event.allDay != allDay || !(o.start < next))
            continue;
        // A timed event ending exactly at midnight does not reach into the day that then begins,
        // while an all-day event includes its end's date.
        if (allDay ? o.end.date() >= day.date() : o.end > day)
            list.push_back(o);
    }
    return list;
}

std::vector<PlannerTask> tasksForDay(const std::vector<PlannerTask>& tasks, const QDateTime& day, const QDateTime& now)
{
    const bool today = day.date() == now.date();
    std::vector<PlannerTask> list;
    for (const PlannerTask& task : tasks) {
        if (!task.dueAt)
            continue;
        // Negative when the task was due before the day. A finished task is listed on the day it
        // was completed, unless it was due only later.
        const int k = daysBetween(day, *task.dueAt);
        if (!task.done) {
            if (today ? k <= 0 : k == 0)
                list.push_back(task);
        } else if (task.completedAt && task.completedAt->date() == day.date() && k <= 0) {
            list.push_back(task);
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const PlannerTask& a, const PlannerTask& b) { return compareTasks(a, b) < 0; });
    return list;
}

std::vector<QDateTime> spreadReviewDates(const QDateTime& examStart, int count, const QDateTime& now)
{
    const int days = daysBetween(now, examStart);
    if (days < 1 || count < 1)
        return {};
    // With no more dates than days, the step between dates is at least one day and no date
    // repeats.
    const int n = std::min(count, days);
    const QDateTime base(now.date(), QTime(0, 0));
    std::vector<QDateTime> dates;
    dates.reserve(size_t(n));
    // Counted back from the day before the exam: 10 days and 3 dates give the offsets 3, 6 and 9
    // from today.
    for (int j = 0; j < n; ++j)
        dates.push_back(addDaysKeepingTime(base, days - 1 - days * (n - 1 - j) / n));
    return dates;
}

QStringList parseReviewTopics(const QString& text)
{
    QStringList topics;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString topic = line.trimmed();
        if (!topic.isEmpty())
            topics.push_back(topic);
    }
    return topics;
}

std::vector<PlannerTask> buildReviewPlanTasks(const PlannerEvent& exam, int sessions, const QStringList& topics,
                                              const QDateTime& now, const QString& topicPrefix,
                                              const std::function<QString(int, int)>& titleFor,
                                              const std::function<QString()>& newId)
{
    // Topics, when there are any, decide the number of tasks and sessions is ignored.
    const int n = topics.isEmpty() ? sessions : int(topics.size());
    const std::vector<QDateTime> dates = spreadReviewDates(exam.start, n, now);
    std::vector<PlannerTask> tasks;
    if (dates.empty())
        return tasks;
    const int l = int(dates.size());
    for (int i = 0; i < n; ++i) {
        PlannerTask task;
        task.id = newId();
        task.title = topics.isEmpty() ? titleFor(i + 1, n) : topicPrefix + topics[i];
        task.createdAt = now.addSecs(i);
        task.subjectId = exam.subjectId;
        task.eventId = exam.id;
        // The dates are never more than the tasks, so the index stays in range: 5 tasks on 3 dates
        // use 0, 0, 1, 1, 2.
        task.dueAt = dates[size_t(i * l / n)];
        task.dueHasTime = false;
        task.priority = TaskPriority::normal;
        tasks.push_back(std::move(task));
    }
    return tasks;
}

} // namespace brivane
