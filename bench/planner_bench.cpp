// Also the task list's grouping: groupTasksBySection of 5,000 tasks against a plain stable sort
// of the same tasks with compareTasks, in the same run; the grouping may cost at most 1.5 times
// the sort.
//
// Expanding weekly events into a six-week window (the month grid's widest view): 1,000 weekly
// lectures five years after their start against the same window in their first weeks. The
// expansion starts each series near the window, so an old series must cost what a new one does;
// the verdict reports an error when the old window costs more than 1.5 times the new one.
//
// The month grid's cells: the 42 day lists for 300 events (200 of them weekly), expansion
// included, against the expansion alone over the same 42 days, in the same run. The lists come
// from one walk over the sorted occurrences, so they may cost at most 2 times the expansion.
//
// Reading a timetable reply: one reply of 130 lessons (kept to the first 120) against ten
// replies of 12 lessons each, in the same run. The set of lessons and their merging are linear,
// so the long reply may cost at most 1.5 times the ten short ones.

#include "app/planner/planner_model.h"
#include "app/planner/timetable_reading.h"
#include "app/planner_ui/calendar_values.h"
#include "app/planner_ui/planner_values.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

using namespace brivane;

constexpr int kEvents = 1000;
constexpr int kWindowDays = 42;

// Weekly lectures on every weekday and hour of a term that began on Monday 1 September 2025,
// some with skipped days, half with no end.
const std::vector<PlannerEvent>& lectures()
{
    static const std::vector<PlannerEvent> events = [] {
        std::vector<PlannerEvent> result;
        result.reserve(kEvents);
        const QDate termStart(2025, 9, 1);
        for (int i = 0; i < kEvents; ++i) {
            PlannerEvent event;
            event.id = QStringLiteral("lecture-%1").arg(i);
            event.title = QStringLiteral("Lecture %1").arg(i);
            event.kind = CalendarEventKind::lecture;
            event.start = QDateTime(termStart.addDays(i % 7), QTime(8 + i % 10, 15));
            event.end = event.start.addSecs(7200);
            event.repeatWeekly = true;
            if (i % 2)
                event.repeatUntil = QDateTime(termStart.addYears(10), QTime(0, 0));
            if (i % 3 == 0)
                event.skippedDays = DateSet{termStart.addDays(i % 7 + 14), termStart.addDays(i % 7 + 5 * 365 + 7)};
            result.push_back(std::move(event));
        }
        return result;
    }();
    return events;
}

const QDateTime kFirstWeeks(QDate(2025, 9, 1), QTime(0, 0));
const QDateTime kFiveYearsOn(QDate(2030, 9, 2), QTime(0, 0)); // a Monday too

void expandWindow(benchmark::State& state, const char* name, const QDateTime& from)
{
    const QDateTime to = addDaysKeepingTime(from, kWindowDays);
    auto& times = iterationTimes()[name];
    size_t occurrences = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::vector<EventOccurrence> list = expandEventOccurrences(lectures(), from, to);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        occurrences = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["occurrences"] = double(occurrences);
}

void BM_Expand_FirstWeeks(benchmark::State& state)
{
    expandWindow(state, "first_weeks", kFirstWeeks);
}

void BM_Expand_FiveYearsOn(benchmark::State& state)
{
    expandWindow(state, "five_years_on", kFiveYearsOn);
}

// The verdict: the median time five years on over the median time in the first weeks.
void BM_OldSeriesOverNew(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["first_weeks"].empty() || times["five_years_on"].empty()) {
        state.SkipWithError("run both expansion benchmarks first");
        return;
    }
    const double newMs = median(times["first_weeks"]);
    const double oldMs = median(times["five_years_on"]);
    const double ratio = oldMs / newMs;
    state.counters["ratio"] = ratio;
    std::printf("expand_ratio: five years on %.3f ms, first weeks %.3f ms, ratio %.3f (limit 1.5)\n", oldMs, newMs,
                ratio);
    if (ratio > 1.5)
        state.SkipWithError("expanding a window five years after the start costs more than 1.5x its first weeks");
}

