/*
 * Runs the transcription queue over a real database and preferences file, first with recognition
 * on the device and then with online transcription. For each untranscribed segment a run decodes
 * the audio to a PCM copy and recognizes it, or sends the audio bytes to the online transcriber,
 * then stores the pieces shifted to recording time. While a step is under way its name stands
 * under kTranscriptionWorkingKey, and a start that finds one there can tell that the last process
 * was cut off. Most waits therefore ask for idle() as well as the count: the run must have ended
 * and taken its marker away. Tests that start several containers close each before they prepare
 * the next.
 */
#include "app/lectures/tests/transcription_fixture.h"

#include "app/ai/ai_client.h"
#include "app/ai/ai_generation.h"
#include "app/base/app_state.h"
#include "app/lectures/cloud_transcriber.h"
#include "app/lectures/tests/adts_test_frames.h"
#include "platform/testing/fake_http_server.h"

#include "app/core/temporary_directory.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"

#include <QAction>
#include <QCoro/QCoroSignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono;

namespace {

// The fake server's record of a request, not the platform's request of the same name.
using brivane::testing::HttpRequest;

TEST_F(TranscriptionQueueTest, StoresEachSegmentsPiecesInRecordingTime)
{
    // Added before the start, so the start-up run finds it without being asked.
    const QString id = addRecording(3);
    start();
    ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == 3 && idle(); }));

    const std::vector<TranscriptSegment> pieces = await(repository->loadTranscriptSegments(id));
    ASSERT_EQ(pieces.size(), 3u);
    // The recognizer's times count from the start of the segment. Two segments of 300000 ms come
    // before this one, so its piece at 1000 ms lands at 601000 ms.
    EXPECT_EQ(pieces[2].start, milliseconds(600000 + 1000));
    EXPECT_EQ(pieces[2].end, milliseconds(600000 + 3000));
    EXPECT_EQ(pieces[2].text, QStringLiteral("Frase 3"));
    EXPECT_EQ(pieces[1].start, milliseconds(300000 + 1000));
    // Each segment file was decoded from its place under the recordings folder, and its PCM
    // copy is gone.
    ASSERT_EQ(decoder.inputs.size(), 3);
    EXPECT_EQ(decoder.inputs[2], folder.path() + u'/' + recordingSegmentPath(id, 2));
    EXPECT_EQ(decoder.outputs[2], folder.path() + QStringLiteral("/tmp/stt-%1-2.pcm").arg(id));
    EXPECT_TRUE(pcmLeft().isEmpty());
    EXPECT_FALSE(queue->current().activeRecordingId.has_value());
    EXPECT_TRUE(reporter->labels->isEmpty()) << reporter->messages->join(u'\n').toStdString();

    // A recording added later is taken by a new run.
    const QString later = addRecording(1);
    // Nothing here calls the queue: the new recording alone sets off the run.
    ASSERT_TRUE(spinUntil([&] { return transcribedCount(later) == 1 && idle(); }));
}

TEST_F(TranscriptionQueueTest, WithoutAModelOrOnlineTranscriptionNothingRuns)
{
    store->present = false;
    const QString id = addRecording(2);
    start();
    EXPECT_EQ(queue->current().modelState, SpeechModelState::missing);
    // Added while the queue is live, which would start a run if there were a model.
    addRecording(1);
    // Gives a run that should not happen the chance to show itself before the checks.
    drainEvents(20);
    EXPECT_TRUE(decoder.inputs.isEmpty());
    EXPECT_FALSE(queue->running());
    EXPECT_EQ(transcribedCount(id), 0);

    // A downloaded model starts the run.
    await(queue->downloadSpeechModel());
    EXPECT_EQ(queue->current().modelState, SpeechModelState::ready);
    ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == 2 && idle(); }));
}

TEST_F(TranscriptionQueueTest, AFailedDownloadKeepsAPresentModelInUse)
{
    store->present = false;
    store->downloadSucceeds = false;
    start();
    // Returns normally although the store throws: this call turns the failure into the failed
    // state, while runSpeechModelDownload() below lets the exception through.
    await(queue->downloadSpeechModel());
    EXPECT_EQ(queue->current().modelState, SpeechModelState::failed);
    EXPECT_THROW(await(queue->runSpeechModelDownload()), std::runtime_error);

    // The flag changes only the store. The queue learns of the model through the refresh, and only
    // then does the next failed download count as a failed update that leaves the old model ready.
    store->present = true;
    await(queue->refreshSpeechModelState());
    await(queue->downloadSpeechModel());
    EXPECT_EQ(queue->current().modelState, SpeechModelState::ready);
    EXPECT_TRUE(queue->current().modelUpdateFailed);
    EXPECT_FALSE(queue->current().updatingModel);
}

