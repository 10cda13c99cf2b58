// The wanted notifications: reminder instants (these tests run in Europe/Rome, so a day can be
// 23 hours long), the horizon's open ends, the cap of 60 with the timer's always kept, the daily
// digests, and the scheduler provider that hands each list to the service in order.

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/focus/focus_timer_controller.h"
#include "app/focus/reminder_scheduler.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/planner/planner_repository.h"
#include "app/settings/notification_settings.h"
#include "app/settings/preference_store_provider.h"
#include "platform/plugins/dbus_notifications.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/fake_notification_server.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brivane {
namespace {

using testing::await;
using testing::drainEvents;
using testing::fireTimer;
using testing::spinUntil;

// Builds a local time, so the instant behind it depends on the zone of the process. That is why
// the tests that cross a clock change check the offsets first.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The texts are loaded on the first call and kept until the program ends, so the reference stays
// valid for each caller.
const std::unique_ptr<AppLocalizations>& english()
{
    static const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(QStringLiteral("en"));
    return texts;
}

// The title is derived from the id, which lets a test tell from the titles which items were kept.
// An all-day event ends at its own start, any other one an hour later. The reminder is in minutes
// before the start, and nullopt means none, which differs from 0, a reminder at the start itself.
PlannerEvent event(QString id, CalendarEventKind kind, QDateTime start, std::optional<int> reminder,
                   bool allDay = false)
{
    PlannerEvent e;
    e.id = id;
    e.title = QStringLiteral("Title ") + id;
    e.kind = kind;
    e.start = start;
    e.end = allDay ? start : start.addSecs(3600);
    e.allDay = allDay;
    e.reminderMinutes = reminder;
    return e;
}

PlannerTask task(QString id, std::optional<QDateTime> due, std::optional<int> reminder, bool hasTime = true)
{
    PlannerTask t;
    t.id = id;
    t.title = QStringLiteral("Task ") + id;
    t.dueAt = due;
    t.dueHasTime = hasTime;
    t.reminderMinutes = reminder;
    return t;
}

// An idle timer adds no notifications of its own, so a test that passes this state sees only the
// reminders of events and tasks.
FocusTimerState idle()
{
    return idleFocusState(FocusSettings{});
}

// ICU puts a narrow no-break space before "AM"; the texts below are written with a plain one.
QString plain(QString text)
{
    return text.replace(QChar(0x202F), QLatin1Char(' '));
}

// Keeps the order of the list, so comparing titles checks the sorting as well as the selection.
QStringList titles(const QList<ScheduledNotification>& list)
{
    QStringList result;
    for (const ScheduledNotification& n : list)
        result << n.title;
    return result;
}

TEST(ReminderTime, WholeDaysKeepTheClockTimeAndUntimedItemsStartAtNine)
{
    // The two offsets differ only in a zone that changes its clock during the year, so a run in
    // UTC stops here with a hint.
    ASSERT_NE(at(2025, 1, 15).offsetFromUtc(), at(2025, 7, 15).offsetFromUtc()) << "run with TZ=Europe/Rome";
    // Whole days are taken off the date and the rest off the time. 1470 minutes is one day and 30
    // minutes, so 5 March 10:00 becomes 4 March 10:00 and then 9:30. An all-day item counts from
    // 9:00 on its day: 10080 minutes is seven days, which leads from 5 March to 26 February at
    // 9:00.
    const struct {
        const char* name;
        QDateTime start;
        int minutes;
        bool allDay;
        QDateTime expected;
    } cases[] = {
        {"30 minutes", at(2025, 3, 5, 10), 30, false, at(2025, 3, 5, 9, 30)},
        {"a day across the spring change", at(2025, 3, 31, 10), 1440, false, at(2025, 3, 30, 10)},
        {"a day across the autumn change", at(2025, 10, 27, 10), 1440, false, at(2025, 10, 26, 10)},
        {"a day and a half hour", at(2025, 3, 5, 10), 1470, false, at(2025, 3, 4, 9, 30)},
        {"all day, at once", at(2025, 3, 5), 0, true, at(2025, 3, 5, 9)},
        {"all day, a day before", at(2025, 3, 5), 1440, true, at(2025, 3, 4, 9)},
        {"all day, a week before", at(2025, 3, 5), 10080, true, at(2025, 2, 26, 9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reminderTimeFor(c.start, c.minutes, c.allDay), c.expected) << c.name;
}

TEST(ItemReminders, OnlyTimesStrictlyInsideTheHorizonAreKept)
{
    const QDateTime now = at(2025, 3, 5, 9, 30);
    const QDateTime horizon = now.addSecs(kReminderHorizon.count());
    // Each 10-minute reminder falls on a limit or one minute inside it. 600 seconds ahead rings
    // exactly now and is dropped, while 660 rings a minute later and is kept. At the far end,
    // horizon plus 600 rings on the horizon and is dropped, while plus 540 rings a minute before
    // it and is kept.
    const std::vector<PlannerEvent> events{
        event(QStringLiteral("now"), CalendarEventKind::exam, now.addSecs(600), 10),
        event(QStringLiteral("inside"), CalendarEventKind::exam, now.addSecs(660), 10),
        event(QStringLiteral("horizon"), CalendarEventKind::exam, horizon.addSecs(600), 10),
        event(QStringLiteral("before"), CalendarEventKind::exam, horizon.addSecs(540), 10),
        event(QStringLiteral("none"), CalendarEventKind::exam, now.addSecs(3600), std::nullopt),
    };
    const auto list = scheduleItemReminders(events, *english(), now, FocusSettings{}, {}, idle());
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("Title inside"), QStringLiteral("Title before")}));
}

