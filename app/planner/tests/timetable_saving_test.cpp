// Saving an imported timetable over a real database: subjects reused or created in fresh
// colours, the current lessons ended the day before, lessons as weekly lectures, the undo, and a
// failing write in the middle that leaves every table as it was.

#include "app/core/tests/database_fixture.h"
#include "app/planner/planner_repository.h"
#include "app/planner/timetable_saving.h"

namespace brivane {
namespace {

using testing::await;

// The tests expect colours by their place in this list, so its order matters: 0xFF1E88E5 is at
// index 1 and 0xFF43A047 at index 4.
const QList<quint32> kPalette{0xFF5B5FEF, 0xFF1E88E5, 0xFF00ACC1, 0xFF00897B, 0xFF43A047, 0xFFF9A825,
                              0xFFFB8C00, 0xFFE53935, 0xFFD81B60, 0xFF8E24AA, 0xFF6D4C41, 0xFF546E7A};

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

Subject subject(const QString& id, quint32 color, const QString& name = QStringLiteral("S"))
{
    return Subject{id, name, color, std::nullopt};
}

// A lecture on Mondays from 9 to 11, running since 4 March 2024 and so well before the September
// imports. Without `until` it repeats with no end.
PlannerEvent weekly(const QString& id, std::optional<QDateTime> until)
{
    PlannerEvent e;
    e.id = id;
    e.title = QStringLiteral("Old ") + id;
    e.kind = CalendarEventKind::lecture;
    e.start = at(2024, 3, 4, 9);
    e.end = at(2024, 3, 4, 11);
    e.repeatWeekly = true;
    e.repeatUntil = std::move(until);
    return e;
}

TEST(TimetableSavingValuesTest, SubjectColours)
{
    // Indexes 1 and 4 are taken, so the first three free ones are 0, 2 and 3.
    EXPECT_EQ(pickSubjectColors(3, {subject("a", 0xFF1E88E5), subject("b", 0xFF43A047)}, kPalette),
              (QList<quint32>{0xFF5B5FEF, 0xFF00ACC1, 0xFF00897B}));
    // With twelve colours the thirteenth starts over at index 0.
    const QList<quint32> thirteen = pickSubjectColors(13, {}, kPalette);
    EXPECT_EQ(thirteen.first(), 0xFF5B5FEFu);
    EXPECT_EQ(thirteen[12], 0xFF5B5FEFu);
    // Used colours come last, in palette order.
    std::vector<Subject> all;
    // Leaves just the last colour free. It is handed out first, and then the used ones follow from
    // index 0.
    for (int i = 0; i < 11; ++i)
        all.push_back(subject(QString::number(i), kPalette[i]));
    EXPECT_EQ(pickSubjectColors(3, all, kPalette), (QList<quint32>{0xFF546E7A, 0xFF5B5FEF, 0xFF1E88E5}));
}

TEST(TimetableSavingValuesTest, EndingTheCurrentTimetable)
{
    // The new timetable starts on Monday 16 September, so old lessons may run up to the 15th; the
    // 10:30 plays no part. "ended" stops earlier and "cut" stops on that very day, so neither
    // needs a write and they are not returned. "open" gets an end and "later" a sooner one.
    const QDateTime monday = at(2024, 9, 16, 10, 30);
    const std::vector<PlannerEvent> changed =
        endPreviousTimetable({weekly("open", std::nullopt), weekly("ended", at(2024, 9, 10)),
                              weekly("cut", at(2024, 9, 15)), weekly("later", at(2024, 12, 20))},
                             monday);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].id, QStringLiteral("open"));
    EXPECT_EQ(changed[0].repeatUntil->date(), QDate(2024, 9, 15));
    EXPECT_EQ(changed[0].title, QStringLiteral("Old open"));
    EXPECT_EQ(changed[1].id, QStringLiteral("later"));
    EXPECT_EQ(changed[1].repeatUntil->date(), QDate(2024, 9, 15));
}

