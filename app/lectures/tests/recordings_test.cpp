#include "app/lectures/tests/recorder_fixture.h"

#include <QDir>

using namespace brivane;
using namespace brivane::testing;

namespace {

TEST(RecordingSegmentPath, PadsTheSequenceToThreeDigits)
{
    for (const auto& [seq, name] : std::vector<std::pair<qint64, const char*>>{
             {0, "000.aac"}, {7, "007.aac"}, {123, "123.aac"}, {1234, "1234.aac"}}) {
        EXPECT_EQ(recordingSegmentPath(QStringLiteral("r1"), seq), QStringLiteral("recordings/r1/") + name);
    }
}

class RecordingsTest : public RecorderTest {
protected:
    // A recording left in "recording" with segment files of these many frames (-1: no file).
    QString interrupted(const std::vector<int>& frames)
    {
        const Recording recording = await(repository->createRecording(std::nullopt, QStringLiteral("Cut short")));
        for (size_t seq = 0; seq < frames.size(); ++seq) {
            const QString path = recordingSegmentPath(recording.id, qint64(seq));
            await(repository->upsertSegment(recording.id, qint64(seq), path));
            if (frames[seq] < 0)
                continue;
            auto writer = files->openSegmentWriter(path);
            writer->add(adtsFrames(frames[seq]));
            await(writer->close());
        }
        return recording.id;
    }
};

TEST_F(RecordingsTest, RecoveryRetimesInterruptedRecordingsFromTheirFiles)
{
    const QString killed = interrupted({4688, 4688, 664});
    await(repository->setSegmentDuration(killed, 0, std::chrono::milliseconds(1)));
    const QString missingMiddle = interrupted({10, -1, 20});
    const QString live = interrupted({5});

    await(recoverRecordingDurations(repository, files, [&] { return std::optional<QString>(live); }));

    EXPECT_EQ(segmentDurations(killed), (std::vector<qint64>{300032, 300032, 42496}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings WHERE id = ?"), {killed}).toInteger(), 642560);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings WHERE id = ?"), {killed}).toText(),
              QStringLiteral("saved"));
    EXPECT_EQ(segmentDurations(missingMiddle), (std::vector<qint64>{640, 0, 1280}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings WHERE id = ?"), {missingMiddle}).toInteger(),
              1920);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings WHERE id = ?"), {live}).toText(),
              QStringLiteral("recording"));
    EXPECT_EQ(segmentDurations(live), (std::vector<qint64>{0}));

    // Only segments with audio wait for a transcript.
    std::vector<PendingSegment> pending;
    auto subscription = repository->watchUntranscribedSegments().listen(
        [&](const std::vector<PendingSegment>& value) { pending = value; });
    ASSERT_TRUE(spinUntil([&] { return !pending.empty(); }));
    for (const PendingSegment& segment : pending)
        EXPECT_FALSE(segment.recordingId == missingMiddle && segment.seq == 1);
}

TEST_F(RecordingsTest, RowsReadBackAsModels)
{
    exec(QStringLiteral("INSERT INTO recordings (id, title, created_at, duration_ms, status) "
                        "VALUES ('odd', 'T', 0, 1500, 'paused')"));
    std::optional<std::optional<Recording>> seen;
    auto subscription =
        repository->watchRecording(QStringLiteral("odd")).listen([&](const std::optional<Recording>& value) {
            seen = value;
        });
    ASSERT_TRUE(spinUntil([&] { return seen.has_value(); }));
    ASSERT_TRUE(seen->has_value());
    EXPECT_EQ((*seen)->status, RecordingStatus::saved);
    EXPECT_EQ((*seen)->duration, std::chrono::milliseconds(1500));

    std::optional<std::optional<Recording>> none;
    auto absent = repository->watchRecording(QStringLiteral("nope")).listen([&](const std::optional<Recording>& value) {
        none = value;
    });
    ASSERT_TRUE(spinUntil([&] { return none.has_value(); }));
    EXPECT_FALSE(none->has_value());
}

TEST_F(RecordingsTest, TranscriptPiecesAreStoredInRecordingTime)
{
    const QString id = interrupted({4688, 4688, 10});
    await(recoverRecordingDurations(repository, files, {}));
    await(repository->writeSegmentTranscript(
        id, 2, {TranscriptSegment{std::chrono::milliseconds(1500), std::chrono::milliseconds(2500), "hi"}}));
    const std::vector<TranscriptSegment> pieces = await(repository->loadTranscriptSegments(id));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].start, std::chrono::milliseconds(2 * 300032 + 1500));
    EXPECT_EQ(scalar(QStringLiteral("SELECT transcribed FROM recording_segments WHERE seq = 2")).toInteger(), 1);
}

TEST_F(RecordingsTest, PiecesStartingTogetherAreJoined)
{
    using std::chrono::milliseconds;
    const QString id = interrupted({4688, 10});
    await(recoverRecordingDurations(repository, files, {}));
    const std::vector<TranscriptSegment> first{{milliseconds(1000), milliseconds(4000), "Buongiorno"},
                                               {milliseconds(1000), milliseconds(3000), "a tutti"},
                                               {milliseconds(5000), milliseconds(6000), "oggi"}};
    await(repository->writeSegmentTranscript(id, 1, first));
    const auto joined = await(repository->loadTranscriptSegments(id));
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].text, QStringLiteral("Buongiorno a tutti"));
    EXPECT_EQ(joined[0].start, milliseconds(300032 + 1000));
    EXPECT_EQ(joined[0].end, milliseconds(300032 + 4000));

    // The segment written again (a retry) replaces its rows rather than growing them.
    await(repository->writeSegmentTranscript(id, 1, first));
    const auto again = await(repository->loadTranscriptSegments(id));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].text, QStringLiteral("Buongiorno a tutti"));
}

TEST_F(RecordingsTest, ImportedSegmentsStoreWholeMilliseconds)
{
    const Recording recording = await(repository->saveImportedRecording(
        QStringLiteral("imp"),
        {ImportedSegment{0, recordingSegmentPath("imp", 0), microseconds(300'032'400)},
         ImportedSegment{1, recordingSegmentPath("imp", 1), microseconds(12'900)}},
        QStringLiteral("Imported")));
    EXPECT_EQ(recording.duration, std::chrono::milliseconds(300044));
    EXPECT_EQ(segmentDurations(QStringLiteral("imp")), (std::vector<qint64>{300032, 12}));
    EXPECT_EQ(recording.status, RecordingStatus::saved);
}

TEST_F(RecordingsTest, FilesOfARecordingGoWithItsFolder)
{
    const QString id = interrupted({3});
    EXPECT_EQ(files->readRecordingAudio(recordingSegmentPath(id, 0)), adtsFrames(3));
    files->deleteRecordingFiles(id);
    EXPECT_FALSE(files->readRecordingAudio(recordingSegmentPath(id, 0)).has_value());
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/recordings/") + id).exists());
    files->deleteRecordingFiles(id);
}

} // namespace
