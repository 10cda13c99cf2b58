#pragma once

// What the event editor starts with: the fields of a new or edited planner event.

#include "app/planner/planner_model.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace brivane {

struct EventEditorStart {
    CalendarEventKind kind = CalendarEventKind::other;
    QString title;
    QString place;
    QString notes;
    QDate date;
    bool allDay = false;
    QTime start;
    QTime end;
    bool weeklyRepeat = false;
    std::optional<int> reminderMinutes;
    bool editing = false;
};

// The time plus minutes, never past 23:59 of the same day.
QTime addMinutesClamped(QTime time, int minutes);

// A new event: the opener's day (else today), its time (else 09:00 for an exam, else the next
// full hour, at most 22:00), an end 180/120/60 minutes later by kind, all-day for deadlines,
// no weekly repeat for exams, a reminder a day before for exams.
EventEditorStart newEventStartValues(const QDateTime& now, std::optional<QDate> day, std::optional<QTime> time,
                                     CalendarEventKind kind = CalendarEventKind::other, bool weeklyRepeat = false);

} // namespace brivane
