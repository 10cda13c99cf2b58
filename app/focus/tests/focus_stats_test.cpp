// Study totals: sessions count for the day and week they started in, per subject, largest first.

#include "app/focus/focus_stats.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using namespace std::chrono_literals;

// Times are local, so the day and week boundaries tested below are local midnights.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

FocusSession session(QDateTime started, std::chrono::minutes actual, std::optional<QString> subject = std::nullopt)
{
    FocusSession s;
    s.id = started.toString();
    s.startedAt = started;
    // The planned length stays at 25 min whatever the actual length is, so a total of 10 or 50 min
    // shows that actual time is summed.
    s.planned = 25min;
    s.actual = actual;
    s.subject = std::move(subject);
    return s;
}

TEST(FocusStats, ALateSundaySessionCountsForItsDayAndWeekOnly)
{
    // 9 March 2025 is a Sunday.
    const std::vector<FocusSession> sessions{session(at(2025, 3, 9, 23, 50), 25min)};
    // The session runs on to 00:15 on Monday, yet all 25 min belong to Sunday, where it started;
    // nothing is split across midnight.
    EXPECT_EQ(focusTimeBySubjectForDay(sessions, at(2025, 3, 9, 8)), 25min);
    EXPECT_EQ(focusTimeBySubjectForDay(sessions, at(2025, 3, 10, 8)), 0min);
    // The reference may be any time within the week: Monday 3 March at noon selects 3 to 9 March,
    // while Monday 10 March at 00:00 already selects the next week.
    EXPECT_EQ(sumFocusTotals(focusTimeBySubjectForWeek(sessions, at(2025, 3, 3, 12))), 25min);
    EXPECT_TRUE(focusTimeBySubjectForWeek(sessions, at(2025, 3, 10, 0)).empty());
}

TEST(FocusStats, TotalsPerSubjectLargestFirstWithinAHalfOpenSpan)
{
    const QDateTime from = at(2025, 3, 10);
    const QDateTime to = at(2025, 3, 17);
    // The session at `from` counts; those at `to` and one minute before `from` don't. Without the
    // bounds "b" would reach 190 min and come first.
    const std::vector<FocusSession> sessions{
        session(from, 10min, QStringLiteral("b")),
        session(at(2025, 3, 11, 9), 25min, QStringLiteral("a")),
        session(at(2025, 3, 11, 10), 20min),
        session(at(2025, 3, 12, 9), 25min, QStringLiteral("a")),
        session(at(2025, 3, 12, 10), 5min),
        session(to, 90min, QStringLiteral("b")),
        session(from.addSecs(-60), 90min, QStringLiteral("b")),
    };
    const auto totals = sumFocusTimeBySubject(sessions, from, to);
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0].subjectId, QStringLiteral("a"));
    EXPECT_EQ(totals[0].total, 50min);
    // Sessions without a subject form a group of their own, 20 + 5 = 25 min, sorted by size like
    // the others.
    EXPECT_EQ(totals[1].subjectId, std::nullopt);
    EXPECT_EQ(totals[1].total, 25min);
    EXPECT_EQ(totals[2].subjectId, QStringLiteral("b"));
    EXPECT_EQ(totals[2].total, 10min);
}

} // namespace
} // namespace brivane