TEST(ItemReminders, AWeeklyEventGivesOneIdPerOccurrence)
{
    // The horizon lies 21 days on, at 26 March 8:00. The fourth reminder would ring an hour and a
    // half after that, so three occurrences remain.
    const QDateTime now = at(2025, 3, 5, 8);
    PlannerEvent weekly = event(QStringLiteral("w"), CalendarEventKind::lecture, at(2025, 3, 5, 10), 30);
    weekly.repeatWeekly = true;
    const auto list = scheduleItemReminders({weekly}, *english(), now, FocusSettings{}, {}, idle());
    // 5, 12 and 19 March; 26 March's reminder at 09:30 is past the horizon at 08:00.
    ASSERT_EQ(list.size(), 3);
    QSet<int> ids;
    for (const ScheduledNotification& n : list) {
        ids.insert(n.id);
        EXPECT_EQ(n.time.time(), QTime(9, 30));
        EXPECT_EQ(n.payload, QStringLiteral("/planner"));
        EXPECT_EQ(n.channel, NotificationChannel::reminders);
    }
    EXPECT_EQ(ids.size(), 3);
    // The key holds the start of the occurrence, 10:00, and not the reminder time, 9:30. Each week
    // thus gets its own id, and the id does not depend on how early the reminder rings. A task's
    // key has no time in it, as the next test shows.
    EXPECT_EQ(list[0].id,
              notificationIdForPayload(QStringLiteral("event:w:%1").arg(at(2025, 3, 5, 10).toMSecsSinceEpoch())));
    // No location: the kind and the date only.
    EXPECT_EQ(plain(list[0].body), QStringLiteral("Lecture · Today, 10:00 AM"));
}

