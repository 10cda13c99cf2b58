#pragma once

// Planner values for the tests of the screens and cards that show them.

#include "app/planner/planner_model.h"

#include <QDateTime>
#include <QString>

namespace brivane::testing {

// An event of `kind` from `start` to `end`, titled by its id.
inline PlannerEvent plannerEvent(const QString& id, CalendarEventKind kind, const QDateTime& start,
                                 const QDateTime& end, bool allDay = false)
{
    PlannerEvent e;
    e.id = id;
    e.title = id;
    e.kind = kind;
    e.start = start;
    e.end = end;
    e.allDay = allDay;
    return e;
}

} // namespace brivane::testing
