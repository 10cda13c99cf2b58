/*
 * Writes imported lessons to the planner as weekly lecture events and can take such an import
 * back. Saving first works out in memory which subjects are new, their colours and which old
 * events must end, then writes it all in one transaction while filling an undo record. Undoing
 * replays that record through the repository, one awaited call after another. The helper functions
 * work only on their arguments and never touch the repository.
 */
#include "app/planner/timetable_saving.h"

#include "app/planner/planner_repository.h"

#include <QSet>

namespace brivane {

QCoro::Task<TimetableImportUndo> saveImportedTimetable(const PlannerRepository& repository, QDateTime classStart,
                                                       std::vector<TimetableLesson> lessons,
                                                       std::vector<PlannerEvent> eventsToEnd,
                                                       std::vector<Subject> subjects, SubjectChoices subjectChoices,
                                                       std::optional<QDateTime> classEnd, QList<quint32> palette)
{
    QHash<QString, Subject> byId;
    for (const Subject& subject : subjects)
        byId.insert(subject.id, subject);
    const QStringList names = distinctLessonSubjects(lessons);
    QHash<QString, Subject> used;
    QStringList fresh;
    for (const QString& name : names) {
        // A name without an entry gives none, the same as an explicit choice of a new subject. A
        // chosen id that is not among the given subjects also leads to a new one.
        const std::optional<QString> choice = subjectChoices.value(name);
        if (choice && byId.contains(*choice))
            used.insert(name, byId.value(*choice));
        else
            fresh << name;
    }
    const QList<quint32> colors = pickSubjectColors(int(fresh.size()), subjects, palette);
    const std::vector<PlannerEvent> changed = endPreviousTimetable(eventsToEnd, classStart);

    // One transaction: a failed write leaves no new subject, no ended lesson and no half timetable.
    const PlannerRepository* repo = &repository;
    // The lambda captures by reference, which holds because the coroutine awaits the transaction
    // before its frame ends. The repository is itself a reference and must outlive the task.
    auto body = [&](SqlTransaction& tx) -> QCoro::Task<TimetableImportUndo> {
        TimetableImportUndo undo;
        // Subjects are inserted before the events because each event needs the id of its subject.
        for (int i = 0; i < fresh.size(); ++i) {
            auto insert = repo->insertSubjectIn(tx, fresh[i], colors[i]);
            Subject subject = co_await insert;
            undo.createdSubjectIds << subject.id;
            used.insert(fresh[i], subject);
        }
        for (const PlannerEvent& event : changed) {
            auto save = PlannerRepository::saveEventIn(tx, event);
            co_await save;
        }
        for (const TimetableLesson& lesson : lessons) {
            // Every lesson's subject is in the map by now: each distinct name either had a chosen
            // subject or was just created. The event takes the subject's name as its title, so a
            // chosen subject replaces the wording of the file.
            const Subject subject = used.value(lesson.subject);
            PlannerEvent event = lessonToEvent(lesson, classStart, repo->newId(), subject.id, subject.name, classEnd);
            undo.createdEventIds << event.id;
            auto save = PlannerRepository::saveEventIn(tx, std::move(event));
            co_await save;
        }
        // The undo record needs the events as they were, so they come from eventsToEnd and not
        // from the shortened copies. Events that needed no change are left out.
        QSet<QString> changedIds;
        for (const PlannerEvent& event : changed)
            changedIds.insert(event.id);
        for (const PlannerEvent& event : eventsToEnd)
            if (changedIds.contains(event.id))
                undo.previousEvents.push_back(event);
        co_return undo;
    };
    auto transaction = repository.database().transaction(body);
    co_return co_await transaction;
}

QCoro::Task<> undoTimetableImport(const PlannerRepository& repository, TimetableImportUndo undo)
{
    // Events go first, so no created event is left pointing at a deleted subject.
    for (const QString& id : undo.createdEventIds) {
        auto remove = repository.deleteEvent(id, false);
        co_await remove;
    }
    for (const QString& id : undo.createdSubjectIds) {
        auto remove = repository.deleteSubject(id);
        co_await remove;
    }
    for (const PlannerEvent& event : undo.previousEvents) {
        auto save = repository.saveEvent(event);
        co_await save;
    }
}

QList<quint32> pickSubjectColors(int count, const std::vector<Subject>& subjects, const QList<quint32>& palette)
{
    QSet<quint32> taken;
    for (const Subject& subject : subjects)
        taken.insert(subject.colorArgb);
    QList<quint32> order;
    for (quint32 color : palette)
        if (!taken.contains(color))
            order << color;
    for (quint32 color : palette)
        if (taken.contains(color))
            order << color;
    QList<quint32> colors;
    if (order.isEmpty())
        return colors;
    // The modulo starts over when the colours run out; the return above avoids a division by zero
    // for an empty palette. With palette A, B, C, where B is taken, four subjects get A, C, B, A.
    for (int i = 0; i < count; ++i)
        colors << order[i % order.size()];
    return colors;
}

std::vector<PlannerEvent> endPreviousTimetable(const std::vector<PlannerEvent>& events, const QDateTime& classStart)
{
    const QDateTime cut = addDaysKeepingTime(QDateTime(classStart.date(), QTime(0, 0)), -1);
    std::vector<PlannerEvent> changed;
    for (const PlannerEvent& event : events) {
        // Only dates are compared, so the time of day in repeatUntil does not matter. For a start
        // on 16 September the cut is the 15th: an event ending on the 15th stays as it is, and one
        // ending on the 20th or never gets a changed copy.
        if (event.repeatUntil && event.repeatUntil->date() <= cut.date())
            continue;
        PlannerEvent copy = event;
        copy.repeatUntil = cut;
        changed.push_back(std::move(copy));
    }
    return changed;
}

QDateTime firstDateOnWeekday(const QDateTime& date, int weekday)
{
    // In C++ the remainder keeps the sign, so 7 is added before the second modulo. From a
    // Wednesday (3) to Monday (1) it is -2, then 5 days ahead; the same weekday gives 0.
    const int shift = ((weekday - date.date().dayOfWeek()) % 7 + 7) % 7;
    return QDateTime(date.date().addDays(shift), QTime(0, 0));
}

PlannerEvent lessonToEvent(const TimetableLesson& lesson, const QDateTime& classStart, const QString& id,
                           const std::optional<QString>& subjectId, const QString& title,
                           const std::optional<QDateTime>& classEnd)
{
    const QDate day = firstDateOnWeekday(classStart, lesson.day).date();
    // QTime has no 24:00, so a lesson that ends at midnight (1440) is stored as ending at 23:59 on
    // the same day.
    const int end = std::min(lesson.end, 1439);
    PlannerEvent event;
    event.id = id;
    event.title = title;
    event.kind = CalendarEventKind::lecture;
    event.start = QDateTime(day, QTime(lesson.start / 60, lesson.start % 60));
    event.end = QDateTime(day, QTime(end / 60, end % 60));
    event.allDay = false;
    event.subjectId = subjectId;
    event.location = lesson.room;
    event.notes = lesson.teacher;
    event.repeatWeekly = true;
    if (classEnd)
        event.repeatUntil = QDateTime(classEnd->date(), QTime(0, 0));
    return event;
}

// Names keep the order of their first appearance, which decides the order in which new subjects
// are created and given colours. The match is exact, so two spellings count as two subjects.
QStringList distinctLessonSubjects(const std::vector<TimetableLesson>& lessons)
{
    QStringList names;
    QSet<QString> seen;
    for (const TimetableLesson& lesson : lessons)
        if (!seen.contains(lesson.subject)) {
            seen.insert(lesson.subject);
            names << lesson.subject;
        }
    return names;
}

} // namespace brivane
