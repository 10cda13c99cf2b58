/*
 * Adds up session time per subject in one function, which the day and week functions reuse by
 * choosing a span. Nothing is cached, so each call walks the whole list.
 */
#include "app/focus/focus_stats.h"

#include <algorithm>

namespace brivane {

std::vector<SubjectFocusTotal> sumFocusTimeBySubject(const std::vector<FocusSession>& sessions, const QDateTime& from,
                                                     const QDateTime& to)
{
    std::vector<SubjectFocusTotal> totals;
    for (const FocusSession& session : sessions) {
        // Half open: a session started exactly at `to` falls into the next span, so adjoining days
        // never both count it.
        if (session.startedAt < from || !(session.startedAt < to))
            continue;
        // Two empty optionals compare equal, so sessions without a subject share one entry. A 10
        // min, B 25, A 20 gives A 30, B 25.
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const SubjectFocusTotal& t) { return t.subjectId == session.subject; });
        if (it == totals.end())
            totals.push_back({session.subject, session.actual});
        else
            it->total += session.actual;
    }
    // Stable, so subjects with equal totals stay in the order they first appeared.
    std::stable_sort(totals.begin(), totals.end(),
                     [](const SubjectFocusTotal& a, const SubjectFocusTotal& b) { return a.total > b.total; });
    return totals;
}

std::chrono::milliseconds sumFocusTotals(const std::vector<SubjectFocusTotal>& totals)
{
    std::chrono::milliseconds sum{0};
    for (const SubjectFocusTotal& t : totals)
        sum += t.total;
    return sum;
}

std::chrono::milliseconds focusTimeBySubjectForDay(const std::vector<FocusSession>& sessions, const QDateTime& now)
{
    const QDateTime day(now.date(), QTime(0, 0));
    return sumFocusTotals(sumFocusTimeBySubject(sessions, day, addDaysKeepingTime(day, 1)));
}

std::vector<SubjectFocusTotal> focusTimeBySubjectForWeek(const std::vector<FocusSession>& sessions,
                                                         const QDateTime& now)
{
    const QDateTime week = startOfWeek(now);
    return sumFocusTimeBySubject(sessions, week, addDaysKeepingTime(week, 7));
}

} // namespace brivane
