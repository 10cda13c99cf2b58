/*
 * Holds the state of a timetable review and keeps its parts consistent as the student edits. A
 * read result seeds the lessons, period and subject choices; after that each change to the lessons
 * goes through setLessons(), which sorts them and rebuilds the choices to fit. Lessons are
 * addressed by their position in the list, so positions must be fetched anew after a change.
 */
#include "app/planner_ui/timetable_review.h"

#include "app/base/text_helpers.h"

#include <QHash>

#include <algorithm>

namespace brivane {

SubjectChoices matchLessonSubjects(const QStringList& names, const std::vector<Subject>& subjects)
{
    QHash<QString, QString> index;
    // insert() overwrites an existing key, which is how the later of two alike subjects wins.
    for (const Subject& subject : subjects)
        index.insert(foldDiacritics(subject.name), subject.id);
    SubjectChoices choices;
    for (const QString& name : names) {
        const auto found = index.constFind(foldDiacritics(name));
        // A name without a match still gets an entry, holding none. setLessons() relies on this to
        // tell a known name from a new one.
        choices.insert(name, found == index.constEnd() ? std::nullopt : std::optional<QString>(*found));
    }
    return choices;
}

// With today at 10 September, a start of 1 September becomes the 10th and an end of 5 September is
// dropped, while an end on the 10th itself is kept.
TimetableReview TimetableReview::fromReadResult(const TimetableReadResult& result, const QDateTime& now,
                                                const std::vector<Subject>& subjects)
{
    TimetableReview review;
    const QDateTime today(now.date(), QTime(0, 0));
    review.classStart_ = result.validFrom && result.validFrom->date() > today.date() ? *result.validFrom : today;
    review.classEnd_ =
        result.validUntil && result.validUntil->date() >= review.classStart_.date() ? result.validUntil : std::nullopt;
    review.severalTimetables_ = result.severalTimetables;
    review.lessons_ = result.lessons;
    review.subjectChoices_ = matchLessonSubjects(distinctLessonSubjects(review.lessons_), subjects);
    return review;
}

void TimetableReview::setLessons(std::vector<TimetableLesson> lessons, const std::vector<Subject>& subjects)
{
    // A stable sort leaves lessons that compare equal in the order they had.
    std::stable_sort(lessons.begin(), lessons.end(),
                     [](const TimetableLesson& a, const TimetableLesson& b) { return compareLessons(a, b) < 0; });
    const QStringList names = distinctLessonSubjects(lessons);
    QStringList unknown;
    for (const QString& name : names)
        if (!subjectChoices_.contains(name))
            unknown << name;
    const SubjectChoices matched = matchLessonSubjects(unknown, subjects);
    SubjectChoices next;
    for (const QString& name : names) {
        const auto previous = subjectChoices_.constFind(name);
        // Tests for the entry, not its value, so a name deliberately left without a subject is not
        // matched again on the next edit.
        next.insert(name, previous != subjectChoices_.constEnd() ? *previous : matched.value(name));
    }
    lessons_ = std::move(lessons);
    subjectChoices_ = std::move(next);
}

std::optional<int> TimetableReview::editedIndex(std::optional<int> index) const
{
    if (index && *index >= 0 && size_t(*index) < lessons_.size())
        return index;
    return std::nullopt;
}

std::optional<TimetableLesson> TimetableReview::lessonAt(std::optional<int> index) const
{
    if (const std::optional<int> valid = editedIndex(index))
        return lessons_[size_t(*valid)];
    return std::nullopt;
}

// With neither an index nor a lesson the list stays as it is.
void TimetableReview::applyEdit(std::optional<int> index, const std::optional<TimetableLesson>& edited,
                                const std::vector<Subject>& subjects)
{
    // The list may have changed while the editor was open: an index past its end changes nothing.
    std::vector<TimetableLesson> lessons = lessons_;
    if (!edited) {
        if (index && *index >= 0 && size_t(*index) < lessons.size())
            lessons.erase(lessons.begin() + *index);
    } else if (!index) {
        lessons.push_back(*edited);
    } else if (*index >= 0 && size_t(*index) < lessons.size()) {
        lessons[size_t(*index)] = *edited;
    }
    // Sorting again may move the edited lesson, for example when its day changes from 1 to 3, so
    // the index passed in may now mean another lesson.
    setLessons(std::move(lessons), subjects);
}

bool TimetableReview::removeLesson(int index, const std::vector<Subject>& subjects)
{
    if (index < 0 || size_t(index) >= lessons_.size())
        return false;
    std::vector<TimetableLesson> lessons = lessons_;
    lessons.erase(lessons.begin() + index);
    // Removing the last lesson of a subject also drops that name's choice; adding the name again
    // later matches it afresh.
    setLessons(std::move(lessons), subjects);
    return true;
}

void TimetableReview::setClassStart(const QDateTime& day)
{
    classStart_ = QDateTime(day.date(), QTime(0, 0));
    // An end on the same day as the new start stays, giving a period of one day.
    if (classEnd_ && classEnd_->date() < classStart_.date())
        classEnd_.reset();
}

void TimetableReview::setClassEnd(const std::optional<QDateTime>& day)
{
    classEnd_ = day ? std::optional<QDateTime>(QDateTime(day->date(), QTime(0, 0))) : std::nullopt;
}

void TimetableReview::setSubjectChoice(const QString& name, std::optional<QString> id)
{
    subjectChoices_.insert(name, std::move(id));
}

// Just a suggestion for the picker: a start of 1 September without an end opens on 1 December, and
// classEnd_ remains none.
QDateTime TimetableReview::endPickerDay() const
{
    return classEnd_.value_or(addDaysKeepingTime(classStart_, 91));
}

int TimetableReview::subjectChoiceIndex(const QString& name, const std::vector<Subject>& subjects) const
{
    const std::optional<QString> choice = subjectChoices_.value(name);
    int shown = 0;
    for (size_t i = 0; i < subjects.size(); ++i)
        if (choice && subjects[i].id == *choice)
            shown = int(i) + 1;
    return shown;
}

// Lessons on days 1, 1 and 3 give day 1 with indices 0 and 1, and day 3 with index 2. The indices
// point into lessons_, so they suit lessonAt() and removeLesson() until the list next changes.
std::vector<std::pair<int, std::vector<int>>> TimetableReview::lessonsByWeekday() const
{
    std::vector<std::pair<int, std::vector<int>>> days;
    for (int day = 1; day <= 7; ++day) {
        std::vector<int> indices;
        for (size_t i = 0; i < lessons_.size(); ++i)
            if (lessons_[i].day == day)
                indices.push_back(int(i));
        if (!indices.empty())
            days.emplace_back(day, std::move(indices));
    }
    return days;
}

std::vector<PlannerEvent> TimetableReview::eventsToEnd(std::vector<PlannerEvent> current) const
{
    return replaceCurrent_ ? std::move(current) : std::vector<PlannerEvent>{};
}

} // namespace brivane
