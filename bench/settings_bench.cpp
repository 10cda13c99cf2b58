// A switch on the settings page must feel as quick as storing its value: one toggle on the open
// page (the holder's state, the rows that show it repainted, the preference written) may cost at
// most 1.3 times a bare write of the same key to the same preferences file, in the same run.
// That holds only when a toggle updates its own rows and never builds the list again.
//
// The data page's storage figures must cost what reading the lengths costs: counting 20,000
// files in 200 folders may take at most 1.3 times a bare directory walk that sums each file's
// length over the same tree, in the same run.
//
// Scrubbing a crash report must cost what its two replacements cost: scrubCrashText on a 10 KB
// message may take at most 1.2 times the same two replaces with patterns compiled once before
// the run, in the same run; a pattern built again for every call would miss that by far.

#include "app/base/crash_reporter.h"
#include "app/focus/notification_service.h"
#include "app/settings/preference_store.h"
#include "app/settings/storage_usage.h"
#include "app/settings_page/settings_screen.h"
#include "app/shell/app_root.h"
#include "app/shell/app_scope.h"
#include "app/shell/bootstrap.h"
#include "app/ui/components/option_switch_row.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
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

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;

// A data folder whose "recordings" holds 200 folders of 100 small files each.
void fillRecordings(const QString& root)
{
    const QDir dir(root);
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = QStringLiteral("recordings/%1").arg(f, 3, 10, QLatin1Char('0'));
        dir.mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile file(dir.filePath(folder + QStringLiteral("/%1.aac").arg(i, 3, 10, QLatin1Char('0'))));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(1 + (f + i) % 97, 'a'));
        }
    }
}

qint64 bareWalk(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += it.nextFileInfo().size();
    return total;
}

void BM_StorageUsageOverBareWalk(benchmark::State& state)
{
    QTemporaryDir dir;
    fillRecordings(dir.path());
    const QString recordings = QDir(dir.path()).filePath(QStringLiteral("recordings"));
    double bestCount = 1e30;
    double bestWalk = 1e30;
    qint64 counted = 0;
    qint64 walked = 0;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            walked = bareWalk(recordings);
            bestWalk = std::min(bestWalk, double(clock.nsecsElapsed()));
            clock.restart();
            counted = computeStorageUsage(dir.path()).recordings;
            bestCount = std::min(bestCount, double(clock.nsecsElapsed()));
        }
    }
    const double ratio = bestCount / bestWalk;
    state.counters["count_ms"] = bestCount / 1e6;
    state.counters["walk_ms"] = bestWalk / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("storage count of %d files: %.2f ms; bare walk: %.2f ms; ratio %.2f (limit 1.3) %s\n",
                kFolders * kFilesPerFolder, bestCount / 1e6, bestWalk / 1e6, ratio, ratio <= 1.3 ? "PASS" : "FAIL");
    if (counted != walked)
        state.SkipWithError("the count and the walk disagree on the total");
    else if (ratio > 1.3)
        state.SkipWithError("counting the storage costs more than 1.3 times walking the tree");
}
BENCHMARK(BM_StorageUsageOverBareWalk)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 10 KB of an error's text: words, addresses and paths of both kinds.
QString crashMessage()
{
    QString message;
    for (int i = 0; message.size() < 10 * 1024; ++i)
        message += QStringLiteral("step %1 failed for anna%1@example.org while reading /home/anna/notes/n%1.pdf\" "
                                  "then C:\\Users\\anna\\d%1.txt' went missing; ")
                       .arg(i);
    return message;
}

void BM_ScrubCrashTextOverTwoReplaces(benchmark::State& state)
{
    const QString message = crashMessage();
    const QRegularExpression email(crashEmailPattern().pattern());
    const QRegularExpression path(crashPathPattern().pattern());
    constexpr int kCalls = 50;
    double bestScrub = 1e30;
    double bestReplaces = 1e30;
    qsizetype sink = 0;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < kCalls; ++i) {
                QString text = message;
                text.replace(email, QStringLiteral("<email>"));
                text.replace(path, QStringLiteral("<path>"));
                sink += text.size();
            }
            bestReplaces = std::min(bestReplaces, double(clock.nsecsElapsed()));
            clock.restart();
            for (int i = 0; i < kCalls; ++i)
                sink += scrubCrashText(message).size();
            bestScrub = std::min(bestScrub, double(clock.nsecsElapsed()));
        }
    }
    benchmark::DoNotOptimize(sink);
    const double ratio = bestScrub / bestReplaces;
    state.counters["scrub_us"] = bestScrub / kCalls / 1e3;
    state.counters["replaces_us"] = bestReplaces / kCalls / 1e3;
    state.counters["ratio"] = ratio;
    std::printf("crash text scrub of %lld units: %.1f us; two replaces: %.1f us; ratio %.2f (limit 1.2) %s\n",
                static_cast<long long>(message.size()), bestScrub / kCalls / 1e3, bestReplaces / kCalls / 1e3, ratio,
                ratio <= 1.2 ? "PASS" : "FAIL");
    if (ratio > 1.2)
        state.SkipWithError("scrubbing a crash text costs more than 1.2 times its two replacements");
}
BENCHMARK(BM_ScrubCrashTextOverTwoReplaces)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
