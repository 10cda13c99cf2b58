/*
 * Picks from the planner's events and tasks the few entries the home screen shows and words their
 * short labels. The plain functions take the current time as a parameter, so one reading of the
 * clock can serve a whole refresh; the provider reads the clock itself. It joins events, tasks,
 * language, focus settings and timer into one sorted reminder list and is rebuilt when one of
 * these changes, not as time passes.
 */
#include "app/home/home_planner_cards.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/text_helpers.h"
#include "app/focus/focus_timer_controller.h"
#include "app/focus/reminder_scheduler.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/planner/planner_repository.h"
#include "app/planner/task_order.h"

#include <algorithm>

namespace brivane {

bool isUpcomingClass(const EventOccurrence& occurrence, const QDateTime& now)
{
    return occurrence.event.kind == CalendarEventKind::lecture && !occurrence.event.allDay && occurrence.end > now;
}

std::optional<EventOccurrence> nextClassOccurrence(const std::vector<PlannerEvent>& events, const QDateTime& now)
{
    // Starting at midnight rather than at now keeps a class that began earlier today in the range;
    // isUpcomingClass() then drops those that have ended.
    const QDateTime today(now.date(), QTime(0, 0));
    std::optional<EventOccurrence> next;
    for (const EventOccurrence& o : expandEventOccurrences(events, today, addDaysKeepingTime(now, 8))) {
        // The strict comparison keeps the first of two classes with the same start.
        if (isUpcomingClass(o, now) && (!next || o.start < next->start))
            next = o;
    }
    return next;
}

QString formatShortDuration(std::chrono::milliseconds duration)
{
    // The cast cuts off seconds: 90 min 50 s gives 90 minutes, so 1 hour, rest 30, "1h 30m".
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes - 60 * hours;
    if (hours == 0)
        return QString::number(std::max<qint64>(minutes, 1)) + QLatin1Char('m');
    if (rest == 0)
        return QString::number(hours) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

QString nextClassBadge(const AppLocalizations& texts, const EventOccurrence& occurrence, const QDateTime& now)
{
    // Tested first, since a class under way may also have started today and would get a countdown
    // below zero.
    if (occurrence.start <= now)
        return texts.homeClassInProgress();
    if (occurrence.start.date() == now.date())
        return texts.homeNextClassIn(formatShortDuration(std::chrono::milliseconds(now.msecsTo(occurrence.start))));
    if (daysBetween(now, occurrence.start) == 1)
        return texts.plannerTomorrow();
    return formatWeekdayDate(DateTexts(texts), occurrence.start);
}

std::vector<PlannerTask> openTasksDueByToday(const std::vector<PlannerTask>& tasks, const QDateTime& now)
{
    std::vector<PlannerTask> result;
    for (const PlannerTask& task : tasks) {
        // The date is tested before it is dereferenced; overdue tasks give a negative difference
        // and pass too.
        if (!task.done && task.dueAt && daysBetween(now, *task.dueAt) < 1)
            result.push_back(task);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const PlannerTask& a, const PlannerTask& b) { return compareTasks(a, b) < 0; });
    return result;
}

const Provider<QList<ScheduledNotification>> upcomingRemindersProvider{
    [](Ref& ref) -> QList<ScheduledNotification> {
        const std::optional<std::vector<PlannerEvent>> events = ref.watch(plannerEventsProvider).valueOrNull();
        const std::optional<std::vector<PlannerTask>> tasks = ref.watch(plannerTasksProvider).valueOrNull();
        // Both lists are watched before this test, so the arrival of either one rebuilds the
        // value.
        if (!events || !tasks)
            return {};
        const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(ref.watch(appLocaleProvider));
        const QDateTime now = ref.read(appClockProvider)();
        // Read now, so each row says when its item is due from now, not from when it fires.
        ItemReminderOptions options;
        options.bodiesAgainst = now;
        QList<ScheduledNotification> list = scheduleItemReminders(
            *events, *texts, now, ref.watch(focusSettingsProvider), *tasks, ref.watch(focusTimerProvider), options);
        // A reminder due exactly now goes too.
        list.removeIf([&now](const ScheduledNotification& n) { return !(n.time > now); });
        std::stable_sort(list.begin(), list.end(), [](const ScheduledNotification& a, const ScheduledNotification& b) {
            return a.time < b.time;
        });
        return list;
    },
    KeepAlive::no, "upcomingReminders"};

} // namespace brivane
