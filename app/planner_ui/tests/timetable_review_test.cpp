// The import review without widgets: the class period it starts from, the subject choices kept
// through lesson edits, edits that arrive for an index the list no longer has, and what it shows.

#include "app/planner_ui/timetable_review.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

// The time of day matters: class starts are expected at midnight, so a review that copied the
// clock unchanged would fail.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 10));
const QDateTime kToday(QDate(2025, 3, 5), QTime(0, 0));

QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2025, month, dayOfMonth), QTime(0, 0));
}

// Makes a lesson of one hour, with weekdays counted from Monday as 1 and the start in minutes
// after midnight: 480 gives 8:00 to 9:00.
TimetableLesson lesson(int weekday, int start, const char* subject)
{
    TimetableLesson l;
    l.day = weekday;
    l.start = start;
    l.end = start + 60;
    l.subject = QString::fromUtf8(subject);
    return l;
}

// The order counts, because subjectChoiceIndex answers with a position in this list.
const std::vector<Subject> kSubjects{
    {QStringLiteral("s-phys"), QStringLiteral("Fisica"), 0xFF0000FFu, std::nullopt},
    {QStringLiteral("s-chem"), QStringLiteral("Chimica"), 0xFF00FF00u, std::nullopt},
};

TEST(TimetableReview, TheClassPeriodStartsNoEarlierThanTodayAndEndsNoEarlierThanItStarts)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> from;
        std::optional<QDateTime> until;
        QDateTime start;
        std::optional<QDateTime> end;
    };
    // Each row gives the start and end that were read, then those expected. The end is compared
    // with the corrected start, not the one read: in the last row no start was read, today is
    // used, and 1 March falls before it, so the end is dropped.
    const std::vector<Case> cases{
        {"nothing read", std::nullopt, std::nullopt, kToday, std::nullopt},
        {"a past start", day(1, 10), day(6, 30), kToday, day(6, 30)},
        {"today", kToday, std::nullopt, kToday, std::nullopt},
        {"a later start", day(3, 10), day(6, 30), day(3, 10), day(6, 30)},
        {"an end before a later start", day(3, 10), day(3, 9), day(3, 10), std::nullopt},
        {"an end on the start day", day(3, 10), day(3, 10), day(3, 10), day(3, 10)},
        {"an end before today", std::nullopt, day(3, 1), kToday, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimetableReadResult read;
        read.validFrom = c.from;
        read.validUntil = c.until;
        const TimetableReview review = TimetableReview::fromReadResult(read, kNow, {});
        EXPECT_EQ(review.classStart(), c.start);
        EXPECT_EQ(review.classEnd(), c.end);
        EXPECT_TRUE(review.replaceCurrent());
        // The argument says that no save is running, so the refusal comes from the empty lesson
        // list.
        EXPECT_FALSE(review.canCreate(false)); // no lessons
    }
}

TEST(TimetableReview, ReadLessonsAreMatchedToSubjectsByFoldedName)
{
    TimetableReadResult read;
    // Matching ignores case and accents, so the first and last names both find Fisica. They still
    // stay two separate names, each with its own choice.
    read.lessons = {lesson(1, 480, "FÍSICA"), lesson(2, 540, "Analisi"), lesson(3, 480, "fisica")};
    read.severalTimetables = true;
    const TimetableReview review = TimetableReview::fromReadResult(read, kNow, kSubjects);
    EXPECT_TRUE(review.severalTimetables());
    EXPECT_EQ(review.subjectNames(), (QStringList{"FÍSICA", "Analisi", "fisica"}));
    EXPECT_EQ(review.subjectChoices().value(QStringLiteral("FÍSICA")), QStringLiteral("s-phys"));
    EXPECT_EQ(review.subjectChoices().value(QStringLiteral("fisica")), QStringLiteral("s-phys"));
    EXPECT_EQ(review.subjectChoices().value(QStringLiteral("Analisi")), std::nullopt);
    // Index 0 is the entry for no existing subject, so the list's own subjects count from 1:
    // s-phys, at position 0, gives 1.
    EXPECT_EQ(review.subjectChoiceIndex(QStringLiteral("FÍSICA"), kSubjects), 1);
    EXPECT_EQ(review.subjectChoiceIndex(QStringLiteral("Analisi"), kSubjects), 0);
    EXPECT_TRUE(review.canCreate(false));
    EXPECT_FALSE(review.canCreate(true)); // while saving
}