TEST(ItemReminders, BodiesOfEventsAndTasks)
{
    const QDateTime now = at(2025, 3, 5, 8);
    PlannerEvent located = event(QStringLiteral("l"), CalendarEventKind::exam, at(2025, 3, 10, 9), 60);
    located.location = QStringLiteral("Room 4");
    // An all-day event with an empty location: the body must show neither a clock time nor a
    // separator with nothing after it.
    PlannerEvent empty = event(QStringLiteral("e"), CalendarEventKind::other, at(2025, 3, 11), 0, true);
    empty.location = QString();
    PlannerTask done = task(QStringLiteral("done"), at(2025, 3, 6, 14), 1440);
    done.done = true;
    // Only the first of these can ring: the others are finished, have no due date or have no
    // reminder.
    const std::vector<PlannerTask> tasks{
        task(QStringLiteral("tomorrow"), at(2025, 3, 6, 14), 1440),
        done,
        task(QStringLiteral("undated"), std::nullopt, 1440),
        task(QStringLiteral("silent"), at(2025, 3, 6, 14), std::nullopt),
    };
    const auto list = scheduleItemReminders({located, empty}, *english(), now, FocusSettings{}, tasks, idle());
    // Events and tasks are merged by the time they ring and not by kind: 5 March 14:00, then 10
    // March 8:00, then 11 March 9:00.
    ASSERT_EQ(titles(list),
              (QStringList{QStringLiteral("Task tomorrow"), QStringLiteral("Title l"), QStringLiteral("Title e")}));
    EXPECT_EQ(list[0].time, at(2025, 3, 5, 14));
    // The reminder rings a full day early, on 5 March at 14:00, and seen from there the due date
    // is tomorrow.
    EXPECT_EQ(plain(list[0].body), QStringLiteral("Due: Tomorrow, 2:00 PM"));
    EXPECT_EQ(list[0].id, notificationIdForPayload(QStringLiteral("task:tomorrow")));
    // Today is meant from the moment of ringing, not from the moment of scheduling. The list is
    // made on 5 March, but this text is read on 10 March, the day of the exam.
    EXPECT_EQ(plain(list[1].body), QStringLiteral("Exam · Today, 9:00 AM · Room 4"));
    EXPECT_EQ(plain(list[2].body), QStringLiteral("Other · Today"));
}

TEST(ItemReminders, TheTimersNotificationsSurviveTheCapAndTheEarliestOthersFillIt)
{
    const QDateTime now = at(2025, 3, 5, 8);
    std::vector<PlannerTask> tasks;
    // Listed latest first, so the cut has to sort before it keeps.
    for (int i = 70; i >= 1; --i)
        tasks.push_back(task(QString::number(i), now.addSecs(i * 3600), 0));
    FocusSettings settings;
    // A running phase adds two notifications, its end and the end of the break after it. They take
    // two of the 60 places, which leaves 58 for the 70 tasks, so Task 58 is the last one kept.
    const FocusTimerState running = startFocus(idleFocusState(settings, 3), now);
    const auto list = scheduleItemReminders({}, *english(), now, settings, tasks, running);
    ASSERT_EQ(list.size(), kMaxScheduledReminders);
    EXPECT_EQ(list[0].id, notificationIdForPayload(QStringLiteral("focus:end")));
    EXPECT_EQ(list[1].id, notificationIdForPayload(QStringLiteral("focus:break")));
    EXPECT_EQ(list[2].title, QStringLiteral("Task 1"));
    EXPECT_EQ(list.last().title, QStringLiteral("Task 58"));
    // The timer's two stand in front as a block of their own, so the check for ascending times
    // starts at the third entry.
    EXPECT_TRUE(
        std::is_sorted(list.begin() + 2, list.end(), [](const auto& a, const auto& b) { return a.time < b.time; }));
}

// Tasks due every ten minutes from ten minutes after now, reminding at their due time: `count`
// of them fill all but the last places of the cut.
std::vector<PlannerTask> fillers(const QDateTime& now, int count)
{
    std::vector<PlannerTask> tasks;
    // Counting from 1 keeps the first filler after now. One at now itself would be dropped and
    // leave a place free in the cut.
    for (int i = 1; i <= count; ++i)
        tasks.push_back(task(QStringLiteral("filler %1").arg(i), now.addSecs(i * 600), 0));
    return tasks;
}

