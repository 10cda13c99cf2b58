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

constexpr int kSkipSearchDays = 770;
constexpr int kUndoSkipMs = 6000;
constexpr int kSkipNoteMs = 4000;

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

int minutesOf(QTime time)
{
    return time.hour() * 60 + time.minute();
}

QDateTime midnight(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

SnackBarHost* snackHostFor(ProviderContainer* scope, QWidget* context)
{
    SnackBarHost* host = scope ? scope->read(scaffoldMessengerProvider)->host.data() : nullptr;
    if (!host && context && context->window())
        host = context->window()->findChild<SnackBarHost*>();
    return host;
}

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
    QObject::connect(box, &QCheckBox::toggled, row, [onToggle = std::move(onToggle)](bool value) { onToggle(value); });
    layout->addWidget(box);
    return row;
}

} // namespace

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

EventEditorSheet::EventEditorSheet(ProviderContainer* scope, EventEditorOptions options, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , options_(std::move(options))
    , title_(new QLineEdit)
    , location_(new QLineEdit)
    , notes_(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("eventEditorSheet"));
    if (const std::optional<PlannerEvent>& event = options_.event) {
        form_.kind = event->kind;
        form_.subjectId = event->subjectId;
        form_.allDay = event->allDay;
        form_.repeatWeekly = event->repeatWeekly;
        if (event->repeatUntil)
            form_.repeatUntil = event->repeatUntil->date();
        form_.reminderMinutes = event->reminderMinutes;
        form_.date = event->start.date();
        form_.start = QTime(event->start.time().hour(), event->start.time().minute());
        form_.end = QTime(event->end.time().hour(), event->end.time().minute());
        form_.skippedDays = event->skippedDays;
        form_.reminderTouched = true;
        title_->setText(event->title);
        location_->setText(event->location.value_or(QString()));
        notes_->setPlainText(event->notes.value_or(QString()));
    } else {
        const EventEditorStart start =
            newEventStartValues(now(), options_.day, options_.time, options_.kind, options_.repeatWeekly);
        form_.kind = start.kind;
        form_.date = start.date;
        form_.allDay = start.allDay;
        form_.start = start.start;
        form_.end = start.end;
        form_.repeatWeekly = start.weeklyRepeat;
        form_.reminderMinutes = start.reminderMinutes;
    }
    const AppLocalizations& texts = appTextsOf(parent);
    title_->setObjectName(QStringLiteral("eventTitle"));
    location_->setObjectName(QStringLiteral("eventLocation"));
    location_->setPlaceholderText(texts.plannerLocationHint());
    notes_->setObjectName(QStringLiteral("eventNotes"));
    notes_->setFixedHeight(96);
    connect(title_, &QLineEdit::textEdited, this, [this] {
        if (form_.titleError) {
            form_.titleError.reset();
            rebuild();
        }
    });
    const bool editing = options_.event.has_value();
    QPointer<EventEditorSheet> self(this);
    const auto run = [self](QCoro::Task<> (EventEditorSheet::*step)()) {
        if (self)
            runDetached((self->*step)(),
                        [scope = self->scope_](std::exception_ptr e) { reportPlannerError(scope, e); });
    };
    frame_ = new EditorSheetFrame(
        editorTitle(texts, form_.kind, editing), [run] { run(&EventEditorSheet::save); },
        editing ? std::function<void()>([run] { run(&EventEditorSheet::deleteEvent); }) : std::function<void()>(),
        parent);
    frame_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    rebuild();
    if (!editing)
        title_->setFocus();
}

QDateTime EventEditorSheet::now() const
{
    return scope_->read(appClockProvider)();
}

