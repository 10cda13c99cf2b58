// A focus phase's end as the timer commits it: the finished session through the planner's
// repository and the new timer state through the preference store, awaited on the UI thread,
// against the floor under it: a plain sqlite3 INSERT of the same row and a JsonFilePreferences
// write of the same text. The verdict reports an error when the commit costs more than 1.5
// times the floor.
//
// The reminder list: scheduleItemReminders for 500 events (100 weekly), all with reminders, and
// 1,000 tasks with reminders, against expandEventOccurrences of the same events over the same 29
// days in the same run. Texts are written only for the 60 kept, so the whole list may cost at
// most 5 times the expansion.

#include "app/base/app_clock.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/focus/focus_timer_controller.h"
#include "app/focus/reminder_scheduler.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "bench/bench_support.h"
#include "bench/database_support.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;
using brivane::bench::openDatabaseIn;
using brivane::bench::openPlainCopyIn;
using brivane::bench::useTheAppsPragmas;

using namespace brivane;

// A fixed Monday morning. The container's clock returns it too, so the inputs and the app code
// under test agree on the time and do not vary from run to run.
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0));

// The app's database and preferences in one folder, and the same schema and a preferences file
// of their own in another for the plain path.
struct Setup {
    // The folders are declared first and so destroyed last, after the database, container and
    // preferences that use files in them.
    QTemporaryDir appFolder;
    QTemporaryDir plainFolder;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<JsonFilePreferences> plainPreferences;
    sqlite3* plain = nullptr;
    sqlite3_stmt* insert = nullptr;
    // The timer state both sides store: the commit takes the object, the plain write takes its
    // JSON. The text is made once here, which keeps serialising out of the plain timings.
    FocusTimerState breakState;
    QString breakJson;

    Setup()
    {
        db = openDatabaseIn(appFolder.path());
        // A trivial awaited statement completes a full round trip, so work tied to the
        // connection's first use is not charged to the first commit.
        testing::await(db->customStatement("SELECT 1", {}, {}));
        auto preferences = std::make_shared<JsonFilePreferences>(appFolder.path() + "/preferences.json");
        // The overrides point the timer controller at this folder's database and preferences and
        // at the fixed clock.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            appClockProvider.overrideWithValue(AppClock([] { return kNow; }))});
        // Creates the controller, which starts its read of the stored state. The events are then
        // drained and the write chain must fall idle, or leftover start-up work would run into the
        // first measured commit.
        container->readNotifier(focusTimerProvider);
        // The start-up read of the stored state, before anything is measured.
        testing::drainEvents();
        testing::spinUntil([&] { return !container->read(focusWriteChainProvider)->busy(); });

        const FocusSettings settings;
        // Starts a phase 25 minutes before kNow and advances it to kNow, which yields the state a
        // finished phase leaves behind.
        const FocusTimerState running = startFocus(idleFocusState(settings), kNow.addSecs(-25 * 60));
        breakState = advanceFocusTimer(running, kNow, settings, [] { return QStringLiteral("bench"); }).state;
        breakJson = QString::fromStdString(focusTimerStateToJson(breakState).dump());

        // The plain connection is opened without SQLITE_OPEN_CREATE, and the insert below can only
        // be prepared if focus_sessions exists. The maker therefore runs a statement before it is
        // closed.
        plain = openPlainCopyIn(plainFolder.path(),
                                [](AppDatabase& maker) { testing::await(maker.customStatement("SELECT 1", {}, {})); });
        // SQLite keeps these settings per connection, not in the file, so the plain connection has
        // to set them itself.
        useTheAppsPragmas(plain);
        // Prepared once, so parsing is not part of the floor. Only the id and start time vary; the
        // 1500 seconds match the 25 minutes in session().
        sqlite3_prepare_v2(plain,
                           "INSERT INTO focus_sessions (id, kind, subject_id, task_id, started_at, planned_seconds, "
                           "actual_seconds) VALUES (?, 'pomodoro', NULL, NULL, ?, 1500, 1500)",
                           -1, &insert, nullptr);
        plainPreferences = std::make_shared<JsonFilePreferences>(plainFolder.path() + "/preferences.json");
    }
    // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while a prepared statement
    // is still open.
    ~Setup()
    {
        sqlite3_finalize(insert);
        sqlite3_close(plain);
    }
};