TEST(TimetableReview, EditsKeepChoicesSortTheLessonsAndForgetUnusedNames)
{
    TimetableReadResult read;
    read.lessons = {lesson(1, 480, "Fisica"), lesson(3, 600, "Analisi")};
    // Fisica is matched to s-phys here, so clearing its choice below is a real change that later
    // edits could undo.
    TimetableReview review = TimetableReview::fromReadResult(read, kNow, kSubjects);
    // A choice the student made stays when the lessons change, even against a matching name.
    review.setSubjectChoice(QStringLiteral("Fisica"), std::nullopt);

    struct Step {
        const char* name;
        std::optional<int> index;
        std::optional<TimetableLesson> edited;
        QStringList subjectsAfter; // in lesson order
    };
    // The steps share one review, and each index refers to the sorted list left by the step
    // before, so their order can't change. A lesson without an index is added, a lesson with one
    // replaces, and an index without a lesson removes. In the third step index 0 is Monday's
    // Fisica, which moves to Friday and so ends up behind Storia.
    const std::vector<Step> steps{
        {"adding sorts by weekday", std::nullopt, lesson(2, 480, "Chimica"), {"Fisica", "Chimica", "Analisi"}},
        {"replacing renames", 2, lesson(3, 600, "Storia"), {"Fisica", "Chimica", "Storia"}},
        {"replacing moves to another day", 0, lesson(5, 480, "Fisica"), {"Chimica", "Storia", "Fisica"}},
        {"no lesson removes", 1, std::nullopt, {"Chimica", "Fisica"}},
        {"an index past the end changes nothing", 7, lesson(1, 60, "Latino"), {"Chimica", "Fisica"}},
        {"a removal past the end changes nothing", 7, std::nullopt, {"Chimica", "Fisica"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        review.applyEdit(step.index, step.edited, kSubjects);
        QStringList subjects;
        for (const TimetableLesson& l : review.lessons())
            subjects << l.subject;
        EXPECT_EQ(subjects, step.subjectsAfter);
    }
    // The default of "unset" separates a stored empty choice from a missing name, which would
    // otherwise both read as std::nullopt. The cleared choice has also outlived the lesson's move
    // to Friday.
    EXPECT_EQ(review.subjectChoices().value(QStringLiteral("Fisica"), QStringLiteral("unset")), std::nullopt);
    // Chimica came in through an edit and was matched by name then, without a call to
    // setSubjectChoice.
    EXPECT_EQ(review.subjectChoices().value(QStringLiteral("Chimica")), QStringLiteral("s-chem"));
    // Once no lesson uses a name its choice goes too, whether the lesson was renamed, like
    // Analisi, or removed, like Storia.
    EXPECT_FALSE(review.subjectChoices().contains(QStringLiteral("Storia")));
    EXPECT_FALSE(review.subjectChoices().contains(QStringLiteral("Analisi")));

    EXPECT_FALSE(review.removeLesson(-1, kSubjects));
    // Two lessons are left, so 2 is the first index past the end. The return value tells whether a
    // lesson was removed.
    EXPECT_FALSE(review.removeLesson(2, kSubjects));
    EXPECT_TRUE(review.removeLesson(0, kSubjects));
    EXPECT_EQ(review.subjectNames(), QStringList{"Fisica"});
}

TEST(TimetableReview, TheEditorOpensOnlyOnALessonThatExists)
{
    TimetableReadResult read;
    read.lessons = {lesson(1, 480, "Fisica")};
    const TimetableReview review = TimetableReview::fromReadResult(read, kNow, kSubjects);
    EXPECT_EQ(review.editedIndex(0), 0);
    EXPECT_EQ(review.lessonAt(0), read.lessons[0]);
    // No index, a negative one, and the first past the end of a list of one lesson.
    for (const std::optional<int> index : {std::optional<int>(), std::optional<int>(-1), std::optional<int>(1)}) {
        EXPECT_EQ(review.editedIndex(index), std::nullopt);
        EXPECT_EQ(review.lessonAt(index), std::nullopt);
    }
}

TEST(TimetableReview, MovingTheStartPastTheEndDropsTheEnd)
{
    TimetableReview review = TimetableReview::fromReadResult({}, kNow, {});
    // With no end set, the picker's day is counted from the class start: 5 March plus 91 days is 4
    // June.
    EXPECT_EQ(review.endPickerDay(), day(6, 4)); // 91 days on
    review.setClassEnd(QDateTime(QDate(2025, 4, 30), QTime(9, 30)));
    EXPECT_EQ(review.classEnd(), day(4, 30)); // kept as a midnight
    EXPECT_EQ(review.endPickerDay(), day(4, 30));
    review.setClassStart(QDateTime(QDate(2025, 4, 30), QTime(18, 0)));
    EXPECT_EQ(review.classStart(), day(4, 30));
    // The start was given as 18:00 but is cut to midnight, so it equals the end and the end stays.
    // With its time kept it would lie after the end and drop it.
    EXPECT_EQ(review.classEnd(), day(4, 30));
    review.setClassStart(day(5, 1));
    // One day past the end is enough, and the end is cleared rather than moved along.
    EXPECT_EQ(review.classEnd(), std::nullopt);
    review.setClassEnd(day(6, 1));
    review.setClassEnd(std::nullopt);
    EXPECT_EQ(review.classEnd(), std::nullopt);
}

TEST(TimetableReview, LessonsAreGroupedByWeekdayAndTheCurrentTimetableEndsOnlyWhenReplaced)
{
    TimetableReadResult read;
    read.lessons = {lesson(1, 480, "A"), lesson(1, 600, "B"), lesson(4, 480, "C"), lesson(7, 480, "D")};
    TimetableReview review = TimetableReview::fromReadResult(read, kNow, {});
    // Each pair holds a weekday and the positions of its lessons in the list; weekdays without
    // lessons get no entry.
    const std::vector<std::pair<int, std::vector<int>>> expected{{1, {0, 1}}, {4, {2}}, {7, {3}}};
    EXPECT_EQ(review.lessonsByWeekday(), expected);

    PlannerEvent current;
    current.id = QStringLiteral("e1");
    // The same event is passed both times, so only the replace setting decides whether it is to be
    // ended.
    EXPECT_EQ(review.eventsToEnd({current}).size(), 1u);
    review.setReplaceCurrent(false);
    EXPECT_TRUE(review.eventsToEnd({current}).empty());
}

} // namespace
} // namespace brivane
