#pragma once

// The page that turns a PDF or a photo of the class timetable into weekly lectures: choose (an
// optional course hint and the file), reading (the online AI reads it) and review (the lessons,
// the class period, the subjects and whether the current timetable ends). Creating saves it all
// at once and offers an undo for eight seconds.

#include "app/planner/timetable_reading.h"
#include "app/planner/timetable_saving.h"
#include "app/planner_ui/timetable_files.h"
#include "app/planner_ui/timetable_lesson_editor.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class ScreenHeader;
class ThemedButton;

// Lesson subject names mapped to the existing subject whose folded name matches (the later one
// when two fold alike), else none.
SubjectChoices matchLessonSubjects(const QStringList& names, const std::vector<Subject>& subjects);

class TimetableImportScreen : public TranslatedScreen {
    Q_OBJECT
public:
    enum class Stage { choose, reading, review };
    using LessonEditorOpener = std::function<QCoro::Task<std::optional<LessonEditorResult>>(
        QWidget* context, std::optional<TimetableLesson> lesson)>;

    explicit TimetableImportScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~TimetableImportScreen() override;

    Stage stage() const { return stage_; }
    const std::optional<QString>& errorText() const { return errorText_; }
    const std::vector<TimetableLesson>& lessons() const { return lessons_; }
    const SubjectChoices& subjectChoices() const { return subjectChoices_; }
    const QDateTime& classStart() const { return classStart_; }
    const std::optional<QDateTime>& classEnd() const { return classEnd_; }
    bool severalTimetables() const { return severalTimetables_; }
    bool replaceCurrent() const { return replaceCurrent_; }
    bool saving() const { return saving_; }
    QLineEdit* courseField() const { return course_; }
    QWidget* body() const { return body_; }
    // Closes the page (the dialog around it, or the hook when set).
    std::function<void()> onClose;
    void setLessonEditorOpener(LessonEditorOpener opener) { openEditor_ = std::move(opener); }

    QCoro::Task<> startTimetableImport(TimetableSource source);
    QCoro::Task<std::optional<QString>> convertForTimetable(QString path, QString name);
    void applyTimetableReadResult(const TimetableReadResult& result);
    void setImportedLessons(std::vector<TimetableLesson> lessons);
    QCoro::Task<> editImportedLesson(std::optional<int> index);
    void removeImportedLesson(int index);
    QCoro::Task<> createImportedTimetable();
    // Back or the close button: the review asks first, a running save stays.
    QCoro::Task<> confirmLeaveTimetableImport();
    void readAgain();
    void setClassStart(QDateTime day);
    void setClassEnd(std::optional<QDateTime> day);
    void setReplaceCurrent(bool on);
    void setSubjectChoice(const QString& name, std::optional<QString> id);
    bool isClosed() const { return closed_; }

private:
    void retranslate() override;
    void rebuild();
    QWidget* buildChoose();
    QWidget* buildReading();
    QWidget* buildReview();
    void fail(const QString& text);
    void report(std::exception_ptr error, const QString& label) const;
    void close();
    std::vector<Subject> currentSubjects() const;
    std::vector<PlannerEvent> eventsToEnd() const;

    ProviderContainer& scope_;
    Stage stage_ = Stage::choose;
    std::optional<QString> errorText_;
    std::vector<TimetableLesson> lessons_;
    SubjectChoices subjectChoices_;
    QDateTime classStart_;
    std::optional<QDateTime> classEnd_;
    bool severalTimetables_ = false;
    bool replaceCurrent_ = true;
    bool saving_ = false;
    bool closed_ = false;
    ScreenHeader* header_;
    QWidget* closeButton_;
    QLineEdit* course_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    LessonEditorOpener openEditor_;
};

// Opens the page over the whole window and waits until it closes.
QCoro::Task<> showTimetableImport(QWidget* context, ProviderContainer* scope);

} // namespace brivane