// What the next start makes of the step a quit left in "transcription.working".
TEST_F(TranscriptionQueueTest, AStepCutOffByAQuitHoldsTranscriptionUntilResume)
{
    struct Case {
        const char* working;
        const char* step; // none: no interruption
        bool suggestLight;
    };
    // The step is the part after the bar. Text without a bar gives "unknown", which still holds
    // transcription. Only a cut-off recognition suggests the light model, and a cut-off online
    // step is no interruption at all.
    for (const Case& c : std::vector<Case>{{"r/0|recognize", "recognize", true},
                                           {"r/0|decode", "decode", false},
                                           {"queue|service", "service", false},
                                           {"garbled", "unknown", false},
                                           {"r/0|cloud", nullptr, false}}) {
        SCOPED_TRACE(c.working);
        // The rows share one database and one preferences file, so what the last row left has to
        // go first.
        exec(QStringLiteral("DELETE FROM recordings"));
        backend->remove(QString::fromLatin1(kTranscriptionInterruptedKey));
        // Written before the start, as a process that quit in the middle of a step would have left
        // it.
        backend->write(QString::fromLatin1(kTranscriptionWorkingKey), QString::fromLatin1(c.working));
        reporter->labels->clear();
        const QString id = addRecording(1);
        start();

        if (!c.step) {
            EXPECT_FALSE(queue->current().interrupted);
            EXPECT_FALSE(reporter->labels->contains(QStringLiteral("transcription_interrupted")));
            // The segment is transcribed straight away, with no resume.
            ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == 1 && idle(); }));
            scope.reset();
            continue;
        }
        EXPECT_TRUE(queue->current().interrupted);
        EXPECT_EQ(queue->current().suggestLightModel, c.suggestLight);
        // The start moves the step from the working key to the interrupted key. That second key is
        // what keeps the hold across further starts.
        EXPECT_EQ(backend->read(QString::fromLatin1(kTranscriptionInterruptedKey)), QString::fromLatin1(c.step));
        EXPECT_FALSE(backend->read(QString::fromLatin1(kTranscriptionWorkingKey)).has_value());
        EXPECT_EQ(reporter->labels->count(QStringLiteral("transcription_interrupted")), 1);
        drainEvents(20);
        EXPECT_EQ(transcribedCount(id), 0);
        EXPECT_FALSE(queue->running());

        // A second start still holds: the step stays until the student resumes.
        scope.reset();
        start();
        EXPECT_TRUE(queue->current().interrupted);
        // Resuming removes the stored step as well as the flag, and starts the run that was held
        // back.
        await(queue->resumeTranscription());
        EXPECT_FALSE(queue->current().interrupted);
        EXPECT_FALSE(backend->read(QString::fromLatin1(kTranscriptionInterruptedKey)).has_value());
        ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == 1 && idle(); }));
        scope.reset();
    }
}

TEST_F(TranscriptionQueueTest, ARecognizerThatDiesInterruptsWhileTheRecordingGoesOn)
{
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    // The first recognition throws RecognizerInterruptedError, which the queue treats like a step
    // cut off by a quit, but within the same process.
    recognizer->dies = true;
    const QString id = addRecording(2);
    start(recognizer);
    // From the same container as the queue, so an interruption that reached the recorder would
    // show here.
    auto recorder = scope->readNotifier(recorderServiceProvider);
    ASSERT_EQ(await(recorder->start(std::nullopt, QStringLiteral("Live"), QStringLiteral("Recording"))),
              RecorderStartResult::started);

    ASSERT_TRUE(spinUntil([&] { return queue->current().interrupted && idle(); }));
    EXPECT_TRUE(queue->current().suggestLightModel); // the large transducer model was in use
    EXPECT_EQ(backend->read(QString::fromLatin1(kTranscriptionInterruptedKey)), QStringLiteral("recognize"));
    EXPECT_EQ(reporter->labels->count(QStringLiteral("transcription_interrupted")), 1);
    EXPECT_EQ(recognizer->pcmSeen.size(), 1); // the run stopped at the next segment
    EXPECT_TRUE(pcmLeft().isEmpty());
    EXPECT_EQ(transcribedCount(id), 0);
    // The live recording is untouched by the recognizer's end.
    EXPECT_NE(activeRecording(recorder->state()), nullptr);

    // The light model, then transcription again.
    recognizer->dies = false;
    // One call stores the choice, switches the store to the light model, lifts the hold and starts
    // a run.
    await(queue->useLightModelAndResume());
    EXPECT_EQ(backend->read(QString::fromLatin1(kTranscriptionLightModelKey)), QStringLiteral("true"));
    EXPECT_TRUE(store->lightOn());
    EXPECT_FALSE(queue->current().interrupted);
    EXPECT_FALSE(queue->current().suggestLightModel);
    ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == 2 && idle(); }));
    await(recorder->stop());
}

