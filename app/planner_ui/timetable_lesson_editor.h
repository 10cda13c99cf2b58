#pragma once

// The small form that adds, corrects or removes one lesson while an imported timetable is under
// review. It edits the lesson in memory only; the import applies the result to its list.

#include "app/planner/timetable_reading.h"

#include <QCoro/QCoroTask>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace brivane {

class EditorSheetFrame;
class PickerField;

// A lesson to add or to put in place of the edited one; none removes the edited lesson.
struct LessonEditorResult {
    std::optional<TimetableLesson> lesson;
};

enum class LessonTimeField { start, end };

class LessonEditor : public QWidget {
    Q_OBJECT
public:
    // The time picker (the toolkit's by default); none when the student cancels.
    using TimePicker = std::function<QCoro::Task<std::optional<QTime>>(QWidget* context, QTime initial)>;

    explicit LessonEditor(std::optional<TimetableLesson> lesson, QWidget* parent = nullptr);
    void setTimePicker(TimePicker picker) { picker_ = std::move(picker); }
    // Told the result as the form closes with it.
    std::function<void(const LessonEditorResult&)> onResult;

    // Set when the form closed by saving or deleting.
    const std::optional<LessonEditorResult>& result() const { return result_; }
    int start() const { return start_; }
    int end() const { return end_; }
    bool subjectErrorShown() const { return subjectError_; }
    QLineEdit* subjectField() const { return subject_; }
    QLineEdit* roomField() const { return room_; }
    QLineEdit* teacherField() const { return teacher_; }
    QComboBox* dayField() const { return day_; }
    EditorSheetFrame* frame() const { return frame_; }

    // Opens the picker for the field and applies the choice.
    QCoro::Task<> pickLessonTime(LessonTimeField field);
    void save();
    void remove();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshTimes();
    void closeWith(LessonEditorResult result);

    bool editing_;
    int start_;
    int end_;
    bool subjectError_ = false;
    bool built_ = false;
    EditorSheetFrame* frame_ = nullptr;
    QLineEdit* subject_;
    QLabel* subjectErrorLabel_ = nullptr;
    QComboBox* day_;
    PickerField* startField_ = nullptr;
    PickerField* endField_ = nullptr;
    QWidget* times_ = nullptr;
    QLineEdit* room_;
    QLineEdit* teacher_;
    std::optional<LessonEditorResult> result_;
    TimePicker picker_;
};

// The time of a new start: the end moves with it and stays 15 to 1440 minutes on; a start after
// 23:45 is refused (none).
std::optional<std::pair<int, int>> moveLessonStart(int start, int end, int chosen);

// The form in the editors' sheet; none when it was dismissed.
QCoro::Task<std::optional<LessonEditorResult>> showLessonEditor(QWidget* context,
                                                                std::optional<TimetableLesson> lesson);

} // namespace brivane
