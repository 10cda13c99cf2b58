#pragma once

// The name of an event kind as the planner's screens, the dashboard and the reminders show it.

#include "app/planner/planner_model.h"

#include <QString>

namespace brivane {

class AppLocalizations;

QString calendarEventKindLabel(CalendarEventKind kind, const AppLocalizations& texts);

} // namespace brivane
