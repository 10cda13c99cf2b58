// The planner's calendar arithmetic and rows: windows are half-open, a moment-long event lasts a
// minute, all-day events cover whole days, weekly series honour repeat-until, skipped days and
// daylight saving (these tests run in Europe/Rome), and stored text that does not read is
// dropped piece by piece.

#include "app/planner/planner_model.h"

#include "app/l10n/app_texts_lookup.h"
#include "app/planner/event_kind_label.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace brivane {
namespace {

// Builds a local time in the process's own zone, so the same wall-clock time lies at a different
// offset from UTC in winter and in summer. Every expected value here goes through it, which ties
// the daylight saving cases to TZ.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The title doubles as the id, so a check on either one identifies the event. Nothing orders start
// and end: the window cases pass an end before the start on purpose.
PlannerEvent timed(const QString& title, QDateTime start, QDateTime end, bool weekly = false)
{
    PlannerEvent event;
    event.id = title;
    event.title = title;
    event.start = std::move(start);
    event.end = std::move(end);
    event.repeatWeekly = weekly;
    return event;
}

// The last day is inclusive, yet the stored end is the midnight that opens it. Monday 3 to
// Wednesday 5 March is stored with end 5 March 00:00 and still has to count until 6 March 00:00; a
// one-day event has start equal to end.
PlannerEvent allDay(const QString& title, QDate first, QDate last, bool weekly = false)
{
    PlannerEvent event = timed(title, QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)), weekly);
    event.allDay = true;
    return event;
}

// Order and repeats are kept, so comparing the result with a list checks number, order and times
// at once.
std::vector<QDateTime> startsOf(const std::vector<EventOccurrence>& occurrences)
{
    std::vector<QDateTime> starts;
    for (const EventOccurrence& occurrence : occurrences)
        starts.push_back(occurrence.start);
    return starts;
}

// In Rome 15 January is 3600 seconds from UTC and 15 July 7200. Under plain UTC both offsets are
// 0, and this failure explains the ones further down.
TEST(PlannerModelSetup, RunsInARomeTimeZone)
{
    // The daylight saving cases below mean something only with a zone that changes.
    ASSERT_NE(at(2025, 1, 15).offsetFromUtc(), at(2025, 7, 15).offsetFromUtc())
        << "run with TZ=Europe/Rome (the CTest entry sets it)";
}

TEST(OccurrenceWindow, EdgesOfTheWindow)
{
    const QDateTime ten = at(2025, 3, 5, 10);
    // A moment-long event at 10:00 counts as 10:00:00 up to but not including 10:01:00, so a
    // window from 10:00:59 finds it and one from 10:01:00 does not. An end at 09:00 is treated the
    // same way, which is why the window 10:00:30 to 10:01:30 finds that event.
    struct Case {
        const char* name;
        PlannerEvent event;
        QDateTime from;
        QDateTime to;
        bool inWindow;
    } cases[] = {
        {"ends exactly at from", timed("a", ten, at(2025, 3, 5, 11)), at(2025, 3, 5, 11), at(2025, 3, 5, 12), false},
        {"starts exactly at to", timed("a", ten, at(2025, 3, 5, 11)), at(2025, 3, 5, 9), ten, false},
        {"overlaps the start", timed("a", ten, at(2025, 3, 5, 11)), at(2025, 3, 5, 10, 59), at(2025, 3, 5, 12), true},
        {"moment-long, window at its start", timed("a", ten, ten), ten, ten.addSecs(60), true},
        {"moment-long, inside its minute", timed("a", ten, ten), ten.addSecs(59), ten.addSecs(3600), true},
        {"moment-long, after its minute", timed("a", ten, ten), ten.addSecs(60), ten.addSecs(3600), false},
        {"moment-long, window ends at it", timed("a", ten, ten), at(2025, 3, 5, 9), ten, false},
        {"end before start lasts a minute", timed("a", ten, ten.addSecs(-3600)), ten.addSecs(30), ten.addSecs(90),
         true},
        {"all-day Mon-Wed, from Wed 23:59", allDay("a", QDate(2025, 3, 3), QDate(2025, 3, 5)), at(2025, 3, 5, 23, 59),
         at(2025, 3, 7), true},
        {"all-day Mon-Wed, from Thu 00:00", allDay("a", QDate(2025, 3, 3), QDate(2025, 3, 5)), at(2025, 3, 6),
         at(2025, 3, 7), false},
        {"all-day Mon-Wed, to Mon 00:01", allDay("a", QDate(2025, 3, 3), QDate(2025, 3, 5)), at(2025, 3, 2),
         at(2025, 3, 3, 0, 1), true},
        {"all-day Mon-Wed, to Mon 00:00", allDay("a", QDate(2025, 3, 3), QDate(2025, 3, 5)), at(2025, 3, 2),
         at(2025, 3, 3), false},
    };
    for (const Case& c : cases) {
        const auto occurrences = expandEventOccurrences({c.event}, c.from, c.to);
        // An assertion that stops the test, since the lines below read element 0.
        ASSERT_EQ(occurrences.size(), c.inWindow ? 1u : 0u) << c.name;
        if (c.inWindow) {
            // Found by the window test, given as stored.
            EXPECT_EQ(occurrences[0].start, c.event.start) << c.name;
            // The minute or the whole last day is added for the window test alone: the moment-long
            // event comes back with end equal to start, the one ending at 09:00 with 09:00, and
            // the Monday to Wednesday one with Wednesday 00:00.
            EXPECT_EQ(occurrences[0].end, c.event.end) << c.name;
        }
    }
}

