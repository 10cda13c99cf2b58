/*
 * Edits one planner event in a sheet of rows and saves, skips or deletes it through the
 * repository. A choice in a row goes to state_, which holds the form and its rules, and rebuild
 * then makes the rows again from it. The three text fields stand outside this cycle: they live as
 * long as the sheet, keep what was typed and are read only on saving. Pickers, questions and saves
 * are coroutines that hold the sheet in a QPointer, since it can close while they wait. Deleting
 * and the menu of actions also work from an event's item, without the sheet.
 */
#include "app/planner_ui/event_editor.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/text_helpers.h"
#include "app/focus/notification_service.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/event_start_values.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/planner_values.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/subjects.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/toolkit_labels.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// The note that carries an undo stays 6 seconds, the plain one 4.
constexpr int kUndoSkipMs = 6000;
constexpr int kSkipNoteMs = 4000;

// The switch has no default, so a compiler that warns about switches reports a kind added later
// without a title. The empty string after it serves a value outside the enumeration.
QString editorTitle(const AppLocalizations& texts, CalendarEventKind kind, bool editing)
{
    switch (kind) {
    case CalendarEventKind::exam:
        return editing ? texts.plannerEditExam() : texts.plannerNewExam();
    case CalendarEventKind::lecture:
        return editing ? texts.plannerEditLectureTitle() : texts.plannerNewLectureTitle();
    case CalendarEventKind::deadline:
        return editing ? texts.plannerEditDeadline() : texts.plannerNewDeadline();
    case CalendarEventKind::other:
        return editing ? texts.plannerEditEvent() : texts.plannerNewEvent();
    }
    return {};
}

QString titleHint(const AppLocalizations& texts, CalendarEventKind kind)
{
    switch (kind) {
    case CalendarEventKind::exam:
        return texts.plannerExamTitleHint();
    case CalendarEventKind::lecture:
        return texts.plannerLectureTitleHint();
    case CalendarEventKind::deadline:
        return texts.plannerDeadlineTitleHint();
    case CalendarEventKind::other:
        return texts.plannerEventTitleHint();
    }
    return {};
}

// The form keeps plain dates, while the pickers and the date texts take a QDateTime; this joins
// the two at 00:00 local time.
QDateTime midnight(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

// Both arguments may be null, and so may the result, which callers have to test. The messenger's
// host goes before one found inside the context's window.
SnackBarHost* snackHostFor(ProviderContainer* scope, QWidget* context)
{
    SnackBarHost* host = scope ? scope->read(scaffoldMessengerProvider)->host.data() : nullptr;
    if (!host && context && context->window())
        host = context->window()->findChild<SnackBarHost*>();
    return host;
}

// Builds a label with a check box on the right. The name goes to the box, and a subtitle, if there
// is one, gets the same name with an ending: eventRepeat and eventRepeatSubtitle.
QWidget* switchRow(const QString& label, const QString& subtitle, bool on, std::function<void(bool)> onToggle,
                   QWidget* parent, const QString& name)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    const AppPalette& palette = appPaletteOf(parent);
    column->addWidget(plannerLabel(label, bodyTextStyle(palette).font(), palette.title));
    if (!subtitle.isEmpty()) {
        QLabel* sub = plannerLabel(subtitle, smallTextStyle(palette).font(), palette.secondaryText);
        sub->setObjectName(name + QStringLiteral("Subtitle"));
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    layout->addLayout(column, 1);
    auto* box = new QCheckBox;
    box->setObjectName(name);
    box->setChecked(on);
    // Connected after setChecked, so giving the box its first state does not call onToggle. The
    // sheet's handlers rebuild the rows, and a call from here would start a rebuild in the middle
    // of another.
    QObject::connect(box, &QCheckBox::toggled, row, [onToggle = std::move(onToggle)](bool value) { onToggle(value); });
    layout->addWidget(box);
    return row;
}

} // namespace