// Built on the first call and shared by both benchmarks. They call it before their loops, so the
// set-up stays outside the timings.
Setup& data()
{
    static Setup setup;
    return setup;
}

// A full 25-minute session from 09:35 to 10:00, the counterpart of the row the plain insert
// writes.
FocusSession session(int n)
{
    FocusSession s;
    s.id = QStringLiteral("bench-session-%1").arg(n);
    s.startedAt = kNow.addSecs(-25 * 60);
    s.planned = std::chrono::minutes(25);
    s.actual = std::chrono::minutes(25);
    return s;
}

void BM_PhaseEndCommit(benchmark::State& state)
{
    Setup& setup = data();
    const auto timer = setup.container->readNotifier(focusTimerProvider);
    // Samples are kept by hand because the verdict needs a median of single iterations, while the
    // library reports averages over a run. The verdict finds them under this key, so the names
    // must match.
    auto& times = iterationTimes()["commit"];
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Awaiting the commit keeps its asynchronous part inside the timed span.
        testing::await(timer->commitFocusTimerState(setup.breakState, {session(n++)}));
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
}

void BM_PlainInsertAndWrite(benchmark::State& state)
{
    Setup& setup = data();
    auto& times = iterationTimes()["plain"];
    const QString key = QString::fromLatin1(kFocusTimerKey);
    // The value bound to started_at is in whole seconds since the epoch.
    const qint64 startedMs = kNow.addSecs(-25 * 60).toSecsSinceEpoch();
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray id = QStringLiteral("plain-session-%1").arg(n++).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the id. The statement keeps its bindings after a
        // reset, while this byte array ends with the iteration.
        sqlite3_bind_text(setup.insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(setup.insert, 2, startedMs);
        // No transaction is open, so the insert commits on its own and the floor includes that
        // commit.
        sqlite3_step(setup.insert);
        // A stepped statement must be reset before the next iteration can bind new values.
        sqlite3_reset(setup.insert);
        setup.plainPreferences->write(key, setup.breakJson);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
}

// The verdict: the median commit over the median plain insert and write.
void BM_CommitOverPlain(benchmark::State& state)
{
    // The library expects the state to be iterated, so the empty loop satisfies it; the numbers
    // come from the earlier benchmarks.
    for (auto _ : state) { }
    auto& times = iterationTimes();
    // Either list is empty when a filter left its benchmark out. Stopping here also avoids taking
    // a median of nothing.
    if (times["commit"].empty() || times["plain"].empty()) {
        state.SkipWithError("run both benchmarks first");
        return;
    }
    const double commitMs = median(times["commit"]);
    const double plainMs = median(times["plain"]);
    const double ratio = commitMs / plainMs;
    state.counters["ratio"] = ratio;
    std::printf("phase_end_ratio: commit %.3f ms, plain insert and write %.3f ms, ratio %.3f (limit 1.5)\n", commitMs,
                plainMs, ratio);
    // Exactly 1.5 passes. For example, 3.0 ms over 2.4 ms is 1.25 and passes, while 4.0 ms over
    // 2.4 ms is about 1.67 and fails.
    if (ratio > 1.5)
        state.SkipWithError("a phase-end commit costs more than 1.5x a plain insert and preferences write");
}

struct ReminderInputs {
    std::vector<PlannerEvent> events;
    std::vector<PlannerTask> tasks;
    std::unique_ptr<AppLocalizations> texts = lookupAppTexts(QStringLiteral("en"));

    ReminderInputs()
    {
        for (int i = 0; i < 500; ++i) {
            PlannerEvent e;
            e.id = QStringLiteral("event-%1").arg(i);
            e.title = QStringLiteral("Event %1").arg(i);
            e.kind = i % 2 ? CalendarEventKind::lecture : CalendarEventKind::exam;
            // One event per hour: event 0 starts half an hour after kNow, event 499 almost 21 days
            // after it.
            e.start = kNow.addSecs(3600 * (i % 500) + 1800);
            e.end = e.start.addSecs(3600);
            e.location = QStringLiteral("Room %1").arg(i % 20);
            // The weekly events yield several occurrences each within the window, so the expansion
            // handles more items than the 500 inputs.
            e.repeatWeekly = i < 100;
            // Cycles through 10, 40 and 70 minutes. The first three reminders fall at 10:20, 10:50
            // and 11:20, so no event's first reminder is already past.
            e.reminderMinutes = (i % 3) * 30 + 10;
            events.push_back(std::move(e));
        }
        for (int i = 0; i < 1000; ++i) {
            PlannerTask t;
            t.id = QStringLiteral("task-%1").arg(i);
            t.title = QStringLiteral("Task %1").arg(i);
            // Due times are half an hour apart. With a 60-minute lead, task 0 (due 10:30) has its
            // reminder at 09:30, before kNow, task 1 exactly at kNow, and the rest later.
            t.dueAt = kNow.addSecs(1800 * (i + 1));
            t.dueHasTime = true;
            t.reminderMinutes = 60;
            tasks.push_back(std::move(t));
        }
    }
};

// One shared set, so the scheduler and the bare expansion work on identical events.
ReminderInputs& reminderInputs()
{
    static ReminderInputs inputs;
    return inputs;
}

void BM_ScheduleItemReminders(benchmark::State& state)
{
    ReminderInputs& in = reminderInputs();
    auto& times = iterationTimes()["reminders"];
    const FocusSettings settings;
    // An idle timer, so no running phase takes part in the list.
    const FocusTimerState timer = idleFocusState(settings);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto list = scheduleItemReminders(in.events, *in.texts, kNow, settings, in.tasks, timer);
        benchmark::DoNotOptimize(list);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Checked after the sample is taken. A shorter list would mean the inputs no longer reach
        // the cap, and the ratio would then measure a different case.
        if (list.size() != kMaxScheduledReminders)
            state.SkipWithError("the list was not cut at 60");
    }
}

