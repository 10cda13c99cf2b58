#pragma once

// The one form that creates or changes a planner event of any kind, the deletion of an event
// with its question about linked tasks, and the actions menu of one occurrence. The form keeps
// its working state in an EventFormState; nothing is written before Save (or "Skip only", which stores the event
// as it was opened with one more skipped day).

#include "app/planner/planner_model.h"
#include "app/planner_ui/event_form.h"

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

class EventEditorSheet : public QWidget {
    Q_OBJECT
public:
    EventEditorSheet(ProviderContainer* scope, EventEditorOptions options, QWidget* parent = nullptr);

    const EventForm& form() const { return state_.form(); }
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
    QWidget* buildSkipOnly(const QDateTime& day);
    QWidget* buildTitle();
    QWidget* buildDay();
    QWidget* buildTimes();
    void addRepeatRows(QList<QWidget*>& rows);
    QWidget* buildSkippedDays();
    QWidget* buildLabelled(const QString& label, QWidget* field);
    // Starts a step of the form (a picker, a save) that reports its failure as the planner's.
    template <typename Body, typename... Arguments>
    void runStep(Body body, Arguments... arguments);
    void closeWith(int code);
    QDateTime now() const;

    ProviderContainer* scope_;
    EventFormState state_;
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
