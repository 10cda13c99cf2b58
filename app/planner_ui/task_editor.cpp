/*
 * Edits one task in a sheet, shows the edit and delete menu of a task's row, and opens the focus
 * page for a task. form_ holds the choices made so far, while title and notes live in two fields
 * that outlast every rebuild. A choice is written into form_, and rebuild then makes the other
 * rows anew from it, priority excepted. save turns the form into a task, has the repository store
 * it and then closes the sheet; deleteTask closes it too, after a question and the delete.
 */
#include "app/planner_ui/task_editor.h"

#include "app/base/app_clock.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/focus/notification_service.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/planner_values.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/subjects.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/router/router.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Turns a bare day into the local date and time that the date helpers and the date picker take.
QDateTime midnight(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

// The box has no parent yet; the frame gets it as a row. parent is read for the palette and does
// not become the owner.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent)
{
    const AppPalette& palette = appPaletteOf(parent);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(plannerLabel(label, smallTextStyle(palette).font(), palette.secondaryText));
    column->addWidget(field);
    return box;
}

} // namespace

// The title and notes fields are made once here and not in rebuild, which would lose the text
// being typed. options_ keeps the task as it was given, while form_ takes the changes.
TaskEditorSheet::TaskEditorSheet(ProviderContainer* scope, TaskEditorOptions options, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , options_(std::move(options))
    , title_(new QLineEdit)
    , notes_(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("taskEditorSheet"));
    if (const std::optional<PlannerTask>& task = options_.task) {
        title_->setText(task->title);
        notes_->setPlainText(task->notes.value_or(QString()));
        // A stored task without a subject takes the one from the options; the event below follows
        // the same rule.
        form_.subjectId = task->subjectId ? task->subjectId : options_.subjectId;
        if (task->dueAt) {
            form_.dueDate = task->dueAt->date();
            // A due date without a time is stored as midnight, so the flag decides: unset, the
            // time field shows that any time will do and not 00:00. Seconds are dropped, 09:30:45
            // becoming 09:30.
            if (task->dueHasTime)
                form_.dueTime = QTime(task->dueAt->time().hour(), task->dueAt->time().minute());
        }
        form_.priority = task->priority;
        form_.eventId = task->eventId ? task->eventId : options_.eventId;
        form_.reminderMinutes = task->reminderMinutes;
    } else {
        form_.subjectId = options_.subjectId;
        if (options_.dueDate)
            form_.dueDate = options_.dueDate->date();
        form_.eventId = options_.eventId;
    }
    const AppLocalizations& texts = appTextsOf(parent);
    title_->setObjectName(QStringLiteral("taskTitle"));
    title_->setPlaceholderText(texts.plannerTaskTitleHint());
    notes_->setObjectName(QStringLiteral("taskNotes"));
    notes_->setFixedHeight(96);
    // textEdited comes from typing and not from setText. The rows are rebuilt just for the first
    // edit after an error, so ordinary typing leaves them alone.
    connect(title_, &QLineEdit::textEdited, this, [this] {
        if (form_.titleError) {
            form_.titleError.reset();
            rebuild();
        }
    });
    const bool editing = options_.task.has_value();
    QPointer<TaskEditorSheet> self(this);
    // Starts a member coroutine if the sheet still exists. The error handler copies the scope,
    // because a write can fail after the sheet has gone.
    const auto run = [self](QCoro::Task<> (TaskEditorSheet::*step)()) {
        if (self)
            runDetached((self->*step)(),
                        [scope = self->scope_](std::exception_ptr e) { reportPlannerError(scope, e); });
    };
    frame_ = new EditorSheetFrame(
        editing ? texts.plannerEditTask() : texts.plannerNewTask(), [run] { run(&TaskEditorSheet::save); },
        editing ? std::function<void()>([run] { run(&TaskEditorSheet::deleteTask); }) : std::function<void()>(),
        parent);
    frame_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // The exam choices follow the events while the sheet is open.
    keepWhileAlive(this, scope_->listen(plannerEventsProvider, [this](const auto&, const auto&) { rebuild(); }));
    // Needs frame_, which takes the rows at the end of rebuild, so it comes after the frame is
    // made.
    rebuild();
    if (!editing)
        title_->setFocus();
}