TEST(OccurrenceWindow, WeeklySeries)
{
    // 3 March 2025 is a Monday, so the series falls on 3, 10, 17, 24 and 31 March.
    PlannerEvent monday = timed("lecture", at(2025, 3, 3, 9), at(2025, 3, 3, 11), true);
    PlannerEvent untilMonday = monday;
    // 08:00 is before the lecture's 09:00 start, yet the occurrence of 17 March is still expected.
    untilMonday.repeatUntil = at(2025, 3, 17, 8); // only the date counts
    PlannerEvent untilSunday = monday;
    // A Sunday, one minute before the Monday that would be next, so the last occurrence is 10
    // March.
    untilSunday.repeatUntil = at(2025, 3, 16, 23, 59);
    PlannerEvent skipping = monday;
    // A skipped day removes that single occurrence and does not end the series: 17 March still
    // follows.
    skipping.skippedDays = DateSet{QDate(2025, 3, 10)};
    // 140 days lie between 14 October and 3 March, with the autumn change among them. Steps of 168
    // hours would land on 08:00 instead of 09:00.
    const PlannerEvent old = timed("old", at(2024, 10, 14, 9), at(2024, 10, 14, 11), true); // 20 weeks before
    // Its window closes at the very moment of the first start, so nothing is due, and no weeks are
    // made up before the stored start.
    const PlannerEvent later = timed("later", at(2025, 4, 7, 9), at(2025, 4, 7, 11), true);
    // Longer than its own period, so occurrences overlap: the one from 10 March covers 10 to 27
    // March, the one from 17 March runs to 3 April, and both contain 19 March.
    const PlannerEvent long18 = allDay("long", QDate(2025, 3, 3), QDate(2025, 3, 20), true);
    // Summer time begins on 30 March 2025, between the occurrences of 24 and 31 March.
    const PlannerEvent spring = timed("spring", at(2025, 3, 17, 9), at(2025, 3, 17, 10), true);
    // Summer time ends on 26 October 2025, between the occurrences of 20 and 27 October.
    const PlannerEvent autumn = timed("autumn", at(2025, 10, 13, 9), at(2025, 10, 13, 10), true);

    struct Case {
        const char* name;
        PlannerEvent event;
        QDateTime from;
        QDateTime to;
        std::vector<QDateTime> starts;
    } cases[] = {
        {"repeat-until on the weekday",
         untilMonday,
         at(2025, 3, 1),
         at(2025, 4, 1),
         {at(2025, 3, 3, 9), at(2025, 3, 10, 9), at(2025, 3, 17, 9)}},
        {"repeat-until one day before",
         untilSunday,
         at(2025, 3, 1),
         at(2025, 4, 1),
         {at(2025, 3, 3, 9), at(2025, 3, 10, 9)}},
        {"skipped 10 March", skipping, at(2025, 3, 1), at(2025, 3, 24), {at(2025, 3, 3, 9), at(2025, 3, 17, 9)}},
        {"no repeat-until runs to the window's end",
         monday,
         at(2025, 3, 1),
         at(2025, 3, 24, 9),
         {at(2025, 3, 3, 9), at(2025, 3, 10, 9), at(2025, 3, 17, 9)}},
        {"20 weeks old", old, at(2025, 3, 3), at(2025, 3, 10), {at(2025, 3, 3, 9)}},
        {"20 weeks old, window between", old, at(2025, 3, 3, 12), at(2025, 3, 10, 8), {}},
        {"starts after the window", later, at(2025, 3, 1), at(2025, 4, 7, 9), {}},
        // The 3 March occurrence lasts into 19 March too but lies before the weeks examined.
        {"18-day weekly all-day", long18, at(2025, 3, 19), at(2025, 3, 20), {at(2025, 3, 10), at(2025, 3, 17)}},
        {"09:00 across the spring change",
         spring,
         at(2025, 3, 24),
         at(2025, 4, 1),
         {at(2025, 3, 24, 9), at(2025, 3, 31, 9)}},
        {"09:00 across the autumn change",
         autumn,
         at(2025, 10, 20),
         at(2025, 11, 1),
         {at(2025, 10, 20, 9), at(2025, 10, 27, 9)}},
    };
    for (const Case& c : cases) {
        const auto occurrences = expandEventOccurrences({c.event}, c.from, c.to);
        EXPECT_EQ(startsOf(occurrences), c.starts) << c.name;
        for (const EventOccurrence& occurrence : occurrences) {
            // Whole weeks on, wall-clock times kept.
            EXPECT_EQ(occurrence.start.time(), c.event.start.time()) << c.name;
            EXPECT_EQ(occurrence.end.time(), c.event.end.time()) << c.name;
            // Compared in calendar days, because elapsed time may differ. The 18-day event spans
            // 17 days from start to end; its occurrence of 17 March reaches 3 April over the
            // spring change and lasts an hour less than the stored one.
            EXPECT_EQ(daysBetween(occurrence.start, occurrence.end), daysBetween(c.event.start, c.event.end)) << c.name;
            EXPECT_EQ(occurrence.event.id, c.event.id) << c.name;
        }
    }
    // The wall clock stays at 09:00 while the offset from UTC moves.
    EXPECT_NE(at(2025, 3, 24, 9).offsetFromUtc(), at(2025, 3, 31, 9).offsetFromUtc());
    // Guards the two clock-change cases: with equal offsets, steps of 168 hours would pass them
    // too.
    EXPECT_NE(at(2025, 10, 20, 9).offsetFromUtc(), at(2025, 10, 27, 9).offsetFromUtc());
}