constexpr int kTasks = 5000;
const QDateTime kTaskNow(QDate(2025, 3, 5), QTime(12, 0)); // a Wednesday

// Tasks spread over two months around now, a fifth without a due date, a tenth done, mixed
// priorities and times.
const std::vector<PlannerTask>& manyTasks()
{
    static const std::vector<PlannerTask> tasks = [] {
        std::vector<PlannerTask> result;
        result.reserve(kTasks);
        for (int i = 0; i < kTasks; ++i) {
            PlannerTask task;
            task.id = QStringLiteral("task-%1").arg(i);
            task.title = task.id;
            task.createdAt = kTaskNow.addSecs(-qint64((i * 7919) % 100000) * 60);
            if (i % 5 != 0) {
                task.dueAt = QDateTime(kTaskNow.date().addDays((i * 37) % 61 - 30), QTime((i * 13) % 24, 0));
                task.dueHasTime = i % 3 == 0;
            }
            task.priority = TaskPriority(i % 3);
            if (i % 10 == 1) {
                task.done = true;
                task.completedAt = kTaskNow.addSecs(-qint64(i) * 90);
            }
            result.push_back(std::move(task));
        }
        return result;
    }();
    return tasks;
}

void BM_Tasks_StableSort(benchmark::State& state)
{
    auto& times = iterationTimes()["tasks_sort"];
    for (auto _ : state) {
        std::vector<PlannerTask> tasks = manyTasks();
        QElapsedTimer clock;
        clock.start();
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](const PlannerTask& a, const PlannerTask& b) { return compareTasks(a, b) < 0; });
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(tasks.data());
    }
}

void BM_Tasks_Group(benchmark::State& state)
{
    auto& times = iterationTimes()["tasks_group"];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto groups = groupTasksBySection(manyTasks(), kTaskNow);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(groups.data());
    }
}

// The verdict: the median grouping time over the median sort time.
void BM_GroupOverSort(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["tasks_sort"].empty() || times["tasks_group"].empty()) {
        state.SkipWithError("run both task benchmarks first");
        return;
    }
    const double sortMs = median(times["tasks_sort"]);
    const double groupMs = median(times["tasks_group"]);
    const double ratio = groupMs / sortMs;
    state.counters["ratio"] = ratio;
    std::printf("group_ratio: grouping %.3f ms, stable sort %.3f ms, ratio %.3f (limit 1.5)\n", groupMs, sortMs, ratio);
    if (ratio > 1.5)
        state.SkipWithError("grouping 5,000 tasks costs more than 1.5x sorting them");
}

const std::vector<PlannerEvent>& monthEvents()
{
    static const std::vector<PlannerEvent> events = [] {
        std::vector<PlannerEvent> result;
        const QDate termStart(2025, 9, 1);
        for (int i = 0; i < 300; ++i) {
            PlannerEvent event;
            event.id = QStringLiteral("event-%1").arg(i);
            event.title = QStringLiteral("Event %1").arg(i);
            event.kind = i < 200 ? CalendarEventKind::lecture : CalendarEventKind::exam;
            event.start = QDateTime(termStart.addDays(i < 200 ? i % 7 : (i * 3) % 60), QTime(8 + i % 12, 0));
            event.end = i % 25 == 0 ? event.start.addDays(2) : event.start.addSecs(5400);
            event.repeatWeekly = i < 200;
            result.push_back(std::move(event));
        }
        return result;
    }();
    return events;
}

const QDateTime kMonthGridFrom(QDate(2025, 9, 29), QTime(0, 0)); // the grid of October 2025