// Today's date for the quick days and the exam list comes from this clock, as does a new task's
// creation time, so they agree with each other.
QDateTime TaskEditorSheet::now() const
{
    return scope_->read(appClockProvider)();
}

// The linked event is added back when the filter drops it; otherwise the box would show None for a
// link that form_ still holds. An id that belongs to no event adds nothing.
std::vector<PlannerEvent> TaskEditorSheet::examChoices() const
{
    const std::vector<PlannerEvent> events = scope_->read(plannerEventsProvider).valueOr({});
    std::vector<PlannerEvent> choices = filterEventsFromDay(events, midnight(now().date()));
    if (form_.eventId) {
        const bool listed =
            std::any_of(choices.begin(), choices.end(), [&](const PlannerEvent& e) { return e.id == *form_.eventId; });
        if (!listed)
            for (const PlannerEvent& event : events)
                if (event.id == *form_.eventId)
                    choices.push_back(event);
    }
    return choices;
}

// Reads form_ and writes nothing to it, so it can run after any change. Which rows appear depends
// on the form: the time field and the reminder need a due date, and the quick days show without
// one.
void TaskEditorSheet::rebuild()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    QList<QWidget*> rows;
    QPointer<TaskEditorSheet> self(this);
    // The bodies are coroutines that take what they use as parameters: a lambda's captures go
    // with the closure while the coroutine still waits.
    const auto detached = [self](auto body, auto... arguments) {
        if (self)
            runDetached(body(self, arguments...),
                        [scope = self->scope_](std::exception_ptr e) { reportPlannerError(scope, e); });
    };

    // 1. Title.
    auto* titleBox = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    titleColumn->addWidget(
        plannerLabel(texts.plannerTaskTitleLabel(), smallTextStyle(palette).font(), palette.secondaryText));
    // title_ moves out of the last rebuild's box into this one, as notes_ does further down. Both
    // have thus left the old rows before setRows gets the new ones, and they keep their text.
    titleColumn->addWidget(title_);
    if (form_.titleError) {
        QLabel* error =
            plannerLabel(*form_.titleError, smallTextStyle(palette).font(), appThemeOrLight(this).scheme.error);
        error->setObjectName(QStringLiteral("taskTitleError"));
        titleColumn->addWidget(error);
    }
    rows.append(titleBox);

    // 2. Subject.
    auto* subjects = new SubjectPicker(scope_, form_.subjectId, this);
    subjects->onChanged = [this](std::optional<QString> id) { chooseSubject(std::move(id)); };
    rows.append(subjects);

    // 3, 4. Due date, and its time or the quick days.
    auto* dueRow = new QWidget;
    auto* dueLayout = new QHBoxLayout(dueRow);
    dueLayout->setContentsMargins(0, 0, 0, 0);
    dueLayout->setSpacing(16);
    std::function<void()> clear;
    if (form_.dueDate)
        clear = [this] { chooseDueDate(std::nullopt); };
    auto* due = new PickerField(
        texts.plannerDueDate(),
        form_.dueDate ? dates.formatFullWeekdayDate(midnight(*form_.dueDate), true, now().date()) : texts.noneOption(),
        [self, detached] {
            detached([](QPointer<TaskEditorSheet> self) -> QCoro::Task<> {
                // QCoro tasks run at once up to their first wait, still under detached's test of
                // self. After the wait the sheet can be gone, so self is tested again there.
                const QDateTime initial = self->form_.dueDate ? midnight(*self->form_.dueDate) : self->now();
                auto picking = pickDate(self, initial);
                const std::optional<QDateTime> chosen = co_await picking;
                if (self && chosen)
                    self->chooseDueDate(chosen->date());
            });
        },
        glyphs::calendar, clear, this);
    due->setObjectName(QStringLiteral("taskDueDate"));
    dueLayout->addWidget(due, 3);
    if (form_.dueDate) {
        auto* time = new PickerField(
            texts.plannerTaskTime(), form_.dueTime ? formatClockTime(dates, *form_.dueTime) : texts.plannerAnyTime(),
            [self, detached] {
                detached([](QPointer<TaskEditorSheet> self) -> QCoro::Task<> {
                    // 18:00 is just where the picker starts; after a cancel the form still has no
                    // time.
                    auto picking = pickTimeOfDay(self, self->form_.dueTime.value_or(QTime(18, 0)));
                    const std::optional<QTime> chosen = co_await picking;
                    if (self && chosen)
                        self->chooseDueTime(*chosen);
                });
            },
            glyphs::clock, {}, this);
        time->setObjectName(QStringLiteral("taskDueTime"));
        dueLayout->addWidget(time, 2);
        rows.append(dueRow);
    } else {
        rows.append(dueRow);
        auto* quick = new QWidget;
        auto* quickRow = new QHBoxLayout(quick);
        quickRow->setContentsMargins(0, 0, 0, 0);
        quickRow->setSpacing(8);
        const std::pair<QString, int> days[] = {
            {texts.plannerToday(), 0}, {texts.plannerTomorrow(), 1}, {texts.plannerInAWeek(), 7}};
        for (const auto& [label, offset] : days) {
            auto* chip = new ThemedButton(label, ThemedButton::Kind::outlined);
            chip->setObjectName(QStringLiteral("taskQuickDay%1").arg(offset));
            // A plain copy, since before C++20 a lambda cannot capture a structured binding.
            const int n = offset;
            connect(chip, &QAbstractButton::clicked, this, [this, n] { chooseQuickDay(n); });
            quickRow->addWidget(chip);
        }
        quickRow->addStretch(1);
        rows.append(quick);
    }

    // 5. Reminder, with a due date only.
    if (form_.dueDate) {
        // The second argument is true for a due date without a time. The row goes when the date is
        // cleared, but form_ keeps the minutes, so a newly picked date shows them again; save
        // drops them if there is no date.
        auto* reminder = new ReminderField(form_.reminderMinutes, !form_.dueTime.has_value(), this);
        reminder->onChanged = [this](std::optional<int> minutes) { chooseReminder(minutes); };
        rows.append(reminder);
    }

    // 6. Priority.
    auto* priority = new SegmentedButtons(SegmentedButtons::Mode::single);
    priority->setObjectName(QStringLiteral("taskPriority"));
    // The segments must stand in the order of TaskPriority's values, because the index is cast to
    // the enum and back.
    priority->setSegments(
        {{texts.plannerPriorityLow(), {}}, {texts.plannerPriorityNormal(), {}}, {texts.plannerPriorityHigh(), {}}});
    priority->setCurrentIndex(int(form_.priority));
    connect(priority, &SegmentedButtons::currentChanged, this,
            [this](int index) { choosePriority(TaskPriority(index)); });
    rows.append(labelled(texts.plannerPriority(), priority, this));

    // 7. Prepare for exam.
    const std::vector<PlannerEvent> exams = examChoices();
    if (!exams.empty()) {
        auto* exam = new QComboBox;
        exam->setObjectName(QStringLiteral("taskExam"));
        exam->addItem(texts.noneOption(), QVariant());
        for (const PlannerEvent& event : exams)
            exam->addItem(event.title + QStringLiteral(" · ") + dates.formatMonthDayWeekday(event.start), event.id);
        // findData gives -1 for an id that is not in the box, and max turns that into row 0, None.
        // form_ keeps the id until a row is picked.
        exam->setCurrentIndex(form_.eventId ? std::max(0, exam->findData(*form_.eventId)) : 0);
        connect(exam, &QComboBox::activated, this, [this, exam](int index) {
            const QVariant data = exam->itemData(index);
            chooseExam(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
        });
        rows.append(labelled(texts.plannerPrepareForExam(), exam, this));
    }

    // 8. Start the timer, for a stored task not yet done.
    if (options_.task && !options_.task->done) {
        auto* timer = new ThemedButton(texts.focusStartTimer(), ThemedButton::Kind::outlined);
        timer->setObjectName(QStringLiteral("taskStartTimer"));
        timer->setIconGlyph(glyphText(glyphs::timer));
        connect(timer, &QAbstractButton::clicked, this,
                [self, detached] { detached([](QPointer<TaskEditorSheet> sheet) { return sheet->startTimer(); }); });
        auto* holder = new QWidget;
        auto* holderRow = new QHBoxLayout(holder);
        holderRow->setContentsMargins(0, 0, 0, 0);
        holderRow->addWidget(timer);
        holderRow->addStretch(1);
        rows.append(holder);
    }

    // 9. Notes.
    rows.append(labelled(texts.plannerNotes(), notes_, this));
    frame_->setRows(rows);
}