TEST_F(TranscriptionQueueTest, DisposingTheQueueMidStepLeavesNoInterruption)
{
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    // The recognizer notes the PCM path and then waits, so the test can act while the step is
    // under way.
    recognizer->hold = true;
    const QString id = addRecording(1);
    start(recognizer);
    ASSERT_TRUE(spinUntil([&] { return recognizer->pcmSeen.size() == 1; }));
    // The marker names the recording, the segment number and the step.
    EXPECT_EQ(backend->read(QString::fromLatin1(kTranscriptionWorkingKey)), QStringLiteral("%1/0|recognize").arg(id));
    // Deleting the model is refused while the run goes on.
    await(queue->deleteSpeechModelFiles());
    EXPECT_EQ(queue->current().modelState, SpeechModelState::ready);

    // The handle and the subscription go before the container, in the order TearDown() uses, so
    // that neither still refers to the queue when it is disposed.
    queue.reset();
    kept.close();
    scope.reset();
    // Disposing removes the marker itself, without waiting for the held recognition. Otherwise an
    // ordinary close would look like a crash at the next start.
    EXPECT_FALSE(backend->read(QString::fromLatin1(kTranscriptionWorkingKey)).has_value());
    // The cut-off recognition ends without writing anything.
    recognizer->release->trigger();
    // The test still owns the recognizer, so the held call can resume after its queue is gone. It
    // must neither put the marker back nor flag the segment as transcribed.
    drainEvents(20);
    EXPECT_FALSE(backend->read(QString::fromLatin1(kTranscriptionWorkingKey)).has_value());
    EXPECT_EQ(transcribedCount(id), 0);

    // So the next start finds no interruption and transcribes the segment.
    recognizer->hold = false;
    start(recognizer);
    EXPECT_FALSE(queue->current().interrupted);
    ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == 1 && idle(); }));
}

TEST_F(TranscriptionQueueTest, OnlineSwitchAndLanguage)
{
    // Locale names come with an underscore or a hyphen, and both must lead to a supported
    // language.
    EXPECT_TRUE(cloudTranscriptionSupportsLanguage(transcriptionLanguageCode(QStringLiteral("pt_BR"))));
    EXPECT_TRUE(cloudTranscriptionSupportsLanguage(transcriptionLanguageCode(QStringLiteral("de-AT"))));
    EXPECT_FALSE(cloudTranscriptionSupportsLanguage(transcriptionLanguageCode(QStringLiteral("ro"))));
    EXPECT_FALSE(cloudTranscriptionSupportsLanguage(transcriptionLanguageCode(QStringLiteral("pl"))));
    // "iw" is the old code for Hebrew, which is now "he".
    EXPECT_EQ(transcriptionLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));

    backend->write(QString::fromLatin1(kTranscriptionCloudKey), QStringLiteral("true"));
    start();
    EXPECT_TRUE(queue->current().cloudEnabled);
    // No online transcriber in this build: the device does the work.
    EXPECT_FALSE(queue->shouldTranscribeInCloud());
    // A pause set by hand, to show that switching online transcription off and on clears it.
    queue->setCloudTranscriptionPause(CloudTranscriptionPause::unavailable);
    queue->setCloudTranscription(false);
    queue->setCloudTranscription(true);
    EXPECT_EQ(queue->current().cloudPause, CloudTranscriptionPause::none);
    EXPECT_EQ(backend->read(QString::fromLatin1(kTranscriptionCloudKey)), QStringLiteral("true"));
    queue->setCloudTranscription(false);
    // Off is stored as a missing key, not as "false".
    EXPECT_FALSE(backend->read(QString::fromLatin1(kTranscriptionCloudKey)).has_value());
}