EventEditorSheet::EventEditorSheet(ProviderContainer* scope, EventEditorOptions options, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , state_(std::move(options), scope->read(appClockProvider)())
    , title_(new QLineEdit)
    , location_(new QLineEdit)
    , notes_(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("eventEditorSheet"));
    // The fields are filled only here. A rebuild leaves their text alone, so what the user has
    // typed outlasts each change of the other rows.
    if (const std::optional<PlannerEvent>& event = state_.options().event) {
        title_->setText(event->title);
        location_->setText(event->location.value_or(QString()));
        notes_->setPlainText(event->notes.value_or(QString()));
    }
    const AppLocalizations& texts = appTextsOf(parent);
    title_->setObjectName(QStringLiteral("eventTitle"));
    location_->setObjectName(QStringLiteral("eventLocation"));
    location_->setPlaceholderText(texts.plannerLocationHint());
    notes_->setObjectName(QStringLiteral("eventNotes"));
    notes_->setFixedHeight(96);
    // textEdited comes from the user's typing and not from setText. The rows are rebuilt only when
    // there was an error to clear, not at each key.
    connect(title_, &QLineEdit::textEdited, this, [this] {
        if (state_.clearTitleError())
            rebuild();
    });
    const bool editing = state_.editing();
    QPointer<EventEditorSheet> self(this);
    // Starts one of the sheet's own coroutines if the sheet still exists, and hands its task to
    // runReporting with the container.
    const auto run = [self](QCoro::Task<> (EventEditorSheet::*step)()) {
        if (self)
            runReporting(self->scope_, (self->*step)());
    };
    // Only an event that already exists gets a delete callback; for a new one the frame receives
    // an empty function.
    frame_ = new EditorSheetFrame(
        editorTitle(texts, state_.form().kind, editing), [run] { run(&EventEditorSheet::save); },
        editing ? std::function<void()>([run] { run(&EventEditorSheet::deleteEvent); }) : std::function<void()>(),
        parent);
    frame_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    rebuild();
    // A new event starts with the cursor in its title; an existing one opens without moving the
    // focus there.
    if (!editing)
        title_->setFocus();
}

// Reads the clock at each call, so a sheet left open past midnight works out the skippable days
// from the new date at its next rebuild. state_ got its own time once, in the constructor.
QDateTime EventEditorSheet::now() const
{
    return scope_->read(appClockProvider)();
}

// The bodies are coroutines that take what they use as parameters: a lambda's captures go with
// the closure while the coroutine still waits.
template <typename Body, typename... Arguments>
void EventEditorSheet::runStep(Body body, Arguments... arguments)
{
    // A QCoro task runs at once up to its first wait, so a body may use the sheet freely until
    // then, right after its caller's test. After each wait it has to test the pointer again.
    runReporting(scope_, body(QPointer<EventEditorSheet>(this), arguments...));
}

// Makes all the rows anew from state_. Building them first moves the title, location and notes
// fields out of their old boxes and into new ones, so by the time setRows exchanges the rows the
// fields no longer belong to the old ones.
void EventEditorSheet::rebuild()
{
    const AppLocalizations& texts = appTextsOf(this);
    const EventForm& form = state_.form();
    // The title names the kind, which may have changed since the last build.
    frame_->setTitle(editorTitle(texts, form.kind, state_.editing()));
    QList<QWidget*> rows;
    // Present only when state_ names a day to skip; the button then stands above all other rows.
    if (const std::optional<QDateTime> day = state_.skipOnlyDay())
        rows.append(buildSkipOnly(*day));
    auto* kinds = new EventKindSelector(form.kind, this);
    kinds->onChanged = [this](CalendarEventKind kind) { chooseKind(kind); };
    rows.append(kinds);
    rows.append(buildTitle());
    auto* subjects = new SubjectPicker(scope_, form.subjectId, this);
    subjects->onChanged = [this](std::optional<QString> id) { chooseSubject(std::move(id)); };
    rows.append(subjects);
    rows.append(buildDay());
    rows.append(switchRow(
        texts.plannerAllDay(), {}, form.allDay, [this](bool on) { setAllDay(on); }, this,
        QStringLiteral("eventAllDay")));
    // Asked again at each rebuild, so the start and end fields come and go with the form.
    if (state_.showsTimes())
        rows.append(buildTimes());
    addRepeatRows(rows);
    auto* reminder = new ReminderField(form.reminderMinutes, form.allDay, this);
    reminder->onChanged = [this](std::optional<int> minutes) { chooseReminder(minutes); };
    rows.append(reminder);
    rows.append(buildLabelled(texts.plannerLocation(), location_));
    rows.append(buildLabelled(texts.plannerNotes(), notes_));
    frame_->setRows(rows);
}

