/*
 * Drives the recorder engine with an input the tests control, then compares the segment files and
 * database rows it leaves behind. Length comes from the audio sent, at 64 ms a frame, so five
 * minutes pass without waiting. Sending is not awaited while file work runs on the engine's chain,
 * so the tests await the chain, a mark or the stop before they read results.
 */
#include "app/lectures/tests/recorder_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// 4688 frames of 64 ms reach 300.032 s, the first length at or above five minutes.
constexpr int kFramesPerSegment = 4688;

TEST_F(RecorderTest, TheChunkAfterFiveMinutesOpensTheNextFile)
{
    const QString id = startRecording();
    // One frame short of the limit: 4687 × 64 ms is 299.968 s, so segment 0 is still open and the
    // next single frame crosses five minutes.
    input->send(adtsFrames(kFramesPerSegment - 1));
    input->send(adtsFrames(1)); // brings segment 0 to 300.032 s: the switch
    const QByteArray next = adtsFrames(3);
    input->send(next);
    ASSERT_TRUE(await(engine->stop()).has_value());

    EXPECT_EQ(fileBytes(id, 0), adtsFrames(kFramesPerSegment));
    EXPECT_EQ(fileBytes(id, 1), next);
    // The second segment holds 3 frames × 64 ms = 192 ms, and the recording's own duration has to
    // equal the sum of its segments.
    EXPECT_EQ(segmentDurations(id), (std::vector<qint64>{300032, 192}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings")).toInteger(), 300032 + 192);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings")).toText(), QStringLiteral("saved"));
}

