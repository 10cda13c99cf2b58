#pragma once

// What the timetable import's review step holds and decides, without widgets: the lessons read
// (kept in weekday order), the subject each lesson name goes to, the class period and whether
// the current timetable ends. The page renders it and sends the student's changes back here.

#include "app/planner/planner_model.h"
#include "app/planner/timetable_reading.h"
#include "app/planner/timetable_saving.h"

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace brivane {

// Lesson subject names mapped to the existing subject whose folded name matches (the later one
// when two fold alike), else none.
SubjectChoices matchLessonSubjects(const QStringList& names, const std::vector<Subject>& subjects);

class TimetableReview {
public:
    // The review of what was read on the day of `now`: a start in the past becomes today, an end
    // before the start is dropped, lesson names are matched to the existing subjects.
    static TimetableReview fromReadResult(const TimetableReadResult& result, const QDateTime& now,
                                          const std::vector<Subject>& subjects);

    const std::vector<TimetableLesson>& lessons() const { return lessons_; }
    const SubjectChoices& subjectChoices() const { return subjectChoices_; }
    const QDateTime& classStart() const { return classStart_; }
    const std::optional<QDateTime>& classEnd() const { return classEnd_; }
    bool severalTimetables() const { return severalTimetables_; }
    bool replaceCurrent() const { return replaceCurrent_; }

    // Takes the lessons in weekday order; a name already chosen keeps its choice, a new one is
    // matched to `subjects`, a name no lesson uses any more is forgotten.
    void setLessons(std::vector<TimetableLesson> lessons, const std::vector<Subject>& subjects);
    // The lesson the editor opens for `index`: none (a new lesson) when the index is out of range.
    std::optional<int> editedIndex(std::optional<int> index) const;
    std::optional<TimetableLesson> lessonAt(std::optional<int> index) const;
    // The editor's answer for `index` (from editedIndex): no lesson removes it, a lesson replaces
    // it, or is added when there was no index.
    void applyEdit(std::optional<int> index, const std::optional<TimetableLesson>& edited,
                   const std::vector<Subject>& subjects);
    // Returns false when there is no such lesson.
    bool removeLesson(int index, const std::vector<Subject>& subjects);

    // Both days are kept as local midnights; a start after the end drops the end.
    void setClassStart(const QDateTime& day);
    void setClassEnd(const std::optional<QDateTime>& day);
    void setReplaceCurrent(bool on) { replaceCurrent_ = on; }
    void setSubjectChoice(const QString& name, std::optional<QString> id);

    // The day the end picker opens on: the end, else 91 days after the start.
    QDateTime endPickerDay() const;
    bool canCreate(bool saving) const { return !lessons_.empty() && !saving; }
    // The lesson subject names in order of first appearance, one field each.
    QStringList subjectNames() const { return distinctLessonSubjects(lessons_); }
    // The position of a name's chosen subject in a list that starts with "new subject" (0) and
    // goes on with `subjects`; 0 when nothing or an unknown subject is chosen.
    int subjectChoiceIndex(const QString& name, const std::vector<Subject>& subjects) const;
    // The lessons' indices grouped by weekday (1..7), weekdays without lessons left out.
    std::vector<std::pair<int, std::vector<int>>> lessonsByWeekday() const;
    // The current timetable's events that the save ends: all of them, or none when kept.
    std::vector<PlannerEvent> eventsToEnd(std::vector<PlannerEvent> current) const;

private:
    std::vector<TimetableLesson> lessons_;
    SubjectChoices subjectChoices_;
    QDateTime classStart_;
    std::optional<QDateTime> classEnd_;
    bool severalTimetables_ = false;
    bool replaceCurrent_ = true;
};

} // namespace brivane