TEST(ItemReminders, TheCutFollowsTheInstantsWhereTheClockGoesBack)
{
    // 26 October 2025: 03:00 summer time becomes 02:00 again. A task due at 03:30 with a reminder
    // two hours before rings at 00:30 UTC, after one due at 01:50 summer time (23:50 UTC) although
    // its clock time, 01:30, is earlier.
    const QDateTime now = at(2025, 10, 25, 12);
    const QDateTime summerDue = at(2025, 10, 26, 1, 50);
    const QDateTime winterDue = at(2025, 10, 26, 3, 30);
    ASSERT_EQ(summerDue.offsetFromUtc(), 7200) << "run with TZ=Europe/Rome";
    ASSERT_EQ(winterDue.offsetFromUtc(), 3600);
    // 59 fillers end 590 minutes after noon, at 21:50, before either of the two tasks under test.
    // One place is left for them to compete for.
    std::vector<PlannerTask> tasks = fillers(now, kMaxScheduledReminders - 1);
    // The later task is put in first, so keeping the order of the input would give the wrong one
    // the last place.
    tasks.push_back(task(QStringLiteral("winter"), winterDue, 120));
    tasks.push_back(task(QStringLiteral("summer"), summerDue, 0));
    const auto list = scheduleItemReminders({}, *english(), now, FocusSettings{}, tasks, idle());
    ASSERT_EQ(list.size(), kMaxScheduledReminders);
    EXPECT_EQ(list.last().title, QStringLiteral("Task summer"));
    // Comparing milliseconds since the epoch pins the instant itself. A clock time alone would be
    // ambiguous in the hour that occurs twice.
    EXPECT_EQ(list.last().time.toMSecsSinceEpoch(),
              QDateTime(QDate(2025, 10, 25), QTime(23, 50), Qt::UTC).toMSecsSinceEpoch());

    // With room for both, the winter one follows.
    tasks.erase(tasks.begin());
    // Without the first filler, 58 are left, and the two tasks bring the list to exactly 60. The
    // order of the last two now shows as well: 23:50 UTC before 00:30 UTC.
    const auto both = scheduleItemReminders({}, *english(), now, FocusSettings{}, tasks, idle());
    ASSERT_EQ(both.size(), kMaxScheduledReminders);
    EXPECT_EQ(both.last().title, QStringLiteral("Task winter"));
    EXPECT_EQ(both.last().time.toMSecsSinceEpoch(),
              QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch());
}

TEST(ItemReminders, ATieAtTheCutKeepsEventsBeforeTasks)
{
    const QDateTime now = at(2025, 3, 5, 8);
    const QDateTime last = now.addDays(2);
    // The tied task stands before the fillers, so its place among the tasks cannot be what costs
    // it the last slot. Both tied items ring two days on, long after filler 59 at 590 minutes.
    std::vector<PlannerTask> tasks{task(QStringLiteral("tied"), last, 0)};
    const std::vector<PlannerTask> rest = fillers(now, kMaxScheduledReminders - 1);
    tasks.insert(tasks.end(), rest.begin(), rest.end());
    const std::vector<PlannerEvent> events{event(QStringLiteral("tied"), CalendarEventKind::exam, last, 0)};
    const auto list = scheduleItemReminders(events, *english(), now, FocusSettings{}, tasks, idle());
    ASSERT_EQ(list.size(), kMaxScheduledReminders);
    EXPECT_EQ(list.last().title, QStringLiteral("Title tied"));
    EXPECT_EQ(list[list.size() - 2].title, QStringLiteral("Task filler 59"));
}

TEST(FocusNotifications, TheRunningPhaseAndTheBreakAfterIt)
{
    const QDateTime now = at(2025, 3, 5, 8);
    const FocusSettings settings; // 25, 5, 15, 4 cycles
    // A sound other than the default value, so the check further down proves that the argument is
    // passed on to the notification.
    const std::optional<AlarmSound> sound = AlarmSound{AlarmSoundKind::none};

    // A count of 3 with four cycles leads to the long break: 25 + 15 puts its end 40 minutes from
    // now. The count of 0 below leads to the short one, 25 + 5 = 30 minutes.
    const auto third =
        scheduleFocusNotifications(startFocus(idleFocusState(settings, 3), now), settings, *english(), sound);
    ASSERT_EQ(third.size(), 2);
    EXPECT_EQ(third[0].title, QStringLiteral("Study time is over"));
    EXPECT_EQ(third[0].body, QStringLiteral("Well done! Now take a break."));
    EXPECT_EQ(third[0].time, now.addSecs(25 * 60));
    EXPECT_EQ(third[0].channel, NotificationChannel::focusTimer);
    EXPECT_EQ(third[0].payload, QStringLiteral("/focus"));
    EXPECT_EQ(third[0].sound, sound);
    EXPECT_EQ(third[1].title, QStringLiteral("Break is over"));
    EXPECT_EQ(third[1].body, QStringLiteral("Ready for another study session?"));
    EXPECT_EQ(third[1].time, now.addSecs(40 * 60)); // the long break

    const auto first =
        scheduleFocusNotifications(startFocus(idleFocusState(settings, 0), now), settings, *english(), sound);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1].time, now.addSecs(30 * 60));

    const FocusTimerState running = startFocus(idleFocusState(settings), now);
    // Only a running timer has an end that can be foretold, so a paused one and an idle one give
    // an empty list.
    EXPECT_TRUE(scheduleFocusNotifications(pauseFocus(running, now), settings, *english(), sound).isEmpty());
    EXPECT_TRUE(scheduleFocusNotifications(idleFocusState(settings), settings, *english(), sound).isEmpty());

    // During a break only its own end is announced. No study phase is planned after it, so there
    // is no second entry.
    FocusTimerState onBreak = running;
    onBreak.phase = FocusPhase::shortBreak;
    const auto breakOnly = scheduleFocusNotifications(onBreak, settings, *english(), sound);
    ASSERT_EQ(breakOnly.size(), 1);
    EXPECT_EQ(breakOnly[0].id, notificationIdForPayload(QStringLiteral("focus:break")));
}