TEST_F(RecorderTest, AFrameCutAtTheSwitchGoesWholeIntoTheNextSegment)
{
    const QString id = startRecording();
    const QByteArray frame = adtsFrame();
    // This chunk completes segment 0 and also carries the first 10 bytes of another frame. They
    // must not close off segment 0, or both files would hold a broken frame. They wait for the
    // remaining bytes, so segment 1 gets 1 + 2 = 3 frames.
    input->send(adtsFrames(kFramesPerSegment) + frame.first(10));
    input->send(frame.sliced(10) + adtsFrames(2));
    ASSERT_TRUE(await(engine->stop()).has_value());

    EXPECT_EQ(fileBytes(id, 0), adtsFrames(kFramesPerSegment));
    EXPECT_EQ(fileBytes(id, 1), adtsFrames(3));
    const std::vector<qint64> durations = segmentDurations(id);
    EXPECT_EQ(durations, (std::vector<qint64>{300032, 192}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings")).toInteger(), durations[0] + durations[1]);
}

TEST_F(RecorderTest, ChunksDuringTheSwitchLandAtTheStartOfTheNextFileInOrder)
{
    const QString id = startRecording();
    input->send(adtsFrames(kFramesPerSegment));
    // The next file is still being opened on the chain: these wait in memory.
    input->send(adtsFrame(50));
    input->send(adtsFrame(60));
    // Once the chain is idle the next file is open, so the last frame arrives after the waiting
    // ones were written and has to land behind them.
    await(engine->waitForChain());
    input->send(adtsFrame(70));
    ASSERT_TRUE(await(engine->stop()).has_value());
    EXPECT_EQ(fileBytes(id, 1), adtsFrame(50) + adtsFrame(60) + adtsFrame(70));
}

TEST_F(RecorderTest, MarksAndElapsedFollowTheAudioNotTheClock)
{
    const QString id = startRecording();
    // 661 frames × 64 ms = 42304 ms, the value expected for both the elapsed time and the stored
    // mark.
    input->send(adtsFrames(661));
    await(engine->addMark());
    EXPECT_EQ(activeRecording(engine->state())->markCount, 1);
    EXPECT_EQ(activeRecording(engine->state())->elapsed, std::chrono::milliseconds(42304));
    EXPECT_EQ(scalar(QStringLiteral("SELECT at_ms FROM recording_marks WHERE recording_id = ?"), {id}).toInteger(),
              42304);

    input->levels.add(0.8);
    EXPECT_DOUBLE_EQ(activeRecording(engine->state())->level, 0.8);
    await(engine->pause());
    EXPECT_TRUE(input->paused);
    EXPECT_DOUBLE_EQ(activeRecording(engine->state())->level, 0.0);
    input->levels.add(0.9); // dropped while paused
    EXPECT_DOUBLE_EQ(activeRecording(engine->state())->level, 0.0);
    EXPECT_EQ(activeRecording(engine->state())->elapsed, std::chrono::milliseconds(42304));
    // Paused, the position stands still: a mark there is the one already made.
    await(engine->addMark());
    await(engine->addMark());
    EXPECT_EQ(activeRecording(engine->state())->markCount, 1);
    EXPECT_EQ(count(QStringLiteral("recording_marks")), 1);
    await(engine->resume());
    EXPECT_FALSE(activeRecording(engine->state())->paused);
    // One more frame moves the position from 42304 to 42368 ms, which is enough for the next mark
    // to count as a different one.
    input->send(adtsFrames(1));
    await(engine->addMark());
    EXPECT_EQ(activeRecording(engine->state())->markCount, 2) << "a moment later is a new mark";
    await(engine->stop());
}

TEST_F(RecorderTest, StartWhileStartingOrRecordingMakesNoSecondRow)
{
    auto first = engine->start(std::nullopt, QStringLiteral("A"), QString());
    auto second = engine->start(std::nullopt, QStringLiteral("B"), QString());
    // The second call was made before the first was awaited, so it is turned down while the first
    // is still starting. The third call below meets a recording that already runs.
    EXPECT_EQ(await(std::move(second)), RecorderStartResult::alreadyRecording);
    EXPECT_EQ(await(std::move(first)), RecorderStartResult::started);
    EXPECT_EQ(await(engine->start(std::nullopt, QStringLiteral("C"), QString())),
              RecorderStartResult::alreadyRecording);
    EXPECT_EQ(count(QStringLiteral("recordings")), 1);
    EXPECT_EQ(input->streams, 1);
    await(engine->stop());
    // Stopping with nothing running gives an empty result and leaves the saved row alone.
    EXPECT_FALSE(await(engine->stop()).has_value());
    EXPECT_EQ(count(QStringLiteral("recordings")), 1);
}

TEST_F(RecorderTest, WithoutPermissionNothingStarts)
{
    input->permitted = false;
    EXPECT_EQ(await(engine->start(std::nullopt, QStringLiteral("A"), QString())),
              RecorderStartResult::permissionDenied);
    EXPECT_EQ(count(QStringLiteral("recordings")), 0);
}

TEST_F(RecorderTest, ASegmentThatCannotOpenStopsWithWhatWasWritten)
{
    const QString id = startRecording();
    input->send(adtsFrames(100));
    const QString recordingFolder = folder.path() + QStringLiteral("/recordings/") + id;
    // Root writes into read-only folders; a folder where the next file goes stops it too.
    if (geteuid() == 0)
        QDir().mkpath(recordingFolder + QStringLiteral("/001.aac"));
    // Without write permission on the folder no new file can be created in it, while the already
    // open 000 file can still be written.
    QFile::setPermissions(folder.path() + QStringLiteral("/recordings/") + id,
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // 100 + 4588 = 4688 frames fill segment 0 exactly, so the switch is attempted here. The five
    // frames after it have no file to go to and do not count in the duration.
    input->send(adtsFrames(kFramesPerSegment - 100));
    input->send(adtsFrames(5));
    // Nobody calls stop: the engine ends the recording itself when the next file fails to open.
    ASSERT_TRUE(spinUntil([&] { return !activeRecording(engine->state()); }));
    // Write permission comes back before the checks, so the folder's contents can be deleted
    // afterwards.
    QFile::setPermissions(folder.path() + QStringLiteral("/recordings/") + id,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(failures, 1);
    EXPECT_EQ(fileBytes(id, 0).size(), adtsFrames(kFramesPerSegment).size());
    // Tests for a file and not for mere existence, because under root a folder stands at this
    // path.
    EXPECT_FALSE(QFileInfo(files->recordingFilePath(recordingSegmentPath(id, 1))).isFile());
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings")).toInteger(), 300032);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings")).toText(), QStringLiteral("saved"));
    EXPECT_EQ(segmentDurations(id).front(), 300032);
}

} // namespace
