#pragma once

// The page that turns a PDF or a photo of the class timetable into weekly lectures: choose (an
// optional course hint and the file), reading (the online AI reads it) and review (the lessons,
// the class period, the subjects and whether the current timetable ends). Creating saves it all
// at once and offers an undo for eight seconds.

#include "app/planner/timetable_reading.h"
#include "app/planner/timetable_saving.h"
#include "app/planner_ui/timetable_files.h"
#include "app/planner_ui/timetable_lesson_editor.h"
#include "app/planner_ui/timetable_review.h"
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
    const TimetableReview& review() const { return review_; }
    const std::vector<TimetableLesson>& lessons() const { return review_.lessons(); }
    const SubjectChoices& subjectChoices() const { return review_.subjectChoices(); }
    const QDateTime& classStart() const { return review_.classStart(); }
    const std::optional<QDateTime>& classEnd() const { return review_.classEnd(); }
    bool severalTimetables() const { return review_.severalTimetables(); }
    bool replaceCurrent() const { return review_.replaceCurrent(); }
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
    QWidget* buildFound();
    QWidget* buildPeriod();
    QWidget* buildReplaceRow();
    void addSubjectFields(QVBoxLayout* column, QWidget* page);
    void addLessonDays(QVBoxLayout* column, QWidget* page);
    QWidget* buildLessonRow(int index);
    void fail(const QString& text);
    void report(std::exception_ptr error, const QString& label) const;
    void close();
    std::vector<Subject> currentSubjects() const;
    std::vector<PlannerEvent> eventsToEnd() const;

    ProviderContainer& scope_;
    Stage stage_ = Stage::choose;
    std::optional<QString> errorText_;
    TimetableReview review_;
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