// Puts the two switches side by side, morning first. The scheduler takes the evening one first and
// the morning one fourth, and since both are bool, a mix-up there would compile without complaint.
QList<ScheduledNotification> digests(bool morning, bool evening, const std::vector<PlannerEvent>& events,
                                     const QDateTime& now, const std::vector<PlannerTask>& tasks = {})
{
    return scheduleDailyDigests(evening, events, *english(), morning, now, tasks);
}

TEST(DailyDigests, SwitchesAndCutOffTimes)
{
    // An overdue task gives every one of the 7 mornings a line.
    const std::vector<PlannerTask> overdue{task(QStringLiteral("old"), at(2025, 3, 6, 12), std::nullopt)};
    // One minute before the morning digest at 7:30, so today still counts and the seven mornings
    // run from 7 to 13 March. At 7:30 sharp today's is no longer ahead, and six remain, the first
    // on 8 March.
    const QDateTime early = at(2025, 3, 7, 7, 29);
    EXPECT_TRUE(digests(false, false, {}, early, overdue).isEmpty());

    const auto mornings = digests(true, false, {}, early, overdue);
    ASSERT_EQ(mornings.size(), 7);
    // The date in the key has no leading zeros. Morning and evening use different prefixes, so the
    // two digests of one day do not share a key.
    EXPECT_EQ(mornings[0].id, notificationIdForPayload(QStringLiteral("auto:morning:2025-3-7")));
    EXPECT_EQ(mornings[0].time, at(2025, 3, 7, 7, 30));
    EXPECT_EQ(mornings[0].title, QStringLiteral("Your day"));
    EXPECT_EQ(mornings[0].body, QStringLiteral("1 overdue task"));
    EXPECT_EQ(mornings[6].time, at(2025, 3, 13, 7, 30));

    const auto late = digests(true, false, {}, at(2025, 3, 7, 7, 30), overdue);
    ASSERT_EQ(late.size(), 6);
    EXPECT_EQ(late[0].time, at(2025, 3, 8, 7, 30));

    const std::vector<PlannerTask> tomorrow{task(QStringLiteral("t"), at(2025, 3, 8, 12), std::nullopt)};
    // The task is due on 8 March alone, so only the evening of the 7th has something to say, and
    // evenings without content are not scheduled. The limit works as in the morning: 17:59 is in
    // time, 18:00 is too late.
    const auto evenings = digests(false, true, {}, at(2025, 3, 7, 17, 59), tomorrow);
    ASSERT_EQ(evenings.size(), 1);
    EXPECT_EQ(evenings[0].id, notificationIdForPayload(QStringLiteral("auto:evening:2025-3-7")));
    EXPECT_EQ(evenings[0].time, at(2025, 3, 7, 18));
    EXPECT_EQ(evenings[0].title, QStringLiteral("Due tomorrow"));
    EXPECT_TRUE(digests(false, true, {}, at(2025, 3, 7, 18), tomorrow).isEmpty());
}

