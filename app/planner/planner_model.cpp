/*
 * Converts stored rows into planner values and back, and does the calendar arithmetic on those
 * values. Weekly events are expanded by moving start and end by whole weeks, dropping skipped
 * days, testing each occurrence against the window and sorting what remains. Skipped days travel
 * as one comma-separated text, parsed when an event is read and written sorted when it is saved.
 * Nothing is kept between calls, so a result depends on the arguments and, for local times, on the
 * system's time zone.
 */
#include "app/planner/planner_model.h"

#include "app/base/text_helpers.h"

#include <QStringList>

#include <algorithm>

namespace brivane {

namespace {

QDateTime localMidnight(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

// (year, month, day + n, hour, minute, second) of d, as a local wall-clock time.
QDateTime movedByDays(const QDateTime& d, qint64 n)
{
    // The date is moved and the time rebuilt from its fields; adding 7 * 86400 seconds instead
    // would turn 09:00 into 08:00 or 10:00 across a daylight saving change.
    const QTime time = d.time();
    return QDateTime(d.date().addDays(n), QTime(time.hour(), time.minute(), time.second()));
}

std::optional<int> optionalInt(const std::optional<qint64>& value)
{
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

std::optional<qint64> optionalInt64(const std::optional<int>& value)
{
    return value ? std::optional<qint64>(*value) : std::nullopt;
}

// One piece of the stored list as the date it names, or none. ISO-8601 as a date alone or as a
// date-time; the date is taken as written (a UTC date-time keeps its UTC date).
std::optional<QDate> skippedDayOf(const QString& piece)
{
    // The empty test has to come first, because front() and back() need at least one character.
    if (piece.isEmpty() || piece.front().isSpace() || piece.back().isSpace())
        return std::nullopt;
    // Ten characters is the length of a plain date such as 2025-03-07; a piece of any other length
    // has to read as a date-time.
    if (piece.size() == 10) {
        const QDate date = QDate::fromString(piece, Qt::ISODate);
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    const QDateTime at = QDateTime::fromString(piece, Qt::ISODateWithMs);
    return at.isValid() ? std::optional<QDate>(at.date()) : std::nullopt;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

DateSet::DateSet(std::initializer_list<QDate> dates)
{
    for (const QDate date : dates)
        insert(date);
}

bool DateSet::insert(QDate date)
{
    if (dates_.contains(date))
        return false;
    dates_.push_back(date);
    return true;
}

PlannerEvent PlannerEvent::withSkippedDays(DateSet days) const
{
    // The copy keeps the id, so saving it overwrites the same stored event; the original object is
    // left unchanged.
    PlannerEvent copy = *this;
    copy.skippedDays = std::move(days);
    return copy;
}

PlannerEvent plannerEventFromRow(const PlannerEventRow& row)
{
    PlannerEvent event;
    event.id = row.id;
    event.title = row.title;
    event.kind = enumFromName(calendarEventKindNames, row.kind);
    event.start = row.startAt;
    event.end = row.endAt;
    event.allDay = row.allDay;
    event.subjectId = row.subjectId;
    event.location = row.location;
    event.notes = row.notes;
    event.repeatWeekly = row.repeatWeekly;
    event.repeatUntil = row.repeatUntil;
    event.skippedDays = parseSkippedDays(row.skippedDays);
    event.reminderMinutes = optionalInt(row.reminderMinutes);
    return event;
}

PlannerEventsCompanion plannerEventToRow(const PlannerEvent& event, const QDateTime& createdAt)
{
    // An event carries no creation time, so the caller supplies it, whereas a task brings its own.
    PlannerEventRow row;
    row.id = event.id;
    row.title = event.title;
    row.kind = enumName(calendarEventKindNames, event.kind);
    row.subjectId = event.subjectId;
    row.startAt = event.start;
    row.endAt = event.end;
    row.allDay = event.allDay;
    row.location = event.location;
    row.notes = event.notes;
    row.repeatWeekly = event.repeatWeekly;
    row.repeatUntil = event.repeatUntil;
    row.skippedDays = serializeSkippedDays(event.skippedDays);
    row.reminderMinutes = optionalInt64(event.reminderMinutes);
    row.createdAt = createdAt;
    return PlannerEventsCompanion::fromRow(row);
}

PlannerTask plannerTaskFromRow(const PlannerTaskRow& row)
{
    PlannerTask task;
    task.id = row.id;
    task.title = row.title;
    task.createdAt = row.createdAt;
    task.notes = row.notes;
    task.subjectId = row.subjectId;
    task.dueAt = row.dueAt;
    task.dueHasTime = row.dueHasTime;
    task.priority = enumFromName(taskPriorityNames, row.priority);
    task.done = row.done;
    task.completedAt = row.completedAt;
    task.eventId = row.eventId;
    task.reminderMinutes = optionalInt(row.reminderMinutes);
    return task;
}

PlannerTasksCompanion plannerTaskToRow(const PlannerTask& task)
{
    PlannerTaskRow row;
    row.id = task.id;
    row.title = task.title;
    row.notes = task.notes;
    row.subjectId = task.subjectId;
    row.eventId = task.eventId;
    row.dueAt = task.dueAt;
    row.dueHasTime = task.dueHasTime;
    row.priority = enumName(taskPriorityNames, task.priority);
    row.done = task.done;
    row.completedAt = task.completedAt;
    row.reminderMinutes = optionalInt64(task.reminderMinutes);
    row.createdAt = task.createdAt;
    return PlannerTasksCompanion::fromRow(row);
}

Subject subjectFromRow(const SubjectRow& row)
{
    // The colour is narrowed to the 32 unsigned bits of an ARGB value. The row's creation time has
    // no field in Subject and is left behind.
    return Subject{row.id, row.name, quint32(row.colorArgb), row.folderId};
}

FocusSession focusSessionFromRow(const FocusSessionRow& row)
{
    // Rows count whole seconds and the value holds milliseconds; chrono converts without loss, so
    // 1500 seconds become 1500000 ms.
    return FocusSession{row.id,
                        enumFromName(focusSessionKindNames, row.kind),
                        row.startedAt,
                        std::chrono::seconds(row.plannedSeconds),
                        std::chrono::seconds(row.actualSeconds),
                        row.subjectId,
                        row.taskId};
}

DateSet parseSkippedDays(const std::optional<QString>& text)
{
    DateSet days;
    if (!text)
        return days;
    // The set absorbs repeats, so "2025-03-07,2025-03-07T10:00:00" gives a single day.
    for (const QString& piece : text->split(QLatin1Char(','))) {
        if (const std::optional<QDate> day = skippedDayOf(piece))
            days.insert(*day);
    }
    return days;
}

std::optional<QString> serializeSkippedDays(const DateSet& days)
{
    if (days.isEmpty())
        return std::nullopt;
    // values() is in the order of insertion; sorting a copy makes the text the same for the same
    // days, whatever order they were added in.
    QList<QDate> sorted = days.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList pieces;
    pieces.reserve(sorted.size());
    for (const QDate day : sorted)
        pieces << QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') +
                twoDigits(day.day());
    return pieces.join(QLatin1Char(','));
}

int daysBetween(const QDateTime& a, const QDateTime& b)
{
    // From 7 March 23:00 to 8 March 01:00 this gives 1, although only two hours pass.
    return int(a.date().daysTo(b.date()));
}

QDateTime addDaysKeepingTime(const QDateTime& d, int n)
{
    return movedByDays(d, n);
}

QDateTime startOfWeek(const QDateTime& d)
{
    const QDate date = d.date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Thursday moves by 1 - 4 = -3 days
    // and a Monday stays put.
    return localMidnight(date.addDays(1 - date.dayOfWeek()));
}

QString formatWeekdayDate(const DateTexts& texts, const QDateTime& d)
{
    return texts.formatMonthDayWeekday(d);
}

QString formatDateKey(QDate d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::vector<EventOccurrence> expandEventOccurrences(const std::vector<PlannerEvent>& events, const QDateTime& from,
                                                    const QDateTime& to)
{
    std::vector<EventOccurrence> list;
    for (const PlannerEvent& event : events) {
        // For a one-off event repeatUntil and skippedDays have no effect; the window alone
        // decides.
        if (!event.repeatWeekly) {
            addOccurrenceIfInWindow(list, event, event.start, event.end, from, to);
            continue;
        }
        // Comparing dates keeps the last day whole: with an until of 21 March 00:00, an occurrence
        // at 09:00 that day is still given.
        const std::optional<QDate> until =
            event.repeatUntil ? std::optional<QDate>(event.repeatUntil->date()) : std::nullopt;
        // One or two weeks before the window's date, so an old series costs what a new one does.
        const qint64 firstWeek = std::max(0, daysBetween(event.start, from) / 7 - 1);
        // For a start 30 days before the window, 30 / 7 - 1 = 3, so the search begins 21 days
        // after the start. A start later than the window's beginning would give a negative week,
        // which max raises to 0. The loop has no condition of its own: a series without
        // repeatUntil is ended by the window's end.
        for (qint64 week = firstWeek;; ++week) {
            // Each week is counted from the original start and not from the previous occurrence,
            // so a time shifted by a daylight saving gap in one week does not carry over into the
            // next.
            const QDateTime occurrenceStart = movedByDays(event.start, 7 * week);
            if (!(occurrenceStart < to))
                break;
            if (until && occurrenceStart.date() > *until)
                break;
            // A skipped day drops just this week, hence continue; the two tests above hold for
            // every later week as well and can break.
            if (event.skippedDays.contains(occurrenceStart.date()))
                continue;
            addOccurrenceIfInWindow(list, event, occurrenceStart, movedByDays(event.end, 7 * week), from, to);
        }
    }
    // The sort is stable, so occurrences that compare equal keep the order of the input events.
    std::stable_sort(list.begin(), list.end(),
                     [](const EventOccurrence& a, const EventOccurrence& b) { return compareOccurrences(a, b) < 0; });
    return list;
}

void addOccurrenceIfInWindow(std::vector<EventOccurrence>& list, const PlannerEvent& event, const QDateTime& s,
                             const QDateTime& e, const QDateTime& from, const QDateTime& to)
{
    QDateTime rangeStart;
    QDateTime rangeEnd;
    if (event.allDay) {
        // The end day is inclusive: an all-day event from 7 to 8 March covers 7 March 00:00 up to
        // 9 March 00:00.
        rangeStart = localMidnight(s.date());
        rangeEnd = localMidnight(e.date().addDays(1));
    } else {
        rangeStart = s;
        // A moment-long event still shows where it starts.
        rangeEnd = e > s ? e : s.addSecs(60);
    }
    // Both ranges are half-open, so an event that ends exactly at from or starts exactly at to is
    // left out. The list gets s and e as passed, not the widened range.
    if (rangeStart < to && rangeEnd > from)
        list.push_back(EventOccurrence{event, s, e});
}

int compareOccurrences(const EventOccurrence& a, const EventOccurrence& b)
{
    if (a.start != b.start)
        return a.start < b.start ? -1 : 1;
    if (a.event.allDay != b.event.allDay)
        return a.event.allDay ? -1 : 1;
    // Zero means same start, same all-day flag and same title; ids are not compared, so two
    // different events can tie.
    return QString::compare(a.event.title, b.event.title, Qt::CaseSensitive);
}

std::vector<PlannerEvent> filterEventsFromDay(const std::vector<PlannerEvent>& events, const QDateTime& day)
{
    const QDate first = day.date();
    std::vector<PlannerEvent> exams;
    for (const PlannerEvent& event : events) {
        // Only dates are compared, so an exam that ended at 10:00 stays in the list for the rest
        // of that day, and one lasting several days stays until its last.
        if (event.kind == CalendarEventKind::exam && !(event.end.date() < first))
            exams.push_back(event);
    }
    std::stable_sort(exams.begin(), exams.end(),
                     [](const PlannerEvent& a, const PlannerEvent& b) { return a.start < b.start; });
    return exams;
}

} // namespace brivane