TEST(TimetableSavingValuesTest, LessonsAsEvents)
{
    // Tuesday lesson, class start Wednesday 18 Sep 2024: the following Tuesday; on Tuesday: that day.
    EXPECT_EQ(firstDateOnWeekday(at(2024, 9, 18, 15), 2), at(2024, 9, 24));
    // The start day itself counts, and the time of day is dropped: 15:00 becomes midnight. From
    // Monday the 16th, Sunday is six days on, the 22nd.
    EXPECT_EQ(firstDateOnWeekday(at(2024, 9, 17, 15), 2), at(2024, 9, 17));
    EXPECT_EQ(firstDateOnWeekday(at(2024, 9, 16), 7), at(2024, 9, 22));

    // The end 1440 would be midnight of the next day, so the event ends at 23:59 and stays on its
    // own date. The title comes from the name passed in, "Fisica", not from the lesson's "fisica",
    // and the teacher goes into the notes.
    const TimetableLesson lesson{1, 480, 1440, QStringLiteral("fisica"), QStringLiteral("B2"), QStringLiteral("Rossi")};
    PlannerEvent event = lessonToEvent(lesson, at(2024, 9, 16, 12), QStringLiteral("id"), QStringLiteral("s1"),
                                       QStringLiteral("Fisica"), std::nullopt);
    EXPECT_EQ(event.start, at(2024, 9, 16, 8));
    EXPECT_EQ(event.end, at(2024, 9, 16, 23, 59));
    EXPECT_EQ(event.title, QStringLiteral("Fisica"));
    EXPECT_EQ(event.kind, CalendarEventKind::lecture);
    EXPECT_FALSE(event.allDay);
    EXPECT_TRUE(event.repeatWeekly);
    EXPECT_EQ(event.location, QStringLiteral("B2"));
    EXPECT_EQ(event.notes, QStringLiteral("Rossi"));
    EXPECT_EQ(event.subjectId, QStringLiteral("s1"));
    EXPECT_FALSE(event.repeatUntil);
    EXPECT_FALSE(event.reminderMinutes);
    event = lessonToEvent(lesson, at(2024, 9, 16), QStringLiteral("id"), std::nullopt, QStringLiteral("F"),
                          at(2025, 1, 31, 17));
    // The last day is kept as a plain date: the 17:00 is dropped.
    EXPECT_EQ(event.repeatUntil, at(2025, 1, 31));

    // In order of first appearance, not sorted, with the second "B" left out.
    EXPECT_EQ(distinctLessonSubjects(
                  {{1, 0, 60, QStringLiteral("B")}, {1, 0, 60, QStringLiteral("A")}, {2, 0, 60, QStringLiteral("B")}}),
              (QStringList{"B", "A"}));
}

