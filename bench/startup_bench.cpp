// Start-up time: from process start to the first paint of the home screen, on a profile that is
// past the first-run screens (the preferences the onboarding writes are in place and one start has
// created the database), measured in the same run as an empty Qt window program, which is the
// floor any Qt Widgets program pays. Both print "first-frame" after that paint and exit; the runs
// alternate, and the ratio of the medians is the verdict (at most 3). The second case starts on a
// profile with a semester's study materials, which the home's study place reads at every start.

#include "bench/bench_support.h"
#include "bench/study_rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace brivane;
using brivane::bench::median;

// Nanoseconds from start to exit after the first frame, or -1 when the program failed.
qint64 timeToFirstFrame(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    const qint64 elapsed = clock.nsecsElapsed();
    return process.readAllStandardOutput().contains("first-frame") ? elapsed : -1;
}

// What the privacy set-up, the input set-up and the welcome pages leave behind.
bool writeOnboardedPreferences(const QString& configHome)
{
    QDir().mkpath(configHome + QStringLiteral("/Brivane"));
    QFile file(configHome + QStringLiteral("/Brivane/preferences.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(R"({"privacy.age_band": "adult", "privacy.age_band_changed": "2026-01-05T09:00:00.000", )"
               R"("input.setup": "keyboard", "onboarding.seen": "true"})");
    return true;
}

// A hundred summaries of about 11 KB each (1 MB in all), every one due for review.
void seedStudyMaterials(const QString& dataFolder)
{
    const std::shared_ptr<AppDatabase> db = bench::openStudyBenchDatabase(dataFolder);
    const QString sources = bench::studyBenchSources();
    const QDate today = QDate::currentDate();
    for (int n = 0; n < 100; ++n) {
        StudyMaterial material = bench::studyBenchSummary(n, 8, 16);
        material.review = ReviewSchedule{1, today.addDays(-1), today.addDays(-4)};
        bench::insertStudyDocRow(*db, QStringLiteral("doc-%1").arg(n), n, sources, material);
    }
}

// Alternating starts of both programs on one profile, which `seed` fills after the first start
// has created the database.
void measureStartup(benchmark::State& state, const std::function<void(const QString& dataFolder)>& seed)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("BRIVANE_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("homeScreen"));
    if (!writeOnboardedPreferences(home.filePath(QStringLiteral(".config")))) {
        state.SkipWithError("cannot write the preferences");
        return;
    }
    const QString brivaneProgram = dir + QStringLiteral("/Brivane");
    const QString emptyProgram = dir + QStringLiteral("/brivane_empty_window");
    // The first start creates the database and warms the file cache for both programs.
    if (timeToFirstFrame(brivaneProgram, environment) < 0 || timeToFirstFrame(emptyProgram, environment) < 0) {
        state.SkipWithError("a program did not reach its first frame");
        return;
    }
    if (seed)
        seed(home.filePath(QStringLiteral(".local/share/Brivane")));

    std::vector<double> brivaneMs, emptyMs;
    for (auto _ : state) {
        const qint64 brivane = timeToFirstFrame(brivaneProgram, environment);
        const qint64 empty = timeToFirstFrame(emptyProgram, environment);
        if (brivane < 0 || empty < 0) {
            state.SkipWithError("a program did not reach its first frame");
            return;
        }
        state.SetIterationTime(brivane / 1e9);
        brivaneMs.push_back(brivane / 1e6);
        emptyMs.push_back(empty / 1e6);
    }
    const double ratio = median(brivaneMs) / median(emptyMs);
    state.counters["brivane_ms"] = median(brivaneMs);
    state.counters["empty_window_ms"] = median(emptyMs);
    state.counters["ratio"] = ratio;
    std::printf("startup_ratio: home's first frame %.1f ms, empty window %.1f ms, ratio %.2f (limit 3)\n",
                median(brivaneMs), median(emptyMs), ratio);
    if (ratio > 3)
        state.SkipWithError("the home screen's first frame takes more than 3x the empty window's");
}
void BM_StartupToFirstFrame(benchmark::State& state)
{
    measureStartup(state, {});
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_StartupWithStudyMaterials(benchmark::State& state)
{
    measureStartup(state, seedStudyMaterials);
}
BENCHMARK(BM_StartupWithStudyMaterials)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