TEST(OccurrenceOrder, StartThenAllDayThenTitleByCodeUnit)
{
    const QDateTime midnight = at(2025, 3, 5);
    // Given out of order, so the expected order has to come from the expansion itself.
    const std::vector<PlannerEvent> events{
        timed("b", at(2025, 3, 5, 9), at(2025, 3, 5, 10)),       timed("late", at(2025, 3, 5, 12), at(2025, 3, 5, 13)),
        timed("A", at(2025, 3, 5, 9), at(2025, 3, 5, 10)),       timed("timed", midnight, at(2025, 3, 5, 1)),
        allDay("all day", QDate(2025, 3, 5), QDate(2025, 3, 5)),
    };
    QStringList titles;
    for (const EventOccurrence& occurrence : expandEventOccurrences(events, midnight, at(2025, 3, 6)))
        titles << occurrence.event.title;
    // Both midnight events come first, with the all-day one ahead. The two at 09:00 tie and go by
    // title, "A" (65) before "b" (98).
    EXPECT_EQ(titles, (QStringList{"all day", "timed", "A", "b", "late"}));
}

TEST(ExamsFromDay, KeepsExamsEndingThatDayOrLaterByStart)
{
    // Over since 09:00 when the filter is asked at 18:00, but kept: the day decides, not the time.
    PlannerEvent endedToday = timed("today", at(2025, 3, 5, 8), at(2025, 3, 5, 9));
    PlannerEvent later = timed("later", at(2025, 3, 20, 9), at(2025, 3, 20, 12));
    // Began before the day asked about. Its end on 6 March keeps it, and its start on 1 March puts
    // it first.
    PlannerEvent spanning = timed("spanning", at(2025, 3, 1, 9), at(2025, 3, 6, 9));
    // Ends on 4 March at 23:59, one minute before the day begins, and is dropped.
    PlannerEvent past = timed("past", at(2025, 3, 4, 9), at(2025, 3, 4, 23, 59));
    PlannerEvent deadline = timed("deadline", at(2025, 4, 1, 9), at(2025, 4, 1, 10));
    for (PlannerEvent* exam : {&endedToday, &later, &spanning, &past})
        exam->kind = CalendarEventKind::exam;
    // Lies in the future like "later", so it can be left out for its kind only.
    deadline.kind = CalendarEventKind::deadline;
    QStringList titles;
    for (const PlannerEvent& event :
         filterEventsFromDay({later, deadline, past, endedToday, spanning}, at(2025, 3, 5, 18)))
        titles << event.title;
    EXPECT_EQ(titles, (QStringList{"spanning", "today", "later"}));
}