// The real helper with model files that are missing or no model at all: the segment fails,
// its PCM copy goes, and this process is still here to tell.
TEST_F(TranscriptionQueueTest, AMissingOrCorruptModelFailsTheSegmentAndTheAppLivesOn)
{
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("brivane-recognizer"));
    ASSERT_TRUE(QFile::exists(helper)) << helper.toStdString();
    // The helper is a separate program and cannot read this program's Qt resources, so the voice
    // detection model is copied to a real file. With that one intact, the four files below are
    // what makes the model unusable.
    QFile asset(QStringLiteral(":/assets/models/silero_vad.onnx"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const QString vad = folder.path() + QStringLiteral("/silero_vad.onnx");
    QFile vadCopy(vad);
    ASSERT_TRUE(vadCopy.open(QIODevice::WriteOnly));
    vadCopy.write(asset.readAll());
    vadCopy.close();

    SpeechModelPaths paths;
    paths.kind = SpeechModelKind::transducer;
    paths.vad = vad;
    // Each pair joins a pointer to a path field with its file name, so the loop fills the four
    // fields. The model folder does not exist yet, which is the missing case.
    for (auto [field, name] : {std::pair{&paths.encoder, "encoder.onnx"}, std::pair{&paths.decoder, "decoder.onnx"},
                               std::pair{&paths.joiner, "joiner.onnx"}, std::pair{&paths.tokens, "tokens.txt"}})
        *field = folder.path() + QStringLiteral("/model/") + QString::fromLatin1(name);
    store->paths = paths;
    const QString missing = addRecording(1);
    start(std::make_shared<OnDeviceRecognizer>(helper));
    // The transcribed count stays at 0, so the wait is for one decoded segment and the end of the
    // run.
    ASSERT_TRUE(spinUntil([&] { return decoder.inputs.size() == 1 && idle(); }, 120000));
    EXPECT_EQ(transcribedCount(missing), 0);
    EXPECT_TRUE(pcmLeft().isEmpty());
    EXPECT_FALSE(queue->current().interrupted); // refused, not ended
    EXPECT_FALSE(reporter->labels->isEmpty());
    scope.reset();

    QDir().mkpath(folder.path() + QStringLiteral("/model"));
    // The same paths now exist but hold 4096 equal bytes, so the helper finds the files and fails
    // on their content.
    for (const QString* file : {&paths.encoder, &paths.decoder, &paths.joiner, &paths.tokens}) {
        QFile junk(*file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, '\x5a'));
    }
    start(std::make_shared<OnDeviceRecognizer>(helper));
    // A new container tries the failed segment again, which makes this the second decode.
    ASSERT_TRUE(spinUntil([&] { return decoder.inputs.size() == 2 && idle(); }, 120000));
    EXPECT_EQ(transcribedCount(missing), 0);
    EXPECT_TRUE(pcmLeft().isEmpty());
    EXPECT_FALSE(backend->read(QString::fromLatin1(kTranscriptionWorkingKey)).has_value());
}

// Answers each call from a script (the last entry repeats): pieces, or a failure.
class ScriptedCloud final : public CloudTranscriber {
public:
    QCoro::Task<std::vector<TranscriptSegment>> transcribe(QByteArray, microseconds, QString) override
    {
        // The index stops at the last entry. With {failed, none} the first call fails and all
        // later ones succeed. The script needs at least one entry.
        const std::optional<CloudTranscriptionFailure> step = script[std::min<size_t>(calls, script.size() - 1)];
        ++calls;
        if (step)
            throw CloudTranscriptionException(*step, QStringLiteral("scripted"));
        co_return std::vector<TranscriptSegment>{{milliseconds(500), milliseconds(900), QStringLiteral("Online")}};
    }
    std::vector<std::optional<CloudTranscriptionFailure>> script{std::nullopt};
    size_t calls = 0;
};

// Turns online transcription on before the start and gives segments real audio files, since the
// online path reads their bytes.
class OnlineTranscriptionTest : public TranscriptionQueueTest {
protected:
    void startOnline(std::shared_ptr<CloudTranscriber> cloud)
    {
        backend->write(QString::fromLatin1(kTranscriptionCloudKey), QStringLiteral("true"));
        // Assigned, not appended: a test that starts several times must not carry the previous
        // transcriber along. The locale supplies the language named in the request.
        extra = {cloudTranscriberProvider.overrideWithValue(std::move(cloud)),
                 appLocaleProvider.overrideWithValue(QStringLiteral("it"))};
        start();
        ASSERT_TRUE(queue->current().cloudEnabled);
    }
    // A recording whose segments are ten ADTS frames at 16 kHz: 640 ms each.
    QString addAudioRecording(int count)
    {
        // An AAC frame holds 1024 samples, which is 64 ms at 16 kHz, so ten frames make 640 ms.
        // The rows come before the files, so this has to be called before the queue starts or a
        // run could look for audio that is not there yet.
        const QString id = addRecording(count, 640);
        for (int seq = 0; seq < count; ++seq)
            writeSegmentFile(id, seq, adtsFrames(10));
        return id;
    }
};

