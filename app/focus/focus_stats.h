#pragma once

// Study totals from the recorded focus sessions: time per subject over a span, today's total and
// this week's. A session counts wholly for the day and week it started in, however long it ran.

#include "app/planner/planner_model.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace brivane {

struct SubjectFocusTotal {
    // None for the sessions without a subject.
    std::optional<QString> subjectId;
    std::chrono::milliseconds total{0};
};

// The actual time of the sessions that started in [from, to), per subject, largest first.
std::vector<SubjectFocusTotal> sumFocusTimeBySubject(const std::vector<FocusSession>& sessions, const QDateTime& from,
                                                     const QDateTime& to);
// Everything studied on the calendar day of now.
std::chrono::milliseconds focusTimeBySubjectForDay(const std::vector<FocusSession>& sessions, const QDateTime& now);
// The per-subject totals of the Monday week of now.
std::vector<SubjectFocusTotal> focusTimeBySubjectForWeek(const std::vector<FocusSession>& sessions,
                                                         const QDateTime& now);
std::chrono::milliseconds sumFocusTotals(const std::vector<SubjectFocusTotal>& totals);

} // namespace brivane
