/*
 * Works out the complete list of notifications that should be pending and queues its hand-over to
 * the notification service. The provider at the end watches the planner, the settings and the
 * focus timer, and builds the whole list anew on a change. Focus-phase notifications take their
 * places first; digests and item reminders then compete by time for the room that is left. Ids
 * come from text keys, so an item that is listed again replaces its own pending notification. The
 * scheduling functions keep no state and get the time as an argument.
 */
#include "app/focus/reminder_scheduler.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/date_words.h"
#include "app/base/text_helpers.h"
#include "app/focus/focus_timer_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/planner/event_kind_label.h"
#include "app/planner/planner_repository.h"
#include "app/settings/notification_settings.h"
#include "platform/async/task_chain.h"

#include <QStringList>

#include <algorithm>
#include <queue>

namespace brivane {

namespace {

const QString kPlannerRoute = QStringLiteral("/planner");
const QString kFocusRoute = QStringLiteral("/focus");

// Takes the date as `at` states it and reads it as a local day.
QDateTime localMidnight(const QDateTime& at)
{
    return QDateTime(at.date(), QTime(0, 0));
}

// Part of the digest keys, without leading zeros: 9 March 2025 gives "2025-3-9". Another format
// would change the ids of the digests.
QString dateText(QDate day)
{
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

ScheduledNotification reminder(const QString& key, const QDateTime& time, QString title, QString body)
{
    ScheduledNotification n;
    n.id = notificationIdForPayload(key);
    n.time = time;
    n.title = std::move(title);
    n.body = std::move(body);
    n.channel = NotificationChannel::reminders;
    n.payload = kPlannerRoute;
    return n;
}

bool isExamOrDeadline(CalendarEventKind kind)
{
    return kind == CalendarEventKind::exam || kind == CalendarEventKind::deadline;
}

// A reminder's instant in two steps: the whole days moved on the wall clock, then the rest taken
// off the instant. Each local-time conversion reads the system's zone again, so the list computes
// the instant from the first step alone and builds the final date-time only for what it keeps.
struct ReminderStep {
    QDateTime dayMoved;
    qint64 restSeconds = 0;

    QDateTime time() const { return dayMoved.addSecs(-restSeconds); }
};

// The parts of a reminder before any time-zone work, shared by the exact and the rough calculation
// so that both start from the same numbers.
struct ReminderSplit {
    QDate day;
    QTime clock;
    int days = 0;
    int restMinutes = 0;
};

// Splits the lead time into whole days and a rest of 0 to 1439 minutes: 1500 minutes give 1 day
// and 60 minutes. An all-day item counts from 9:00, whatever time its start carries, so the same
// 1500 minutes lead to 8:00 on the day before.
ReminderSplit reminderSplitFor(const QDateTime& start, int minutes, bool allDay)
{
    const int days = minutes / 1440;
    int rest = minutes % 1440;
    if (rest < 0)
        rest += 1440;
    return {start.date(), allDay ? QTime(9, 0) : start.time(), days, rest};
}

ReminderStep reminderStepFor(const QDateTime& start, int minutes, bool allDay)
{
    const ReminderSplit split = reminderSplitFor(start, minutes, allDay);
    // Moving whole days on the wall clock keeps the hour across a clock change: a reminder 1440
    // minutes before a 10:00 start falls at 10:00 on the day before, even if that day had 23 or 25
    // hours.
    const QDateTime base = allDay ? QDateTime(split.day, split.clock) : start;
    return {addDaysKeepingTime(base, -split.days), qint64(split.restMinutes) * 60};
}

// Any local time lies less than a day from its instant read as UTC: offsets stay within -12 and
// +14 hours, and a skipped hour moves a time by its length only.
constexpr qint64 kLocalSpreadMs = 24 * 3600 * 1000;

// A reminder's wall-clock time read as if it were UTC, without asking the system's zone: within
// kLocalSpreadMs of its instant. None for an invalid start, whose instant has to be asked for.
std::optional<qint64> roughInstant(const QDateTime& start, int minutes, bool allDay)
{
    if (!start.isValid())
        return std::nullopt;
    const ReminderSplit split = reminderSplitFor(start, minutes, allDay);
    const QTime clock = split.clock;
    // Julian day 2440588 is 1 January 1970, where instants count from.
    constexpr qint64 kEpochJulianDay = 2440588;
    // For a timed start on 2 January 1970 at 10:00 and 1500 minutes, the day part is 1 - 1 = 0 and
    // the clock part (600 - 60) * 60 * 1000 = 32400000 ms, which is 9:00 on 1 January.
    // Milliseconds of the start are dropped, which the spread easily covers.
    return (split.day.toJulianDay() - kEpochJulianDay - split.days) * qint64(86400000) +
        ((clock.hour() * 60 + clock.minute() - split.restMinutes) * 60 + clock.second()) * qint64(1000);
}

// One reminder before its text is written. The candidates are ordered by their rough instants,
// and the exact instant, which costs two conversions through the system's zone, is asked for only
// while a candidate can still be among those kept.
struct Candidate {
    // Sorting key of the planner candidates; digests leave it at 0 and are never sorted by it.
    qint64 rough = 0;
    std::optional<ReminderStep> step;
    // The exact instant in milliseconds. For a planner candidate it means something only once
    // resolve() has run; a digest gets it directly.
    qint64 at = 0;
    // Points into the occurrences or the task list, which have to outlive the candidate. Of the
    // three pointers occurrence, task and ready, exactly one is set.
    const QDateTime* start = nullptr;
    int minutes = 0;
    bool allDay = false;
    const EventOccurrence* occurrence = nullptr;
    const PlannerTask* task = nullptr;
    const ScheduledNotification* ready = nullptr;

    void resolve()
    {
        step = reminderStepFor(*start, minutes, allDay);
        // The same instant as step->time(), but by plain subtraction, which spares building
        // another local date-time.
        at = step->dayMoved.toMSecsSinceEpoch() - step->restSeconds * 1000;
    }
};

} // namespace

QDateTime reminderTimeFor(const QDateTime& start, int minutes, bool allDay)
{
    return reminderStepFor(start, minutes, allDay).time();
}

ScheduledNotification focusPhaseNotification(FocusPhaseEnd which, const QDateTime& time, const AppLocalizations& texts,
                                             const std::optional<AlarmSound>& sound)
{
    const bool focusEnd = which == FocusPhaseEnd::focusEnd;
    // The keys are fixed, so at most one notification of each sort is pending, and a restarted
    // phase replaces the one before.
    const QString key = focusEnd ? QStringLiteral("focus:end") : QStringLiteral("focus:break");
    ScheduledNotification n;
    n.id = notificationIdForPayload(key);
    n.time = time;
    n.title = focusEnd ? texts.focusStudyOverTitle() : texts.focusBreakOverTitle();
    n.body = focusEnd ? texts.focusWellDoneTakeBreak() : texts.focusBreakOverBody();
    n.channel = NotificationChannel::focusTimer;
    n.payload = kFocusRoute;
    n.sound = sound;
    return n;
}

QList<ScheduledNotification> scheduleFocusNotifications(const FocusTimerState& state, const FocusSettings& settings,
                                                        const AppLocalizations& texts,
                                                        const std::optional<AlarmSound>& sound)
{
    if (state.status != FocusStatus::running || !state.endsAt)
        return {};
    // During a break only its own end is known; no notification is planned for the focus phase
    // after it.
    if (state.phase != FocusPhase::focus)
        return {focusPhaseNotification(FocusPhaseEnd::breakEnd, *state.endsAt, texts, sound)};
    const int cycles = std::max(1, settings.cycles);
    // The position in the cycle once this focus phase is counted: with 4 cycles and 3 completed it
    // is 4 % 4 = 0, so a long break follows; with 2 completed it is 3, a short one. The lower
    // bound of 1 above prevents a division by zero, and adding `cycles` keeps a negative count in
    // range.
    const int next = ((state.completed + 1) % cycles + cycles) % cycles;
    const FocusPhase breakPhase = next != 0 ? FocusPhase::shortBreak : FocusPhase::longBreak;
    const auto breakLength = focusPhaseLength(settings, breakPhase);
    // The end of the break is announced ahead, as if the break began the moment the focus phase
    // ends: an end at 10:25 and a break of 5 minutes give 10:30.
    return {focusPhaseNotification(FocusPhaseEnd::focusEnd, *state.endsAt, texts, sound),
            focusPhaseNotification(FocusPhaseEnd::breakEnd, state.endsAt->addMSecs(breakLength.count()), texts, sound)};
}

QList<ScheduledNotification> scheduleDailyDigests(bool eveningDeadlines, const std::vector<PlannerEvent>& events,
                                                  const AppLocalizations& texts, bool morningSummary,
                                                  const QDateTime& now, const std::vector<PlannerTask>& tasks)
{
    QList<ScheduledNotification> result;
    if (!morningSummary && !eveningDeadlines)
        return result;
    const QDateTime today = localMidnight(now);
    // Only tasks with a due time get in, which is why the loops below dereference dueAt without
    // asking.
    std::vector<const PlannerTask*> openTasks;
    for (const PlannerTask& task : tasks) {
        if (!task.done && task.dueAt)
            openTasks.push_back(&task);
    }
    // The last digest is for today + 6 and looks 7 days ahead, so the furthest day needed is today
    // + 13, inside this range.
    const std::vector<EventOccurrence> occurrences =
        expandEventOccurrences(events, today, addDaysKeepingTime(today, 15));
    const DateTexts dates(texts);
    const QString separator = QStringLiteral(" · ");

    for (int j = 0; j < 7; ++j) {
        const QDateTime day = addDaysKeepingTime(today, j);
        // From 7:30 on, today's summary is left out, while those of the next six days are still
        // made.
        if (morningSummary && now < QDateTime(day.date(), QTime(7, 30))) {
            QStringList lines;
            for (const EventOccurrence& o : occurrences) {
                if (isExamOrDeadline(o.event.kind) && isSameDay(o.start, day))
                    lines << texts.focusDigestEventToday(calendarEventKindLabel(o.event.kind, texts), o.event.title);
            }
            // Timed lectures are counted, and the time shown is that of the first one in the order
            // of the expansion.
            int classes = 0;
            const EventOccurrence* firstClass = nullptr;
            for (const EventOccurrence& o : occurrences) {
                if (o.event.kind == CalendarEventKind::lecture && !o.event.allDay && isSameDay(o.start, day)) {
                    if (!firstClass)
                        firstClass = &o;
                    ++classes;
                }
            }
            if (firstClass)
                lines << texts.focusDigestClasses(classes, dates.formatTimeOfDay(firstClass->start));
            // Both counts are taken for the digest's day, not for now, as if no task were finished
            // until then: a task due on Monday is due in Monday's digest and overdue in Tuesday's.
            // Whole days are compared, so an hour that has passed on the same day does not make a
            // task overdue.
            int due = 0;
            int overdue = 0;
            for (const PlannerTask* task : openTasks) {
                if (isSameDay(*task->dueAt, day))
                    ++due;
                if (localMidnight(*task->dueAt) < day)
                    ++overdue;
            }
            if (due > 0)
                lines << texts.focusDigestTasksDue(due);
            if (overdue > 0)
                lines << texts.focusDigestOverdueTasks(overdue);
            // Names only the first exam or deadline found 1 to 7 days ahead; those of the day
            // itself have their lines above.
            for (const EventOccurrence& o : occurrences) {
                if (!isExamOrDeadline(o.event.kind))
                    continue;
                const int n = daysBetween(day, o.start);
                if (n >= 1 && n <= 7) {
                    lines << texts.focusDigestEventInDays(n, calendarEventKindLabel(o.event.kind, texts),
                                                          o.event.title);
                    break;
                }
            }
            if (!lines.isEmpty()) {
                // The date in the key gives each day its own id, so a later run replaces that
                // day's digest instead of adding a second one.
                result << reminder(QStringLiteral("auto:morning:") + dateText(day.date()),
                                   QDateTime(day.date(), QTime(7, 30)), texts.focusMorningDigestNotificationTitle(),
                                   lines.join(separator));
            }
        }
        if (eveningDeadlines && now < QDateTime(day.date(), QTime(18, 0))) {
            const QDate tomorrow = day.date().addDays(1);
            QStringList items;
            // The evening digest lists only what has no reminder of its own, for the day after the
            // digest.
            for (const EventOccurrence& o : occurrences) {
                if (isExamOrDeadline(o.event.kind) && !o.event.reminderMinutes && o.start.date() == tomorrow)
                    items << texts.focusDigestDeadlineItem(calendarEventKindLabel(o.event.kind, texts), o.event.title);
            }
            for (const PlannerTask* task : openTasks) {
                if (!task->reminderMinutes && task->dueAt->date() == tomorrow)
                    items << task->title;
            }
            if (!items.isEmpty()) {
                // Five items show the first three and a remainder of 2. Events were added before
                // tasks, so tasks are the first to be cut.
                QStringList shown = items.mid(0, 3);
                if (items.size() > 3)
                    shown << texts.focusDigestMoreItems(int(items.size() - 3));
                result << reminder(QStringLiteral("auto:evening:") + dateText(day.date()),
                                   QDateTime(day.date(), QTime(18, 0)), texts.focusEveningDigestNotificationTitle(),
                                   shown.join(separator));
            }
        }
    }
    return result;
}

QList<ScheduledNotification> scheduleItemReminders(const std::vector<PlannerEvent>& events,
                                                   const AppLocalizations& texts, const QDateTime& now,
                                                   const FocusSettings& settings, const std::vector<PlannerTask>& tasks,
                                                   const FocusTimerState& timer, const ItemReminderOptions& options)
{
    const QDateTime horizon = now.addSecs(kReminderHorizon.count());
    const qint64 nowAt = now.toMSecsSinceEpoch();
    const qint64 horizonAt = horizon.toMSecsSinceEpoch();
    std::vector<Candidate> candidates;
    // Keeps the address of `start`, so callers must pass a reference to an element that lives
    // until the list is finished, not a temporary.
    const auto consider = [&](const QDateTime& start, int minutes, bool allDay, const EventOccurrence* occurrence,
                              const PlannerTask* task) {
        Candidate c{.start = &start, .minutes = minutes, .allDay = allDay, .occurrence = occurrence, .task = task};
        if (const std::optional<qint64> rough = roughInstant(start, minutes, allDay)) {
            c.rough = *rough;
        } else {
            // Without a rough instant the exact one serves as the sorting key; the step is then
            // set already, and the walk below does not resolve it again.
            c.resolve();
            c.rough = c.at;
        }
        candidates.push_back(c);
    };

    // Most events have a reminder: the list is copied only when some have none.
    const bool allRemind = std::all_of(events.begin(), events.end(),
                                       [](const PlannerEvent& event) { return bool(event.reminderMinutes); });
    std::vector<PlannerEvent> withReminders;
    if (!allRemind) {
        for (const PlannerEvent& event : events) {
            if (event.reminderMinutes)
                withReminders.push_back(event);
        }
    }
    // A reminder can fall before the horizon while its event lies after it, so the expansion goes
    // 8 days further. Only events with a reminder get in, which the dereference of reminderMinutes
    // below relies on.
    const std::vector<EventOccurrence> occurrences =
        expandEventOccurrences(allRemind ? events : withReminders, localMidnight(now), addDaysKeepingTime(horizon, 8));
    candidates.reserve(occurrences.size() + tasks.size());
    for (const EventOccurrence& o : occurrences)
        consider(o.start, *o.event.reminderMinutes, o.event.allDay, &o, nullptr);
    for (const PlannerTask& task : tasks) {
        if (task.done || !task.dueAt || !task.reminderMinutes)
            continue;
        // A task that is due on a day without a time is treated like an all-day event and counts
        // from 9:00.
        consider(*task.dueAt, *task.reminderMinutes, !task.dueHasTime, nullptr, &task);
    }
    // The digests get the full event list, as the evening one is about events without a reminder.
    const QList<ScheduledNotification> digests =
        scheduleDailyDigests(options.eveningDeadlines, events, texts, options.morningSummary, now, tasks);

    QList<ScheduledNotification> result = scheduleFocusNotifications(timer, settings, texts, options.sound);
    // Never negative, even if the focus notifications alone fill the limit.
    const qsizetype room = std::max<qsizetype>(0, kMaxScheduledReminders - result.size());

    // The digests are always candidates; the others only strictly between now and the horizon.
    // Walking the rest by rough instant, a candidate whose earliest possible instant is past the
    // horizon, or past the latest of the `room` earliest found so far, ends the walk: every
    // candidate after it is later still. Ties keep the order the candidates were listed in.
    std::vector<const Candidate*> found;
    std::priority_queue<qint64> earliest; // the `room` earliest instants found, latest on top
    const auto add = [&](const Candidate& c) {
        found.push_back(&c);
        earliest.push(c.at);
        // Dropping the latest instant keeps the heap at `room` entries, so its top is the instant
        // a further candidate has to beat. With no room the heap ends up empty again, and the walk
        // below checks for that before it asks for the top.
        if (qsizetype(earliest.size()) > room)
            earliest.pop();
    };
    // `found` keeps pointers into this vector and into `candidates`, so both are filled completely
    // before the first pointer is taken, and neither may grow afterwards.
    std::vector<Candidate> readyOnes;
    readyOnes.reserve(size_t(digests.size()));
    for (const ScheduledNotification& digest : digests)
        readyOnes.push_back({.at = digest.time.toMSecsSinceEpoch(), .ready = &digest});
    for (const Candidate& c : readyOnes)
        add(c);
    std::vector<Candidate*> byRough;
    byRough.reserve(candidates.size());
    for (Candidate& c : candidates)
        byRough.push_back(&c);
    std::sort(byRough.begin(), byRough.end(),
              [](const Candidate* a, const Candidate* b) { return a->rough < b->rough; });
    for (Candidate* c : byRough) {
        const qint64 earliestAt = c->rough - kLocalSpreadMs;
        // The comparison with the top is strict: a candidate at the very same instant can still
        // win the place by the listed order.
        if (earliestAt >= horizonAt || room == 0 || (qsizetype(earliest.size()) == room && earliestAt > earliest.top()))
            break;
        // Even its latest possible instant is not ahead of now, so the exact one is not needed.
        // The walk goes on, since later candidates may still be in the future.
        if (c->rough + kLocalSpreadMs <= nowAt)
            continue;
        if (!c->step)
            c->resolve();
        if (c->at > nowAt && c->at < horizonAt)
            add(*c);
    }
    // The listed order: the planner's candidates as expanded, then the digests.
    const auto listed = [&](const Candidate* c) -> size_t {
        // The position comes from the pointer's distance to the start of its vector, with digests
        // numbered after the planner's candidates. Each position is unique, so equal instants sort
        // the same way on each run.
        return c->ready ? candidates.size() + size_t(c - readyOnes.data()) : size_t(c - candidates.data());
    };
    std::sort(found.begin(), found.end(), [&](const Candidate* a, const Candidate* b) {
        return a->at != b->at ? a->at < b->at : listed(a) < listed(b);
    });

    // The heap dropped only instants, so `found` can hold more than `room` candidates; the surplus
    // is cut here, after sorting.
    const qsizetype kept = std::min<qsizetype>(room, qsizetype(found.size()));
    const DateTexts dates(texts);
    const QString separator = QStringLiteral(" · ");
    for (qsizetype i = 0; i < kept; ++i) {
        const Candidate& c = *found[size_t(i)];
        if (c.ready) {
            result << *c.ready;
            continue;
        }
        const QDateTime time = c.step->time();
        // By default the date in the text is relative to the moment the reminder fires, not to the
        // moment it is scheduled, so that it fits when it is read.
        const QDateTime reference = options.bodiesAgainst.value_or(time);
        if (c.occurrence) {
            const PlannerEvent& event = c.occurrence->event;
            QStringList parts{calendarEventKindLabel(event.kind, texts),
                              formatRelativeDate(texts, dates, c.occurrence->start, reference, !event.allDay)};
            if (event.location && !event.location->isEmpty())
                parts << *event.location;
            // The start is part of the key, so repeats of one event get separate keys. An
            // occurrence that moves gets a new id, and the old one is cancelled as no longer
            // wanted. A task's key holds only its id, so a new due date replaces the pending
            // reminder.
            const QString key =
                QStringLiteral("event:%1:%2").arg(event.id).arg(c.occurrence->start.toMSecsSinceEpoch());
            result << reminder(key, time, event.title, parts.join(separator));
        } else {
            const PlannerTask& task = *c.task;
            result << reminder(
                QStringLiteral("task:") + task.id, time, task.title,
                texts.plannerTaskDue(formatRelativeDate(texts, dates, *task.dueAt, reference, task.dueHasTime)));
        }
    }
    return result;
}

// The value is always 0; the provider exists for its effect, which runs again when something it
// watches changes.
const Provider<int> notificationSchedulerProvider{
    [](Ref& ref) -> int {
        const std::optional<std::vector<PlannerEvent>> events = ref.watch(plannerEventsProvider).valueOrNull();
        const std::optional<std::vector<PlannerTask>> tasks = ref.watch(plannerTasksProvider).valueOrNull();
        // Until both lists have loaded nothing is queued, so what is already pending stays instead
        // of being cleared by an empty list. The two digest switches below are waited for in the
        // same way.
        if (!events || !tasks)
            return 0;
        const bool enabled = ref.watch(notificationsEnabledProvider);
        const std::optional<bool> morning = ref.watch(morningSummaryProvider);
        const std::optional<bool> evening = ref.watch(eveningDeadlinesProvider);
        if (!morning || !evening)
            return 0;
        const FocusTimerState timer = ref.watch(focusTimerProvider);
        const FocusSettings settings = ref.watch(focusSettingsProvider);
        const std::shared_ptr<AppLocalizations> texts = lookupAppTexts(ref.watch(appLocaleProvider));
        const QList<ScheduledNotification> extra = ref.watch(extraScheduledNotificationsProvider);
        const AlarmSound sound = ref.watch(alarmSoundChoiceProvider);

        // With notifications off the list stays empty but is still handed over, and that cancels
        // what is pending.
        QList<ScheduledNotification> wanted;
        if (enabled) {
            // Read, not watched: the passing of time alone does not rebuild the list.
            const QDateTime now = ref.read(appClockProvider)();
            wanted = scheduleItemReminders(*events, *texts, now, settings, *tasks, timer,
                                           {.morningSummary = *morning, .eveningDeadlines = *evening, .sound = sound});
            // Added after the limit was applied, so these do not count towards it.
            wanted << extra;
        }
        const QMap<NotificationChannel, QString> channels{{NotificationChannel::reminders, texts->focusReminders()},
                                                          {NotificationChannel::focusTimer, texts->focusStudyTimer()}};
        const QString stopLabel = texts->focusStop();
        const std::shared_ptr<NotificationService> service = ref.read(notificationServiceProvider);
        const std::shared_ptr<TaskChain> queue = ref.read(serialTaskQueueProvider);
        // The task can run after this builder has returned, so it holds copies of its data and its
        // own reference to the service. The queue keeps replacements in order; two at once could
        // mix their cancel and schedule calls and leave an outdated list pending.
        runDetached(queue->add([service, wanted, channels, stopLabel]() -> QCoro::Task<> {
            co_await service->replaceScheduledNotifications(wanted, channels, stopLabel);
        }),
                    [](std::exception_ptr) {
                        // The next update replaces everything again.
                    });
        return 0;
    },
    KeepAlive::yes, "notificationScheduler"};

} // namespace brivane
