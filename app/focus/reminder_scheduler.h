#pragma once

// The reminder scheduler keeps the desktop's pending notifications equal to what the planner
// and the focus timer want now. Whenever an event, a task, a notification switch, the timer,
// its settings, the alarm sound or the language changes, notificationSchedulerProvider builds
// the whole wanted list again and hands it to the notification service on the serial task
// queue, so two replaces never overlap. Keys are stable ("task:<id>", "focus:end"), so the same
// list replaces rather than duplicates. There is no timer: a reminder that moves into the 21-day
// horizon is picked up at the next change of an input.
//
//   QList<ScheduledNotification> wanted = scheduleItemReminders(events, texts, now, settings, tasks, timer);

#include "app/focus/alarm_sound.h"
#include "app/focus/focus_timer_state.h"
#include "app/focus/notification_service.h"
#include "app/planner/planner_model.h"
#include "platform/providers/provider.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <optional>
#include <vector>

namespace brivane {

class AppLocalizations;

// How far ahead event and task reminders are scheduled, as a fixed duration.
inline constexpr std::chrono::seconds kReminderHorizon{21 * 24 * 3600};
// The most notifications built from the planner and the timer; the extra ones come on top.
inline constexpr int kMaxScheduledReminders = 60;

// The instant of a reminder `minutes` before `start`: whole days keep the clock time (also
// across a daylight-saving change), the rest is taken off as minutes; an all-day item counts
// from 09:00 of its day.
QDateTime reminderTimeFor(const QDateTime& start, int minutes, bool allDay);

enum class FocusPhaseEnd { focusEnd, breakEnd };
ScheduledNotification focusPhaseNotification(FocusPhaseEnd which, const QDateTime& time, const AppLocalizations& texts,
                                             const std::optional<AlarmSound>& sound);
// The end of the running phase, and after a focus phase also the end of the break that follows.
QList<ScheduledNotification> scheduleFocusNotifications(const FocusTimerState& state, const FocusSettings& settings,
                                                        const AppLocalizations& texts,
                                                        const std::optional<AlarmSound>& sound);

// The morning summaries ("Your day" at 07:30) and evening previews ("Due tomorrow" at 18:00)
// of the next 7 days, in the order built: each day's morning one before its evening one.
QList<ScheduledNotification> scheduleDailyDigests(bool eveningDeadlines, const std::vector<PlannerEvent>& events,
                                                  const AppLocalizations& texts, bool morningSummary,
                                                  const QDateTime& now, const std::vector<PlannerTask>& tasks);

struct ItemReminderOptions {
    bool morningSummary = false;
    bool eveningDeadlines = false;
    std::optional<AlarmSound> sound;
    // The moment the bodies' relative dates ("Tomorrow, 9:00 AM") are written against: by default
    // each notification's own time, for a list read now (the upcoming reminders) the present.
    std::optional<QDateTime> bodiesAgainst;
};

// The timer's notifications, then the event and task reminders strictly between now and the
// horizon and the digests, earliest first; at most 60 in all (the timer's are always kept).
// Titles and bodies are written only for the notifications kept.
QList<ScheduledNotification> scheduleItemReminders(const std::vector<PlannerEvent>& events,
                                                   const AppLocalizations& texts, const QDateTime& now,
                                                   const FocusSettings& settings, const std::vector<PlannerTask>& tasks,
                                                   const FocusTimerState& timer,
                                                   const ItemReminderOptions& options = {});

// Further notifications from other features (the study tools' review reminders), appended
// after the cut as they are. None by default.
inline const Provider<QList<ScheduledNotification>> extraScheduledNotificationsProvider{
    [](Ref&) { return QList<ScheduledNotification>(); }, KeepAlive::yes, "extraScheduledNotifications"};

// No value of its own: each build queues one replace of the pending notifications. Events or
// tasks not loaded yet, or a digest switch not read yet, queue nothing, so what is pending stays.
// The app root keeps it for the whole run.
extern const Provider<int> notificationSchedulerProvider;

} // namespace brivane
