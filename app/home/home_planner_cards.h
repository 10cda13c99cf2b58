#pragma once

// What the home screen shows of the planner: the next class with its badge, the open tasks due
// by today and the coming reminders. Pure values and one derived provider; the cards that show
// them are in home_screen.cpp.

#include "app/focus/notification_service.h"
#include "app/planner/planner_model.h"
#include "platform/providers/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace brivane {

class AppLocalizations;

// A timed lecture that has not ended yet (one under way counts).
bool isUpcomingClass(const EventOccurrence& occurrence, const QDateTime& now);
// The earliest upcoming class from today's midnight over the next 8 days.
std::optional<EventOccurrence> nextClassOccurrence(const std::vector<PlannerEvent>& events, const QDateTime& now);
// "45m", "2h", "1h 30m"; under a minute still "1m".
QString formatShortDuration(std::chrono::milliseconds duration);
// "In progress", "In 45m" later today, "Tomorrow", else the short weekday date.
QString nextClassBadge(const AppLocalizations& texts, const EventOccurrence& occurrence, const QDateTime& now);
// Not done, due today or earlier; earliest due first, then by title.
std::vector<PlannerTask> openTasksDueByToday(const std::vector<PlannerTask>& tasks, const QDateTime& now);

// The reminders coming up as the scheduler would build them without the digests: the timer's
// phase ends and the event and task reminders, only those after now, earliest first. Empty while
// the events or tasks are loading.
extern const Provider<QList<ScheduledNotification>> upcomingRemindersProvider;

} // namespace brivane
