#pragma once

// The one form that creates or changes a planner event of any kind, the deletion of an event
// with its question about linked tasks, and the actions menu of one occurrence. The form keeps
// its own working state; nothing is written before Save (or "Skip only", which stores the event
// as it was opened with one more skipped day).

#include "app/planner/planner_model.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace brivane {

class EditorSheetFrame;
class ProviderContainer;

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

class EventEditorSheet : public QWidget {
    Q_OBJECT
public:
    EventEditorSheet(ProviderContainer* scope, EventEditorOptions options, QWidget* parent = nullptr);

    const EventForm& form() const { return form_; }
    EditorSheetFrame* frame() const { return frame_; }
    QLineEdit* titleField() const { return title_; }
    QLineEdit* locationField() const { return location_; }
    QPlainTextEdit* notesField() const { return notes_; }

    // What the controls do, also for tests that drive the form.
    void chooseKind(CalendarEventKind kind);
    void chooseSubject(std::optional<QString> subjectId);
    void chooseDay(QDate day);
    void setAllDay(bool allDay);
    void chooseStart(QTime start);
    void chooseEnd(QTime end);
    void setRepeatWeekly(bool repeat);
    void chooseRepeatUntil(std::optional<QDate> until);
    void addSkippedDay(QDate day);
    void restoreSkippedDay(QDate day);
    void chooseReminder(std::optional<int> minutes);
    QCoro::Task<> save();
    QCoro::Task<> skipOnlyThisDay();
    QCoro::Task<> deleteEvent();

private:
    void rebuild();
    void closeWith(int code);
    QDateTime now() const;

    ProviderContainer* scope_;
    EventEditorOptions options_;
    EventForm form_;
    EditorSheetFrame* frame_;
    QLineEdit* title_;
    QLineEdit* location_;
    QPlainTextEdit* notes_;
};

QCoro::Task<> showEventEditor(QWidget* context, ProviderContainer* scope, EventEditorOptions options = {});
// Asks how to delete (keeping or deleting linked tasks), deletes, and answers whether it did.
QCoro::Task<bool> confirmDeleteEvent(QWidget* context, ProviderContainer* scope, PlannerEvent event);
// Edit, skip this day (weekly events with an occurrence day not yet skipped) and delete.
QCoro::Task<> showEventActions(QWidget* item, ProviderContainer* scope, PlannerEvent event,
                               std::optional<QDateTime> occurrenceDay = std::nullopt);

} // namespace brivane
