// Start-up time: from process start to the first painted frame of the app root (the privacy
// set-up of a fresh profile), measured in the same run as an empty Qt window program, which is
// the floor any Qt Widgets program pays. Both print "first-frame" after that paint and exit.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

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

void BM_StartupToFirstFrame(benchmark::State& state)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("BRIVANE_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));

    double brivaneTotal = 0;
    double emptyTotal = 0;
    for (auto _ : state) {
        const qint64 brivane = timeToFirstFrame(dir + QStringLiteral("/Brivane"), environment);
        const qint64 empty = timeToFirstFrame(dir + QStringLiteral("/brivane_empty_window"), environment);
        if (brivane < 0 || empty < 0) {
            state.SkipWithError("a program did not reach its first frame");
            return;
        }
        state.SetIterationTime(brivane / 1e9);
        brivaneTotal += brivane / 1e6;
        emptyTotal += empty / 1e6;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["brivane_ms"] = brivaneTotal / runs;
    state.counters["empty_window_ms"] = emptyTotal / runs;
    state.counters["ratio"] = brivaneTotal / emptyTotal; // at most 2 is the goal
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
