/*
 * Builds the planner's task and event rows and wires them to the editors and action menus. A
 * constructor reads the subjects once and lays out its labels from them, so a row is a snapshot
 * and showing changed data takes a new row. Texts and colours are looked up from the parent, not
 * from the row itself. The handlers keep their own copy of the item but a raw scope pointer, so
 * the scope has to outlive the rows.
 */
#include "app/planner_ui/planner_rows.h"

#include "app/base/app_clock.h"
#include "app/base/date_words.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/event_kind_label.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/day_view.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/task_editor.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/widget_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brivane {

namespace {

// The font comes in by value, so the caller's font stays as it was. Passing false also clears a
// strike-out that the font already had.
QFont strikeOut(QFont font, bool on)
{
    font.setStrikeOut(on);
    return font;
}

// A row's text wraps to the width the row is given (a narrow agenda beside the calendar, a
// phone's window) instead of widening the row past it; a word longer than the width is cut.
QLabel* wrapping(QLabel* label)
{
    label->setWordWrap(true);
    // An explicit minimum takes the place of the label's own minimum size hint, which follows its
    // longest word. Without it one long word would keep the layout from narrowing the row.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

TaskRow::TaskRow(ProviderContainer* scope, const PlannerTask& task, std::function<void()> tap, QWidget* parent)
    : PlannerRowBase(parent)
    , check_(new QCheckBox)
{
    setObjectName(QStringLiteral("taskRow"));
    onTap = std::move(tap);
    // The menu handler checks this pointer, which turns null when the row is destroyed, so a late
    // call does nothing instead of using a dead row.
    QPointer<TaskRow> self(this);
    onMenu = [self, scope, task] {
        if (self)
            runReporting(scope, showTaskActions(self, scope, task));
    };
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    const QHash<QString, Subject> subjects = scope->read(subjectsById);
    const QColor color = subjectColor(parent, subjects, task.subjectId);
    // The provider holds a clock function; the second pair of brackets calls it. The due text and
    // the overdue test below share this one reading, so they can't disagree about the current
    // time.
    const QDateTime now = scope->read(appClockProvider)();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(16);
    check_->setObjectName(QStringLiteral("taskDone"));
    // The box is ticked before connectTaskDone attaches its handler, so showing a task that is
    // already done is not taken for the user ticking it.
    check_->setChecked(task.done);
    styleTaskCheck(check_, color);
    connectTaskDone(check_, scope, task.id);
    row->addWidget(check_);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* title = plannerLabel(task.title, strikeOut(widgetStyleOf(parent).textFont(15, 600), task.done),
                                 task.done ? palette.secondaryText : palette.title);
    title->setObjectName(QStringLiteral("taskRowTitle"));
    wrapping(title);
    column->addWidget(title);
    QStringList parts;
    // A task may name a subject that is not in the map; the subject is then left out of the line.
    if (task.subjectId && subjects.contains(*task.subjectId))
        parts.append(subjects.value(*task.subjectId).name);
    if (task.dueAt)
        parts.append(formatRelativeDate(texts, DateTexts(texts), *task.dueAt, now, task.dueHasTime));
    // A done task or one without a due date is not overdue, and the checks run in this order so
    // that dueAt is read only when it is set. A daysBetween result of -1 marks the row, while 0
    // does not.
    overdue_ = !task.done && task.dueAt && daysBetween(now, *task.dueAt) < 0;
    // With neither subject nor due date there is no detail label at all, and second_ stays null.
    // secondLine() relies on that and returns an empty string.
    if (!parts.isEmpty()) {
        second_ = plannerLabel(parts.join(QStringLiteral(" · ")), smallTextStyle(palette).font(),
                               overdue_ ? theme.scheme.error : palette.secondaryText);
        second_->setObjectName(QStringLiteral("taskRowDetail"));
        wrapping(second_);
        column->addWidget(second_);
    }
    // The stretch gives the text column the spare width, which pushes the priority mark to the
    // row's end.
    row->addLayout(column, 1);
    if (task.priority == TaskPriority::high && !task.done) {
        QLabel* mark = plannerLabel(glyphText(glyphs::alert), fontWithPixelSize(fonts::lucide, 18), theme.scheme.error);
        mark->setObjectName(QStringLiteral("taskRowHighPriority"));
        mark->setToolTip(texts.plannerHighPriority());
        row->addWidget(mark);
    }
}

QString TaskRow::secondLine() const
{
    return second_ ? second_->text() : QString();
}

EventOccurrenceRow::EventOccurrenceRow(ProviderContainer* scope, const EventOccurrence& occurrence,
                                       std::function<void()> tap, QWidget* parent)
    : PlannerRowBase(parent)
{
    setObjectName(QStringLiteral("eventOccurrenceRow"));
    onTap = std::move(tap);
    QPointer<EventOccurrenceRow> self(this);
    // The start goes along with the event because the event alone does not tell which of its
    // occurrences was pressed. The lambda holds a copy of the occurrence, since the constructor's
    // reference ends with the call.
    onMenu = [self, scope, occurrence] {
        if (self)
            runReporting(scope, showEventActions(self, scope, occurrence.event, occurrence.start));
    };
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    const DateTexts dates(texts);
    const QHash<QString, Subject> subjects = scope->read(subjectsById);
    const PlannerEvent& event = occurrence.event;
    const QColor color = subjectColor(parent, subjects, event.subjectId);
    const WidgetStyle& style = widgetStyleOf(parent);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    auto* times = new QWidget;
    // A fixed width keeps the colour bars and titles of neighbouring rows in line, whether the
    // column holds two times or the all-day label.
    times->setFixedWidth(64);
    auto* timeColumn = new QVBoxLayout(times);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(0);
    if (event.allDay) {
        timeColumn->addWidget(plannerLabel(texts.plannerAllDay(), style.textFont(13, 800), palette.title));
    } else {
        timeColumn->addWidget(
            plannerLabel(dates.formatTimeOfDay(occurrence.start), style.textFont(13, 800), palette.title));
        timeColumn->addWidget(
            plannerLabel(dates.formatTimeOfDay(occurrence.end), style.textFont(12, 500), palette.secondaryText));
    }
    row->addWidget(times);
    auto* bar = new QFrame;
    bar->setFixedSize(4, 40);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name()));
    row->addWidget(bar);
    row->addSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    // This default is the icon that the kind other keeps; the remaining kinds replace it.
    char32_t icon = glyphs::calendarDays;
    switch (event.kind) {
    case CalendarEventKind::exam:
        icon = glyphs::school;
        break;
    case CalendarEventKind::lecture:
        icon = glyphs::presentation;
        break;
    case CalendarEventKind::deadline:
        icon = glyphs::flag;
        break;
    case CalendarEventKind::other:
        break;
    }
    first->addWidget(plannerLabel(glyphText(icon), fontWithPixelSize(fonts::lucide, 18), color));
    QLabel* title = plannerLabel(event.title, style.textFont(15, 700), palette.title);
    title->setObjectName(QStringLiteral("occurrenceTitle"));
    wrapping(title);
    first->addWidget(title, 1);
    column->addLayout(first);
    // The kind label is there from the start, so the line has at least one part, such as "Exam ·
    // Maths · Room 4" with all three. That is why second_ is made without a condition and
    // secondLine() reads it without a null check.
    QStringList parts{calendarEventKindLabel(event.kind, texts)};
    if (event.subjectId && subjects.contains(*event.subjectId))
        parts.append(subjects.value(*event.subjectId).name);
    if (event.location && !event.location->isEmpty())
        parts.append(*event.location);
    second_ = plannerLabel(parts.join(QStringLiteral(" · ")), smallTextStyle(palette).font(), palette.secondaryText);
    second_->setObjectName(QStringLiteral("occurrenceDetail"));
    wrapping(second_);
    column->addWidget(second_);
    row->addLayout(column, 1);
}