TEST_F(OnlineTranscriptionTest, SegmentsGoToTheAiServiceAndComeBackInRecordingTime)
{
    FakeHttpServer server;
    QStringList working;
    server.handler = [&](const HttpRequest&) {
        // Read while the request is being served, because the marker is gone once the step ends.
        working << backend->read(QString::fromLatin1(kTranscriptionWorkingKey)).value_or(QString());
        // The current request is already in the list, so a size of 1 means the first segment. The
        // other reply gives its start as clock text and its end as a number, and both forms must
        // be understood.
        const char* text = server.requests.size() == 1
            ? R"({"segments":[]})"
            : R"({"segments":[{"start":"0:00.2","end":0.5,"text":"Buongiorno."}]})";
        nlohmann::ordered_json part = nlohmann::ordered_json::object();
        // The segments are JSON inside a text field of the JSON reply, so they are parsed in a
        // second step.
        part["text"] = text;
        nlohmann::ordered_json candidate = nlohmann::ordered_json::object();
        candidate["content"]["parts"] = nlohmann::ordered_json::array({part});
        candidate["finishReason"] = "STOP";
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["candidates"] = nlohmann::ordered_json::array({candidate});
        return HttpResponse{200, {{"content-type", "application/json"}}, QByteArray::fromStdString(body.dump()), false};
    };
    AiClientConfig config;
    config.baseUrl = server.origin(QStringLiteral("127.0.0.1"));
    config.tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:test"); };
    config.sessionGetter = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    config.adultFlag = [] { return true; };
    // The last argument returns at once, so any wait the service makes through it takes no time.
    auto service = std::make_shared<AiGenerationService>(std::make_shared<AiClient>(std::move(config)), AiModelPair{},
                                                         [](milliseconds) -> QCoro::Task<> { co_return; });
    store->present = false; // online needs no model on the device
    const QString id = addAudioRecording(2);
    startOnline(std::make_shared<AiCloudTranscriber>(service));
    ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == 2 && idle(); }, 30000));

    // One request for each segment, with no repeats.
    ASSERT_EQ(server.requests.size(), 2);
    const auto body = nlohmann::ordered_json::parse(server.requests[0].body.toStdString());
    const auto& parts = body["request"]["contents"][0]["parts"];
    // The segment file goes out unchanged, as base64.
    EXPECT_EQ(parts[0]["inlineData"]["data"], adtsFrames(10).toBase64().toStdString());
    // The length of 640 ms is given as 0.6 seconds, and Italian comes from the locale "it".
    EXPECT_EQ(parts[1]["text"], "Transcribe this lesson recording (0.6 seconds). The lesson is probably in Italian.");
    EXPECT_EQ(working, (QStringList{id + QStringLiteral("/0|cloud"), id + QStringLiteral("/1|cloud")}));
    // The first segment had nobody speaking: flagged, no rows. The second is 640 ms in.
    const std::vector<TranscriptSegment> pieces = await(repository->loadTranscriptSegments(id));
    ASSERT_EQ(pieces.size(), 1u);
    // The reply's 0.2 s and 0.5 s count from the start of the second segment: 640 + 200 = 840 and
    // 640 + 500 = 1140.
    EXPECT_EQ(pieces[0], (TranscriptSegment{milliseconds(840), milliseconds(1140), QStringLiteral("Buongiorno.")}));
    EXPECT_TRUE(decoder.inputs.isEmpty());
    EXPECT_TRUE(reporter->labels->isEmpty()) << reporter->messages->join(u'\n').toStdString();
}