void TaskEditorSheet::chooseSubject(std::optional<QString> subjectId)
{
    form_.subjectId = std::move(subjectId);
    rebuild();
}

// A time never stays without a day, so clearing the day clears it. Moving to another day keeps the
// time: 09:30 today becomes 09:30 on the new day.
void TaskEditorSheet::chooseDueDate(std::optional<QDate> day)
{
    form_.dueDate = day;
    if (!day)
        form_.dueTime.reset();
    rebuild();
}

void TaskEditorSheet::chooseQuickDay(int daysFromToday)
{
    // Counted from today, not from a day chosen earlier: 7 on a Monday gives the next Monday.
    chooseDueDate(addDaysKeepingTime(midnight(now().date()), daysFromToday).date());
}

void TaskEditorSheet::chooseDueTime(QTime time)
{
    form_.dueTime = QTime(time.hour(), time.minute());
    rebuild();
}

// No rebuild, as the buttons already show the pick and no other row depends on the priority.
void TaskEditorSheet::choosePriority(TaskPriority priority)
{
    form_.priority = priority;
}

void TaskEditorSheet::chooseExam(std::optional<QString> eventId)
{
    // Set before examChoices is asked, which keeps the chosen event in its result even when the
    // filter drops it. The event's subject fills in an empty choice and replaces none: with maths
    // chosen, picking a physics exam leaves maths.
    form_.eventId = eventId;
    if (!form_.subjectId && eventId)
        for (const PlannerEvent& event : examChoices())
            if (event.id == *eventId)
                form_.subjectId = event.subjectId;
    rebuild();
}

