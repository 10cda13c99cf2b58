/*
 * Records short spoken answers through SpokenAnswerService against a fake microphone, a decoder
 * that writes silence and a scripted recognizer. An answer goes from microphone chunks to an
 * answer-* file in the temporary folder, from there to a PCM copy beside it, then to the
 * recognizer, whose pieces come back as one text. The tests follow both files by listing the
 * folder, since the service must leave neither behind on success, failure, restart or release.
 * Later tests share the transcription queue with it: recognition takes turns with the lectures,
 * and the speech model is downloaded through the same queue.
 */
#include "app/lectures/spoken_answer_service.h"
#include "app/lectures/tests/transcription_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono_literals;

namespace {

// Answers the pieces it is given, or fails; counts its calls.
class AnswerRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<std::vector<TranscriptSegment>> transcribe(QString pcm, QString, SpeechModelPaths, int rate) override
    {
        pcmSeen << pcm;
        rates << rate;
        // Noted during the call, because the service deletes the PCM copy afterwards and a later
        // check would find nothing.
        pcmExisted << QFile::exists(pcm);
        if (fails)
            throw std::runtime_error("the recognizer refused the job");
        std::vector<TranscriptSegment> segments;
        // The times are the same for each piece; the answer is built from the texts alone.
        for (const QString& text : pieces)
            segments.push_back({0s, 1s, text});
        co_return segments;
    }
    // The blanks at the outer ends show that the joined text is trimmed, and the missing blank
    // between the pieces that the join adds one: the result is "La mitosi divide il nucleo.".
    QStringList pieces{QStringLiteral("  La mitosi"), QStringLiteral("divide il nucleo. ")};
    bool fails = false;
    QStringList pcmSeen;
    QList<int> rates;
    QList<bool> pcmExisted;
};