TEST(DailyDigests, TheLinesOfAMorning)
{
    const QDateTime now = at(2025, 3, 7, 6);
    // The count of classes leaves out the all-day lecture, and the first class is found by time:
    // 8:15 wins although 10:00 is listed before it. Of the two exams only the nearer one is named.
    const std::vector<PlannerEvent> events{
        event(QStringLiteral("a"), CalendarEventKind::lecture, at(2025, 3, 7, 10), std::nullopt),
        event(QStringLiteral("b"), CalendarEventKind::lecture, at(2025, 3, 7, 8, 15), std::nullopt),
        event(QStringLiteral("c"), CalendarEventKind::lecture, at(2025, 3, 7), std::nullopt, true),
        event(QStringLiteral("d"), CalendarEventKind::deadline, at(2025, 3, 7, 12), std::nullopt),
        event(QStringLiteral("e"), CalendarEventKind::exam, at(2025, 3, 10, 9), std::nullopt),
        event(QStringLiteral("f"), CalendarEventKind::exam, at(2025, 3, 12, 9), std::nullopt),
    };
    // Due on the same day as the open task but finished, so the line must still say one task and
    // not two.
    PlannerTask finished = task(QStringLiteral("x"), at(2025, 3, 7, 9), std::nullopt);
    finished.done = true;
    const std::vector<PlannerTask> tasks{task(QStringLiteral("due"), at(2025, 3, 7, 9), std::nullopt), finished};
    const auto list = digests(true, false, events, now, tasks);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(plain(list[0].body),
              QStringLiteral("Deadline today: Title d · 2 classes, the first at 8:15 AM · 1 task due · "
                             "Exam in 3 days: Title e"));
    // The next morning the open task is overdue and the exam two days on.
    EXPECT_EQ(list[1].body, QStringLiteral("1 overdue task · Exam in 2 days: Title e"));
}

TEST(DailyDigests, AnEveningShowsThreeItemsAndCountsTheRest)
{
    const QDateTime now = at(2025, 3, 7, 12);
    // Items with a reminder of their own are left out, here the first exam and the last task, and
    // so is the lecture. Five remain: exam x, deadline y and tasks 1 to 3. Three are written out,
    // and the other two become +2.
    const std::vector<PlannerEvent> events{
        event(QStringLiteral("own"), CalendarEventKind::exam, at(2025, 3, 8, 9), 60),
        event(QStringLiteral("x"), CalendarEventKind::exam, at(2025, 3, 8, 9), std::nullopt),
        event(QStringLiteral("y"), CalendarEventKind::deadline, at(2025, 3, 8, 23), std::nullopt),
        event(QStringLiteral("class"), CalendarEventKind::lecture, at(2025, 3, 8, 10), std::nullopt),
    };
    const std::vector<PlannerTask> tasks{
        task(QStringLiteral("1"), at(2025, 3, 8, 12), std::nullopt),
        task(QStringLiteral("2"), at(2025, 3, 8), std::nullopt, false),
        task(QStringLiteral("3"), at(2025, 3, 8, 16), std::nullopt),
        task(QStringLiteral("reminded"), at(2025, 3, 8, 16), 30),
    };
    const auto list = digests(false, true, events, now, tasks);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(plain(list[0].body), QStringLiteral("Exam: Title x · Deadline: Title y · Task 1 · +2"));
    // The items are the language's own: French sets a space before the colon.
    const auto french = scheduleDailyDigests(true, events, *lookupAppTexts(QStringLiteral("fr")), false, now, tasks);
    ASSERT_FALSE(french.isEmpty());
    EXPECT_TRUE(plain(french[0].body).contains(QStringLiteral(" : Title x"))) << plain(french[0].body).toStdString();
    EXPECT_TRUE(plain(french[0].body).endsWith(QStringLiteral(" · +2")));
}

// The scheduler provider over a service that records what it is given.
class RecordingService final : public NotificationService {
public:
    QCoro::Task<> replaceScheduledNotifications(QList<ScheduledNotification> wanted,
                                                QMap<NotificationChannel, QString> channelNames,
                                                QString stopLabel) override
    {
        // The list is recorded before the failure is raised, so a refused call still shows up in
        // `calls`. The exception travels in the task and reaches whoever awaits it.
        calls << wanted;
        names = channelNames;
        stop = stopLabel;
        if (fail)
            throw std::runtime_error("platform refused");
        co_return;
    }
    QCoro::Task<bool> requestNotificationPermission() override { co_return true; }
    Stream<QString> taps() const override { return SilentNotificationService().taps(); }
    QCoro::Task<std::optional<QString>> launchRoute() const override { co_return std::nullopt; }