void BM_Month_Expand(benchmark::State& state)
{
    auto& times = iterationTimes()["month_expand"];
    const QDateTime to = addDaysKeepingTime(kMonthGridFrom, kMonthGridDays);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto list = expandEventOccurrences(monthEvents(), kMonthGridFrom, to);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_Month_Cells(benchmark::State& state)
{
    auto& times = iterationTimes()["month_cells"];
    const QDateTime to = addDaysKeepingTime(kMonthGridFrom, kMonthGridDays);
    size_t shown = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto list = expandEventOccurrences(monthEvents(), kMonthGridFrom, to);
        const MonthCells cells = monthCellOccurrences(list, kMonthGridFrom);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        shown = 0;
        for (const auto& cell : cells)
            shown += cell.size();
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["shown"] = double(shown);
}

// The verdict: the median time of the cells with their expansion over the expansion alone.
void BM_CellsOverExpansion(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["month_expand"].empty() || times["month_cells"].empty()) {
        state.SkipWithError("run both month benchmarks first");
        return;
    }
    const double expandMs = median(times["month_expand"]);
    const double cellsMs = median(times["month_cells"]);
    const double ratio = cellsMs / expandMs;
    state.counters["ratio"] = ratio;
    std::printf("month_cells_ratio: cells %.3f ms, expansion %.3f ms, ratio %.3f (limit 2)\n", cellsMs, expandMs,
                ratio);
    if (ratio > 2)
        state.SkipWithError("the month grid's 42 cell lists cost more than 2x expanding their events");
}

// A reply of `count` lessons over the week: pairs of touching slots of one course merge, the
// rest differ by room, and every tenth one repeats its predecessor.
QString timetableReply(int count)
{
    nlohmann::ordered_json lessons = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        const int n = i % 10 == 9 ? i - 1 : i;
        const int hour = 7 + (n / 7) % 16;
        lessons.push_back({{"day", 1 + n % 7},
                           {"start", std::to_string(hour) + ":00"},
                           {"end", std::to_string(hour + 1) + ":00"},
                           {"subject", "Course " + std::to_string(n % 13)},
                           {"room", "Room " + std::to_string(n / 2)},
                           {"teacher", "Teacher " + std::to_string(n % 5)}});
    }
    return QString::fromStdString(nlohmann::ordered_json{{"isTimetable", true}, {"lessons", lessons}}.dump());
}

void BM_Timetable_TenShort(benchmark::State& state)
{
    auto& times = iterationTimes()["timetable_short"];
    const QString reply = timetableReply(12);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        size_t kept = 0;
        for (int i = 0; i < 10; ++i)
            kept += parseTimetableReply(reply).lessons.size();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(kept);
    }
}

void BM_Timetable_OneLong(benchmark::State& state)
{
    auto& times = iterationTimes()["timetable_long"];
    const QString reply = timetableReply(130);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TimetableReadResult result = parseTimetableReply(reply);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(result.lessons.data());
    }
}

// The verdict: the long reply's median time over the ten short replies'.
void BM_LongReplyOverShort(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["timetable_short"].empty() || times["timetable_long"].empty()) {
        state.SkipWithError("run both timetable benchmarks first");
        return;
    }
    const double shortMs = median(times["timetable_short"]);
    const double longMs = median(times["timetable_long"]);
    const double ratio = longMs / shortMs;
    state.counters["ratio"] = ratio;
    std::printf("timetable_ratio: 130 lessons %.3f ms, ten times 12 %.3f ms, ratio %.3f (limit 1.5)\n", longMs, shortMs,
                ratio);
    if (ratio > 1.5)
        state.SkipWithError("a 130-lesson reply costs more than 1.5x ten 12-lesson replies");
}

} // namespace

BENCHMARK(BM_Expand_FirstWeeks)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Expand_FiveYearsOn)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_OldSeriesOverNew)->Iterations(1);
BENCHMARK(BM_Tasks_StableSort)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Tasks_Group)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_GroupOverSort)->Iterations(1);
BENCHMARK(BM_Month_Expand)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Month_Cells)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CellsOverExpansion)->Iterations(1);
BENCHMARK(BM_Timetable_TenShort)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Timetable_OneLong)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LongReplyOverShort)->Iterations(1);
