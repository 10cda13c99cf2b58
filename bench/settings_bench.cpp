// A switch on the settings page must feel as quick as storing its value: one toggle on the open
// page (the holder's state, the rows that show it repainted, the preference written) may cost at
// most 1.3 times a bare write of the same key to the same preferences file, in the same run.
// That holds only when a toggle updates its own rows and never builds the list again.

#include "app/focus/notification_service.h"
#include "app/settings/preference_store.h"
#include "app/settings_page/settings_screen.h"
#include "app/shell/app_root.h"
#include "app/shell/app_scope.h"
#include "app/shell/bootstrap.h"
#include "app/ui/components/option_switch_row.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace brivane;

constexpr int kToggles = 40;

double bareWrites(JsonFilePreferences& backend)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kToggles; ++i)
        backend.write(QStringLiteral("notifications.enabled"),
                      i % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    return double(clock.nsecsElapsed());
}

// Each toggle is followed by the repaint it asked for (the window paints what changed).
double pageToggles(OptionSwitchRow* row)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kToggles; ++i) {
        row->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    return double(clock.nsecsElapsed());
}

void BM_SettingsToggleOverBareWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    auto backend = std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("preferences.json")));
    auto store = std::make_shared<PreferenceStore>(backend);
    StartupValues values;
    values.onboardingSeen = true;
    values.ageBand = AgeBand::adult;
    values.inputSetup = InputSetup::pen;
    values.localeText = QStringLiteral("en");
    auto restart = []() -> QCoro::Task<> { co_return; };
    AppScope scope(startupProviderOverrides(values, std::make_shared<SilentNotificationService>(), restart, store),
                   values);
    scope.resize(1440, 900);
    scope.mountRoot();
    scope.show();
    brivane::testing::drainEvents();
    static_cast<AppRoot*>(scope.root())->router().go(QStringLiteral("/settings"));
    brivane::testing::drainEvents();
    auto* page = scope.findChild<SettingsScreen*>();
    auto* row = page ? page->findChild<OptionSwitchRow*>(QStringLiteral("settings-reminders")) : nullptr;
    if (!row) {
        state.SkipWithError("the settings page did not open");
        return;
    }
    const int builds = page->buildCount();

    double bestToggles = 1e30;
    double bestWrites = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            bestWrites = std::min(bestWrites, bareWrites(*backend));
            bestToggles = std::min(bestToggles, pageToggles(row));
        }
    }
    brivane::testing::drainEvents();
    const double ratio = bestToggles / bestWrites;
    state.counters["toggle_us"] = bestToggles / kToggles / 1e3;
    state.counters["write_us"] = bestWrites / kToggles / 1e3;
    state.counters["ratio"] = ratio;
    std::printf("settings switch toggle: %.1f us; bare preference write: %.1f us; ratio %.2f (limit 1.3) %s\n",
                bestToggles / kToggles / 1e3, bestWrites / kToggles / 1e3, ratio, ratio <= 1.3 ? "PASS" : "FAIL");
    if (page->buildCount() != builds)
        state.SkipWithError("a toggle built the settings list again");
    else if (ratio > 1.3)
        state.SkipWithError("a settings toggle costs more than 1.3 times writing its preference");
}
BENCHMARK(BM_SettingsToggleOverBareWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