QWidget* EventEditorSheet::buildSkipOnly(const QDateTime& day)
{
    const AppLocalizations& texts = appTextsOf(this);
    auto* skip =
        new ThemedButton(texts.plannerSkipOnly(formatWeekdayDate(DateTexts(texts), day)), ThemedButton::Kind::outlined);
    skip->setObjectName(QStringLiteral("eventSkipOnly"));
    skip->setIconGlyph(glyphText(glyphs::calendarX));
    QPointer<EventEditorSheet> self(this);
    connect(skip, &QAbstractButton::clicked, this, [self] {
        // skipOnlyThisDay is a member, so there is no closure that could go while it waits and
        // runStep is not needed. It makes its own QPointer for the time after the save.
        if (self)
            runReporting(self->scope_, self->skipOnlyThisDay());
    });
    return skip;
}

QWidget* EventEditorSheet::buildTitle()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    auto* titleBox = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    titleColumn->addWidget(
        plannerLabel(texts.plannerEventTitleLabel(), smallTextStyle(palette).font(), palette.secondaryText));
    // Set at each build because the hint follows the kind: an exam and a lecture have different
    // examples.
    title_->setPlaceholderText(titleHint(texts, state_.form().kind));
    titleColumn->addWidget(title_);
    // The error stands below the field for as long as the form carries one. The first key typed in
    // the title clears it, and the rebuild after that leaves the label out.
    if (const std::optional<QString>& titleError = state_.form().titleError) {
        QLabel* error = plannerLabel(*titleError, smallTextStyle(palette).font(), appThemeOrLight(this).scheme.error);
        error->setObjectName(QStringLiteral("eventTitleError"));
        titleColumn->addWidget(error);
    }
    return titleBox;
}

QWidget* EventEditorSheet::buildDay()
{
    const AppLocalizations& texts = appTextsOf(this);
    QPointer<EventEditorSheet> self(this);
    auto* day = new PickerField(
        texts.plannerDay(), DateTexts(texts).formatFullWeekdayDate(midnight(state_.form().date), true),
        [self] {
            if (self)
                self->runStep([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                    // The picker opens on the day the form has at the tap. If it is dismissed,
                    // chosen is empty and the day stays as it was.
                    auto picking = pickDate(self, midnight(self->state_.form().date));
                    const std::optional<QDateTime> chosen = co_await picking;
                    if (self && chosen)
                        self->chooseDay(chosen->date());
                });
        },
        glyphs::calendar, {}, this);
    day->setObjectName(QStringLiteral("eventDay"));
    return day;
}

// The start and the end share one row in equal widths. Each picker opens on the form's current
// time, and a choice goes through state_ and a rebuild, so both fields show what the form then
// holds, whichever was tapped.
QWidget* EventEditorSheet::buildTimes()
{
    const AppLocalizations& texts = appTextsOf(this);
    const DateTexts dates(texts);
    QPointer<EventEditorSheet> self(this);
    auto* times = new QWidget;
    auto* timeRow = new QHBoxLayout(times);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(16);
    auto* start = new PickerField(
        texts.plannerStart(), formatClockTime(dates, state_.form().start),
        [self] {
            if (self)
                self->runStep([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                    auto picking = pickTimeOfDay(self, self->state_.form().start);
                    // The sheet may close while the picker is open, hence the test of self along
                    // with the choice.
                    const std::optional<QTime> chosen = co_await picking;
                    if (self && chosen)
                        self->chooseStart(*chosen);
                });
        },
        glyphs::clock, {}, this);
    start->setObjectName(QStringLiteral("eventStart"));
    auto* end = new PickerField(
        texts.plannerEnd(), formatClockTime(dates, state_.form().end),
        [self] {
            if (self)
                self->runStep([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                    auto picking = pickTimeOfDay(self, self->state_.form().end);
                    const std::optional<QTime> chosen = co_await picking;
                    if (self && chosen)
                        self->chooseEnd(*chosen);
                });
        },
        glyphs::clock, {}, this);
    end->setObjectName(QStringLiteral("eventEnd"));
    timeRow->addWidget(start, 1);
    timeRow->addWidget(end, 1);
    return times;
}