class TimetableSavingTest : public testing::DatabaseTest {
protected:
    // The base runs first here because the repository is built on db, and last in TearDown, so
    // that the fixture lets go of the repository before the database is taken down.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        repository = std::make_shared<PlannerRepository>(db);
    }
    void TearDown() override
    {
        repository.reset();
        DatabaseTest::TearDown();
    }
    // Every row of the planner tables as text, to compare whole states.
    QStringList snapshot()
    {
        QStringList lines;
        // Sorting by id makes two snapshots equal when the rows are, even if rows were deleted and
        // written again in between.
        for (const char* sql : {"SELECT id, name, color_argb FROM subjects ORDER BY id",
                                "SELECT id, title, subject_id, start_at, end_at, repeat_until FROM planner_events "
                                "ORDER BY id"}) {
            const SqlRows rows = query(QString::fromLatin1(sql));
            for (int r = 0; r < rows.size(); ++r) {
                QStringList cells;
                // NULL gets a word of its own, so an event without an end differs from one with an
                // empty value.
                for (int c = 0; c < rows.columnCount(); ++c)
                    cells << (rows.at(r, c).isNull() ? QStringLiteral("NULL") : rows.at(r, c).toText());
                lines << cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }
    std::shared_ptr<PlannerRepository> repository;
};

TEST_F(TimetableSavingTest, SavesSubjectsEndsTheOldLessonsAndUndoes)
{
    // Stored with an accent that the lessons lack, so the title checked below shows which of the
    // two names was used.
    const Subject physics = await(repository->insertSubject(QStringLiteral("Física"), 0xFF1E88E5));
    const PlannerEvent old = weekly(QStringLiteral("old"), std::nullopt);
    await(repository->saveEvent(old));
    const std::vector<TimetableLesson> lessons{
        {1, 540, 660, QStringLiteral("Fisica"), QStringLiteral("A"), std::nullopt},
        {2, 600, 720, QStringLiteral("Chimica"), std::nullopt, QStringLiteral("Bianchi")},
        {3, 540, 600, QStringLiteral("Fisica"), std::nullopt, std::nullopt},
    };
    // Taken after the subject and the old lesson are stored, so the undo has to bring back these
    // rows, not empty tables.
    const QStringList before = snapshot();
    const TimetableImportUndo undo = await(saveImportedTimetable(
        *repository, at(2024, 9, 16), lessons, {old}, {physics},
        {{QStringLiteral("Fisica"), physics.id}, {QStringLiteral("Chimica"), std::nullopt}}, std::nullopt, kPalette));

    // Three lessons give three events, but just one subject is new: "Fisica" was matched to the
    // stored one for both of its lessons.
    EXPECT_EQ(undo.createdEventIds.size(), 3);
    ASSERT_EQ(undo.createdSubjectIds.size(), 1);
    ASSERT_EQ(undo.previousEvents.size(), 1u);
    // The undo holds the old lesson as it was before its end was set, which is what has to be
    // written back.
    EXPECT_FALSE(undo.previousEvents[0].repeatUntil);
    // Physics holds index 1, so the new subject gets index 0. The colour goes through qint64
    // because its top bit is set and it would not fit a signed 32-bit number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT name || ':' || color_argb FROM subjects WHERE id = ?"),
                     {undo.createdSubjectIds[0]})
                  .toText(),
              QStringLiteral("Chimica:%1").arg(qint64(0xFF5B5FEF)));
    // The matched subject's stored name is the title.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT title FROM planner_events WHERE id = ?"), {undo.createdEventIds[0]}).toText(),
        QStringLiteral("Física"));
    // The old lesson is a weekly lecture too, so it is left out by its id.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM planner_events WHERE kind = 'lecture' AND repeat_weekly = 1 "
                                    "AND all_day = 0 AND repeat_until IS NULL AND id != 'old'"))
                  .toInteger(),
              3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT repeat_until FROM planner_events WHERE id = 'old'")).toInteger(),
              at(2024, 9, 15).toSecsSinceEpoch());

    await(undoTimetableImport(*repository, undo));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TimetableSavingTest, AFailingWriteLeavesEverythingAsItWas)
{
    await(repository->saveEvent(weekly(QStringLiteral("old"), std::nullopt)));
    // The third event write of the save fails: the old lesson's end, then two new lessons pass.
    exec(QStringLiteral("CREATE TEMP TABLE writes (n INTEGER)"));
    // The row is added before the count, so the count is 3 during the third insert. In SQLite,
    // ABORT takes back just the failing statement; earlier writes disappear only if a transaction
    // around them is rolled back, and that is what this test checks.
    exec(QStringLiteral("CREATE TEMP TRIGGER third_write_fails BEFORE INSERT ON planner_events "
                        "BEGIN INSERT INTO writes VALUES (1); "
                        "SELECT RAISE(ABORT, 'full') WHERE (SELECT count(*) FROM writes) = 3; END"));
    const QStringList before = snapshot();
    const std::vector<TimetableLesson> lessons{
        {1, 540, 660, QStringLiteral("A")}, {2, 540, 660, QStringLiteral("B")}, {3, 540, 660, QStringLiteral("C")}};
    // No subjects are passed in, so the save has to create some as well. The snapshot covers that
    // table too, so a subject left behind would show.
    EXPECT_ANY_THROW(
        await(saveImportedTimetable(*repository, at(2024, 9, 16), lessons,
                                    {weekly(QStringLiteral("old"), std::nullopt)}, {}, {}, std::nullopt, kPalette)));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TimetableSavingTest, AChoiceOfADeletedSubjectCreatesOne)
{
    // The chosen id "gone" matches none of the subjects passed in, so the choice is treated as if
    // none had been made.
    const TimetableImportUndo undo =
        await(saveImportedTimetable(*repository, at(2024, 9, 16), {{1, 540, 660, QStringLiteral("A")}}, {}, {},
                                    {{QStringLiteral("A"), QStringLiteral("gone")}}, std::nullopt, kPalette));
    EXPECT_EQ(undo.createdSubjectIds.size(), 1);
    // No current lessons were given, so there is nothing to put back.
    EXPECT_TRUE(undo.previousEvents.empty());
}

} // namespace
} // namespace brivane
