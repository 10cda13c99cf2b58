#pragma once

// Saving an imported timetable: each lesson becomes a weekly lecture event with a subject
// (a chosen existing one, else a new one in a fresh colour), and the current timetable can end
// the day before the new one starts. Everything is written in one transaction, so a failure
// leaves the planner as it was; what one save changed can be undone.

#include "app/planner/planner_model.h"
#include "app/planner/timetable_reading.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace brivane {

class PlannerRepository;

struct TimetableImportUndo {
    QStringList createdEventIds;              // in lesson order
    QStringList createdSubjectIds;            // in creation order
    std::vector<PlannerEvent> previousEvents; // the ended events as they were before
};

// Lesson subject name -> the existing subject to use, or none for a new subject.
using SubjectChoices = QHash<QString, std::optional<QString>>;

QCoro::Task<TimetableImportUndo> saveImportedTimetable(const PlannerRepository& repository, QDateTime classStart,
                                                       std::vector<TimetableLesson> lessons,
                                                       std::vector<PlannerEvent> eventsToEnd,
                                                       std::vector<Subject> subjects, SubjectChoices subjectChoices,
                                                       std::optional<QDateTime> classEnd, QList<quint32> palette);
// Deletes the created events (their tasks stay) and subjects, then writes back the ended events.
QCoro::Task<> undoTimetableImport(const PlannerRepository& repository, TimetableImportUndo undo);

// The palette colours (the subject colours, in the swatch picker's order) no current subject uses
// first, then the used ones, both in palette order, repeating after the last.
QList<quint32> pickSubjectColors(int count, const std::vector<Subject>& subjects, const QList<quint32>& palette);
// Copies ending the day before classStart of the events that would go on after that day.
std::vector<PlannerEvent> endPreviousTimetable(const std::vector<PlannerEvent>& events, const QDateTime& classStart);
PlannerEvent lessonToEvent(const TimetableLesson& lesson, const QDateTime& classStart, const QString& id,
                           const std::optional<QString>& subjectId, const QString& title,
                           const std::optional<QDateTime>& classEnd);
// The first date on or after the date's day that falls on the weekday (1 = Monday), at midnight.
QDateTime firstDateOnWeekday(const QDateTime& date, int weekday);
QStringList distinctLessonSubjects(const std::vector<TimetableLesson>& lessons);

} // namespace brivane