void EventEditorSheet::rebuild()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    const bool editing = options_.event.has_value();
    frame_->setTitle(editorTitle(texts, form_.kind, editing));
    QList<QWidget*> rows;

    // 1. Skip only the day it was opened from.
    if (editing && options_.event->repeatWeekly && options_.occurrenceDay &&
        !options_.event->skippedDays.contains(options_.occurrenceDay->date())) {
        auto* skip = new ThemedButton(texts.plannerSkipOnly(formatWeekdayDate(dates, *options_.occurrenceDay)),
                                      ThemedButton::Kind::outlined);
        skip->setObjectName(QStringLiteral("eventSkipOnly"));
        skip->setIconGlyph(glyphText(glyphs::calendarX));
        QPointer<EventEditorSheet> self(this);
        connect(skip, &QAbstractButton::clicked, this, [self] {
            if (self)
                runDetached(self->skipOnlyThisDay(),
                            [scope = self->scope_](std::exception_ptr e) { reportPlannerError(scope, e); });
        });
        rows.append(skip);
    }

    // 2. Kind.
    auto* kinds = new EventKindSelector(form_.kind, this);
    kinds->onChanged = [this](CalendarEventKind kind) { chooseKind(kind); };
    rows.append(kinds);

    // 3. Title.
    auto* titleBox = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    titleColumn->addWidget(
        plannerLabel(texts.plannerEventTitleLabel(), smallTextStyle(palette).font(), palette.secondaryText));
    title_->setPlaceholderText(titleHint(texts, form_.kind));
    titleColumn->addWidget(title_);
    if (form_.titleError) {
        QLabel* error =
            plannerLabel(*form_.titleError, smallTextStyle(palette).font(), appThemeOrLight(this).scheme.error);
        error->setObjectName(QStringLiteral("eventTitleError"));
        titleColumn->addWidget(error);
    }
    rows.append(titleBox);

    // 4. Subject.
    auto* subjects = new SubjectPicker(scope_, form_.subjectId, this);
    subjects->onChanged = [this](std::optional<QString> id) { chooseSubject(std::move(id)); };
    rows.append(subjects);

    // 5. Day.
    QPointer<EventEditorSheet> self(this);
    // The bodies are coroutines that take what they use as parameters: a lambda's captures go
    // with the closure while the coroutine still waits.
    const auto detached = [self](auto body, auto... arguments) {
        if (self)
            runDetached(body(self, arguments...),
                        [scope = self->scope_](std::exception_ptr e) { reportPlannerError(scope, e); });
    };
    auto* day = new PickerField(
        texts.plannerDay(), dates.formatFullWeekdayDate(midnight(form_.date), true),
        [self, detached] {
            detached([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                auto picking = pickDate(self, midnight(self->form_.date));
                const std::optional<QDateTime> chosen = co_await picking;
                if (self && chosen)
                    self->chooseDay(chosen->date());
            });
        },
        glyphs::calendar, {}, this);
    day->setObjectName(QStringLiteral("eventDay"));
    rows.append(day);

    // 6. All day.
    rows.append(switchRow(
        texts.plannerAllDay(), {}, form_.allDay, [this](bool on) { setAllDay(on); }, this,
        QStringLiteral("eventAllDay")));

    // 7. Start and end.
    if (!form_.allDay) {
        auto* times = new QWidget;
        auto* timeRow = new QHBoxLayout(times);
        timeRow->setContentsMargins(0, 0, 0, 0);
        timeRow->setSpacing(16);
        auto* start = new PickerField(
            texts.plannerStart(), formatClockTime(dates, form_.start),
            [self, detached] {
                detached([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                    auto picking = pickTimeOfDay(self, self->form_.start);
                    const std::optional<QTime> chosen = co_await picking;
                    if (self && chosen)
                        self->chooseStart(*chosen);
                });
            },
            glyphs::clock, {}, this);
        start->setObjectName(QStringLiteral("eventStart"));
        auto* end = new PickerField(
            texts.plannerEnd(), formatClockTime(dates, form_.end),
            [self, detached] {
                detached([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                    auto picking = pickTimeOfDay(self, self->form_.end);
                    const std::optional<QTime> chosen = co_await picking;
                    if (self && chosen)
                        self->chooseEnd(*chosen);
                });
            },
            glyphs::clock, {}, this);
        end->setObjectName(QStringLiteral("eventEnd"));
        timeRow->addWidget(start, 1);
        timeRow->addWidget(end, 1);
        rows.append(times);
    }

    // 8. Weekly repetition.
    if (form_.kind != CalendarEventKind::exam) {
        rows.append(switchRow(
            texts.plannerRepeatWeekly(), texts.plannerRepeatWeeklyHint(weekdayName(dates, form_.date.dayOfWeek())),
            form_.repeatWeekly, [this](bool on) { setRepeatWeekly(on); }, this, QStringLiteral("eventRepeat")));
        if (form_.repeatWeekly) {
            std::function<void()> clear;
            if (form_.repeatUntil)
                clear = [this] { chooseRepeatUntil(std::nullopt); };
            auto* until = new PickerField(
                texts.plannerRepeatUntil(),
                form_.repeatUntil ? dates.formatFullWeekdayDate(midnight(*form_.repeatUntil), true)
                                  : texts.plannerRepeatNoEnd(),
                [self, detached] {
                    detached([](QPointer<EventEditorSheet> self) -> QCoro::Task<> {
                        const QDate first = self->form_.date;
                        const QDateTime initial = self->form_.repeatUntil ? midnight(*self->form_.repeatUntil)
                                                                          : addDaysKeepingTime(midnight(first), 91);
                        // A repeat end before the first day would leave the series without any day.
                        auto picking = pickDate(self, initial, [first](QDate d) { return d >= first; });
                        const std::optional<QDateTime> chosen = co_await picking;
                        if (self && chosen)
                            self->chooseRepeatUntil(chosen->date());
                    });
                },
                glyphs::repeat, clear, this);
            until->setObjectName(QStringLiteral("eventUntil"));
            rows.append(until);

            auto* skipped = new QWidget;
            skipped->setObjectName(QStringLiteral("eventSkippedDays"));
            auto* skippedColumn = new QVBoxLayout(skipped);
            skippedColumn->setContentsMargins(0, 0, 0, 0);
            skippedColumn->addWidget(
                plannerLabel(texts.plannerSkippedDays(), smallTextStyle(palette).font(), palette.secondaryText));
            auto* chips = new QHBoxLayout;
            chips->setSpacing(8);
            QList<QDate> shown;
            for (const QDate& d : form_.skippedDays.values())
                if (d.dayOfWeek() == form_.date.dayOfWeek())
                    shown.append(d);
            std::sort(shown.begin(), shown.end());
            for (const QDate& d : shown) {
                auto* chip = new ThemedButton(dates.formatMonthDayWeekday(midnight(d)) + QStringLiteral("  ") +
                                                  glyphText(glyphs::close),
                                              ThemedButton::Kind::outlined);
                chip->setObjectName(QStringLiteral("skippedDay"));
                chip->setToolTip(texts.plannerRestoreSkippedDay());
                connect(chip, &QAbstractButton::clicked, this, [this, d] { restoreSkippedDay(d); });
                chips->addWidget(chip);
            }
            if (const std::optional<QDate> next = nextSkippableDay(form_, now().date())) {
                auto* add = new ThemedButton(texts.plannerSkipADay(), ThemedButton::Kind::outlined);
                add->setObjectName(QStringLiteral("eventSkipADay"));
                add->setIconGlyph(glyphText(glyphs::calendarX));
                const QDate start = *next;
                connect(add, &QAbstractButton::clicked, this, [self, detached, start] {
                    detached(
                        [](QPointer<EventEditorSheet> self, QDate start) -> QCoro::Task<> {
                            const EventForm form = self->form_;
                            auto picking =
                                pickDate(self, midnight(start), [form](QDate d) { return canSkipDay(form, d); });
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
            rows.append(skipped);
        }
    }

    // 9. Reminder.
    auto* reminder = new ReminderField(form_.reminderMinutes, form_.allDay, this);
    reminder->onChanged = [this](std::optional<int> minutes) { chooseReminder(minutes); };
    rows.append(reminder);

    // 10, 11. Location and notes.
    auto* place = new QWidget;
    auto* placeColumn = new QVBoxLayout(place);
    placeColumn->setContentsMargins(0, 0, 0, 0);
    placeColumn->addWidget(
        plannerLabel(texts.plannerLocation(), smallTextStyle(palette).font(), palette.secondaryText));
    placeColumn->addWidget(location_);
    rows.append(place);
    auto* notes = new QWidget;
    auto* notesColumn = new QVBoxLayout(notes);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    notesColumn->addWidget(plannerLabel(texts.plannerNotes(), smallTextStyle(palette).font(), palette.secondaryText));
    notesColumn->addWidget(notes_);
    rows.append(notes);
    frame_->setRows(rows);
}

void EventEditorSheet::chooseKind(CalendarEventKind kind)
{
    form_.kind = kind;
    if (kind == CalendarEventKind::exam)
        form_.repeatWeekly = false;
    if (!form_.reminderTouched)
        form_.reminderMinutes = kind == CalendarEventKind::exam ? std::optional<int>(1440) : std::nullopt;
    rebuild();
}

void EventEditorSheet::chooseSubject(std::optional<QString> subjectId)
{
    form_.subjectId = std::move(subjectId);
    form_.titleError.reset();
    rebuild();
}

void EventEditorSheet::chooseDay(QDate day)
{
    form_.date = day;
    // A repeat end before the new first day would leave the series without a single day.
    if (form_.repeatUntil && *form_.repeatUntil < day)
        form_.repeatUntil.reset();
    rebuild();
}

void EventEditorSheet::setAllDay(bool allDay)
{
    form_.allDay = allDay;
    rebuild();
}

void EventEditorSheet::chooseStart(QTime start)
{
    int duration = minutesOf(form_.end) - minutesOf(form_.start);
    if (duration < 1)
        duration = 60;
    form_.start = start;
    form_.end = addMinutesClamped(start, duration);
    rebuild();
}

void EventEditorSheet::chooseEnd(QTime end)
{
    form_.end = end;
    rebuild();
}

void EventEditorSheet::setRepeatWeekly(bool repeat)
{
    form_.repeatWeekly = repeat;
    rebuild();
}

void EventEditorSheet::chooseRepeatUntil(std::optional<QDate> until)
{
    if (until && *until < form_.date)
        return;
    form_.repeatUntil = until;
    rebuild();
}

void EventEditorSheet::addSkippedDay(QDate day)
{
    if (!canSkipDay(form_, day))
        return;
    form_.skippedDays.insert(day);
    rebuild();
}

void EventEditorSheet::restoreSkippedDay(QDate day)
{
    DateSet kept;
    for (const QDate& d : form_.skippedDays.values())
        if (d != day)
            kept.insert(d);
    form_.skippedDays = kept;
    rebuild();
}

void EventEditorSheet::chooseReminder(std::optional<int> minutes)
{
    form_.reminderMinutes = minutes;
    form_.reminderTouched = true;
    rebuild();
}

void EventEditorSheet::closeWith(int code)
{
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(code);
}

QCoro::Task<> EventEditorSheet::save()
{
    QPointer<EventEditorSheet> self(this);
    const AppLocalizations& texts = appTextsOf(this);
    QString title = title_->text().trimmed();
    if (title.isEmpty() && form_.subjectId) {
        const QHash<QString, Subject> subjects = scope_->read(subjectsById);
        if (const auto found = subjects.constFind(*form_.subjectId); found != subjects.constEnd())
            title = found->name;
    }
    if (title.isEmpty()) {
        form_.titleError = texts.plannerEventTitleOrSubjectRequired();
        rebuild();
        co_return;
    }
    QTime end = form_.end;
    if (minutesOf(end) <= minutesOf(form_.start))
        end = addMinutesClamped(form_.start, 60);

    PlannerEvent event;
    event.id = options_.event ? options_.event->id : scope_->read(plannerRepositoryProvider)->newId();
    event.title = title;
    event.kind = form_.kind;
    event.subjectId = form_.subjectId;
    event.allDay = form_.allDay;
    event.start = form_.allDay ? midnight(form_.date) : combineDateAndTime(form_.date, form_.start);
    event.end = form_.allDay ? midnight(form_.date) : combineDateAndTime(form_.date, end);
    const QString place = location_->text().trimmed();
    const QString notes = notes_->toPlainText().trimmed();
    event.location = place.isEmpty() ? std::nullopt : std::optional<QString>(place);
    event.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    event.repeatWeekly = form_.kind != CalendarEventKind::exam && form_.repeatWeekly;
    if (event.repeatWeekly) {
        if (form_.repeatUntil)
            event.repeatUntil = midnight(*form_.repeatUntil);
        for (const QDate& d : form_.skippedDays.values())
            if (d.dayOfWeek() == form_.date.dayOfWeek())
                event.skippedDays.insert(d);
    }
    event.reminderMinutes = form_.reminderMinutes;

    ProviderContainer* scope = scope_;
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    co_await repository->saveEvent(event);
    if (self && (event.reminderMinutes || event.kind != CalendarEventKind::other)) {
        auto asking = ensureNotificationPermission(self, scope, event.reminderMinutes.has_value());
        co_await asking;
    }
    if (self)
        self->closeWith(QDialog::Accepted);
}

QCoro::Task<> EventEditorSheet::skipOnlyThisDay()
{
    if (!options_.event || !options_.occurrenceDay)
        co_return;
    QPointer<EventEditorSheet> self(this);
    const PlannerEvent original = *options_.event;
    const QDate day = options_.occurrenceDay->date();
    DateSet skipped = original.skippedDays;
    skipped.insert(day);
    ProviderContainer* scope = scope_;
    const QString note = appTextsOf(this).plannerSkipped(formatWeekdayDate(DateTexts(appTextsOf(this)), midnight(day)));
    const QString undo = appTextsOf(this).undo();
    QPointer<SnackBarHost> host = snackHostFor(scope, this);
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    co_await repository->saveEvent(original.withSkippedDays(skipped));
    if (self)
        self->closeWith(QDialog::Accepted);
    if (!host)
        co_return;
    SnackBarRequest request;
    request.message = note;
    request.durationMs = kUndoSkipMs;
    request.actionLabel = undo;
    request.onAction = [repository, original, scope] { runReporting(scope, repository->saveEvent(original)); };
    host->showSnackBar(std::move(request));
}

QCoro::Task<> EventEditorSheet::deleteEvent()
{
    if (!options_.event)
        co_return;
    QPointer<EventEditorSheet> self(this);
    auto asking = confirmDeleteEvent(this, scope_, *options_.event);
    const bool deleted = co_await asking;
    if (deleted && self)
        self->closeWith(QDialog::Accepted);
}

QCoro::Task<> showEventEditor(QWidget* context, ProviderContainer* scope, EventEditorOptions options)
{
    if (!context || !context->window())
        co_return;
    auto* sheet = new EventEditorSheet(scope, std::move(options), context->window());
    auto showing = showEditorSheet(context, sheet);
    co_await showing;
}

QCoro::Task<bool> confirmDeleteEvent(QWidget* context, ProviderContainer* scope, PlannerEvent event)
{
    if (!context || !context->window())
        co_return false;
    const AppLocalizations& texts = appTextsOf(context);
    int linked = 0;
    for (const PlannerTask& task : scope->read(plannerTasksProvider).valueOr({}))
        linked += task.eventId == event.id ? 1 : 0;
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    const QString title = texts.plannerDeleteNamed(event.title);
    if (linked > 0) {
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
        if (code != kKeepTasks && code != kDeleteAll)
            co_return false;
        co_await repository->deleteEvent(event.id, code == kDeleteAll);
        co_return true;
    }
    auto asking =
        confirmAction(context, title,
                      event.repeatWeekly ? std::optional<QString>(texts.plannerDeleteRepetitionsHint()) : std::nullopt);
    if (!co_await asking)
        co_return false;
    co_await repository->deleteEvent(event.id, false);
    co_return true;
}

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
        DateSet skipped = event.skippedDays;
        skipped.insert(*day);
        co_await scope->read(plannerRepositoryProvider)->saveEvent(event.withSkippedDays(skipped));
        if (host) {
            SnackBarRequest request;
            request.message = note;
            request.durationMs = kSkipNoteMs;
            host->showSnackBar(std::move(request));
        }
        co_return;
    }
    case PlannerItemAction::delete_:
        co_await confirmDeleteEvent(guard, scope, event);
        co_return;
    }
}

} // namespace brivane
