#pragma once

// What the benchmarks of the app's database share: the app's database in a folder of its own, a
// plain sqlite3 connection to a file of the same schema for the baseline, and the verdict of
// applying a pulled page against plain statements.

#include "app/core/app_database.h"
#include "bench/bench_support.h"
#include "platform/testing/test_support.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace brivane::bench {

// The app's database in `folder`, its temporary files in "tmp" there.
inline std::shared_ptr<AppDatabase> openDatabaseIn(const QString& folder)
{
    QDir(folder).mkpath("tmp");
    return std::make_shared<AppDatabase>(
        openDatabaseConnection(DatabaseLocations{[folder] { return folder + "/tmp"; }, [folder] { return folder; }}));
}

// A plain sqlite3 connection to the file the app makes in `folder`: the app opens it (which writes
// its schema), `prepare` runs on the app's connection, and the app closes it before.
inline sqlite3* openPlainCopyIn(const QString& folder, const std::function<void(AppDatabase&)>& prepare)
{
    auto maker = openDatabaseIn(folder);
    prepare(*maker);
    testing::await(maker->close());
    const QByteArray path = (folder + "/varnelode.sqlite").toUtf8();
    sqlite3* plain = nullptr;
    sqlite3_open_v2(path.constData(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    return plain;
}

// Sets up a plain connection as the app sets up its own: foreign keys and recursive triggers on,
// a busy timeout of 5 s.
inline void useTheAppsPragmas(sqlite3* plain)
{
    sqlite3_exec(plain, "PRAGMA foreign_keys = ON; PRAGMA recursive_triggers = ON; PRAGMA busy_timeout = 5000", nullptr,
                 nullptr, nullptr);
}

// The verdict of applying a pulled page, after timeInTurns recorded "apply" and "plain": their
// medians and ratio (the counter "apply_ratio"), printed under `label`, and `overLimit` as the
// error when applying costs more than `limit` times the plain statements.
inline void applyRatioVerdict(benchmark::State& state, const char* label, double limit, const char* overLimit)
{
    auto& times = iterationTimes();
    if (times["apply"].empty() || times["plain"].empty())
        return;
    const double appliedMs = median(times["apply"]);
    const double plainMs = median(times["plain"]);
    const double ratio = appliedMs / plainMs;
    state.counters["apply_ratio"] = ratio;
    std::printf("%s: applying %.2f ms, plain sqlite3 %.2f ms (medians of %zu), ratio %.3f (limit %.1f)\n", label,
                appliedMs, plainMs, times["apply"].size(), ratio, limit);
    if (ratio > limit)
        state.SkipWithError(overLimit);
}

} // namespace brivane::bench
