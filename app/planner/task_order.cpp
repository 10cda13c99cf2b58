/*
 * Compares two tasks key by key and returns at the first difference; tasks equal in due date,
 * priority and creation time give 0, since ids and titles are not looked at.
 */
#include "app/planner/task_order.h"

namespace brivane {

namespace {

int priorityRank(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return 0;
    case TaskPriority::normal:
        return 1;
    case TaskPriority::low:
        return 2;
    }
    // Reached by a value outside the three cases, which then ranks as normal.
    return 1;
}

int sign(qint64 value)
{
    // Reduces a millisecond difference to its sign, since 30 days are already 2,592,000,000 ms,
    // too many for an int.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int compareTasks(const PlannerTask& a, const PlannerTask& b)
{
    if (a.dueAt && b.dueAt) {
        const QDate dayA = a.dueAt->date();
        const QDate dayB = b.dueAt->date();
        if (dayA != dayB)
            return dayA < dayB ? -1 : 1;
        if (a.dueHasTime != b.dueHasTime)
            return a.dueHasTime ? -1 : 1;
        if (const int byTime = sign(b.dueAt->msecsTo(*a.dueAt)))
            return byTime;
    } else if (a.dueAt || b.dueAt) {
        return a.dueAt ? -1 : 1;
    }
    if (const int byPriority = priorityRank(a.priority) - priorityRank(b.priority))
        return byPriority;
    return sign(b.createdAt.msecsTo(a.createdAt));
}

} // namespace brivane