TEST(CalendarHelpers, DaysWeeksAndKeys)
{
    // Only 40 minutes apart, but the dates differ by one. The time of day plays no part.
    EXPECT_EQ(daysBetween(at(2025, 3, 1, 23, 30), at(2025, 3, 2, 0, 10)), 1);
    EXPECT_EQ(daysBetween(at(2025, 3, 2, 0, 10), at(2025, 3, 1, 23, 30)), -1);
    // 30 March has 23 hours, so these are 35 hours apart. Dividing by 24 hours would give 1.
    EXPECT_EQ(daysBetween(at(2025, 3, 29, 12), at(2025, 3, 31, 0)), 2); // across the spring change
    EXPECT_EQ(daysBetween(at(2024, 12, 31, 23), at(2025, 1, 1, 1)), 1);

    struct AddCase {
        QDateTime d;
        int n;
        QDateTime expected;
        // Shows that a day is not a fixed length: 09:00 to 09:00 takes 82800 seconds over the
        // spring change and 90000 over the autumn one.
        qint64 seconds; // instants apart
    } adds[] = {
        {at(2025, 1, 31, 10, 30), 1, at(2025, 2, 1, 10, 30), 86400},
        {at(2025, 3, 1, 9), -1, at(2025, 2, 28, 9), -86400},
        {at(2024, 3, 1, 9), -1, at(2024, 2, 29, 9), -86400},
        {at(2025, 12, 31, 8), 1, at(2026, 1, 1, 8), 86400},
        {at(2025, 3, 29, 9), 1, at(2025, 3, 30, 9), 23 * 3600},
        {at(2025, 10, 25, 9), 1, at(2025, 10, 26, 9), 25 * 3600},
    };
    for (const AddCase& c : adds) {
        const QDateTime moved = addDaysKeepingTime(c.d, c.n);
        EXPECT_EQ(moved, c.expected) << c.d.toString(Qt::ISODate).toStdString() << " + " << c.n;
        EXPECT_EQ(c.d.secsTo(moved), c.seconds) << c.d.toString(Qt::ISODate).toStdString() << " + " << c.n;
    }
    // Milliseconds are not carried over: 10:30:00.250 comes out as 10:30:00.000.
    EXPECT_EQ(addDaysKeepingTime(at(2025, 1, 31, 10, 30).addMSecs(250), 1), at(2025, 2, 1, 10, 30));

    EXPECT_EQ(startOfWeek(at(2025, 3, 9, 15)), at(2025, 3, 3));   // Sunday: the Monday six days before
    EXPECT_EQ(startOfWeek(at(2025, 3, 10, 18)), at(2025, 3, 10)); // Monday 18:00: that midnight
    EXPECT_EQ(startOfWeek(at(2025, 1, 1, 12)), at(2024, 12, 30)); // across a year

    EXPECT_EQ(formatDateKey(QDate(2025, 3, 7)), "2025-03-07");
    // The year is padded to four digits, and a QDateTime is accepted with its time ignored.
    EXPECT_EQ(formatDateKey(at(999, 1, 2, 10)), "0999-01-02");
}

