#pragma once

// The calendar views' pure layout: the day dashboard's form by width, the month box below the
// agenda, the lines a month cell has room for and what it shows in them, the geometry of a day
// column's blocks, the month cells' occurrence lists, the tasks of a day's to-do list and the
// review plan's dates. Nothing here reads a clock or a provider; callers pass "now".
//
//   const auto cells = monthCellOccurrences(expandEventOccurrences(events, start, end), start);

#include "app/planner/planner_model.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace brivane {

// --- Day dashboard -------------------------------------------------------------------------

enum class DashboardForm { oneColumn, twoColumns, threeColumns };
inline constexpr int kDashboardTwoColumnsFrom = 640;
inline constexpr int kDashboardThreeColumnsFrom = 900;
DashboardForm dashboardFormFor(int width);

// --- Week and month views ------------------------------------------------------------------

inline constexpr int kAgendaBesideFrom = 900;
inline constexpr int kAgendaWidth = 360;
// The month grid's box above the agenda below 900 wide: six rows of cells 0.95 as high as a
// column is wide plus the header, between min(0.6 h, 280) and 0.6 h.
double monthGridBoxHeight(double width, double height);

inline constexpr int kMonthGridDays = 42;
// The Monday on or before the 1st of day's month, at midnight.
QDateTime monthGridStart(const QDateTime& day);

// Event lines under the day number: floor((h - 30) / 17) within 0..4.
int monthCellLines(double cellHeight);
struct MonthCellContent {
    int chips = 0; // occurrences shown as chips, the first ones
    int more = 0;  // the "+n" after them; 0 for none
    int dots = 0;  // with no line at all: dots for the first occurrences
    bool operator==(const MonthCellContent&) const = default;
};
MonthCellContent monthCellContent(int occurrences, int lines);

// For each of the 42 days from gridStart, the indexes of its occurrences in the list, in list
// order. An occurrence counts on every day from its start's date to its end's date; one walk
// over the list, so the cost follows the occurrences, not 42 times them.
using MonthCells = std::array<std::vector<size_t>, kMonthGridDays>;
MonthCells monthCellOccurrences(const std::vector<EventOccurrence>& occurrences, const QDateTime& gridStart);

// --- Week grid -----------------------------------------------------------------------------

// Of a week's occurrences, in their order, those of the kind (all-day or timed) that touch the
// day: timed ones that start before the next midnight and end after this one (so a night event
// is in both columns), all-day ones from their start's date to their end's date.
std::vector<EventOccurrence> occurrencesForDay(const std::vector<EventOccurrence>& week, const QDateTime& day,
                                               bool allDay);

// --- Day column ----------------------------------------------------------------------------

inline constexpr int kHourHeight = 52;
inline constexpr int kDayColumnHeight = 24 * kHourHeight;
inline constexpr int kMinBlockHeight = 20;
// 0 up to the day's midnight, the full height from the next one, else by hours and minutes.
double dayColumnY(const QDateTime& day, const QDateTime& t);
// One block per occurrence, in input order, side by side where they overlap.
std::vector<QRectF> dayColumnBlocks(const QDateTime& day, const std::vector<EventOccurrence>& occurrences,
                                    double width);
// The hour a tap at y opens a new event at.
int dayColumnHourAt(double y);

// --- Tasks of a day ------------------------------------------------------------------------

// The undone tasks due that day (on today also the overdue ones) and the ones finished on it,
// in compareTasks order.
std::vector<PlannerTask> tasksForDay(const std::vector<PlannerTask>& tasks, const QDateTime& day, const QDateTime& now);

// --- Review plan ---------------------------------------------------------------------------

// min(count, days left) dates at midnight, ascending, the last the day before the exam; none
// when the exam is today or past.
std::vector<QDateTime> spreadReviewDates(const QDateTime& examStart, int count, const QDateTime& now);
// The non-empty trimmed lines.
QStringList parseReviewTopics(const QString& text);
// The plan's tasks for exam: one per topic, else sessions of them, each due on its share of the
// dates (earlier dates first when there are more tasks than dates). Titles come from the
// callers: titleFor(i, n) for the tasks without topics. Creation times step by a second from
// now, the stored precision, so one plan's tasks keep their order.
std::vector<PlannerTask> buildReviewPlanTasks(const PlannerEvent& exam, int sessions, const QStringList& topics,
                                              const QDateTime& now, const QString& topicPrefix,
                                              const std::function<QString(int, int)>& titleFor,
                                              const std::function<QString()>& newId);

} // namespace brivane