void BM_ExpandReminderWindow(benchmark::State& state)
{
    ReminderInputs& in = reminderInputs();
    auto& times = iterationTimes()["expansion"];
    // The window starts at midnight, not at kNow, and ends eight days past the reminder horizon.
    // It has to match the span the scheduler expands; otherwise the ratio compares different
    // amounts of work.
    const QDateTime from(kNow.date(), QTime(0, 0));
    const QDateTime to = addDaysKeepingTime(kNow.addSecs(kReminderHorizon.count()), 8);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto list = expandEventOccurrences(in.events, from, to);
        benchmark::DoNotOptimize(list);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
}

void BM_RemindersOverExpansion(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["reminders"].empty() || times["expansion"].empty()) {
        state.SkipWithError("run both benchmarks first");
        return;
    }
    const double remindersMs = median(times["reminders"]);
    const double expansionMs = median(times["expansion"]);
    const double ratio = remindersMs / expansionMs;
    state.counters["ratio"] = ratio;
    std::printf("reminders_ratio: reminders %.3f ms, expansion %.3f ms, ratio %.3f (limit 5)\n", remindersMs,
                expansionMs, ratio);
    // The limit is this wide because the scheduler also handles the 1,000 tasks and writes texts,
    // which the expansion does not. 2.0 ms over 0.5 ms is 4 and passes.
    if (ratio > 5)
        state.SkipWithError("the reminder list costs more than 5x expanding its events");
}

} // namespace

// Benchmarks run in the order they are registered, so each verdict has to follow the two whose
// samples it reads. The measured ones repeat for at least half a second to give the medians enough
// samples; a verdict needs a single pass.
BENCHMARK(BM_PhaseEndCommit)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PlainInsertAndWrite)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CommitOverPlain)->Iterations(1);
BENCHMARK(BM_ScheduleItemReminders)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ExpandReminderWindow)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RemindersOverExpansion)->Iterations(1);