// The weekly switch and, while it is on, the repeat end and the skipped days.
void EventEditorSheet::addRepeatRows(QList<QWidget*>& rows)
{
    // Adds to the list directly because the number of rows varies: none where the form has no
    // repeat, the switch alone while its details are hidden, otherwise the switch, the repeat end
    // and the skipped days.
    if (!state_.showsRepeat())
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const DateTexts dates(texts);
    const EventForm& form = state_.form();
    // The hint names the weekday of the event's own date, so moving the day from a Monday to a
    // Tuesday changes it with the next rebuild.
    rows.append(switchRow(
        texts.plannerRepeatWeekly(), texts.plannerRepeatWeeklyHint(weekdayName(dates, form.date.dayOfWeek())),
        form.repeatWeekly, [this](bool on) { setRepeatWeekly(on); }, this, QStringLiteral("eventRepeat")));
    if (!state_.showsRepeatDetails())
        return;
    QPointer<EventEditorSheet> self(this);
    // Stays empty while the series has no end, as there is nothing to clear. Otherwise it sets the
    // end back to none, which the field shows as its "no end" text.
    std::function<void()> clear;
    if (form.repeatUntil)
        clear = [this] { chooseRepeatUntil(std::nullopt); };
    auto* until = new PickerField(
        texts.plannerRepeatUntil(),
        form.repeatUntil ? dates.formatFullWeekdayDate(midnight(*form.repeatUntil), true) : texts.plannerRepeatNoEnd(),
        [self] {
            if (self)
                self->runStep([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                    // Copied before the wait, and into the picker's filter by value, so the filter
                    // does not depend on the sheet. The first day itself is allowed: a series from
                    // the 3rd may end on the 3rd.
                    const QDate first = self->state_.form().date;
                    // A repeat end before the first day would leave the series without any day.
                    auto picking =
                        pickDate(self, self->state_.repeatEndPickerDay(), [first](QDate d) { return d >= first; });
                    const std::optional<QDateTime> chosen = co_await picking;
                    if (self && chosen)
                        self->chooseRepeatUntil(chosen->date());
                });
        },
        glyphs::repeat, clear, this);
    until->setObjectName(QStringLiteral("eventUntil"));
    rows.append(until);
    rows.append(buildSkippedDays());
}

QWidget* EventEditorSheet::buildSkippedDays()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    QPointer<EventEditorSheet> self(this);
    auto* skipped = new QWidget;
    skipped->setObjectName(QStringLiteral("eventSkippedDays"));
    auto* skippedColumn = new QVBoxLayout(skipped);
    skippedColumn->setContentsMargins(0, 0, 0, 0);
    skippedColumn->addWidget(
        plannerLabel(texts.plannerSkippedDays(), smallTextStyle(palette).font(), palette.secondaryText));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // One chip per skipped day that state_ wants shown; a click on it takes the day back into the
    // series.
    for (const QDate& d : state_.shownSkippedDays()) {
        auto* chip =
            new ThemedButton(dates.formatMonthDayWeekday(midnight(d)) + QStringLiteral("  ") + glyphText(glyphs::close),
                             ThemedButton::Kind::outlined);
        chip->setObjectName(QStringLiteral("skippedDay"));
        chip->setToolTip(texts.plannerRestoreSkippedDay());
        // The day is captured by value, since d refers to an element of a list that is gone when
        // the chip is clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, d] { restoreSkippedDay(d); });
        chips->addWidget(chip);
    }
    // The button appears only while there is still a day to skip, counted from today. That day is
    // also where the picker opens.
    if (const std::optional<QDate> next = nextSkippableDay(state_.form(), now().date())) {
        auto* add = new ThemedButton(texts.plannerSkipADay(), ThemedButton::Kind::outlined);
        add->setObjectName(QStringLiteral("eventSkipADay"));
        add->setIconGlyph(glyphText(glyphs::calendarX));
        const QDate start = *next;
        connect(add, &QAbstractButton::clicked, this, [self, start] {
            if (self)
                self->runStep(
                    [](QPointer<EventEditorSheet> self, QDate start) -> QCoro::Task<> {
                        // The filter gets its own copy of the form, so what canSkipDay allows
                        // stays the same for as long as the picker is open, whatever happens to
                        // the sheet.
                        const EventForm form = self->state_.form();
                        auto picking = pickDate(self, midnight(start), [form](QDate d) { return canSkipDay(form, d); });
                        const std::optional<QDateTime> chosen = co_await picking;
                        if (self && chosen)
                            self->addSkippedDay(chosen->date());
                    },
                    start);
        });
        chips->addWidget(add);
    }
    chips->addStretch(1);
    skippedColumn->addLayout(chips);
    return skipped;
}