TEST_F(OnlineTranscriptionTest, OfflineWaitsForTheNetworkWithoutCountingAFailure)
{
    auto cloud = std::make_shared<ScriptedCloud>();
    // The single entry repeats, so each attempt finds the device offline.
    cloud->script = {CloudTranscriptionFailure::offline};
    store->present = false;
    const QString id = addAudioRecording(1);
    startOnline(cloud);
    // Every run tries the segment again while the device is offline.
    ASSERT_TRUE(spinUntil([&] { return cloud->calls >= 1 && idle(); }));
    queue->scheduleTranscriptionRun();
    ASSERT_TRUE(spinUntil([&] { return cloud->calls >= 2 && idle(); }));
    EXPECT_EQ(transcribedCount(id), 0);
    EXPECT_TRUE(reporter->labels->isEmpty());

    // None of those counted: one failure later, online transcription is still on.
    const size_t offline = cloud->calls;
    // The checks below count from the calls made so far, since the number of offline attempts is
    // not fixed.
    cloud->script = {CloudTranscriptionFailure::failed};
    queue->scheduleTranscriptionRun();
    ASSERT_TRUE(spinUntil([&] { return cloud->calls > offline && idle(); }));
    // Two failures in a row would pause online transcription, so a single offline attempt counted
    // as a failure would show here.
    EXPECT_EQ(queue->current().cloudPause, CloudTranscriptionPause::none);
    EXPECT_EQ(*reporter->messages,
              QStringList{QStringLiteral("CloudTranscriptionException(CloudTranscriptionFailure.failed, scripted)")});

    // A failed segment waits (no model to fall back on) until online transcription is switched
    // on again, which also starts the count anew.
    queue->scheduleTranscriptionRun();
    drainEvents(20);
    // A scheduled run passes over the failed segment, unlike one that was only offline.
    EXPECT_EQ(cloud->calls, offline + 1);
    queue->setCloudTranscription(true);
    ASSERT_TRUE(spinUntil([&] { return cloud->calls == offline + 2 && idle(); }));
    // This is the second failure, but the switch reset the count, so it stands as the first again
    // and causes no pause.
    EXPECT_EQ(queue->current().cloudPause, CloudTranscriptionPause::none);
    EXPECT_EQ(transcribedCount(id), 0);
}

// With a model on the device, a failed online attempt is transcribed there in the same job.
TEST_F(OnlineTranscriptionTest, FailuresFallBackToTheDeviceAndTwoInARowPause)
{
    using F = CloudTranscriptionFailure;
    struct Case {
        const char* name;
        std::vector<std::optional<F>> script;
        int segments;
        size_t onlineCalls;
        int onDevice;
        CloudTranscriptionPause pause;
    };
    // After two failures in a row the third segment is not tried online: two online calls, three
    // segments on the device. A success between resets the count, so that row makes three online
    // calls and pauses nothing. "Unavailable" pauses after one call, and an offline segment falls
    // back to the device without counting.
    const std::vector<Case> cases{
        {"one failure", {F::failed, std::nullopt}, 2, 2, 1, CloudTranscriptionPause::none},
        {"two failures in a row", {F::failed, F::failed, std::nullopt}, 3, 2, 3, CloudTranscriptionPause::unavailable},
        {"a success between", {F::failed, std::nullopt, F::failed}, 3, 3, 2, CloudTranscriptionPause::none},
        {"unavailable pauses at once", {F::unavailable, std::nullopt}, 2, 1, 2, CloudTranscriptionPause::unavailable},
        {"offline", {F::offline, std::nullopt}, 2, 2, 1, CloudTranscriptionPause::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM recordings"));
        // The decoder belongs to the fixture and outlives each container, so its list would carry
        // over to the next row.
        decoder.inputs.clear();
        auto cloud = std::make_shared<ScriptedCloud>();
        cloud->script = c.script;
        const QString id = addAudioRecording(c.segments);
        startOnline(cloud);
        ASSERT_TRUE(spinUntil([&] { return transcribedCount(id) == c.segments && idle(); }));
        EXPECT_EQ(cloud->calls, c.onlineCalls);
        EXPECT_EQ(decoder.inputs.size(), c.onDevice);
        EXPECT_EQ(queue->current().cloudPause, c.pause);
        // Each segment has the pieces of the engine that did it, nothing of a failed attempt.
        const std::vector<TranscriptSegment> pieces = await(repository->loadTranscriptSegments(id));
        EXPECT_EQ(pieces.size(), size_t(c.segments));
        const auto online = std::count_if(pieces.begin(), pieces.end(), [](const TranscriptSegment& piece) {
            return piece.text == QLatin1String("Online");
        });
        // With one piece for each segment, those not done on the device came from online: 3 - 2 =
        // 1 in the row with a success between.
        EXPECT_EQ(online, c.segments - c.onDevice);
        // Closed before the next row deletes the recordings. A pause ends with its queue, so the
        // row after a paused one starts with online transcription active.
        queue.reset();
        kept.close();
        scope.reset();
    }
}

} // namespace
