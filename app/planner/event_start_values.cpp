/*
 * Fills in a new event's starting fields from the clock, the opener's optional day and time, and
 * the kind, with the end computed from the chosen start.
 */
#include "app/planner/event_start_values.h"

#include <algorithm>

namespace brivane {

QTime addMinutesClamped(QTime time, int minutes)
{
    const int total = time.hour() * 60 + time.minute() + minutes;
    // 23:30 plus 60 minutes is 1470, past 1440, so the result is 23:59 and not 00:30.
    if (total >= 24 * 60)
        return QTime(23, 59);
    return QTime(std::max(0, total) / 60, std::max(0, total) % 60);
}

EventEditorStart newEventStartValues(const QDateTime& now, std::optional<QDate> day, std::optional<QTime> time,
                                     CalendarEventKind kind, bool weeklyRepeat)
{
    EventEditorStart start;
    start.kind = kind;
    start.date = day.value_or(now.date());
    start.allDay = kind == CalendarEventKind::deadline;
    // At 23:10 the next hour would be 24, which QTime cannot hold; the clamp gives 22:00.
    if (time)
        start.start = QTime(time->hour(), time->minute());
    else if (kind == CalendarEventKind::exam)
        start.start = QTime(9, 0);
    else
        start.start = QTime(std::clamp(now.time().hour() + 1, 0, 22), 0);
    const int length = kind == CalendarEventKind::exam ? 180 : kind == CalendarEventKind::lecture ? 120 : 60;
    start.end = addMinutesClamped(start.start, length);
    start.weeklyRepeat = kind != CalendarEventKind::exam && weeklyRepeat;
    if (kind == CalendarEventKind::exam)
        start.reminderMinutes = 1440;
    return start;
}

} // namespace brivane