// Adding the field to the new column takes it out of the box of the previous build. The box
// becomes its parent, so a field that has to outlast the box must be moved on before the box is
// deleted.
QWidget* EventEditorSheet::buildLabelled(const QString& label, QWidget* field)
{
    const AppPalette& palette = appPaletteOf(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plannerLabel(label, smallTextStyle(palette).font(), palette.secondaryText));
    column->addWidget(field);
    return box;
}

// This and the following setters share one order: state_ first, then the rows. The rebuild covers
// the whole sheet because one choice reaches other rows; the kind, for instance, changes the
// sheet's title and the title's hint.
void EventEditorSheet::chooseKind(CalendarEventKind kind)
{
    state_.chooseKind(kind);
    rebuild();
}

void EventEditorSheet::chooseSubject(std::optional<QString> subjectId)
{
    state_.chooseSubject(std::move(subjectId));
    rebuild();
}

void EventEditorSheet::chooseDay(QDate day)
{
    state_.chooseDay(day);
    rebuild();
}

// The rebuild asks again whether times are shown and gives the reminder field the new all-day
// value.
void EventEditorSheet::setAllDay(bool allDay)
{
    state_.setAllDay(allDay);
    rebuild();
}

void EventEditorSheet::chooseStart(QTime start)
{
    state_.chooseStart(start);
    rebuild();
}

void EventEditorSheet::chooseEnd(QTime end)
{
    state_.chooseEnd(end);
    rebuild();
}

void EventEditorSheet::setRepeatWeekly(bool repeat)
{
    state_.setRepeatWeekly(repeat);
    rebuild();
}

// An empty value means a series without an end. The rows are rebuilt only if state_ reports that
// it took the change.
void EventEditorSheet::chooseRepeatUntil(std::optional<QDate> until)
{
    if (state_.chooseRepeatUntil(until))
        rebuild();
}

// A day that state_ turns down leaves the rows as they are.
void EventEditorSheet::addSkippedDay(QDate day)
{
    if (state_.addSkippedDay(day))
        rebuild();
}

void EventEditorSheet::restoreSkippedDay(QDate day)
{
    state_.restoreSkippedDay(day);
    rebuild();
}

void EventEditorSheet::chooseReminder(std::optional<int> minutes)
{
    state_.chooseReminder(minutes);
    rebuild();
}

// The sheet is a plain widget inside the dialog that showEditorSheet puts round it. Outside a
// QDialog the call does nothing.
void EventEditorSheet::closeWith(int code)
{
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(code);
}

// Checks the form, stores the event, asks for the notification permission where it matters and
// closes the sheet. If storing throws, the steps after it do not run and the sheet stays open with
// the user's input.
QCoro::Task<> EventEditorSheet::save()
{
    QPointer<EventEditorSheet> self(this);
    const AppLocalizations& texts = appTextsOf(this);
    // A local copy, because after a wait the sheet and its members may be gone.
    ProviderContainer* scope = scope_;
    // The texts come straight from the fields, as state_ does not follow the typing. The id is
    // handed over as a function, so a new one is made only if eventToSave asks for it.
    const std::optional<PlannerEvent> valid = state_.eventToSave(
        {title_->text(), location_->text(), notes_->toPlainText()}, scope->read(subjectsById),
        [scope] { return scope->read(plannerRepositoryProvider)->newId(); },
        texts.plannerEventTitleOrSubjectRequired());
    // Nothing is stored; the rebuild brings up the title error and the sheet stays open.
    if (!valid) {
        rebuild();
        co_return;
    }
    const PlannerEvent event = *valid;
    // The shared pointer keeps the repository alive while the save is under way.
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    co_await repository->saveEvent(event);
    // Asked after the save, so the event is stored whatever the answer is. An event of the kind
    // other without a reminder skips the question; an exam without one still gets here and passes
    // false as the last argument.
    if (self && (event.reminderMinutes || event.kind != CalendarEventKind::other)) {
        auto asking = ensureNotificationPermission(self, scope, event.reminderMinutes.has_value());
        co_await asking;
    }
    if (self)
        self->closeWith(QDialog::Accepted);
}

