#pragma once

// The order tasks are listed in wherever the app lists them.

#include "app/planner/planner_model.h"

namespace brivane {

// Negative when a comes first: due day, a set time before none, due time, then priority (high
// first), then the older creation.
int compareTasks(const PlannerTask& a, const PlannerTask& b);

} // namespace brivane
