#pragma once

// What the event editor holds and decides, without widgets: the form a new or opened event
// starts from, how each choice changes the rest (the kind the reminder and repetition, the day
// the repeat end, the start the end), which parts the form shows, and the event Save writes.

#include "app/planner/planner_model.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace brivane {

struct EventEditorOptions {
    std::optional<PlannerEvent> event;      // none: a new event
    std::optional<QDateTime> occurrenceDay; // the occurrence it was opened from
    std::optional<QDate> day;               // a new event's day (else today)
    std::optional<QTime> time;              // a new event's start
    bool repeatWeekly = false;
    CalendarEventKind kind = CalendarEventKind::other;
};

struct EventForm {
    CalendarEventKind kind = CalendarEventKind::other;
    std::optional<QString> subjectId;
    QDate date;
    bool allDay = false;
    QTime start;
    QTime end;
    bool repeatWeekly = false;
    std::optional<QDate> repeatUntil;
    DateSet skippedDays;
    std::optional<int> reminderMinutes;
    bool reminderTouched = false;
    std::optional<QString> titleError;
};

// Whether a weekly event's form lets the day be skipped: its weekday, from its first day to
// its repeat end, not skipped yet.
bool canSkipDay(const EventForm& form, QDate day);
// The first skippable day from today (or the event's day when later), within 770 days.
std::optional<QDate> nextSkippableDay(const EventForm& form, QDate today);

// The typed fields the form does not hold itself.
struct EventTexts {
    QString title;
    QString location;
    QString notes;
};

class EventFormState {
public:
    // The opened event's values, or a new event's from the options at `now`.
    EventFormState(EventEditorOptions options, const QDateTime& now);

    const EventForm& form() const { return form_; }
    const EventEditorOptions& options() const { return options_; }
    bool editing() const { return options_.event.has_value(); }

    // The occurrence "Skip only" offers: a weekly event opened from a day it does not skip yet.
    std::optional<QDateTime> skipOnlyDay() const;
    bool showsTimes() const { return !form_.allDay; }
    bool showsRepeat() const { return form_.kind != CalendarEventKind::exam; }
    bool showsRepeatDetails() const { return showsRepeat() && form_.repeatWeekly; }
    // The day the repeat end picker opens on: the end, else 91 days after the first day.
    QDateTime repeatEndPickerDay() const;
    // The skipped days on the event's weekday, in order; others stay stored but are not shown.
    QList<QDate> shownSkippedDays() const;

    void chooseKind(CalendarEventKind kind);
    void chooseSubject(std::optional<QString> subjectId);
    void chooseDay(QDate day);
    void setAllDay(bool allDay) { form_.allDay = allDay; }
    void chooseStart(QTime start);
    void chooseEnd(QTime end) { form_.end = end; }
    void setRepeatWeekly(bool repeat) { form_.repeatWeekly = repeat; }
    // Returns false (and keeps the end) for an end before the first day.
    bool chooseRepeatUntil(std::optional<QDate> until);
    // Returns false for a day canSkipDay refuses.
    bool addSkippedDay(QDate day);
    void restoreSkippedDay(QDate day);
    void chooseReminder(std::optional<int> minutes);
    // Typing in the title clears its error; answers whether there was one.
    bool clearTitleError();

    // The event Save writes, or none with the title error set when neither a title nor a subject
    // names it. An empty title takes the subject's name; an end not after the start becomes an
    // hour after it; repetition, its end and skipped days are kept only for a weekly event.
    std::optional<PlannerEvent> eventToSave(const EventTexts& texts, const QHash<QString, Subject>& subjects,
                                            const std::function<QString()>& newId, const QString& titleRequired);
    // The event as it was opened, skipping the occurrence day as well; none without both.
    std::optional<PlannerEvent> eventSkippingOccurrence() const;

private:
    EventEditorOptions options_;
    EventForm form_;
};

} // namespace brivane
