/*
 * Holds the working state of one planner event while it is edited and turns it into the event to
 * store. The constructor fills the form from the opened event or from start values for a new one.
 * The choose, add and restore methods then change that form, adjusting dependent fields as they
 * go. Saving reads the form together with the typed texts, while the two "skip only" methods read
 * the event as opened and ignore the form. Nothing here stores anything; callers receive a value
 * or none.
 */
#include "app/planner_ui/event_form.h"

#include "app/planner/event_start_values.h"
#include "app/planner_ui/planner_values.h"

#include <algorithm>

namespace brivane {

namespace {

// 770 days are 110 full weeks, so the day-by-day search tries 110 dates on the event's weekday
// before giving up.
constexpr int kSkipSearchDays = 770;
constexpr int kExamReminderMinutes = 1440;

int minutesOf(QTime time)
{
    return time.hour() * 60 + time.minute();
}

QDateTime midnight(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

// Both ends count: with a first day on Monday the 3rd and a repeat end on Monday the 17th, the
// 3rd, 10th and 17th qualify until they are skipped.
bool canSkipDay(const EventForm& form, QDate day)
{
    return day.dayOfWeek() == form.date.dayOfWeek() && day >= form.date &&
        (!form.repeatUntil || day <= *form.repeatUntil) && !form.skippedDays.contains(day);
}

std::optional<QDate> nextSkippableDay(const EventForm& form, QDate today)
{
    QDate candidate = form.date > today ? form.date : today;
    for (int i = 0; i < kSkipSearchDays; ++i, candidate = candidate.addDays(1))
        if (canSkipDay(form, candidate))
            return candidate;
    return std::nullopt;
}

EventFormState::EventFormState(EventEditorOptions options, const QDateTime& now)
    : options_(std::move(options))
{
    // Reads options_ because the parameter has already been moved from.
    if (const std::optional<PlannerEvent>& event = options_.event) {
        form_.kind = event->kind;
        form_.subjectId = event->subjectId;
        form_.allDay = event->allDay;
        form_.repeatWeekly = event->repeatWeekly;
        if (event->repeatUntil)
            form_.repeatUntil = event->repeatUntil->date();
        form_.reminderMinutes = event->reminderMinutes;
        form_.date = event->start.date();
        // Seconds are dropped so the form holds whole minutes, the unit minutesOf compares in.
        form_.start = QTime(event->start.time().hour(), event->start.time().minute());
        form_.end = QTime(event->end.time().hour(), event->end.time().minute());
        form_.skippedDays = event->skippedDays;
        // Counts the stored reminder, even an absent one, as the user's choice, so chooseKind
        // won't replace it.
        form_.reminderTouched = true;
    } else {
        const EventEditorStart start =
            newEventStartValues(now, options_.day, options_.time, options_.kind, options_.repeatWeekly);
        form_.kind = start.kind;
        form_.date = start.date;
        form_.allDay = start.allDay;
        form_.start = start.start;
        form_.end = start.end;
        form_.repeatWeekly = start.weeklyRepeat;
        form_.reminderMinutes = start.reminderMinutes;
    }
}

// Tests the stored event rather than the form, so unsaved changes to repetition or skipped days
// don't affect the offer.
std::optional<QDateTime> EventFormState::skipOnlyDay() const
{
    if (editing() && options_.event->repeatWeekly && options_.occurrenceDay &&
        !options_.event->skippedDays.contains(options_.occurrenceDay->date()))
        return options_.occurrenceDay;
    return std::nullopt;
}

QDateTime EventFormState::repeatEndPickerDay() const
{
    // 91 days are 13 weeks, so the suggested end falls on the event's own weekday.
    return form_.repeatUntil ? midnight(*form_.repeatUntil) : addDaysKeepingTime(midnight(form_.date), 91);
}

QList<QDate> EventFormState::shownSkippedDays() const
{
    QList<QDate> shown;
    for (const QDate& d : form_.skippedDays.values())
        if (d.dayOfWeek() == form_.date.dayOfWeek())
            shown.append(d);
    std::sort(shown.begin(), shown.end());
    return shown;
}

void EventFormState::chooseKind(CalendarEventKind kind)
{
    form_.kind = kind;
    // Switching back from exam doesn't turn repetition on again, though the repeat end and skipped
    // days remain in the form.
    if (kind == CalendarEventKind::exam)
        form_.repeatWeekly = false;
    if (!form_.reminderTouched)
        form_.reminderMinutes =
            kind == CalendarEventKind::exam ? std::optional<int>(kExamReminderMinutes) : std::nullopt;
}

void EventFormState::chooseSubject(std::optional<QString> subjectId)
{
    form_.subjectId = std::move(subjectId);
    // A subject can supply the missing title, so the error may no longer apply.
    form_.titleError.reset();
}

// Skipped days stay untouched even when the weekday changes, so they show again if the user
// returns to the old weekday.
void EventFormState::chooseDay(QDate day)
{
    form_.date = day;
    // A repeat end before the new first day would leave the series without a single day.
    if (form_.repeatUntil && *form_.repeatUntil < day)
        form_.repeatUntil.reset();
}

void EventFormState::chooseStart(QTime start)
{
    // The end moves with the start, keeping the length (an hour when there was none).
    int duration = minutesOf(form_.end) - minutesOf(form_.start);
    // The length must be taken before form_.start is overwritten. Moving 10:00–11:30 to 14:00
    // carries over 90 minutes; an end of 09:00 with a start of 10:00 gives -60, so 60 is used.
    if (duration < 1)
        duration = 60;
    form_.start = start;
    form_.end = addMinutesClamped(start, duration);
}

// An end equal to the first day is accepted, and none removes the limit.
bool EventFormState::chooseRepeatUntil(std::optional<QDate> until)
{
    if (until && *until < form_.date)
        return false;
    form_.repeatUntil = until;
    return true;
}

bool EventFormState::addSkippedDay(QDate day)
{
    if (!canSkipDay(form_, day))
        return false;
    form_.skippedDays.insert(day);
    return true;
}

void EventFormState::restoreSkippedDay(QDate day)
{
    DateSet kept;
    for (const QDate& d : form_.skippedDays.values())
        if (d != day)
            kept.insert(d);
    form_.skippedDays = kept;
}

void EventFormState::chooseReminder(std::optional<int> minutes)
{
    form_.reminderMinutes = minutes;
    form_.reminderTouched = true;
}

bool EventFormState::clearTitleError()
{
    if (!form_.titleError)
        return false;
    form_.titleError.reset();
    return true;
}

std::optional<PlannerEvent> EventFormState::eventToSave(const EventTexts& texts,
                                                        const QHash<QString, Subject>& subjects,
                                                        const std::function<QString()>& newId,
                                                        const QString& titleRequired)
{
    QString title = texts.title.trimmed();
    // A subject id not found in the map leaves the title empty, which leads to the error below.
    if (title.isEmpty() && form_.subjectId)
        if (const auto found = subjects.constFind(*form_.subjectId); found != subjects.constEnd())
            title = found->name;
    if (title.isEmpty()) {
        form_.titleError = titleRequired;
        return std::nullopt;
    }
    // The correction applies to a local copy, so the form keeps the end the user chose.
    QTime end = form_.end;
    if (minutesOf(end) <= minutesOf(form_.start))
        end = addMinutesClamped(form_.start, 60);

    // The event is built from scratch rather than copied from the opened one, so any field that
    // must survive an edit has to be assigned here.
    PlannerEvent event;
    // newId runs only for a new event that has passed the title check.
    event.id = options_.event ? options_.event->id : newId();
    event.title = title;
    event.kind = form_.kind;
    event.subjectId = form_.subjectId;
    event.allDay = form_.allDay;
    // An all-day event starts and ends at midnight of the same day, whatever times the form still
    // holds.
    event.start = form_.allDay ? midnight(form_.date) : combineDateAndTime(form_.date, form_.start);
    event.end = form_.allDay ? midnight(form_.date) : combineDateAndTime(form_.date, end);
    const QString place = texts.location.trimmed();
    const QString notes = texts.notes.trimmed();
    event.location = place.isEmpty() ? std::nullopt : std::optional<QString>(place);
    event.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    // The kind is checked again because setRepeatWeekly can set the flag on an exam.
    event.repeatWeekly = form_.kind != CalendarEventKind::exam && form_.repeatWeekly;
    if (event.repeatWeekly) {
        if (form_.repeatUntil)
            event.repeatUntil = midnight(*form_.repeatUntil);
        for (const QDate& d : form_.skippedDays.values())
            if (d.dayOfWeek() == form_.date.dayOfWeek())
                event.skippedDays.insert(d);
    }
    event.reminderMinutes = form_.reminderMinutes;
    return event;
}

std::optional<PlannerEvent> EventFormState::eventSkippingOccurrence() const
{
    if (!options_.event || !options_.occurrenceDay)
        return std::nullopt;
    // Adds the day to a copy, leaving the opened event in options_ unchanged.
    DateSet skipped = options_.event->skippedDays;
    skipped.insert(options_.occurrenceDay->date());
    return options_.event->withSkippedDays(skipped);
}

} // namespace brivane