    QList<QList<ScheduledNotification>> calls;
    QMap<NotificationChannel, QString> names;
    QString stop;
    bool fail = false;
};

using testing::MemoryPreferences;

class SchedulerTest : public testing::DatabaseTest {
protected:
    void TearDown() override
    {
        // The order matters: the subscription ends first, then the container with its providers
        // goes, and only then does the base class clean up the database that those providers use.
        subscription = ProviderSubscription();
        container.reset();
        DatabaseTest::TearDown();
    }
    void open(std::shared_ptr<NotificationService> service, std::vector<Override> more = {})
    {
        // `extra` is read at this point, so a test fills it before calling open(). Overrides
        // passed by the test are added after the common ones.
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            notificationServiceProvider.overrideWithValue(std::move(service)),
            extraScheduledNotificationsProvider.overrideWithValue(extra),
        };
        for (Override& o : more)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The callback is empty because the result shows in the service and not in the provider's
        // value. Listening is what sets the scheduler to work.
        subscription = container->listen(notificationSchedulerProvider, [](const auto&, const auto&) {});
    }
    std::shared_ptr<PlannerRepository> planner() { return container->read(plannerRepositoryProvider); }
    // Waits for every replace queued so far.
    void settleQueue()
    {
        // The queue runs one task at a time in order, so once this empty one has finished, those
        // added before it have finished too. Work that is queued later is not covered.
        await(container->read(serialTaskQueueProvider)->add([]() -> QCoro::Task<> { co_return; }));
    }

    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    QList<ScheduledNotification> extra;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
};

TEST_F(SchedulerTest, EachChangeReplacesTheWholeListInOrderAndAFailureDoesNotStopTheQueue)
{
    const QDateTime now = QDateTime::currentDateTime();
    ScheduledNotification review;
    review.id = notificationIdForPayload(QStringLiteral("review:x"));
    review.time = now.addDays(2);
    review.title = QStringLiteral("Review");
    extra = {review};
    auto service = std::make_shared<RecordingService>();
    // Each replace in this test throws after being recorded, so every further call that arrives is
    // proof that the queue went on after a failure.
    service->fail = true;
    // With both digests off, the list holds nothing but the extra item, which makes the exact
    // comparison possible.
    open(service, {morningSummaryProvider.overrideWithState(false), eveningDeadlinesProvider.overrideWithState(false)});
    ASSERT_TRUE(spinUntil([&] { return !service->calls.isEmpty(); }));
    EXPECT_EQ(service->calls.last(), QList<ScheduledNotification>{review});
    EXPECT_EQ(service->names.value(NotificationChannel::reminders), QStringLiteral("Reminders"));
    EXPECT_EQ(service->names.value(NotificationChannel::focusTimer), QStringLiteral("Study timer"));
    EXPECT_EQ(service->stop, QStringLiteral("Stop"));

    const qsizetype before = service->calls.size();
    // Due in 7200 seconds with a reminder of 30 minutes, it rings after 5400, well before the
    // review in two days, and so it comes first in the new list.
    await(planner()->saveTask(task(QStringLiteral("soon"), now.addSecs(7200), 30)));
    ASSERT_TRUE(spinUntil([&] { return service->calls.size() > before; }));
    // Waits for the full list and not just for the next call, since a call in between may still
    // carry the old content.
    ASSERT_TRUE(spinUntil([&] { return service->calls.last().size() == 2; }));
    EXPECT_EQ(service->calls.last()[0].title, QStringLiteral("Task soon"));
    EXPECT_EQ(service->calls.last()[1], review);

    container->readNotifier(notificationsEnabledProvider)->setEnabled(false);
    // Switching off sends an empty list instead of sending nothing, and the extra item goes as
    // well. The service needs that call in order to cancel what is pending.
    ASSERT_TRUE(spinUntil([&] { return service->calls.last().isEmpty(); }));
}