void TaskEditorSheet::chooseReminder(std::optional<int> minutes)
{
    form_.reminderMinutes = minutes;
    rebuild();
}

// Works through the dialog the sheet sits in; in a window that is not a QDialog it does nothing.
void TaskEditorSheet::closeWith(int code)
{
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(code);
}

QCoro::Task<> TaskEditorSheet::save()
{
    // The fields and form_ are read before the first wait, so closing the sheet during the write
    // does not change what is stored. After the waits self tells whether the sheet is still there.
    QPointer<TaskEditorSheet> self(this);
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) {
        form_.titleError = appTextsOf(this).plannerTaskTitleRequired();
        rebuild();
        co_return;
    }
    PlannerTask task;
    task.id = options_.task ? options_.task->id : scope_->read(plannerRepositoryProvider)->newId();
    task.title = title;
    task.createdAt = options_.task ? options_.task->createdAt : now();
    const QString notes = notes_->toPlainText().trimmed();
    task.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    task.subjectId = form_.subjectId;
    // Without a time the due date is stored at midnight, and dueHasTime tells that from a chosen
    // 00:00: both give the same dueAt, but the flag is false for the first and true for the
    // second.
    if (form_.dueDate)
        task.dueAt = combineDateAndTime(*form_.dueDate, form_.dueTime.value_or(QTime(0, 0)));
    task.dueHasTime = form_.dueDate && form_.dueTime;
    task.priority = form_.priority;
    task.done = options_.task ? options_.task->done : false;
    task.completedAt = options_.task ? options_.task->completedAt : std::nullopt;
    task.eventId = form_.eventId;
    task.reminderMinutes = form_.dueDate ? form_.reminderMinutes : std::nullopt;
    ProviderContainer* scope = scope_;
    // If the write throws, the lines below do not run: the sheet stays open with its input, and
    // the error goes to the handler given in run.
    co_await scope->read(plannerRepositoryProvider)->saveTask(task);
    if (self && task.dueAt) {
        // Asked after the write, so the answer cannot lose the task, and before the sheet closes,
        // as the sheet is the context of the question.
        auto asking = ensureNotificationPermission(self, scope, task.reminderMinutes.has_value());
        co_await asking;
    }
    if (self)
        self->closeWith(QDialog::Accepted);
}