// Puts the service on top of the queue fixture, with a recorder that is idle unless a test says
// otherwise.
class SpokenAnswerTest : public TranscriptionQueueTest {
protected:
    void SetUp() override
    {
        TranscriptionQueueTest::SetUp();
        // Made before the container starts, so a test can plant leftover files first.
        QDir().mkpath(tmp());
        extra.push_back(recorderServiceProvider.overrideWithState(RecorderIdle{}));
    }
    void TearDown() override
    {
        // Let go before the base class closes the container that built the service.
        service.reset();
        TranscriptionQueueTest::TearDown();
    }
    void startService(std::chrono::milliseconds stopWait = SpokenAnswerService::kStopWait)
    {
        // Must come before start(), which copies the extra overrides into the new container; one
        // added later would have no effect on it.
        extra.push_back(spokenAnswerServiceProvider.overrideWith(
            [stopWait](Ref& ref) { return std::make_shared<SpokenAnswerService>(ref, stopWait); }));
        start(recognizer);
        service = scope->read(spokenAnswerServiceProvider);
    }
    QString tmp() const { return folder.path() + QStringLiteral("/tmp"); }
    // The answer files and their PCM copies in the temporary folder.
    QStringList answerFiles() const
    {
        // Folders are listed too, so a test can see that one with a matching name survives. The
        // PCM copy appends its suffix to the answer's full name and so matches the same pattern.
        return QDir(tmp()).entryList({QStringLiteral("answer-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Shared with the container, so a test can change the pieces or the failure after the start.
    std::shared_ptr<AnswerRecognizer> recognizer = std::make_shared<AnswerRecognizer>();
    std::shared_ptr<SpokenAnswerService> service;
};

TEST_F(SpokenAnswerTest, TranscribesTheRecordingOnTheDeviceAndLeavesNoFileBehind)
{
    // What an interrupted exam left goes with the next start; a folder of that name stays.
    QFile left(tmp() + QStringLiteral("/answer-1.aac"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    QDir().mkpath(tmp() + QStringLiteral("/answer-folder"));
    startService();

    ASSERT_TRUE(await(service->startRecording()));
    const QStringList files = answerFiles();
    // The planted folder and the new recording. A third entry would mean that answer-1.aac had
    // survived.
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("answer-folder")));
    const QString answer = files[0] == QStringLiteral("answer-folder") ? files[1] : files[0];
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^answer-\\d{16}\\.aac$")).match(answer).hasMatch())
        << answer.toStdString();

    // Two chunks, so that "abcd" at the decoder proves both were written, and in order.
    input->send("ab");
    input->send("cd");
    EXPECT_EQ(await(service->transcribeAnswer()), QStringLiteral("La mitosi divide il nucleo."));
    ASSERT_EQ(decoder.inputs, QStringList{tmp() + u'/' + answer});
    EXPECT_EQ(decoder.outputs, QStringList{tmp() + u'/' + answer + QStringLiteral(".pcm")});
    EXPECT_EQ(decoder.read, QList<QByteArray>{"abcd"}); // closed whole before decoding
    EXPECT_EQ(recognizer->pcmSeen, decoder.outputs);
    // The rate the decoder returned, handed on to the recognizer.
    EXPECT_EQ(recognizer->rates, QList<int>{16000});
    EXPECT_EQ(recognizer->pcmExisted, QList<bool>{true});
    EXPECT_EQ(answerFiles(), QStringList{QStringLiteral("answer-folder")});
    EXPECT_FALSE(service->recording());
}

TEST_F(SpokenAnswerTest, AFailedDecodeOrRecognitionDeletesBothFilesAndPassesTheError)
{
    // The decoder throws before it writes any output, so the first row has no PCM copy to delete.
    // In the second row the copy exists when the recognizer throws.
    const struct {
        bool decoderFails;
        bool recognizerFails;
        const char* message;
    } cases[] = {
        {true, false, "no audio stream in the input"},
        {false, true, "the recognizer refused the job"},
    };
    // One service for both rows: the second also shows that a failed answer does not block the
    // next recording.
    startService();
    for (const auto& c : cases) {
        decoder.fails = c.decoderFails;
        recognizer->fails = c.recognizerFails;
        ASSERT_TRUE(await(service->startRecording()));
        input->send("ab");
        try {
            await(service->transcribeAnswer());
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_TRUE(answerFiles().isEmpty()) << c.message << answerFiles().join(u',').toStdString();
        EXPECT_FALSE(service->recording());
    }
}

TEST_F(SpokenAnswerTest, WithoutARecordingTheAnswerIsEmptyAndNothingIsAsked)
{
    startService();
    EXPECT_EQ(await(service->transcribeAnswer()), QString());
    EXPECT_NO_THROW(await(service->release()));
    EXPECT_TRUE(decoder.inputs.isEmpty());
    EXPECT_TRUE(recognizer->pcmSeen.isEmpty());
    EXPECT_EQ(input->stops, 0); // the microphone may be a lecture's

    // A refused permission makes the start return false before a stream is opened or a file
    // created, so the transcription after it is empty as well.
    input->permitted = false;
    EXPECT_FALSE(await(service->startRecording()));
    EXPECT_EQ(input->streams, 0);
    EXPECT_TRUE(answerFiles().isEmpty());
    EXPECT_EQ(await(service->transcribeAnswer()), QString());
}

TEST_F(SpokenAnswerTest, ASecondStartLetsTheFirstAnswerGoAndReleaseDeletesTheLast)
{
    startService();
    ASSERT_TRUE(await(service->startRecording()));
    input->send("first");
    const QStringList first = answerFiles();
    ASSERT_EQ(first.size(), 1);
    ASSERT_TRUE(await(service->startRecording()));
    const QStringList second = answerFiles();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(input->streams, 2);
    // One stop for two streams: the second start ended the first capture itself. The single file
    // left above shows that it deleted the first answer too.
    EXPECT_EQ(input->stops, 1);

    input->send("second");
    // Release ends the capture and deletes the file, so the transcription after it finds no
    // recording and returns an empty text.
    await(service->release());
    EXPECT_TRUE(answerFiles().isEmpty());
    EXPECT_FALSE(service->recording());
    EXPECT_EQ(await(service->transcribeAnswer()), QString());
}

TEST_F(SpokenAnswerTest, ACopyStillRunningAfterTheWaitIsCutOffBeforeTheFileCloses)
{
    input->stopEndsStream = false; // the capture lags: its stream goes on after stop
    // With no time to wait, the service gives up on the lagging stream at once and the test need
    // not sit through kStopWait.
    startService(0ms);
    ASSERT_TRUE(await(service->startRecording()));
    input->send("ab");
    EXPECT_EQ(await(service->transcribeAnswer()), QStringLiteral("La mitosi divide il nucleo."));
    // What arrived before the cut-off is still decoded.
    EXPECT_EQ(decoder.read, QList<QByteArray>{"ab"});
    // Nothing listens to the stream any more: a late chunk cannot reach the closed file.
    EXPECT_FALSE(input->chunks->hasListener());
    input->send("late");
    EXPECT_TRUE(answerFiles().isEmpty());
}

TEST_F(SpokenAnswerTest, AnAnswerWaitsForTheLecturesRecognitionInTheExclusiveSection)
{
    auto lecture = std::make_shared<ScriptedRecognizer>();
    lecture->hold = true;
    // startService() would start the container with the other recognizer. Here the lecture and the
    // answer must share the held one, so the override is repeated.
    extra.push_back(spokenAnswerServiceProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<SpokenAnswerService>(ref, SpokenAnswerService::kStopWait); }));
    addRecording(1);
    start(lecture);
    service = scope->read(spokenAnswerServiceProvider);
    // From here the lecture's recognition is under way and stays so until its release is
    // triggered.
    ASSERT_TRUE(spinUntil([&] { return lecture->pcmSeen.size() == 1; }));

    ASSERT_TRUE(await(service->startRecording()));
    input->send("ab");
    // Empty until the coroutine ends, which tells "not answered yet" from an answer without text.
    std::optional<QString> text;
    // The service and the pointer are parameters, not captures: the coroutine keeps copies of its
    // parameters, while the captures would go with the temporary lambda at the end of this
    // statement.
    runDetached([](std::shared_ptr<SpokenAnswerService> s, std::optional<QString>* out) -> QCoro::Task<> {
        auto transcribing = s->transcribeAnswer();
        *out = co_await std::move(transcribing);
    }(service, &text));
    drainEvents(20);
    EXPECT_EQ(decoder.inputs.size(), 1); // only the lecture's segment so far
    EXPECT_FALSE(text);

    // Cleared before the trigger; otherwise the answer's own recognition would be held in its turn
    // with nothing to release it.
    lecture->hold = false;
    lecture->release->trigger();
    ASSERT_TRUE(spinUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, QStringLiteral("Parole"));
    EXPECT_EQ(decoder.inputs.size(), 2);
    EXPECT_EQ(lecture->pcmSeen.size(), 2);
    ASSERT_TRUE(spinUntil([&] { return idle(); }));
}

TEST_F(SpokenAnswerTest, ADownloadThatEndsWithoutAModelFails)
{
    store->present = false;
    startService();
    ASSERT_EQ(queue->current().modelState, SpeechModelState::missing);
    EXPECT_EQ(await(service->readiness()), SpokenAnswerReadiness::needsModel);

    store->downloadSucceeds = false;
    try {
        // The store's own error says "no hub"; the caller gets the service's message instead.
        await(service->downloadModel([](double) {}));
        ADD_FAILURE() << "the download did not fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "speech model download failed");
    }

    store->downloadSucceeds = true;
    std::vector<double> progress;
    await(service->downloadModel([&](double value) { progress.push_back(value); }));
    ASSERT_FALSE(progress.empty());
    // The store reports only 1.0, so the opening 0.0 comes from the code above it.
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(await(service->readiness()), SpokenAnswerReadiness::ready);
    EXPECT_EQ(service->modelDownloadSize(), store->selectedSpeechModelSize());
}

TEST_F(SpokenAnswerTest, AnAnswerDownloadJoinsTheOneTheLecturesStarted)
{
    store->present = false;
    store->hold = true;
    startService();
    // Detached, because the held download would keep an await here from returning.
    runDetached(queue->downloadSpeechModel());
    ASSERT_EQ(queue->current().modelState, SpeechModelState::downloading);
    EXPECT_EQ(await(service->readiness()), SpokenAnswerReadiness::needsModel);

    std::vector<double> progress;
    bool done = false;
    runDetached([](std::shared_ptr<SpokenAnswerService> s, std::vector<double>* seen, bool* ended) -> QCoro::Task<> {
        auto downloading = s->downloadModel([seen](double value) { seen->push_back(value); });
        co_await std::move(downloading);
        *ended = true;
    }(service, &progress, &done));
    drainEvents(5);
    EXPECT_FALSE(done);

    store->release->trigger();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // One call to the store for two requests, and the second one's listener still hears the
    // progress.
    EXPECT_EQ(store->downloads, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(await(service->readiness()), SpokenAnswerReadiness::ready);
}

// Readiness from the recorder, the queue's model state and the store, first match winning.
TEST(SpokenAnswerReadiness, BusyWhileALectureRecordsThenTheModelStateThenTheStore)
{
    RecorderActive lecture;
    lecture.recordingId = QStringLiteral("r1");
    // The second row is ready although the store has no model, so a ready queue settles it without
    // the store. While the queue is still checking, the store decides. In the last row the store's
    // check throws, which counts as a missing model and does not reach the caller.
    const struct {
        RecorderState recorder;
        SpeechModelState model;
        bool present;
        bool checkFails;
        SpokenAnswerReadiness expected;
    } cases[] = {
        {lecture, SpeechModelState::ready, true, false, SpokenAnswerReadiness::busy},
        {RecorderIdle{}, SpeechModelState::ready, false, false, SpokenAnswerReadiness::ready},
        // A download for the lectures: the answer needs the model until it is there.
        {RecorderIdle{}, SpeechModelState::downloading, true, false, SpokenAnswerReadiness::needsModel},
        {RecorderIdle{}, SpeechModelState::checking, true, false, SpokenAnswerReadiness::ready},
        {RecorderIdle{}, SpeechModelState::missing, false, false, SpokenAnswerReadiness::needsModel},
        {RecorderIdle{}, SpeechModelState::failed, true, true, SpokenAnswerReadiness::needsModel},
    };
    int row = 0;
    for (const auto& c : cases) {
        auto store = std::make_shared<TestModelStore>();
        store->present = c.present;
        store->checkFails = c.checkFails;
        TranscriptionState state;
        state.modelState = c.model;
        // The recorder and queue states are set directly, so a row needs no database, microphone
        // or running queue.
        ProviderContainer container({
            recorderServiceProvider.overrideWithState(c.recorder),
            transcriptionQueueProvider.overrideWithState(state),
            speechModelStoreProvider.overrideWithValue(std::shared_ptr<SpeechModelStore>(store)),
        });
        EXPECT_EQ(await(container.read(spokenAnswerServiceProvider)->readiness()), c.expected) << row;
        ++row;
    }
}

} // namespace