QString EventOccurrenceRow::secondLine() const
{
    return second_->text();
}

QWidget* taskRowsCard(ProviderContainer* scope, const std::vector<PlannerTask>& tasks, QWidget* parent)
{
    QList<QWidget*> rows;
    for (const PlannerTask& task : tasks) {
        // The row is made with an empty tap and gets its real one below, because the handler needs
        // the row's own pointer. Capturing it raw works since the handler is stored in that same
        // row.
        auto* row = new TaskRow(scope, task, {}, parent);
        row->onTap = [row, scope, task] {
            TaskEditorOptions options;
            options.task = task;
            runReporting(scope, showTaskEditor(row, scope, options));
        };
        rows.push_back(row);
    }
    return cardGroup(rows, parent);
}

PlannerItemActions plannerItemActions(ProviderContainer* scope)
{
    PlannerItemActions actions;
    // Without a scope there is nothing to run the actions on, so they come back as
    // default-constructed.
    if (!scope)
        return actions;
    // The row arrives as an argument instead of being captured, so one set of actions can serve
    // many rows. The scope pointer is captured and must stay valid as long as the actions are in
    // use.
    actions.openTask = [scope](QWidget* row, const PlannerTask& task) {
        TaskEditorOptions options;
        options.task = task;
        runReporting(scope, showTaskEditor(row, scope, options));
    };
    actions.taskMenu = [scope](QWidget* row, const PlannerTask& task) {
        runReporting(scope, showTaskActions(row, scope, task));
    };
    actions.openOccurrence = [scope](QWidget* row, const EventOccurrence& occurrence) {
        runReporting(scope, openEvent(row, scope, occurrence.event, occurrence.start));
    };
    actions.occurrenceMenu = [scope](QWidget* row, const EventOccurrence& occurrence) {
        runReporting(scope, showEventActions(row, scope, occurrence.event, occurrence.start));
    };
    return actions;
}

} // namespace brivane
