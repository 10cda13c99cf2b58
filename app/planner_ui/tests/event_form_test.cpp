// The event editor's state without widgets: what a new and an opened event start from, how each
// choice changes the rest of the form, what the form shows, and the event Save and "Skip only"
// write.

#include "app/planner_ui/event_form.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

// Passed to the form as the current time, so defaults can be compared with fixed values.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 10)); // a Wednesday
// The first day of the lecture below. It lies after kNow, which matters where a search for a day
// starts from today.
const QDate kMonday(2025, 3, 10);

QDateTime at(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// All its dates fall on Mondays: the first day, the last repeat day and the one skipped day. Tests
// that move the event to another weekday or add a skipped day rely on this.
PlannerEvent weeklyLecture()
{
    PlannerEvent event;
    event.id = QStringLiteral("e1");
    event.title = QStringLiteral("Analisi");
    event.kind = CalendarEventKind::lecture;
    event.start = at(kMonday, 9, 0);
    event.end = at(kMonday, 11, 0);
    event.repeatWeekly = true;
    event.repeatUntil = at(QDate(2025, 6, 30), 0);
    event.skippedDays = DateSet{QDate(2025, 3, 24)};
    event.reminderMinutes = 15;
    return event;
}

// Opens the stored lecture for editing. The argument is the day whose occurrence was opened;
// without it the form knows of no single day to skip.
EventFormState opened(std::optional<QDateTime> occurrence = std::nullopt)
{
    EventEditorOptions options;
    options.event = weeklyLecture();
    options.occurrenceDay = occurrence;
    return EventFormState(options, kNow);
}

// Saves with a fixed new id and a fixed error text. The state is taken by reference because a
// refused save leaves its error in the form, where the tests read it.
std::optional<PlannerEvent> saveWith(EventFormState& state, const EventTexts& texts,
                                     const QHash<QString, Subject>& subjects = {})
{
    return state.eventToSave(
        texts, subjects, [] { return QStringLiteral("new-id"); }, QStringLiteral("required"));
}

TEST(EventFormState, StartsFromTheOpenedEventOrANewOnesDefaults)
{
    const EventFormState edit = opened();
    EXPECT_TRUE(edit.editing());
    EXPECT_EQ(edit.form().kind, CalendarEventKind::lecture);
    EXPECT_EQ(edit.form().date, kMonday);
    EXPECT_EQ(edit.form().start, QTime(9, 0));
    EXPECT_EQ(edit.form().end, QTime(11, 0));
    EXPECT_EQ(edit.form().repeatUntil, QDate(2025, 6, 30));
    EXPECT_TRUE(edit.form().reminderTouched); // an opened event's reminder is the student's

    // A new event given only a kind falls back to today's date, and an exam gets a reminder of
    // 1440 minutes, one day. That reminder counts as untouched, so a later change of kind may
    // replace it.
    EventEditorOptions options;
    options.kind = CalendarEventKind::exam;
    const EventFormState exam(options, kNow);
    EXPECT_FALSE(exam.editing());
    EXPECT_EQ(exam.form().date, kNow.date());
    EXPECT_EQ(exam.form().reminderMinutes, 1440);
    EXPECT_FALSE(exam.form().reminderTouched);
    EXPECT_FALSE(exam.showsRepeat());
    EXPECT_FALSE(exam.skipOnlyDay());
}

TEST(EventFormState, TheKindDecidesTheUntouchedReminderAndTheRepetition)
{
    struct Case {
        const char* name;
        bool touchReminder;
        CalendarEventKind kind;
        std::optional<int> reminder;
        bool repeat;
    };
    const std::vector<Case> cases{
        {"an exam reminds a day before and never repeats", false, CalendarEventKind::exam, 1440, false},
        {"another kind has no reminder and keeps the repeat", false, CalendarEventKind::lecture, std::nullopt, true},
        {"a reminder the student chose stays", true, CalendarEventKind::exam, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventEditorOptions options;
        options.repeatWeekly = true;
        EventFormState state(options, kNow);
        // Repetition is switched on before the kind is chosen, so the exam cases show that
        // choosing the kind switches it off again.
        state.setRepeatWeekly(true);
        if (c.touchReminder)
            state.chooseReminder(30);
        state.chooseKind(c.kind);
        EXPECT_EQ(state.form().reminderMinutes, c.reminder);
        EXPECT_EQ(state.form().repeatWeekly, c.repeat);
        EXPECT_EQ(state.showsRepeatDetails(), c.repeat);
    }
}

TEST(EventFormState, TheStartMovesTheEndAndTheDayDropsAnEarlierRepeatEnd)
{
    struct Case {
        QTime start, end, newStart, newEnd;
    };
    const std::vector<Case> cases{
        {QTime(9, 0), QTime(11, 0), QTime(14, 0), QTime(16, 0)},   // the length is kept
        {QTime(9, 0), QTime(9, 0), QTime(10, 0), QTime(11, 0)},    // no length becomes an hour
        {QTime(9, 0), QTime(10, 0), QTime(23, 30), QTime(23, 59)}, // never past the day
    };
    for (const Case& c : cases) {
        EventFormState state = opened();
        // The order matters: choosing a start also moves the end, so the end is set after it to
        // fix the length, and the second start is the one being tested.
        state.chooseStart(c.start);
        state.chooseEnd(c.end);
        state.chooseStart(c.newStart);
        EXPECT_EQ(state.form().end, c.newEnd) << c.newStart.toString().toStdString();
    }

    EventFormState state = opened();
    // A repeat end before the first day is refused and the earlier one stays in place.
    EXPECT_FALSE(state.chooseRepeatUntil(kMonday.addDays(-1)));
    EXPECT_EQ(state.form().repeatUntil, QDate(2025, 6, 30));
    EXPECT_TRUE(state.chooseRepeatUntil(std::nullopt));
    // With no repeat end set, the picker opens 13 weeks after the first day, which is again a
    // Monday.
    EXPECT_EQ(state.repeatEndPickerDay(), at(QDate(2025, 6, 9), 0)); // 91 days on
    EXPECT_TRUE(state.chooseRepeatUntil(QDate(2025, 4, 7)));
    // A repeat end on the first day itself is still valid. One day later it would lie before the
    // event, so it is dropped rather than moved along.
    state.chooseDay(QDate(2025, 4, 7));
    EXPECT_EQ(state.form().repeatUntil, QDate(2025, 4, 7));
    state.chooseDay(QDate(2025, 4, 8));
    EXPECT_EQ(state.form().repeatUntil, std::nullopt);
}

TEST(EventFormState, SkippedDaysAreOnTheWeekdayInOrderAndRestorable)
{
    EventFormState state = opened();
    // The four refusals each break one rule: the weekday, the first day, the repeat end and no
    // duplicates. The day accepted afterwards meets all of them.
    EXPECT_FALSE(state.addSkippedDay(QDate(2025, 3, 25))); // a Tuesday
    EXPECT_FALSE(state.addSkippedDay(QDate(2025, 3, 3)));  // before the first day
    EXPECT_FALSE(state.addSkippedDay(QDate(2025, 7, 7)));  // after the repeat end
    EXPECT_FALSE(state.addSkippedDay(QDate(2025, 3, 24))); // skipped already
    EXPECT_TRUE(state.addSkippedDay(QDate(2025, 3, 17)));
    // The 17th was added after the 24th but is listed first: the shown days are sorted by date.
    EXPECT_EQ(state.shownSkippedDays(), (QList<QDate>{QDate(2025, 3, 17), QDate(2025, 3, 24)}));
    // The search starts from 5 March, but the event begins on the 10th, so that is the first day
    // that can be skipped.
    EXPECT_EQ(nextSkippableDay(state.form(), kNow.date()), kMonday);
    state.restoreSkippedDay(QDate(2025, 3, 24));
    EXPECT_EQ(state.shownSkippedDays(), QList<QDate>{QDate(2025, 3, 17)});
    state.chooseDay(QDate(2025, 3, 11)); // now a Tuesday: the Monday stays stored, unshown
    EXPECT_TRUE(state.shownSkippedDays().isEmpty());
    // Changing the weekday hides a skipped day without deleting it from the form. It is filtered
    // out when the event is saved, as the last test checks.
    EXPECT_EQ(state.form().skippedDays.size(), 1);
}

TEST(EventFormState, SkipOnlyIsOfferedForAWeeklyEventsDayNotSkippedYet)
{
    // No occurrence was opened here, so there is no day to offer, even though the event repeats
    // weekly.
    EXPECT_FALSE(opened().skipOnlyDay());
    EXPECT_EQ(opened(at(QDate(2025, 3, 17), 0)).skipOnlyDay(), at(QDate(2025, 3, 17), 0));
    EXPECT_FALSE(opened(at(QDate(2025, 3, 24), 0)).skipOnlyDay());

    const std::optional<PlannerEvent> skipping = opened(at(QDate(2025, 3, 17), 0)).eventSkippingOccurrence();
    ASSERT_TRUE(skipping);
    // The stored set keeps the order in which days were added, so the new day follows the older
    // one, unlike the sorted list the form shows.
    EXPECT_EQ(skipping->skippedDays.values(), (QList<QDate>{QDate(2025, 3, 24), QDate(2025, 3, 17)}));
    EXPECT_EQ(skipping->title, QStringLiteral("Analisi"));
    // Without a day to skip there is no event to write, so callers must check the result.
    EXPECT_FALSE(opened().eventSkippingOccurrence());
}

TEST(EventFormState, SaveNeedsATitleOrASubjectAndWritesTheFormsEvent)
{
    EventEditorOptions options;
    options.day = kMonday;
    options.time = QTime(9, 0);
    EventFormState state(options, kNow);
    // The texts are title, location and notes. A title of spaces counts as missing, and with no
    // subject to take its place the save is refused.
    EXPECT_FALSE(saveWith(state, {QStringLiteral("   "), {}, {}}));
    EXPECT_EQ(state.form().titleError, QStringLiteral("required"));
    // The return value tells whether there was an error to clear, so the second call gives false.
    EXPECT_TRUE(state.clearTitleError());
    EXPECT_FALSE(state.clearTitleError());

    // An unknown subject names nothing; a known one gives its name and clears the error.
    state.chooseSubject(QStringLiteral("gone"));
    EXPECT_FALSE(saveWith(state, {}));
    const QHash<QString, Subject> subjects{
        {QStringLiteral("s1"), Subject{QStringLiteral("s1"), QStringLiteral("Fisica"), 0, std::nullopt}}};
    // Choosing a subject clears the error at once, without looking the subject up: the known
    // subjects are handed over only when saving.
    state.chooseSubject(QStringLiteral("s1"));
    EXPECT_FALSE(state.form().titleError);
    // The form accepts an end before the start. The correction is made while saving: 9:00 to 8:00
    // is written as 9:00 to 10:00.
    state.chooseEnd(QTime(8, 0)); // before the start: saved an hour after it
    state.setRepeatWeekly(true);
    state.chooseRepeatUntil(QDate(2025, 4, 7));
    const std::optional<PlannerEvent> event =
        saveWith(state, {{}, QStringLiteral("  Aula 3 "), QStringLiteral(" \n ")}, subjects);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->id, QStringLiteral("new-id"));
    EXPECT_EQ(event->title, QStringLiteral("Fisica"));
    EXPECT_EQ(event->start, at(kMonday, 9));
    EXPECT_EQ(event->end, at(kMonday, 10));
    // The location is trimmed, and notes made up of whitespace are saved as none instead of as
    // blank text.
    EXPECT_EQ(event->location, QStringLiteral("Aula 3"));
    EXPECT_EQ(event->notes, std::nullopt);
    EXPECT_TRUE(event->repeatWeekly);
    EXPECT_EQ(event->repeatUntil, at(QDate(2025, 4, 7), 0));

    // An opened event keeps its id; an exam drops the repetition with its end and skipped days;
    // all day runs midnight to midnight.
    EventFormState edit = opened();
    edit.chooseDay(QDate(2025, 3, 11)); // the stored Monday skip is no longer on the weekday
    edit.setRepeatWeekly(true);
    std::optional<PlannerEvent> saved = saveWith(edit, {QStringLiteral("Analisi")});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, QStringLiteral("e1"));
    EXPECT_TRUE(saved->skippedDays.isEmpty());
    edit.chooseKind(CalendarEventKind::exam);
    // Repetition is switched on again after the kind became exam, so this checks that saving
    // itself drops it, whatever the form was last told.
    edit.setRepeatWeekly(true);
    edit.setAllDay(true);
    EXPECT_FALSE(edit.showsTimes());
    saved = saveWith(edit, {QStringLiteral("Analisi")});
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->repeatWeekly);
    EXPECT_EQ(saved->repeatUntil, std::nullopt);
    EXPECT_EQ(saved->start, at(QDate(2025, 3, 11), 0));
    // An all-day event on one day has the same midnight as start and end; the end is not the
    // following midnight.
    EXPECT_EQ(saved->end, at(QDate(2025, 3, 11), 0));
    // The exam default of 1440 does not replace the 15 minutes, because the reminder of an opened
    // event counts as chosen.
    EXPECT_EQ(saved->reminderMinutes, 15);
}

} // namespace
} // namespace brivane
