// Building and serialising one full study request: 400,000 characters of passages and 8 photos
// of 300 KB each, through the bundle, the prompt parts, the model request and the body the
// client posts. The floor is what the bytes cost anyway: Base64 of the photos plus one JSON
// dump of the same texts. The verdict reports an error when the request costs more than 1.5
// times that floor, so the bundle never copies or re-encodes the large parts needlessly.
//
// Working off 50 queued on-device summaries against the same 50 builds run directly: the
// queue's loading, saving and bookkeeping may add at most a fifth. Each material's row and
// the list's write after it run while the next job builds.

#include "app/ai/ai_client.h"
#include "app/ai/ai_generation.h"
#include "app/ai/ai_providers.h"
#include "app/ai/local/local_study_generator.h"
#include "app/ai/pending_study_jobs.h"
#include "app/ai/study_prompt.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "bench/bench_support.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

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

constexpr int kQueuedJobs = 50;
// Both sides build on a pool worker, as the app does, so that what the queue adds is measured
// as the app pays it; the builds themselves are the same work either way.
constexpr bool kBuildsOnWorker = true;

QCoro::Task<SourceText> longLecture(StudySource source)
{
    static const SourceText text = [] {
        static const char* const topics[] = {"mitosis", "meiosis", "chromosome", "spindle",  "membrane",
                                             "nucleus", "enzyme",  "protein",    "ribosome", "cytoplasm"};
        SourceText lecture{QStringLiteral("Biology"), {}};
        std::mt19937 random(7);
        for (int i = 0; i < 400; ++i) {
            const QString sentence =
                QStringLiteral("The %1 works with the %2 while the %3 changes during phase %4.")
                    .arg(QLatin1String(topics[random() % 10]), QLatin1String(topics[random() % 10]),
                         QLatin1String(topics[random() % 10]))
                    .arg(i % 7);
            lecture.pieces.append({sentence, std::chrono::seconds(i * 5), std::nullopt, std::nullopt, {}});
        }
        return lecture;
    }();
    SourceText copy = text;
    copy.title = source.title;
    co_return copy;
}

StudyRequest lectureSummary()
{
    StudyRequest request;
    request.kind = AiOutputKind::summary;
    request.engine = GenerationEngine::onDevice;
    request.sources = {StudySource{QStringLiteral("rec"), AiSourceKind::transcript, QStringLiteral("Biology")}};
    return request;
}

double directBuildsMs()
{
    LocalStudyGenerator generator(&longLecture, kBuildsOnWorker);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kQueuedJobs; ++i) {
        const GeneratedStudy study = testing::await(generator.generate(lectureSummary()));
        benchmark::DoNotOptimize(study.material.sections.size());
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double queuedJobsMs()
{
    QTemporaryDir folder;
    const QString path = folder.path();
    QDir(path).mkpath("tmp");
    auto db = std::make_shared<AppDatabase>(
        openDatabaseConnection(DatabaseLocations{[path] { return path + "/tmp"; }, [path] { return path; }}));
    testing::await(db->customSelect(QStringLiteral("SELECT count(*) FROM study_docs")));
    auto backend = std::make_shared<JsonFilePreferences>(path + "/preferences.json");
    Json jobs = Json::array();
    for (int i = 0; i < kQueuedJobs; ++i)
        jobs.push_back(encodePendingStudyJob(PendingStudyJob{
            QStringLiteral("job-%1").arg(i), QStringLiteral("Summary %1").arg(i), lectureSummary(), {}}));
    backend->write(QString::fromLatin1(kPendingStudyJobsKey), QString::fromStdString(jobs.dump()));

    QElapsedTimer clock;
    clock.start();
    double elapsed = 0;
    {
        ProviderContainer container(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(backend)),
            sourceTextLoaderProvider.overrideWithValue(SourceTextLoader(&longLecture)),
            localStudyInBackgroundProvider.overrideWithValue(kBuildsOnWorker),
        });
        ProviderSubscription kept = container.listen(pendingStudyJobsProvider, [](const auto&, const auto&) {});
        auto queue = container.readNotifier(pendingStudyJobsProvider);
        // Waits in the event loop as the direct side's awaits do: a busy poll would take a core
        // from the builds on the worker.
        while (queue->loading() || queue->running() || !queue->state().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        elapsed = double(clock.nsecsElapsed()) / 1e6;
        kept.close();
    }
    testing::await(db->close());
    return elapsed;
}

// Both in one run, so the ratio compares like with like: rounds of the two alternate, and the
// medians are compared, so a moment of load on a shared machine lands on one round of either
// side rather than on the verdict.
constexpr int kJobRounds = 3;

void BM_QueuedOverDirectLocalJobs(benchmark::State& state)
{
    double direct = 0;
    double queued = 0;
    for (auto _ : state) {
        std::vector<double> directs;
        std::vector<double> queues;
        for (int round = 0; round < kJobRounds; ++round) {
            directs.push_back(directBuildsMs());
            queues.push_back(queuedJobsMs());
        }
        direct = median(directs);
        queued = median(queues);
    }
    const double ratio = queued / direct;
    state.counters["ratio"] = ratio;
    std::printf("ai_jobs_ratio: %d queued %.1f ms, direct %.1f ms, ratio %.3f (limit 1.2)\n", kQueuedJobs, queued,
                direct, ratio);
    if (ratio > 1.2)
        state.SkipWithError("working off queued on-device jobs costs more than 1.2x the same builds run directly");
}

} // namespace

BENCHMARK(BM_QueuedOverDirectLocalJobs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FullStudyRequest)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Base64AndDumpFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RequestOverFloor)->Iterations(1);
