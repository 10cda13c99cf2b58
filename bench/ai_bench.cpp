// Building and serialising one full study request: 400,000 characters of passages and 8 photos
// of 300 KB each, through the bundle, the prompt parts, the model request and the body the
// client posts. The floor is what the bytes cost anyway: Base64 of the photos plus one JSON
// dump of the same texts. The verdict reports an error when the request costs more than 1.5
// times that floor, so the bundle never copies or re-encodes the large parts needlessly.

#include "app/ai/ai_client.h"
#include "app/ai/ai_generation.h"
#include "app/ai/study_prompt.h"
#include "bench/bench_support.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;

using namespace brivane;
using Json = nlohmann::ordered_json;

constexpr int kPassages = 2000;
constexpr int kPassageLength = 200; // 2000 x 200 = 400,000 characters
constexpr int kPhotos = 8;
constexpr int kPhotoBytes = 300 * 1024;

const QList<SourceText>& sources()
{
    static const QList<SourceText> list = [] {
        std::mt19937 random(42);
        SourceText notes{QStringLiteral("Lecture notes"), {}};
        for (int i = 0; i < kPhotos; ++i) {
            QByteArray photo(kPhotoBytes, Qt::Uninitialized);
            for (char& byte : photo)
                byte = char(random());
            notes.pieces.append({{}, std::nullopt, i + 1, photo, QStringLiteral("image/jpeg")});
        }
        for (int i = 0; i < kPassages; ++i) {
            QString text;
            text.reserve(kPassageLength);
            while (text.size() < kPassageLength)
                text += QStringLiteral("word%1 ").arg(random() % 1000);
            // Exactly the passage length after cleaning, so the whole budget is used.
            notes.pieces.append({text.left(kPassageLength - 1) + QLatin1Char('x'),
                                 std::nullopt,
                                 kPhotos + i / 10 + 1,
                                 std::nullopt,
                                 {}});
        }
        return QList<SourceText>{notes};
    }();
    return list;
}

void BM_FullStudyRequest(benchmark::State& state)
{
    const AiModelPair models;
    auto& times = iterationTimes()["request"];
    size_t bytes = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        StudyPrompt prompt =
            buildStudyPrompt(AiOutputKind::summary, sources(), {}, {}, std::make_shared<std::mt19937>(1));
        Json contents = Json::array({Json{{"role", "user"}, {"parts", takeStudyPromptParts(prompt)}}});
        GenerateOptions options;
        Json request = buildGenerateRequest(models, models.small, std::move(contents), studyResponseSchema(prompt.kind),
                                            studySystemInstruction(), options);
        const QByteArray body =
            encodeGenerateBody(models, models.small, std::move(request), false, GeminiPurpose::study);
        bytes = size_t(body.size());
        benchmark::DoNotOptimize(body.data());
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["body_bytes"] = double(bytes);
}

void BM_Base64AndDumpFloor(benchmark::State& state)
{
    auto& times = iterationTimes()["floor"];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Json texts = Json::array();
        size_t encoded = 0;
        for (const SourceTextPiece& piece : sources().front().pieces) {
            if (piece.imageBytes) {
                const QByteArray base64 = piece.imageBytes->toBase64();
                encoded += size_t(base64.size());
                texts.push_back(base64.toStdString());
            } else {
                texts.push_back(piece.text.toStdString());
            }
        }
        const std::string dumped = texts.dump();
        benchmark::DoNotOptimize(dumped.data());
        benchmark::DoNotOptimize(encoded);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
}

// The verdict: the request's median time over the floor's.
void BM_RequestOverFloor(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["request"].empty() || times["floor"].empty()) {
        state.SkipWithError("run both benchmarks first");
        return;
    }
    const double requestMs = median(times["request"]);
    const double floorMs = median(times["floor"]);
    const double ratio = requestMs / floorMs;
    state.counters["ratio"] = ratio;
    std::printf("ai_request_ratio: request %.3f ms, Base64 and dump %.3f ms, ratio %.3f (limit 1.5)\n", requestMs,
                floorMs, ratio);
    if (ratio > 1.5)
        state.SkipWithError("building a full study request costs more than 1.5x Base64 and one dump of its bytes");
}

} // namespace

BENCHMARK(BM_FullStudyRequest)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Base64AndDumpFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RequestOverFloor)->Iterations(1);
