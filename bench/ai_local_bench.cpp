// An on-device summary of a 10,000-word lecture transcript against a summary of its first
// 2,500 words, in the same run. The transcript moves through twenty topics, each with words of
// its own beside the words every topic shares and the spoken function words, in timed segments
// of one to three sentences, as a recognised lecture comes. Four times the text must cost about
// four times the time: the sentence graph compares only sentences that share a stem, and
// segmentation and selection look at a bounded number of neighbours. The verdict reports an
// error above 6 times the short summary.

#include "app/ai/local/local_study_generator.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

using namespace brivane;

constexpr int kWords = 10000;
constexpr int kShortWords = 2500;
constexpr int kTopics = 20;

QString madeUpWord(std::mt19937& random, int salt)
{
    static const QStringList syllables{"ba", "ce", "di", "fo", "gu", "la", "me", "ni", "po", "ru", "sa", "te", "vo"};
    QString word;
    const int length = 2 + int(random() % 3);
    for (int s = 0; s < length; ++s)
        word += syllables[int((random() + std::uint32_t(salt)) % std::uint32_t(syllables.size()))];
    return word;
}

struct Transcript {
    SourceText all;
    SourceText opening; // the segments of the first 2,500 words
};

const Transcript& transcript()
{
    static const Transcript made = [] {
        std::mt19937 random(2024);
        const QStringList fillers{"the", "and", "so", "we", "of", "is", "that", "this", "in", "to", "it", "a", "now"};
        QStringList shared;
        for (int i = 0; i < 60; ++i)
            shared.append(madeUpWord(random, i));
        QList<QStringList> topics;
        for (int t = 0; t < kTopics; ++t) {
            QStringList own;
            for (int i = 0; i < 40; ++i)
                own.append(madeUpWord(random, 100 * t + i));
            topics.append(own);
        }
        Transcript transcript{SourceText{QStringLiteral("Lecture"), {}}, SourceText{QStringLiteral("Lecture"), {}}};
        int words = 0;
        int second = 0;
        while (words < kWords) {
            const QStringList& own = topics[std::min(kTopics - 1, words * kTopics / kWords)];
            QStringList sentences;
            const int count = 1 + int(random() % 3);
            int segmentWords = 0;
            for (int s = 0; s < count; ++s) {
                QStringList sentence;
                const int length = 8 + int(random() % 13);
                for (int w = 0; w < length; ++w) {
                    const std::uint32_t pick = random() % 10;
                    sentence.append(pick < 4       ? fillers[int(random() % std::uint32_t(fillers.size()))]
                                        : pick < 6 ? shared[int(random() % std::uint32_t(shared.size()))]
                                                   : own[int(random() % std::uint32_t(own.size()))]);
                }
                sentence.first()[0] = sentence.first()[0].toUpper();
                sentences.append(sentence.join(QLatin1Char(' ')) + QLatin1Char('.'));
                segmentWords += length;
            }
            const SourceTextPiece piece{
                sentences.join(QLatin1Char(' ')), std::chrono::seconds(second), std::nullopt, std::nullopt, {}};
            transcript.all.pieces.append(piece);
            if (words < kShortWords)
                transcript.opening.pieces.append(piece);
            words += segmentWords;
            second += 4 + segmentWords / 3;
        }
        return transcript;
    }();
    return made;
}

void summarise(benchmark::State& state, const SourceText& source, const char* name)
{
    auto& times = iterationTimes()[name];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const StudyMaterial material = buildLocalStudyMaterial(AiOutputKind::summary, {source}, SummaryOptions{});
        times.push_back(double(clock.nsecsElapsed()));
        if (material.sections.isEmpty())
            state.SkipWithError("no summary");
    }
}

void BM_LocalSummary_2500Words(benchmark::State& state)
{
    summarise(state, transcript().opening, "short");
}

void BM_LocalSummary_10000Words(benchmark::State& state)
{
    summarise(state, transcript().all, "long");
}

// The verdict: the median long summary over the median short one.
void BM_LongOverShort(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["short"].empty() || times["long"].empty()) {
        state.SkipWithError("run both summary benchmarks first");
        return;
    }
    const double shortTime = median(times["short"]);
    const double longTime = median(times["long"]);
    const double ratio = longTime / shortTime;
    state.counters["ratio"] = ratio;
    std::printf("local_summary_ratio: 10,000 words %.1f ms, 2,500 words %.1f ms, ratio %.2f (limit 6)\n",
                longTime / 1e6, shortTime / 1e6, ratio);
    if (ratio > 6)
        state.SkipWithError("a summary of 10,000 words costs more than 6x one of 2,500 words");
}

} // namespace

BENCHMARK(BM_LocalSummary_2500Words)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LocalSummary_10000Words)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LongOverShort)->Iterations(1);