QCoro::Task<> TaskEditorSheet::deleteTask()
{
    if (!options_.task)
        co_return;
    QPointer<TaskEditorSheet> self(this);
    // The task and the scope are copied before the question, since the sheet may be gone when it
    // is answered and the delete needs both.
    const PlannerTask task = *options_.task;
    ProviderContainer* scope = scope_;
    auto asking = confirmAction(this, appTextsOf(this).plannerDeleteNamed(task.title));
    if (!co_await asking)
        co_return;
    co_await scope->read(plannerRepositoryProvider)->deleteTask(task.id);
    if (self)
        self->closeWith(QDialog::Accepted);
}

QCoro::Task<> TaskEditorSheet::startTimer()
{
    if (!options_.task)
        co_return;
    // The stored values, not what the form holds now.
    const PlannerTask task = *options_.task;
    // Copied before the sheet closes, because after closeWith no member is used. Closing comes
    // without a save, so changes in the form are dropped.
    ProviderContainer* scope = scope_;
    closeWith(QDialog::Accepted);
    co_await openFocusForTask(scope, task.subjectId, task.id);
}

QCoro::Task<> showTaskEditor(QWidget* context, ProviderContainer* scope, TaskEditorOptions options)
{
    if (!context || !context->window())
        co_return;
    auto* sheet = new TaskEditorSheet(scope, std::move(options), context->window());
    auto showing = showEditorSheet(context, sheet);
    co_await showing;
}

QString focusLocationFor(const std::optional<QString>& subjectId, const std::optional<QString>& taskId)
{
    // Subject a b and task 7 give /focus?subject=a%20b&task=7, and with neither the result is
    // plain /focus. The encoding also covers & and =, so an id holding them cannot split the
    // query; its result is ASCII, which fromLatin1 takes unchanged.
    QStringList query;
    if (subjectId)
        query.append(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(*subjectId)));
    if (taskId)
        query.append(QStringLiteral("task=") + QString::fromLatin1(QUrl::toPercentEncoding(*taskId)));
    return query.isEmpty() ? QStringLiteral("/focus") : QStringLiteral("/focus?") + query.join(u'&');
}

QCoro::Task<> openFocusForTask(ProviderContainer* scope, std::optional<QString> subjectId,
                               std::optional<QString> taskId)
{
    // Without a router nothing happens. The shared pointer lives to the end of the if statement,
    // so the router stays alive for as long as push is awaited.
    if (const std::shared_ptr<Router> router = scope->read(navigatorProvider))
        co_await router->push(focusLocationFor(subjectId, taskId));
}

QCoro::Task<> showTaskActions(QWidget* row, ProviderContainer* scope, PlannerTask task)
{
    if (!row)
        co_return;
    const AppLocalizations& texts = appTextsOf(row);
    auto* menu = new QMenu(row);
    menu->setObjectName(QStringLiteral("taskActionsMenu"));
    actionMenuEntry(menu, PlannerItemAction::edit, glyphs::pencil, texts.plannerEdit());
    actionMenuEntry(menu, PlannerItemAction::delete_, glyphs::trash, toolkitLabelsFor(QLocale()).remove, true);
    // The row can go while the menu is open, for instance when its list is rebuilt. The pick is
    // then dropped, because the row is the context for the editor and the question.
    QPointer<QWidget> guard(row);
    auto choosing = runActionMenu(row, menu);
    const std::optional<PlannerItemAction> chosen = co_await choosing;
    if (!chosen || !guard)
        co_return;
    if (*chosen == PlannerItemAction::edit) {
        TaskEditorOptions options;
        options.task = task;
        co_await showTaskEditor(guard, scope, options);
        co_return;
    }
    auto asking = confirmAction(guard, texts.plannerDeleteNamed(task.title));
    if (co_await asking)
        co_await scope->read(plannerRepositoryProvider)->deleteTask(task.id);
}

} // namespace brivane