TEST(CalendarHelpers, KindLabelsInTheTextsLanguage)
{
    const auto en = lookupAppTexts(u"en");
    EXPECT_EQ(calendarEventKindLabel(CalendarEventKind::exam, *en), QStringLiteral("Exam"));
    EXPECT_EQ(calendarEventKindLabel(CalendarEventKind::other, *en), QStringLiteral("Other"));
}

TEST(SkippedDays, ReadingDropsWhatDoesNotReadAndKeepsFirstOrder)
{
    // In the mixed case the empty piece, "bad" and " 2025-03-21" go, the last for its leading
    // space, since pieces are not trimmed. A time after the date is tolerated, so
    // "2025-03-07T10:15:00" gives 7 March. 30 February and month 13 are dropped, and a repeated
    // day stays once, at its first place.
    struct Case {
        // No value stands for a NULL column and reads the same as empty text: no days.
        std::optional<QString> stored;
        QList<QDate> days;
    } cases[] = {
        {std::nullopt, {}},
        {QString(), {}},
        {QStringLiteral("2025-03-07,,bad, 2025-03-21,2025-03-14"), {QDate(2025, 3, 7), QDate(2025, 3, 14)}},
        {QStringLiteral("2025-03-14,2025-03-07,2025-03-14"), {QDate(2025, 3, 14), QDate(2025, 3, 7)}},
        {QStringLiteral("2025-03-07T10:15:00,2025-03-21 "), {QDate(2025, 3, 7)}},
        {QStringLiteral("2025-02-30,2025-13-01,2025-03-28"), {QDate(2025, 3, 28)}},
        {QStringLiteral(","), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseSkippedDays(c.stored).values(), c.days) << c.stored.value_or("NULL").toStdString();
}

TEST(SkippedDays, WritingSortsAndGivesNullForNone)
{
    // An empty set becomes NULL in the column rather than empty text.
    EXPECT_EQ(serializeSkippedDays({}), std::nullopt);
    EXPECT_EQ(serializeSkippedDays(DateSet{QDate(2025, 3, 14), QDate(2025, 3, 7)}), "2025-03-07,2025-03-14");
    // Here the year is written without padding, unlike in formatDateKey, which gives "0999-01-02".
    EXPECT_EQ(serializeSkippedDays(DateSet{QDate(999, 1, 2)}), "999-01-02");
    // What is written reads back as the same days.
    const DateSet days{QDate(2026, 1, 5), QDate(2025, 12, 29)};
    // The set was filled with 5 January 2026 first. Writing sorts, so the days come back in date
    // order and the original order is lost.
    EXPECT_EQ(parseSkippedDays(serializeSkippedDays(days)).values(),
              (QList<QDate>{QDate(2025, 12, 29), QDate(2026, 1, 5)}));
}

TEST(PlannerRows, EventsTasksAndSessionsReadAndWriteEveryColumn)
{
    PlannerEventRow eventRow;
    eventRow.id = "e1";
    eventRow.title = "Seminar";
    eventRow.kind = "seminar"; // no such kind
    eventRow.startAt = at(2025, 3, 3, 9);
    eventRow.endAt = at(2025, 3, 3, 11);
    eventRow.repeatWeekly = true;
    // Out of date order and with a junk piece, to tell reading, which keeps the order, from
    // writing, which sorts.
    eventRow.skippedDays = "2025-03-17,junk,2025-03-10";
    eventRow.reminderMinutes = 30;
    eventRow.createdAt = at(2025, 1, 1);
    const PlannerEvent event = plannerEventFromRow(eventRow);
    // An unknown kind reads as other and is then written back as "other", so the stored "seminar"
    // does not survive a save.
    EXPECT_EQ(event.kind, CalendarEventKind::other);
    EXPECT_EQ(event.skippedDays.values(), (QList<QDate>{QDate(2025, 3, 17), QDate(2025, 3, 10)}));
    EXPECT_EQ(event.reminderMinutes, 30);

    // The creation time is passed separately because the event does not bring it along: the row's
    // 1 January is gone, and 2 February is what gets written.
    const ColumnValues columns = plannerEventToRow(event, at(2025, 2, 2)).toColumnValues();
    ASSERT_EQ(columns.size(), 14u); // none fields are written as NULL, not left out
    // Looking up a missing name gives a default SqlValue, which is null as well. The count of 14
    // above is what makes the null checks below meaningful.
    QHash<QString, SqlValue> byName;
    for (const ColumnValue& column : columns)
        byName.insert(QString::fromUtf8(column.column), column.value);
    EXPECT_EQ(byName.value("kind").toText(), "other");
    EXPECT_EQ(byName.value("skipped_days").toText(), "2025-03-10,2025-03-17"); // cleaned
    EXPECT_TRUE(byName.value("location").isNull());
    EXPECT_TRUE(byName.value("repeat_until").isNull());
    EXPECT_EQ(byName.value("created_at").toInteger(), at(2025, 2, 2).toSecsSinceEpoch());

    // The event is const, so the change lands in a new object that keeps the other fields, such as
    // the id.
    PlannerEvent once = event.withSkippedDays({});
    EXPECT_TRUE(once.skippedDays.isEmpty());
    EXPECT_EQ(once.id, "e1");
    const ColumnValues noDays = plannerEventToRow(once, at(2025, 2, 2)).toColumnValues();
    for (const ColumnValue& column : noDays) {
        if (QLatin1String(column.column) == QLatin1String("skipped_days")) {
            EXPECT_TRUE(column.value.isNull());
        }
    }

    PlannerTaskRow taskRow;
    taskRow.id = "t1";
    taskRow.title = "Read";
    taskRow.priority = "urgent";
    taskRow.createdAt = at(2025, 1, 1);
    // An unknown priority falls back to normal and the row is still read.
    EXPECT_EQ(plannerTaskFromRow(taskRow).priority, TaskPriority::normal);
    taskRow.priority = "high";
    const PlannerTask task = plannerTaskFromRow(taskRow);
    EXPECT_EQ(task.priority, TaskPriority::high);
    // No creation time is passed here, unlike for events: the task carries its own.
    EXPECT_EQ(plannerTaskToRow(task).toColumnValues().size(), 12u);

    // Filled by position: id, kind, subject, task, start, planned and actual seconds. 1500 and
    // 1499 differ so that swapped durations would show.
    FocusSessionRow sessionRow{"s1", "stopwatch", "sub", std::nullopt, at(2025, 3, 3, 9), 1500, 1499};
    const FocusSession session = focusSessionFromRow(sessionRow);
    // "stopwatch" is unknown and falls back to pomodoro; the check with "free" below proves that
    // known kinds are really read.
    EXPECT_EQ(session.kind, FocusSessionKind::pomodoro);
    EXPECT_EQ(session.planned, std::chrono::seconds(1500));
    EXPECT_EQ(session.actual, std::chrono::seconds(1499));
    EXPECT_EQ(session.subject, "sub");
    EXPECT_EQ(session.task, std::nullopt);
    sessionRow.kind = "free";
    EXPECT_EQ(focusSessionFromRow(sessionRow).kind, FocusSessionKind::free);
}

} // namespace
} // namespace brivane
