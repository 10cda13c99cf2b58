#pragma once

// The planner screens' pure pieces: reminder offsets and their words, the overlap layout of
// time blocks, the task list's sections and order, the month and week paging of the calendar,
// times of day on a date, the subject colours and the notebook folders in tree order. Nothing
// here reads a clock or a provider; callers pass "now".
//
//   const auto groups = groupTasksBySection(tasks, now);   // only the non-empty sections, in order

#include "app/planner/planner_model.h"
#include "app/planner/task_order.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>
#include <utility>
#include <vector>

namespace brivane {

class AppLocalizations;
class DateTexts;

// --- Reminders -----------------------------------------------------------------------------

// Minutes before the item: the standard offsets for a timed item or one without a time of day,
// with a stored value that is not among them added in order.
QList<int> reminderChoices(bool noTime, std::optional<int> current = std::nullopt);
// "No reminder", "At start time" / "On the day", else the weeks, days, minutes or hours before.
QString reminderLabel(const AppLocalizations& texts, std::optional<int> minutes, bool noTime);

// --- Overlap layout ------------------------------------------------------------------------

struct TimeInterval {
    int start = 0; // any unit, e.g. minutes of the day
    int end = 0;
};
struct OverlapSlot {
    int column = 0;
    int columns = 1; // of the cluster the interval belongs to
    bool operator==(const OverlapSlot&) const = default;
};
// For each interval, in input order, its column and its cluster's number of columns. Intervals
// that only touch do not overlap.
std::vector<OverlapSlot> assignOverlapColumns(const std::vector<TimeInterval>& intervals);

// --- Tasks ---------------------------------------------------------------------------------

enum class TaskSection { overdue, today, tomorrow, thisWeek, later, noDate, done };
inline constexpr int kTaskSectionCount = 7;

TaskSection taskSectionOf(const PlannerTask& task, const QDateTime& now);
// The non-empty sections in display order; done newest completion first, the rest by compareTasks.
std::vector<std::pair<TaskSection, std::vector<PlannerTask>>> groupTasksBySection(const std::vector<PlannerTask>& tasks,
                                                                                  const QDateTime& now);
QString taskSectionLabel(TaskSection section, const AppLocalizations& texts);

// --- Calendar paging -----------------------------------------------------------------------

enum class CalendarMode { week, month };
// The day a calendar page delta (-1 or +1) away shows selected: a week later or earlier, or the
// same day of the month delta months away, the month's last day when it has fewer.
QDateTime calendarPageDay(const QDateTime& day, CalendarMode mode, int delta);

// --- Times of day --------------------------------------------------------------------------

// Monday (1) to Sunday (7), the full name in the texts' language.
QString weekdayName(const DateTexts& dates, int weekday);
QString formatClockTime(const DateTexts& dates, QTime time);
QDateTime combineDateAndTime(QDate date, QTime time);

// --- Subjects and folders ------------------------------------------------------------------

const QList<quint32>& subjectColorPalette();
inline constexpr quint32 kDefaultSubjectColor = 0xFF5B5FEF; // the first of them
// The colour a new subject is offered: the first of the palette that no subject has yet, so that
// subjects added one after the other stay apart; the palette's first once every colour is taken.
quint32 offeredSubjectColor(const std::vector<Subject>& subjects);

struct FolderOption {
    QString id;
    QString name;
    int depth = 0;
    std::optional<quint32> colorArgb;
    bool operator==(const FolderOption&) const = default;
};
struct FolderNode {
    QString id;
    QString name;
    std::optional<QString> parentId;
    std::optional<quint32> colorArgb;
};
// Each folder followed by its subfolders, siblings in list order; a parent that is not listed
// counts as none.
std::vector<FolderOption> folderOptionsInTreeOrder(const std::vector<FolderNode>& folders);

} // namespace brivane
