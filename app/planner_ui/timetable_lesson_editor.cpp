/*
 * Runs a small form for one lesson, holding the times as minutes since midnight and the other
 * values in its input widgets until they are saved. The constructor fills the inputs; the first
 * show with app texts available builds the labels and time fields around them. Picking a time goes
 * through an awaited picker, updates the stored minutes and swaps in fresh time fields. Saving and
 * removing both end in closeWith(), which hands over the result before closing the dialog, so the
 * waiting showLessonEditor() finds it there.
 */
#include "app/planner_ui/timetable_lesson_editor.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner_ui/planner_values.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/timetable_screen.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/date_time_pickers.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Adding the field to the column reparents it to the new box, which has no parent itself until a
// layout takes it. The error label under the subject is later appended to this same column.
QWidget* labelled(const QString& label, QWidget* field, const AppPalette& palette)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(plannerLabel(label, smallTextStyle(palette).font(), palette.secondaryText));
    column->addWidget(field);
    return box;
}

// A lesson may end at 1440, which is no valid time of day, so it is shown as minute 1439, that is
// 23:59.
QString clockText(const DateTexts& dates, int minutes)
{
    return dates.formatTimeOfDay(minutesToClockTime(std::clamp(minutes, 0, 1439)));
}

} // namespace

// Keeps the lesson's length where the day allows it: 540 to 660 with a new start of 600 gives 600
// to 720, while a new start of 1380 would end at 1500 and is cut to 1440. When the old end lay
// before the old start, the lower bound still leaves 15 minutes.
std::optional<std::pair<int, int>> moveLessonStart(int start, int end, int chosen)
{
    // Also keeps the clamp below valid, since its lower bound must not exceed 1440: 1425 just
    // passes, 1426 does not.
    if (chosen + 15 > 1440)
        return std::nullopt;
    const int moved = std::clamp(end + (chosen - start), chosen + 15, 1440);
    return std::pair{chosen, moved};
}

LessonEditor::LessonEditor(std::optional<TimetableLesson> lesson, QWidget* parent)
    : QWidget(parent)
    , editing_(lesson.has_value())
    , start_(lesson ? lesson->start : 540)
    , end_(lesson ? lesson->end : 660)
    , subject_(new QLineEdit(this))
    , day_(new QComboBox(this))
    , room_(new QLineEdit(this))
    , teacher_(new QLineEdit(this))
    , picker_([](QWidget* context, QTime initial) { return pickTimeOfDay(context, initial); })
{
    setObjectName(QStringLiteral("lessonEditor"));
    subject_->setObjectName(QStringLiteral("lessonSubject"));
    day_->setObjectName(QStringLiteral("lessonDay"));
    room_->setObjectName(QStringLiteral("lessonRoom"));
    teacher_->setObjectName(QStringLiteral("lessonTeacher"));
    subject_->setMinimumHeight(36);
    if (lesson) {
        subject_->setText(lesson->subject);
        room_->setText(lesson->room.value_or(QString()));
        teacher_->setText(lesson->teacher.value_or(QString()));
    }
    // The weekday number is stored as item data, which save() reads back. The names stay empty
    // here because the texts are looked up when the form is shown.
    for (int day = 1; day <= 7; ++day)
        day_->addItem(QString(), day);
    day_->setCurrentIndex((lesson ? lesson->day : 1) - 1);
    // textEdited fires for typing but not for setText(), so the error goes away at the student's
    // first change.
    connect(subject_, &QLineEdit::textEdited, this, [this] {
        if (subjectError_) {
            subjectError_ = false;
            if (subjectErrorLabel_)
                subjectErrorLabel_->hide();
        }
    });
}

void LessonEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A form can be shown more than once but is built once. Without texts built_ stays false, so a
    // later show tries again.
    if (built_ || !findAppTexts(this))
        return;
    built_ = true;
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    // An empty function stands in for the remove action when a new lesson is being added, as there
    // is nothing to remove.
    frame_ = new EditorSheetFrame(
        editing_ ? texts.plannerEditLectureTitle() : texts.plannerNewLectureTitle(), [this] { save(); },
        editing_ ? std::function<void()>([this] { remove(); }) : std::function<void()>(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // Rejecting bypasses closeWith(), so no result is set and the caller sees a dismissed form.
    connect(static_cast<QAbstractButton*>(frame_->closeButton()), &QAbstractButton::clicked, this, [this] {
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->reject();
    });

    for (int day = 1; day <= 7; ++day)
        day_->setItemText(day - 1, capitalizeFirst(weekdayName(dates, day)));

    auto* subjectBox = labelled(texts.plannerSubject(), subject_, palette);
    subjectErrorLabel_ = plannerLabel(texts.plannerEventTitleOrSubjectRequired(), smallTextStyle(palette).font(),
                                      appThemeOrLight(this).scheme.error);
    subjectErrorLabel_->setObjectName(QStringLiteral("lessonSubjectError"));
    // save() may have failed before the label existed; the flag carries that error over to the
    // first show.
    subjectErrorLabel_->setVisible(subjectError_);
    subjectBox->layout()->addWidget(subjectErrorLabel_);

    times_ = new QWidget;
    auto* timeRow = new QHBoxLayout(times_);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(16);
    QPointer<LessonEditor> self(this);
    const auto pick = [self](LessonTimeField field) {
        if (self)
            runDetached(self->pickLessonTime(field));
    };
    startField_ = new PickerField(
        texts.plannerStart(), clockText(dates, start_), [pick] { pick(LessonTimeField::start); }, glyphs::clock, {},
        times_);
    startField_->setObjectName(QStringLiteral("lessonStart"));
    endField_ = new PickerField(
        texts.plannerEnd(), clockText(dates, end_), [pick] { pick(LessonTimeField::end); }, 0, {}, times_);
    endField_->setObjectName(QStringLiteral("lessonEnd"));
    timeRow->addWidget(startField_, 1);
    timeRow->addWidget(endField_, 1);

    room_->setPlaceholderText(texts.plannerLocationHint());
    frame_->setRows({subjectBox, labelled(texts.plannerDay(), day_, palette), times_,
                     labelled(texts.plannerLocation(), room_, palette),
                     labelled(texts.plannerLessonInstructor(), teacher_, palette)});
    if (!editing_)
        subject_->setFocus();
}

// Replaces both time fields with new ones showing the current minutes. Before the form is built
// there is nothing to replace, and showEvent() will read the same minutes.
void LessonEditor::refreshTimes()
{
    if (!startField_ || !findAppTexts(this))
        return;
    const DateTexts dates(appTextsOf(this));
    auto* row = static_cast<QHBoxLayout*>(times_->layout());
    const AppLocalizations& texts = appTextsOf(this);
    QPointer<LessonEditor> self(this);
    const auto pick = [self](LessonTimeField field) {
        if (self)
            runDetached(self->pickLessonTime(field));
    };
    auto* start = new PickerField(
        texts.plannerStart(), clockText(dates, start_), [pick] { pick(LessonTimeField::start); }, glyphs::clock, {},
        times_);
    start->setObjectName(QStringLiteral("lessonStart"));
    auto* end = new PickerField(
        texts.plannerEnd(), clockText(dates, end_), [pick] { pick(LessonTimeField::end); }, 0, {}, times_);
    end->setObjectName(QStringLiteral("lessonEnd"));
    // replaceWidget() returns the old layout item, which the caller owns; deleting it does not
    // delete the field itself.
    delete row->replaceWidget(startField_, start);
    delete row->replaceWidget(endField_, end);
    // Until the event loop deletes them, the old fields remain children of times_, so they are
    // hidden to keep them from showing beside the new ones. Deferred deletion matters because a
    // click on one of them may still be running.
    startField_->hide();
    endField_->hide();
    startField_->deleteLater();
    endField_->deleteLater();
    startField_ = start;
    endField_ = end;
}

QCoro::Task<> LessonEditor::pickLessonTime(LessonTimeField field)
{
    QPointer<LessonEditor> self(this);
    const int value = field == LessonTimeField::start ? start_ : end_;
    // The copy lives in the coroutine, so the picker's captures stay valid if the editor is
    // destroyed during the wait.
    TimePicker picker = picker_;
    // The modulo turns an end of 1440 into 00:00, because QTime does not accept hour 24.
    auto picking = picker(this, QTime((value / 60) % 24, value % 60));
    const std::optional<QTime> chosen = co_await picking;
    // The form may have been destroyed while the picker was open, so self is checked before any
    // member is touched.
    if (!self || !chosen)
        co_return;
    const int t = chosen->hour() * 60 + chosen->minute();
    if (field == LessonTimeField::start) {
        const std::optional<std::pair<int, int>> moved = moveLessonStart(start_, end_, t);
        if (!moved)
            co_return;
        start_ = moved->first;
        end_ = moved->second;
    } else {
        // The end is taken as picked, even when it is not after the start; save() settles that
        // case.
        end_ = t;
    }
    refreshTimes();
}

void LessonEditor::save()
{
    const QString subject = subject_->text().trimmed();
    if (subject.isEmpty()) {
        subjectError_ = true;
        if (subjectErrorLabel_)
            subjectErrorLabel_->show();
        return;
    }
    // An end at or before the start becomes one hour after it, capped at midnight: start 540 with
    // end 500 saves 600, start 1410 with end 1400 saves 1440.
    const int end = start_ < end_ ? end_ : std::min(start_ + 60, 1440);
    const QString room = room_->text().trimmed();
    const QString teacher = teacher_->text().trimmed();
    closeWith(LessonEditorResult{TimetableLesson{day_->currentData().toInt(), start_, end, subject,
                                                 room.isEmpty() ? std::nullopt : std::optional<QString>(room),
                                                 teacher.isEmpty() ? std::nullopt : std::optional<QString>(teacher)}});
}

void LessonEditor::remove()
{
    if (editing_)
        closeWith(LessonEditorResult{std::nullopt});
}

// The result must be stored and reported before done(), since closing the dialog is what lets the
// waiting caller go on. Outside a dialog the result is just stored and reported.
void LessonEditor::closeWith(LessonEditorResult result)
{
    result_ = result;
    if (onResult)
        onResult(result);
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(QDialog::Accepted);
}

QCoro::Task<std::optional<LessonEditorResult>> showLessonEditor(QWidget* context, std::optional<TimetableLesson> lesson)
{
    auto* editor = new LessonEditor(std::move(lesson));
    // Shared between the callback and this coroutine, so the answer can be read after the sheet
    // closes without touching the editor. An outer none means dismissed; a result without a lesson
    // means remove.
    auto result = std::make_shared<std::optional<LessonEditorResult>>();
    editor->onResult = [result](const LessonEditorResult& given) { *result = given; };
    auto showing = showEditorSheet(context, editor);
    co_await showing;
    co_return *result;
}

} // namespace brivane
