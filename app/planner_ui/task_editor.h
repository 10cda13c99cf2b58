#pragma once

// The one way to create or open a task: title, subject, due date with an optional time,
// reminder, priority, the exam it prepares for and notes; for a stored task also deleting it
// and starting the focus timer on it. Also the task's actions menu and the way to the focus
// timer for a subject or task.

#include "app/planner/planner_model.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace brivane {

class EditorSheetFrame;
class ProviderContainer;

struct TaskEditorOptions {
    std::optional<PlannerTask> task;
    std::optional<QDateTime> dueDate;
    std::optional<QString> subjectId;
    std::optional<QString> eventId;
};

struct TaskForm {
    std::optional<QString> subjectId;
    std::optional<QDate> dueDate;
    std::optional<QTime> dueTime;
    TaskPriority priority = TaskPriority::normal;
    std::optional<QString> eventId;
    std::optional<int> reminderMinutes;
    std::optional<QString> titleError;
};

class TaskEditorSheet : public QWidget {
    Q_OBJECT
public:
    TaskEditorSheet(ProviderContainer* scope, TaskEditorOptions options, QWidget* parent = nullptr);

    const TaskForm& form() const { return form_; }
    EditorSheetFrame* frame() const { return frame_; }
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* notesField() const { return notes_; }

    void chooseSubject(std::optional<QString> subjectId);
    void chooseDueDate(std::optional<QDate> day);
    void chooseQuickDay(int daysFromToday);
    void chooseDueTime(QTime time);
    void choosePriority(TaskPriority priority);
    void chooseExam(std::optional<QString> eventId);
    void chooseReminder(std::optional<int> minutes);
    // The exams offered: those ending today or later by start, then the linked one if missing.
    std::vector<PlannerEvent> examChoices() const;
    QCoro::Task<> save();
    QCoro::Task<> deleteTask();
    QCoro::Task<> startTimer();

private:
    void rebuild();
    void closeWith(int code);
    QDateTime now() const;

    ProviderContainer* scope_;
    TaskEditorOptions options_;
    TaskForm form_;
    EditorSheetFrame* frame_;
    QLineEdit* title_;
    QPlainTextEdit* notes_;
};

QCoro::Task<> showTaskEditor(QWidget* context, ProviderContainer* scope, TaskEditorOptions options = {});
// Pushes "/focus" with "subject" and then "task" when given.
QCoro::Task<> openFocusForTask(ProviderContainer* scope, std::optional<QString> subjectId = std::nullopt,
                               std::optional<QString> taskId = std::nullopt);
QString focusLocationFor(const std::optional<QString>& subjectId, const std::optional<QString>& taskId);
// Edit and delete (after asking).
QCoro::Task<> showTaskActions(QWidget* row, ProviderContainer* scope, PlannerTask task);

} // namespace brivane
