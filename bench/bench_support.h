#pragma once

// What the ratio benchmarks share: the times each timed benchmark records per iteration, kept
// for the verdict benchmark that runs after them, the median their verdicts compare, and the
// loop that times the app's path and its plain baseline in turns; and the verdict of work that
// must fit in a frame.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace brivane::bench {

// Per-iteration times in milliseconds, by the name the timed benchmark records them under.
inline std::map<std::string, std::vector<double>>& iterationTimes()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

// The middle value (the upper one of an even count); 0 for no values.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Prints `what`'s slowest time against `limitMs` with its verdict and fails the benchmark over
// it: for work that must fit in a frame, where the worst case is what the student sees.
inline void slowestVerdict(benchmark::State& state, const std::string& what, double slowestMs, double limitMs)
{
    state.counters["slowest_ms"] = slowestMs;
    std::printf("%s: slowest %.3f ms (limit %.1f) %s\n", what.c_str(), slowestMs, limitMs,
                slowestMs <= limitMs ? "PASS" : "FAIL");
    if (slowestMs > limitMs)
        state.SkipWithError((what + " takes longer than its frame").c_str());
}

// Milliseconds `body` takes.
inline double millisecondsOf(void (*body)())
{
    QElapsedTimer clock;
    clock.start();
    body();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Times `ours` and `plain` once per iteration, in turns of which goes first so that neither
// always finds the caches warm, under the names `oursName` and `plainName`; the iteration's
// manual time is ours. `between`, when given, runs untimed after each iteration.
inline void timeInTurns(benchmark::State& state, const char* oursName, void (*ours)(), const char* plainName,
                        void (*plain)(), void (*between)() = nullptr)
{
    auto& oursTimes = iterationTimes()[oursName];
    auto& plainTimes = iterationTimes()[plainName];
    bool oursFirst = true;
    for (auto _ : state) {
        double oursMs = 0;
        double plainMs = 0;
        if (oursFirst) {
            oursMs = millisecondsOf(ours);
            plainMs = millisecondsOf(plain);
        } else {
            plainMs = millisecondsOf(plain);
            oursMs = millisecondsOf(ours);
        }
        oursFirst = !oursFirst;
        oursTimes.push_back(oursMs);
        plainTimes.push_back(plainMs);
        state.SetIterationTime(oursMs / 1000.0);
        if (between)
            between();
    }
}

} // namespace brivane::bench