// Stores the event without the one day the sheet was opened from, closes the sheet and offers an
// undo. All that the note needs is taken before the save, because the sheet is gone by the time
// the note shows.
QCoro::Task<> EventEditorSheet::skipOnlyThisDay()
{
    const std::optional<PlannerEvent> skipping = state_.eventSkippingOccurrence();
    if (!skipping)
        co_return;
    QPointer<EventEditorSheet> self(this);
    // Both options are read without a test, which relies on eventSkippingOccurrence giving a
    // result only when the event and its day are set.
    const PlannerEvent original = *state_.options().event;
    const QDate day = state_.options().occurrenceDay->date();
    ProviderContainer* scope = scope_;
    const QString note = appTextsOf(this).plannerSkipped(formatWeekdayDate(DateTexts(appTextsOf(this)), midnight(day)));
    const QString undo = appTextsOf(this).undo();
    // Held apart from the sheet: the host outlives the closed sheet but may itself go during the
    // save.
    QPointer<SnackBarHost> host = snackHostFor(scope, this);
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    co_await repository->saveEvent(*skipping);
    if (self)
        self->closeWith(QDialog::Accepted);
    if (!host)
        co_return;
    SnackBarRequest request;
    request.message = note;
    request.durationMs = kUndoSkipMs;
    request.actionLabel = undo;
    // The undo stores the whole earlier event again and not just the day. It owns copies of the
    // event and the repository pointer, while the container is a plain pointer that must outlive
    // the note.
    request.onAction = [repository, original, scope] { runReporting(scope, repository->saveEvent(original)); };
    host->showSnackBar(std::move(request));
}

// A new event has nothing stored to delete. If the question is declined the sheet stays open with
// its input.
QCoro::Task<> EventEditorSheet::deleteEvent()
{
    if (!state_.editing())
        co_return;
    QPointer<EventEditorSheet> self(this);
    auto asking = confirmDeleteEvent(this, scope_, *state_.options().event);
    const bool deleted = co_await asking;
    if (deleted && self)
        self->closeWith(QDialog::Accepted);
}

QCoro::Task<> showEventEditor(QWidget* context, ProviderContainer* scope, EventEditorOptions options)
{
    if (!context || !context->window())
        co_return;
    // The sheet is made under the window and not under the context widget, which may be a small
    // item in a list. The code it closes with is not passed on to the caller.
    auto* sheet = new EventEditorSheet(scope, std::move(options), context->window());
    auto showing = showEditorSheet(context, sheet);
    co_await showing;
}

// Gives true only after the repository has deleted the event, and false if the user declines or
// there is no window to ask in. The event is taken by value, so it stays valid through the waits.
QCoro::Task<bool> confirmDeleteEvent(QWidget* context, ProviderContainer* scope, PlannerEvent event)
{
    if (!context || !context->window())
        co_return false;
    const AppLocalizations& texts = appTextsOf(context);
    // Counts the tasks tied to this event, which decides the question: with 3 linked tasks the
    // dialog offers to cancel, keep them or delete everything; with 0 a plain confirmation is
    // enough. A list that is not available counts as 0.
    int linked = 0;
    for (const PlannerTask& task : scope->read(plannerTasksProvider).valueOr({}))
        linked += task.eventId == event.id ? 1 : 0;
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    const QString title = texts.plannerDeleteNamed(event.title);
    if (linked > 0) {
        // Own codes beside QDialog's Rejected (0) and Accepted (1), so each of the two ways to
        // delete can be told from a cancel.
        constexpr int kKeepTasks = 2;
        constexpr int kDeleteAll = 3;
        auto* dialog = new CardDialog(context->window());
        dialog->setObjectName(QStringLiteral("deleteEventDialog"));
        dialog->setTitle(title);
        auto* body = new QLabel(texts.plannerLinkedTasksCount(linked));
        body->setObjectName(QStringLiteral("deleteEventLinked"));
        body->setWordWrap(true);
        dialog->setContent(body, 380);
        dialog->addAction(toolkitLabelsFor(QLocale()).cancel, ThemedButton::Kind::text, QDialog::Rejected)
            ->setObjectName(QStringLiteral("deleteEventCancel"));
        dialog->addAction(texts.plannerKeepTasks(), ThemedButton::Kind::text, kKeepTasks)
            ->setObjectName(QStringLiteral("deleteEventKeepTasks"));
        dialog->addAction(texts.deleteEverything(), ThemedButton::Kind::filled, kDeleteAll)
            ->setObjectName(QStringLiteral("deleteEventEverything"));
        auto asking = awaitDialog(dialog);
        const int code = co_await asking;
        // Cancel is not the only way out: closing the dialog brings another code, and that too
        // leaves the event alone.
        if (code != kKeepTasks && code != kDeleteAll)
            co_return false;
        // The second argument says whether the linked tasks go with the event; it is true only for
        // the answer that deletes everything.
        co_await repository->deleteEvent(event.id, code == kDeleteAll);
        co_return true;
    }
    // For a weekly event the question adds a hint, since the one stored event stands for all its
    // repetitions.
    auto asking =
        confirmAction(context, title,
                      event.repeatWeekly ? std::optional<QString>(texts.plannerDeleteRepetitionsHint()) : std::nullopt);
    if (!co_await asking)
        co_return false;
    co_await repository->deleteEvent(event.id, false);
    co_return true;
}

