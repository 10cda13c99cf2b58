/*
 * Feeds hand-made audio bytes through a recorder engine and collects what comes out: the states
 * and failures it reports, the segment files and the database rows. FakeAudioInput takes the place
 * of the capture device and counts starts and stops so tests can check them. RecorderTest hands it
 * to the engine in SetUp and keeps a shared pointer to it, so a test can change its flags or send
 * bytes while the engine is using it.
 */
#pragma once

// A recorder over a fake microphone whose bytes the test hands in, on a fresh database and data
// folder.

#include "app/core/tests/database_fixture.h"
#include "app/lectures/recorder_service.h"
#include "app/lectures/tests/adts_test_frames.h"

#include <QFile>

namespace brivane::testing {

class FakeAudioInput final : public AudioInput {
public:
    QCoro::Task<bool> hasPermission() override { co_return permitted; }
    Stream<QByteArray> startStream() override
    {
        // A second start replaces the controller, so send reaches only the newest stream.
        ++streams;
        chunks = std::make_unique<StreamController<QByteArray>>();
        return chunks->stream();
    }
    Stream<double> levelStream() override { return levels.stream(); }
    QCoro::Task<> pause() override
    {
        paused = true;
        co_return;
    }
    QCoro::Task<> resume() override
    {
        paused = false;
        co_return;
    }
    QCoro::Task<> stop() override
    {
        // Counted even when no stream was started or the stream is left open.
        ++stops;
        if (chunks && stopEndsStream)
            chunks->close();
        co_return;
    }
    // Needs an earlier startStream, which creates chunks.
    void send(const QByteArray& bytes) { chunks->add(bytes); }

    bool permitted = true;
    bool paused = false;
    // Off: the byte stream goes on after stop, as a capture that lags behind does.
    bool stopEndsStream = true;
    int streams = 0;
    int stops = 0;
    std::unique_ptr<StreamController<QByteArray>> chunks;
    StreamController<double> levels;
};

class RecorderTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        repository = std::make_shared<RecordingsRepository>(db);
        files = std::make_shared<RecordingFileStore>([this] { return folder.path(); });
        engine = std::make_shared<RecorderEngine>(
            RecorderEngine::Parts{input, repository, files, std::make_shared<RecordingSessionHook>()},
            [this](const RecorderState& state) { published.push_back(state); },
            [this](std::exception_ptr) { ++failures; });
    }
    void TearDown() override
    {
        // The engine goes first, while the database its repository works on is still there.
        engine->dispose();
        DatabaseTest::TearDown();
    }
    // Returns the id that fileBytes and segmentDurations take to find what was recorded.
    QString startRecording(std::optional<QString> notebook = std::nullopt)
    {
        EXPECT_EQ(await(engine->start(notebook, QStringLiteral("Lecture"), QStringLiteral("Recording"))),
                  RecorderStartResult::started);
        return activeRecording(engine->state())->recordingId;
    }
    QByteArray fileBytes(const QString& recordingId, int seq)
    {
        QFile file(files->recordingFilePath(recordingSegmentPath(recordingId, seq)));
        // A missing file and an empty one both give an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::vector<qint64> segmentDurations(const QString& recordingId)
    {
        std::vector<qint64> out;
        // Ordered by seq, so the first entry belongs to the lowest segment number.
        const SqlRows rows =
            query(QStringLiteral("SELECT duration_ms FROM recording_segments WHERE recording_id = ? ORDER BY seq"),
                  {recordingId});
        for (int i = 0; i < rows.size(); ++i)
            out.push_back(rows.at(i, 0).toInteger());
        return out;
    }

    std::shared_ptr<FakeAudioInput> input = std::make_shared<FakeAudioInput>();
    std::shared_ptr<RecordingsRepository> repository;
    std::shared_ptr<RecordingFileStore> files;
    std::shared_ptr<RecorderEngine> engine;
    std::vector<RecorderState> published;
    int failures = 0;
};

} // namespace brivane::testing