TEST_F(SchedulerTest, NothingIsQueuedUntilTheDigestSwitchesAreRead)
{
    auto service = std::make_shared<RecordingService>();
    // An empty state stands for a switch that has not been read yet, which is different from one
    // that is off.
    open(service, {morningSummaryProvider.overrideWithState(std::nullopt)});
    // Once the tasks are loaded, they can no longer be the reason for the silence. The missing
    // calls are then down to the unread switch.
    ASSERT_TRUE(spinUntil([&] { return container->read(plannerTasksProvider).hasValue(); }));
    drainEvents();
    EXPECT_TRUE(service->calls.isEmpty());
    // Even the value false is enough to start the first replace: what counts is that the switch is
    // known.
    await(container->readNotifier(morningSummaryProvider)->setDailySummary(false));
    ASSERT_TRUE(spinUntil([&] { return !service->calls.isEmpty(); }));
}

// On the desktop plug-in and a notification server on a private bus: the end of a running
// focus phase arrives with its texts, its tap opens the timer, and switching off cancels it.
TEST_F(SchedulerTest, APhaseEndReachesTheDesktopAndSwitchingOffCancelsIt)
{
    testing::PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "dbus-daemon did not start";
    testing::FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    ASSERT_TRUE(server.registered());
    // The clock callback holds a reference to this variable, so it must outlive the plug-in's use
    // of the clock.
    qint64 ahead = 0;
    auto plugin =
        std::make_shared<DBusLocalNotifications>([&bus] { return bus.connect(QStringLiteral("app")); },
                                                 [&ahead] { return QDateTime::currentDateTime().addSecs(ahead); });
    auto service = std::make_shared<PlatformNotificationService>(plugin, std::make_shared<AlarmSoundRegistry>());
    await(service->start());
    QList<QString> taps;
    StreamSubscription tapping = service->taps().listen([&taps](const QString& route) { taps << route; });
    open(service, {morningSummaryProvider.overrideWithState(false), eveningDeadlinesProvider.overrideWithState(false)});

    ASSERT_TRUE(spinUntil([&] {
        return container->read(plannerEventsProvider).hasValue() && container->read(plannerTasksProvider).hasValue();
    }));
    const QDateTime now = QDateTime::currentDateTime();
    FocusTimerState running = startFocus(idleFocusState(FocusSettings{}), now);
    // Two seconds ahead is late enough for the end to be scheduled as pending, and early enough
    // for a shift of the clock by three seconds to make it due. The end of the break lies minutes
    // further on and stays pending.
    running.endsAt = now.addSecs(2);
    await(container->readNotifier(focusTimerProvider)->commitFocusTimerState(running));
    const int endId = notificationIdForPayload(QStringLiteral("focus:end"));
    // The commit leads to a replace through the queue. Without this wait the pending ids could
    // still be those from before the phase started.
    settleQueue();
    ASSERT_TRUE(await(plugin->pendingIds()).contains(endId));

    ahead = 3;
    ASSERT_TRUE(fireTimer(plugin->dueTimer()));
    ASSERT_TRUE(spinUntil([&] { return !server.calls().isEmpty(); }));
    EXPECT_EQ(server.calls()[0].summary, u"Study time is over");
    EXPECT_EQ(server.calls()[0].body, u"Well done! Now take a break.");
    server.invokeAction(server.calls()[0].serverId, QStringLiteral("default"));
    ASSERT_TRUE(spinUntil([&] { return !taps.isEmpty(); }));
    EXPECT_EQ(taps, QList<QString>{QStringLiteral("/focus")});

    // The break after it is still pending until the switch goes off.
    ASSERT_FALSE(await(plugin->pendingIds()).isEmpty());
    container->readNotifier(notificationsEnabledProvider)->setEnabled(false);
    settleQueue();
    EXPECT_TRUE(await(plugin->pendingIds()).isEmpty());
    // Ends the providers here and not in TearDown, which runs after this function's locals are
    // gone. The container holds the service, and the plug-in behind it uses the local bus and
    // clock offset.
    subscription = ProviderSubscription();
    container.reset();
    drainEvents();
}

} // namespace
} // namespace brivane
