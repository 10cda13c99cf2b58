#pragma once

// The planner's values (events, tasks, subjects, recorded focus phases), their rows, and the
// calendar arithmetic every planner view shares: day counts on calendar dates, weeks that start
// on Monday, and the expansion of one-off and weekly events into dated occurrences inside a
// half-open window. All of it is pure: callers pass "now" and the window, nothing reads a clock.
//
// None of these types compares by value: two objects with the same content are still two items,
// and every consumer matches events, tasks and subjects by id.
//
//   auto week = expandEventOccurrences(events, startOfWeek(now), addDaysKeepingTime(startOfWeek(now), 7));

#include "app/core/enum_names.h"
#include "app/core/rows/rows.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace brivane {

class DateTexts;

enum class CalendarEventKind { exam, lecture, deadline, other };
inline constexpr EnumNames<CalendarEventKind, 4> calendarEventKindNames{{{{CalendarEventKind::exam, "exam"},
                                                                          {CalendarEventKind::lecture, "lecture"},
                                                                          {CalendarEventKind::deadline, "deadline"},
                                                                          {CalendarEventKind::other, "other"}}},
                                                                        CalendarEventKind::other};

enum class TaskPriority { low, normal, high };
inline constexpr EnumNames<TaskPriority, 3> taskPriorityNames{
    {{{TaskPriority::low, "low"}, {TaskPriority::normal, "normal"}, {TaskPriority::high, "high"}}},
    TaskPriority::normal};

enum class FocusSessionKind { pomodoro, free };
inline constexpr EnumNames<FocusSessionKind, 2> focusSessionKindNames{
    {{{FocusSessionKind::pomodoro, "pomodoro"}, {FocusSessionKind::free, "free"}}}, FocusSessionKind::pomodoro};

// Calendar dates without repeats, in the order they were first added. Few per event, so a plain
// list beats hashing.
class DateSet {
public:
    DateSet() = default;
    DateSet(std::initializer_list<QDate> dates);

    // False when the date was there already (the order stays that of its first appearance).
    bool insert(QDate date);
    bool contains(QDate date) const { return dates_.contains(date); }
    bool isEmpty() const { return dates_.isEmpty(); }
    qsizetype size() const { return dates_.size(); }
    const QList<QDate>& values() const { return dates_; }

private:
    QList<QDate> dates_;
};

struct PlannerEvent {
    QString id;
    QString title;
    CalendarEventKind kind = CalendarEventKind::other;
    QDateTime start; // for an all-day event the local midnight of its first day
    QDateTime end;   // for an all-day event the local midnight of its last day (inclusive)
    bool allDay = false;
    std::optional<QString> subjectId;
    std::optional<QString> location;
    std::optional<QString> notes;
    bool repeatWeekly = false;            // every 7 days on the weekday of start
    std::optional<QDateTime> repeatUntil; // the last day it may take place; only its date counts
    DateSet skippedDays;                  // days a weekly event does not take place
    std::optional<int> reminderMinutes;

    PlannerEvent withSkippedDays(DateSet days) const;
};

struct PlannerTask {
    QString id;
    QString title;
    QDateTime createdAt;
    std::optional<QString> notes;
    std::optional<QString> subjectId;
    std::optional<QDateTime> dueAt; // its time of day counts only when dueHasTime
    bool dueHasTime = false;
    TaskPriority priority = TaskPriority::normal;
    bool done = false;
    std::optional<QDateTime> completedAt;
    std::optional<QString> eventId; // the event it belongs to, e.g. the exam it prepares
    std::optional<int> reminderMinutes;
};

struct Subject {
    QString id;
    QString name;
    quint32 colorArgb = 0;
    std::optional<QString> folderId; // the library folder linked to the subject
};

// One dated appearance of an event. A weekly event's start and end moved by whole weeks with the
// wall-clock times kept, never corrected: a timed occurrence whose end is not after its start
// keeps that end.
struct EventOccurrence {
    PlannerEvent event;
    QDateTime start;
    QDateTime end;
};

// One finished focus phase.
struct FocusSession {
    QString id;
    FocusSessionKind kind = FocusSessionKind::pomodoro;
    QDateTime startedAt;
    std::chrono::milliseconds planned{0}; // the phase length
    std::chrono::milliseconds actual{0};  // what was actually studied
    std::optional<QString> subject;
    std::optional<QString> task;
};

// --- Rows ----------------------------------------------------------------------------------

PlannerEvent plannerEventFromRow(const PlannerEventRow& row);
// Every column present (a none field writes NULL; no skipped days write NULL).
PlannerEventsCompanion plannerEventToRow(const PlannerEvent& event, const QDateTime& createdAt);
PlannerTask plannerTaskFromRow(const PlannerTaskRow& row);
// Every column present, created_at from the task.
PlannerTasksCompanion plannerTaskToRow(const PlannerTask& task);
Subject subjectFromRow(const SubjectRow& row);
FocusSession focusSessionFromRow(const FocusSessionRow& row);

// --- Skipped days --------------------------------------------------------------------------

// Comma-separated ISO-8601 dates or date-times; pieces that do not read (empty, padded with
// spaces, any other text) are dropped silently and the rest kept, in their order.
DateSet parseSkippedDays(const std::optional<QString>& text);
// Sorted "2025-03-07,2025-03-14" (the year unpadded); none for no dates.
std::optional<QString> serializeSkippedDays(const DateSet& days);

// --- Calendar helpers ----------------------------------------------------------------------

// Calendar days from a's date to b's (negative when b's is earlier); times of day and daylight
// saving changes in between do not count.
int daysBetween(const QDateTime& a, const QDateTime& b);
// The same wall-clock time n calendar days later (n may be negative), milliseconds dropped; the
// instants can be 23 or 25 hours a day apart across a daylight saving change.
QDateTime addDaysKeepingTime(const QDateTime& d, int n);
// The local midnight of the Monday of d's week.
QDateTime startOfWeek(const QDateTime& d);
// "MMMEd" in the language of the texts.
QString formatWeekdayDate(const DateTexts& texts, const QDateTime& d);
// "YYYY-MM-DD", the year padded to four digits: the date form other stored records use.
QString formatDateKey(QDate d);
inline QString formatDateKey(const QDateTime& d)
{
    return formatDateKey(d.date());
}

// --- Occurrences ---------------------------------------------------------------------------

// The occurrences that overlap [from, to), sorted with compareOccurrences. A weekly event is
// examined from one or two weeks before the window's date (never from its very first week when
// that lies earlier), so the cost follows the window's length, not the event's age; an
// occurrence that began before the weeks examined is not given even when it still lasts into the
// window (an all-day event longer than a week).
std::vector<EventOccurrence> expandEventOccurrences(const std::vector<PlannerEvent>& events, const QDateTime& from,
                                                    const QDateTime& to);
// Appends the occurrence (s, e) when it overlaps [from, to): an all-day one covers its days from
// midnight to the midnight after e's date, a timed one whose end is not after its start lasts
// one minute for this test.
void addOccurrenceIfInWindow(std::vector<EventOccurrence>& list, const PlannerEvent& event, const QDateTime& s,
                             const QDateTime& e, const QDateTime& from, const QDateTime& to);
// Earlier start first, then all-day before timed, then titles by UTF-16 unit (case-sensitive).
int compareOccurrences(const EventOccurrence& a, const EventOccurrence& b);
// The exams whose end's date is not before day's date, by start.
std::vector<PlannerEvent> filterEventsFromDay(const std::vector<PlannerEvent>& events, const QDateTime& day);

} // namespace brivane
