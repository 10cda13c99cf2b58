/*
 * Computes what the planner screens show from plain values: reminder offsets and labels, columns
 * for overlapping blocks, task sections, calendar paging and the folder tree. The functions share
 * no mutable state, so results depend on the arguments alone. Tasks are first given a section by
 * taskSectionOf, then collected and sorted by groupTasksBySection. The overlap layout and the
 * folder list each work in one pass over an index they build first.
 */
#include "app/planner_ui/planner_values.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"
#include "app/planner/timetable_saving.h"
#include "app/ui/components/color_swatch_picker.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace brivane {

namespace {

constexpr int kWeek = 10080;
constexpr int kDay = 1440;
constexpr int kHour = 60;

// Never negative for a positive divisor, unlike the built-in operator: -10 by 60 gives 50 here,
// not -10.
int remainder(int value, int divisor)
{
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

} // namespace

QList<int> reminderChoices(bool noTime, std::optional<int> current)
{
    QList<int> choices =
        noTime ? QList<int>{0, kDay, 2 * kDay, kWeek} : QList<int>{0, 10, 30, kHour, kDay, 2 * kDay, kWeek};
    // A stored 45 on a timed item is sorted in between 30 and 60, so the field can show it; a
    // value already listed is not added twice.
    if (current && !choices.contains(*current)) {
        choices.append(*current);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

QString reminderLabel(const AppLocalizations& texts, std::optional<int> minutes, bool noTime)
{
    if (!minutes)
        return texts.plannerNoReminder();
    const int m = *minutes;
    if (m == 0)
        return noTime ? texts.plannerReminderOnTheDay() : texts.plannerReminderAtStart();
    // The largest unit that divides evenly wins, so the order of the tests matters: 20160 reads as
    // 2 weeks rather than 14 days, 2880 as 2 days, 120 as 2 hours, and 90 stays 90 minutes.
    if (remainder(m, kWeek) == 0)
        return texts.focusReminderWeeksBefore(m / kWeek);
    if (remainder(m, kDay) == 0)
        return texts.focusReminderDaysBefore(m / kDay);
    if (remainder(m, kHour) != 0)
        return texts.focusReminderMinutesBefore(m);
    return texts.focusReminderHoursBefore(m / kHour);
}

// Sweeps the intervals by start and puts each in the first column that is free again. With 0-60,
// 30-90 and 60-120 the columns are 0, 1 and 0, and all three get columns = 2, because 30-90 links
// the other two into one cluster.
std::vector<OverlapSlot> assignOverlapColumns(const std::vector<TimeInterval>& intervals)
{
    std::vector<OverlapSlot> result(intervals.size());
    std::vector<size_t> order(intervals.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indexes are sorted instead of the intervals, so each result can be written back at its input
    // position.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (intervals[a].start != intervals[b].start)
            return intervals[a].start < intervals[b].start;
        return intervals[a].end < intervals[b].end;
    });
    std::vector<int> columnEnds;
    std::vector<size_t> cluster;
    std::optional<int> clusterEnd;
    // The number of columns is known only once a cluster is complete, so it is written to all
    // members here, and the state is emptied for the next cluster.
    const auto close = [&] {
        for (size_t member : cluster)
            result[member].columns = int(columnEnds.size());
        cluster.clear();
        columnEnds.clear();
        clusterEnd.reset();
    };
    for (size_t index : order) {
        const TimeInterval& interval = intervals[index];
        // clusterEnd is the latest end so far, not that of the previous interval: after 0-100 and
        // 10-20, a block at 30 still belongs to the cluster.
        if (clusterEnd && interval.start >= *clusterEnd)
            close();
        const auto free =
            std::find_if(columnEnds.begin(), columnEnds.end(), [&](int end) { return end <= interval.start; });
        if (free != columnEnds.end()) {
            result[index].column = int(free - columnEnds.begin());
            *free = interval.end;
        } else {
            result[index].column = int(columnEnds.size());
            columnEnds.push_back(interval.end);
        }
        cluster.push_back(index);
        clusterEnd = clusterEnd ? std::max(*clusterEnd, interval.end) : interval.end;
    }
    // No later interval closes the last cluster, so it is closed here; with empty input this does
    // nothing.
    close();
    return result;
}

// The order of the tests carries the rule: a finished task is done even when overdue, and dueAt is
// read only after the check that it is set.
TaskSection taskSectionOf(const PlannerTask& task, const QDateTime& now)
{
    if (task.done)
        return TaskSection::done;
    if (!task.dueAt)
        return TaskSection::noDate;
    const int days = daysBetween(now, *task.dueAt);
    if (days < 0)
        return TaskSection::overdue;
    if (days == 0)
        return TaskSection::today;
    if (days == 1)
        return TaskSection::tomorrow;
    // Seen from a Wednesday, Friday to Sunday are this week and the following Monday is later. On
    // a Sunday the next day has already been returned as tomorrow.
    const QDate sunday = startOfWeek(now).date().addDays(6);
    return task.dueAt->date() > sunday ? TaskSection::later : TaskSection::thisWeek;
}

std::vector<std::pair<TaskSection, std::vector<PlannerTask>>> groupTasksBySection(const std::vector<PlannerTask>& tasks,
                                                                                  const QDateTime& now)
{
    std::array<std::vector<PlannerTask>, kTaskSectionCount> lists;
    for (const PlannerTask& task : tasks) {
        const TaskSection section = taskSectionOf(task, now);
        // The enum value is the index, so the order of TaskSection is also the display order, and
        // kTaskSectionCount must match it.
        lists[int(section)].push_back(task);
    }
    std::vector<std::pair<TaskSection, std::vector<PlannerTask>>> groups;
    for (int i = 0; i < kTaskSectionCount; ++i) {
        std::vector<PlannerTask>& list = lists[i];
        if (list.empty())
            continue;
        if (TaskSection(i) == TaskSection::done) {
            std::stable_sort(list.begin(), list.end(), [](const PlannerTask& a, const PlannerTask& b) {
                // A done task without a completion time is placed by its creation time.
                return a.completedAt.value_or(a.createdAt) > b.completedAt.value_or(b.createdAt);
            });
        } else {
            std::stable_sort(list.begin(), list.end(),
                             [](const PlannerTask& a, const PlannerTask& b) { return compareTasks(a, b) < 0; });
        }
        groups.emplace_back(TaskSection(i), std::move(list));
    }
    return groups;
}

QString taskSectionLabel(TaskSection section, const AppLocalizations& texts)
{
    switch (section) {
    case TaskSection::overdue:
        return texts.plannerSectionOverdue();
    case TaskSection::today:
        return texts.plannerToday();
    case TaskSection::tomorrow:
        return texts.plannerTomorrow();
    case TaskSection::thisWeek:
        return texts.plannerSectionThisWeek();
    case TaskSection::later:
        return texts.plannerSectionLater();
    case TaskSection::noDate:
        return texts.plannerSectionNoDueDate();
    case TaskSection::done:
        return texts.plannerSectionCompleted();
    }
    return {};
}

QDateTime calendarPageDay(const QDateTime& day, CalendarMode mode, int delta)
{
    if (mode == CalendarMode::week)
        return addDaysKeepingTime(day, 7 * delta);
    // The months are counted from the 1st, which every month has, and the day is then capped: 31
    // January 2024 plus 1 gives 29 February. The result is a midnight, whereas week paging keeps
    // the time.
    const QDate target = QDate(day.date().year(), day.date().month(), 1).addMonths(delta);
    const int dayOfMonth = std::min(day.date().day(), target.daysInMonth());
    return QDateTime(QDate(target.year(), target.month(), dayOfMonth), QTime(0, 0));
}

QString weekdayName(const DateTexts& dates, int weekday)
{
    // 1 January 2024 was a Monday, so weekday 1 to 7 is also the day of that month. Noon stays
    // clear of clock changes around midnight.
    return dates.formatSkeleton(QDateTime(QDate(2024, 1, weekday), QTime(12, 0)), QStringLiteral("EEEE"));
}

QString formatClockTime(const DateTexts& dates, QTime time)
{
    return dates.formatTimeOfDay(QDateTime(QDate(2024, 1, 1), QTime(time.hour(), time.minute())));
}

QDateTime combineDateAndTime(QDate date, QTime time)
{
    return QDateTime(date, QTime(time.hour(), time.minute()));
}

const QList<quint32>& subjectColorPalette()
{
    // The swatch picker's colours, in its order.
    static const QList<quint32> colors(kSwatchColors.begin(), kSwatchColors.end());
    return colors;
}

quint32 offeredSubjectColor(const std::vector<Subject>& subjects)
{
    // The timetable import's choice for the subjects it creates, for one subject.
    const QList<quint32> colors = pickSubjectColors(1, subjects, subjectColorPalette());
    return colors.isEmpty() ? kDefaultSubjectColor : colors.front();
}

std::vector<FolderOption> folderOptionsInTreeOrder(const std::vector<FolderNode>& folders)
{
    QSet<QString> listed;
    for (const FolderNode& folder : folders)
        listed.insert(folder.id);
    QHash<QString, std::vector<const FolderNode*>> children; // "" holds the top level
    for (const FolderNode& folder : folders) {
        // A folder that names itself as parent is also put at the top level; as its own child it
        // would never be reached.
        const bool top = !folder.parentId || !listed.contains(*folder.parentId) || *folder.parentId == folder.id;
        children[top ? QString() : *folder.parentId].push_back(&folder);
    }
    std::vector<FolderOption> options;
    QSet<QString> placed; // a loop of parents never walks forever
    // The lambda gets itself as an argument in order to recurse. A folder is added before its
    // children, with depth 0 at the top level.
    const auto walk = [&](const auto& self, const QString& parent, int depth) -> void {
        for (const FolderNode* folder : children.value(parent)) {
            if (placed.contains(folder->id))
                continue;
            placed.insert(folder->id);
            options.push_back({folder->id, folder->name, depth, folder->colorArgb});
            self(self, folder->id, depth + 1);
        }
    };
    walk(walk, QString(), 0);
    return options;
}

} // namespace brivane