// Opens the menu of an event's item and carries out the choice. Texts that need the item, such as
// the note, are made before the menu opens.
QCoro::Task<> showEventActions(QWidget* item, ProviderContainer* scope, PlannerEvent event,
                               std::optional<QDateTime> occurrenceDay)
{
    if (!item)
        co_return;
    const AppLocalizations& texts = appTextsOf(item);
    const DateTexts dates(texts);
    const std::optional<QDate> day = occurrenceDay ? std::optional<QDate>(occurrenceDay->date()) : std::nullopt;
    auto* menu = new QMenu(item);
    menu->setObjectName(QStringLiteral("eventActionsMenu"));
    actionMenuEntry(menu, PlannerItemAction::edit, glyphs::pencil, texts.plannerEdit());
    // Offered only for a weekly event opened from a given day that is not skipped yet. The skip
    // branch below relies on this when it reads the day without a test.
    if (event.repeatWeekly && day && !event.skippedDays.contains(*day))
        actionMenuEntry(menu, PlannerItemAction::skip, glyphs::calendarX,
                        texts.plannerSkipOnly(formatWeekdayDate(dates, midnight(*day))));
    actionMenuEntry(menu, PlannerItemAction::delete_, glyphs::trash, toolkitLabelsFor(QLocale()).remove, true);
    QPointer<QWidget> guard(item);
    // The messenger is taken before anything is stored: the item may be gone by then.
    QPointer<SnackBarHost> host = snackHostFor(scope, item);
    const QString note = day ? texts.plannerSkipped(formatWeekdayDate(dates, midnight(*day))) : QString();
    auto choosing = runActionMenu(item, menu);
    const std::optional<PlannerItemAction> chosen = co_await choosing;
    // Ends both when the menu is dismissed and when the item has gone in the meantime, as after a
    // rebuild of the view it stood in.
    if (!chosen || !guard)
        co_return;
    switch (*chosen) {
    case PlannerItemAction::edit: {
        EventEditorOptions options;
        options.event = event;
        options.occurrenceDay = occurrenceDay;
        co_await showEventEditor(guard, scope, options);
        co_return;
    }
    case PlannerItemAction::skip: {
        // Works on a copy of the set, so the days skipped before stay skipped and the new one
        // joins them.
        DateSet skipped = event.skippedDays;
        skipped.insert(*day);
        co_await scope->read(plannerRepositoryProvider)->saveEvent(event.withSkippedDays(skipped));
        // The host is tested after the save, because it may have gone during the wait; the day is
        // skipped either way, only without a note.
        if (host) {
            SnackBarRequest request;
            request.message = note;
            request.durationMs = kSkipNoteMs;
            host->showSnackBar(std::move(request));
        }
        co_return;
    }
    case PlannerItemAction::delete_:
        // The answer is not needed here: there is no sheet to close, unlike in the editor's own
        // delete.
        co_await confirmDeleteEvent(guard, scope, event);
        co_return;
    }
}

} // namespace brivane
