// The lecture list's preparation step, run on every rebuild of the list, over 500 recordings and
// 40 subjects, against its floor: folding each title and each subject name once and testing
// every pair with QString::contains. The step adds the live recording's removal, the chips, the
// filter and the selection state to that, so it must cost at most 1.5 times the floor; the
// verdict reports an error above.

#include "app/base/text_helpers.h"
#include "app/lectures/list/lectures_screen.h"
#include "app/lectures/list/recordings_list.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

using namespace brivane;

constexpr int kRecordings = 500;
constexpr int kSubjects = 40;

// Names of one to three words with accents here and there, as a planner holds them.
const std::vector<SubjectLabel>& subjects()
{
    static const std::vector<SubjectLabel> labels = [] {
        const QStringList words{
            QStringLiteral("Storia"),   QStringLiteral("Fisica"),    QStringLiteral("Chimica"),
            QStringLiteral("Biología"), QStringLiteral("Economia"),  QStringLiteral("Diritto"),
            QStringLiteral("Análisi"),  QStringLiteral("Geometria"), QStringLiteral("Filosofía"),
            QStringLiteral("Latino"),
        };
        const QStringList tails{QString(), QStringLiteral(" moderna"), QStringLiteral(" dell'arte"),
                                QStringLiteral(" applicata II")};
        std::vector<SubjectLabel> out;
        for (int i = 0; i < kSubjects; ++i)
            out.push_back(
                {words[i % words.size()] + tails[(i / words.size()) % tails.size()], quint32(0xFF000000u + i)});
        return out;
    }();
    return labels;
}

// Titles as students give them: most name a subject in another case or without its accents.
const std::vector<Recording>& recordings()
{
    static const std::vector<Recording> list = [] {
        std::vector<Recording> out;
        for (int i = 0; i < kRecordings; ++i) {
            Recording recording;
            recording.id = QStringLiteral("rec-%1").arg(i);
            const QString subject = subjects()[size_t(i * 7 % kSubjects)].name;
            recording.title = i % 5 == 0 ? QStringLiteral("Lezione del %1 marzo").arg(i % 28 + 1)
                                         : QStringLiteral("Lezione %1 di %2, parte %3")
                                               .arg(i)
                                               .arg(i % 2 ? subject.toUpper() : subject)
                                               .arg(i % 4);
            out.push_back(recording);
        }
        return out;
    }();
    return list;
}

// The floor: each title and name folded once, every pair tested with QString::contains.
int foldAndContainsEveryPair()
{
    std::vector<QString> names;
    names.reserve(subjects().size());
    for (const SubjectLabel& subject : subjects())
        names.push_back(foldDiacritics(subject.name));
    int matches = 0;
    for (const Recording& recording : recordings()) {
        const QString title = foldDiacritics(recording.title);
        for (const QString& name : names)
            matches += title.contains(name) ? 1 : 0;
    }
    return matches;
}

// Both in turn within each iteration, so that a change of the machine's pace weighs on both.
void BM_PrepareAndFloorInTurn(benchmark::State& state)
{
    auto& prepared = iterationTimes()["prepare"];
    auto& floor = iterationTimes()["floor"];
    const std::optional<QString> live = recordings()[3].id;
    const std::optional<QString> filter = subjects()[7].name;
    const std::optional<QStringList> selection = QStringList{recordings()[1].id, recordings()[2].id};
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        LecturesView view = deriveLecturesView(recordings(), live, subjects(), filter, selection);
        benchmark::DoNotOptimize(view);
        prepared.push_back(double(clock.nsecsElapsed()));
        if (view.items.size() != size_t(kRecordings - 1) || view.chipSubjects.empty() || !view.effectiveFilter)
            state.SkipWithError("wrong preparation");

        clock.restart();
        const int matches = foldAndContainsEveryPair();
        benchmark::DoNotOptimize(matches);
        floor.push_back(double(clock.nsecsElapsed()));
        if (matches == 0)
            state.SkipWithError("nothing matched");
    }
}

// The verdict: the median preparation over the median floor.
void BM_PrepareOverFloor(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["prepare"].empty() || times["floor"].empty()) {
        state.SkipWithError("run the timed lecture-list benchmark first");
        return;
    }
    const double prepare = median(times["prepare"]);
    const double floor = median(times["floor"]);
    const double ratio = prepare / floor;
    state.counters["ratio"] = ratio;
    std::printf("lecture_filter_ratio: preparation %.1f us, fold and contains %.1f us, ratio %.3f (limit 1.5)\n",
                prepare / 1e3, floor / 1e3, ratio);
    if (ratio > 1.5)
        state.SkipWithError("preparing the lecture list costs more than 1.5x folding and testing every pair");
}

} // namespace

BENCHMARK(BM_PrepareAndFloorInTurn)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PrepareOverFloor)->Iterations(1);
