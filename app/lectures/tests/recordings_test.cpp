/*
 * Checks how recordings live in the database and in their folders: segment paths, recovery after
 * an interrupted run, transcript times, imports and deletion. Most tests start from interrupted(),
 * which leaves a recording unfinished with real segment files, and then let
 * recoverRecordingDurations() time those files and mark the recording saved. The second fixture
 * adds links, a FIFO and files outside the data folder, and takes a fingerprint of both folders.
 * Its tests compare that fingerprint after feeding in bad ids and paths, so any file changed,
 * added or removed by mistake shows up.
 */
#include "app/lectures/tests/recorder_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/types.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Three digits are a minimum, not a limit: 7 becomes 007, while 1234 keeps its four digits.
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
        // The recording is never finished here, so its row keeps the status that recovery looks
        // for.
        const Recording recording = await(repository->createRecording(std::nullopt, QStringLiteral("Cut short")));
        for (size_t seq = 0; seq < frames.size(); ++seq) {
            const QString path = recordingSegmentPath(recording.id, qint64(seq));
            await(repository->upsertSegment(recording.id, qint64(seq), path));
            // The row is already stored at this point, so -1 leaves a segment in the database with
            // no file behind it.
            if (frames[seq] < 0)
                continue;
            auto writer = files->openSegmentWriter(path);
            writer->add(adtsFrames(frames[seq]));
            // Closing before returning matters, because recovery works out durations from what is
            // in the file.
            await(writer->close());
        }
        return recording.id;
    }
};

// One frame lasts 64 ms here, so 4688 frames are 300032 ms and 664 are 42496 ms.
TEST_F(RecordingsTest, RecoveryRetimesInterruptedRecordingsFromTheirFiles)
{
    const QString killed = interrupted({4688, 4688, 664});
    // A wrong duration is stored on purpose: recovery must replace it from the file, not trust a
    // value that is already there.
    await(repository->setSegmentDuration(killed, 0, std::chrono::milliseconds(1)));
    const QString missingMiddle = interrupted({10, -1, 20});
    const QString live = interrupted({5});

    // The callback names the recording still in progress. Recovery must leave that one alone, or
    // it would be marked saved while it is being written.
    await(recoverRecordingDurations(repository, files, [&] { return std::optional<QString>(live); }));

    EXPECT_EQ(segmentDurations(killed), (std::vector<qint64>{300032, 300032, 42496}));
    // The recording's own duration is the sum of its segments: 300032 + 300032 + 42496 = 642560.
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings WHERE id = ?"), {killed}).toInteger(), 642560);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings WHERE id = ?"), {killed}).toText(),
              QStringLiteral("saved"));
    // A missing file counts as 0 ms and does not stop the segments after it: 10 frames give 640,
    // 20 give 1280, together 1920.
    EXPECT_EQ(segmentDurations(missingMiddle), (std::vector<qint64>{640, 0, 1280}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings WHERE id = ?"), {missingMiddle}).toInteger(),
              1920);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings WHERE id = ?"), {live}).toText(),
              QStringLiteral("recording"));
    // The live recording's file holds five frames, yet its duration stays 0 because recovery
    // skipped it.
    EXPECT_EQ(segmentDurations(live), (std::vector<qint64>{0}));

    // Only segments with audio wait for a transcript.
    std::vector<PendingSegment> pending;
    auto subscription = repository->watchUntranscribedSegments().listen(
        [&](const std::vector<PendingSegment>& value) { pending = value; });
    // Waiting for a non-empty list keeps the loop below from passing merely because nothing had
    // arrived.
    ASSERT_TRUE(spinUntil([&] { return !pending.empty(); }));
    for (const PendingSegment& segment : pending)
        EXPECT_FALSE(segment.recordingId == missingMiddle && segment.seq == 1);
}

TEST_F(RecordingsTest, RowsReadBackAsModels)
{
    // The row is inserted with plain SQL because its status is one the model does not know; it
    // must read back as saved instead of failing.
    exec(QStringLiteral("INSERT INTO recordings (id, title, created_at, duration_ms, status) "
                        "VALUES ('odd', 'T', 0, 1500, 'paused')"));
    // The outer optional says whether the listener has been called, the inner one whether the row
    // exists. A single optional could not tell "no answer yet" from "no such recording".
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
    // Recovery has to run first: a piece's place in the recording depends on the durations of the
    // segments before it.
    await(recoverRecordingDurations(repository, files, {}));
    await(repository->writeSegmentTranscript(
        id, 2, {TranscriptSegment{std::chrono::milliseconds(1500), std::chrono::milliseconds(2500), "hi"}}));
    const std::vector<TranscriptSegment> pieces = await(repository->loadTranscriptSegments(id));
    ASSERT_EQ(pieces.size(), 1u);
    // The piece was given 1500 ms into segment 2, and the two segments before it last 300032 ms
    // each, so it starts at 600064 + 1500 = 601564 ms.
    EXPECT_EQ(pieces[0].start, std::chrono::milliseconds(2 * 300032 + 1500));
    // Writing the transcript also marks the segment as transcribed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT transcribed FROM recording_segments WHERE seq = 2")).toInteger(), 1);
}

TEST_F(RecordingsTest, PiecesStartingTogetherAreJoined)
{
    using std::chrono::milliseconds;
    const QString id = interrupted({4688, 10});
    await(recoverRecordingDurations(repository, files, {}));
    // The first two pieces share a start but not an end, and the one that ends later comes first,
    // so taking the last end would give 3000 instead of 4000.
    const std::vector<TranscriptSegment> first{{milliseconds(1000), milliseconds(4000), "Buongiorno"},
                                               {milliseconds(1000), milliseconds(3000), "a tutti"},
                                               {milliseconds(5000), milliseconds(6000), "oggi"}};
    await(repository->writeSegmentTranscript(id, 1, first));
    const auto joined = await(repository->loadTranscriptSegments(id));
    // Three pieces become two rows: the pair at 1000 ms is joined with a space, and the one at
    // 5000 ms stays apart.
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].text, QStringLiteral("Buongiorno a tutti"));
    EXPECT_EQ(joined[0].start, milliseconds(300032 + 1000));
    // The joined piece keeps the later end, 4000 ms, moved by the 300032 ms of segment 0.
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
    // Each segment is cut to whole milliseconds before adding: 300032 + 12 = 300044. Adding first
    // would give 300045.3 ms, and the total would no longer match its segments.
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
    // Deleting a second time, with the folder already gone, must not throw.
    files->deleteRecordingFiles(id);
}

// Hostile rows against a data folder with the database, another recording and, beside it, a
// folder of someone else's files: none of them is read, played or deleted, whatever a row says.
class HostileRecordingRowsTest : public RecordingsTest {
protected:
    void SetUp() override
    {
        RecordingsTest::SetUp();
        ASSERT_TRUE(outside.isValid());
        ASSERT_TRUE(QDir().mkpath(outside.path() + QStringLiteral("/victimdir")));
        write(outside.path() + QStringLiteral("/victimdir/canary.txt"), "someone else's file");
        write(outside.path() + QStringLiteral("/secret.aac"), adtsFrames(5));
        write(folder.path() + QStringLiteral("/canary.txt"), "beside the database");
        // An ordinary recording that the bad rows must not harm. Writing its file also creates the
        // recordings folder that the links below are placed in.
        other = interrupted({3});
        await(recoverRecordingDurations(repository, files, {}));
        const QString recordings = folder.path() + QStringLiteral("/recordings");
        ASSERT_TRUE(QFile::link(outside.path(), recordings + QStringLiteral("/linked")));
        // A folder named like a segment file. Creating it also creates r1, which the next links
        // need and which has no recording row.
        ASSERT_TRUE(QDir().mkpath(recordings + QStringLiteral("/r1/folder.aac")));
        ASSERT_TRUE(
            QFile::link(outside.path() + QStringLiteral("/secret.aac"), recordings + QStringLiteral("/r1/link.aac")));
        // Reading this link would never reach an end, so code that follows it hangs or fills
        // memory.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), recordings + QStringLiteral("/r1/zero.aac")));
        // Opening a FIFO for reading normally blocks until something writes to it, so even an
        // attempt to open this one can hang a test.
        ASSERT_EQ(::mkfifo(QFile::encodeName(recordings + QStringLiteral("/r1/fifo.aac")).constData(), 0600), 0);
        // Taken last, once everything above is in place; anything created later has to be
        // accounted for by the test itself.
        before = fingerprint();
    }
    // A failed ASSERT leaves just this helper, not its caller, but it still marks the test as
    // failed.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Every file and link under both folders with the hash of what a regular file holds.
    QMap<QString, QByteArray> fingerprint() const
    {
        QMap<QString, QByteArray> seen;
        for (const QString& root : {folder.path(), outside.path()}) {
            // The System flag makes the iterator list the FIFO. Links to folders are listed but
            // not entered, as following them is not asked for.
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QFileInfo info(path);
                if (path.contains(QStringLiteral("varnelode.sqlite")) || path.startsWith(folder.path() + "/tmp"))
                    continue; // the database itself changes with every write; it is checked below
                QFile file(path);
                // The link check comes first because isFile() looks through links. Links are
                // recorded by target and so not read; whatever is neither a link nor a readable
                // regular file, the FIFO included, is recorded as "folder".
                seen[path] = info.isSymLink() ? info.symLinkTarget().toUtf8()
                    : info.isFile() && file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                    : QByteArray("folder");
            }
        }
        return seen;
    }
    QTemporaryDir outside;
    QString other;
    QMap<QString, QByteArray> before;
};

TEST_F(HostileRecordingRowsTest, IdsThatAreNotOnePlainNameDeleteNothing)
{
    // These cover parent steps, the empty id, both kinds of slash, an absolute path, a link, and a
    // name with a null character, which a C string would cut down to "x".
    const QString ids[] = {QStringLiteral(".."),
                           QStringLiteral("."),
                           QString(),
                           QStringLiteral("../.."),
                           QStringLiteral("../canary.txt"),
                           QStringLiteral("linked"),
                           QStringLiteral("r1/../.."),
                           QStringLiteral("..\\.."),
                           outside.path(),
                           QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/victimdir"),
                           QStringLiteral("x") + QChar(0) + QStringLiteral("/..")};
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(files->deleteRecordingFiles(id)); // "linked" is a plain name, but a link

        // Compared after each id, so the trace names the one that changed something.
        EXPECT_EQ(fingerprint(), before);
        // The fingerprint leaves out the database, so its presence is checked separately here and
        // its content after the loop.
        EXPECT_TRUE(QFileInfo::exists(databasePath()));
    }
    EXPECT_EQ(files->readRecordingAudio(recordingSegmentPath(other, 0)), adtsFrames(3));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toText(), QStringLiteral("ok"));
}

TEST_F(HostileRecordingRowsTest, StoredPathsOutsideTheirFolderOrNotRegularFilesAreNeverOpened)
{
    // Some of these leave the folder by their text alone. Others look right as text and are
    // refused for what they are on disk: a link, a FIFO or a folder. One is nested a level too
    // deep.
    const QString paths[] = {QStringLiteral("/dev/zero"),
                             outside.path() + QStringLiteral("/secret.aac"),
                             QStringLiteral("recordings/../canary.txt"),
                             QStringLiteral("recordings/../varnelode.sqlite"),
                             QStringLiteral("recordings/") + other + QStringLiteral("/../../canary.txt"),
                             QStringLiteral("recordings/linked/secret.aac"),
                             QStringLiteral("recordings/r1/link.aac"),
                             QStringLiteral("recordings/r1/zero.aac"),
                             QStringLiteral("recordings/r1/fifo.aac"),
                             QStringLiteral("recordings/r1/folder.aac"),
                             QStringLiteral("recordings/r1"),
                             QStringLiteral("recordings/r1/a/b.aac"),
                             QStringLiteral("canary.txt"),
                             QString()};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // An empty path is the refusal, so callers have to check for it before using the result.
        EXPECT_EQ(files->recordingFilePath(path), QString());
        EXPECT_EQ(files->readRecordingAudio(path), std::nullopt);
        // The writer refuses by throwing, and must do so before it creates or empties a file at
        // that path.
        EXPECT_THROW(files->openSegmentWriter(path), std::runtime_error);
    }
    EXPECT_EQ(fingerprint(), before);
    // What the checks by name let through is checked again on the opened file.
    EXPECT_EQ(readRegularFile(QStringLiteral("/dev/zero"), kMaxSegmentFileBytes), std::nullopt);
    EXPECT_EQ(readRegularFile(folder.path() + QStringLiteral("/recordings/r1/fifo.aac"), kMaxSegmentFileBytes),
              std::nullopt);
    EXPECT_EQ(readRegularFile(folder.path() + QStringLiteral("/recordings/r1/link.aac"), kMaxSegmentFileBytes),
              std::nullopt);
    // The file holds 19 bytes and the limit is 5: a file that is too large gives nothing, not its
    // first five bytes.
    EXPECT_EQ(readRegularFile(folder.path() + QStringLiteral("/canary.txt"), 5), std::nullopt);
    EXPECT_EQ(files->readRecordingAudio(recordingSegmentPath(other, 0)), adtsFrames(3));
}

TEST_F(HostileRecordingRowsTest, RecoverySkipsRefusedSegmentsAndTimesTheRest)
{
    // Two good segments of 10 and 20 frames, 640 and 1280 ms, become seq 0 and 1; the refused rows
    // follow as seq 2 to 5.
    const QString cut = interrupted({10, 20});
    const QString hostile[] = {QStringLiteral("/dev/zero"), QStringLiteral("recordings/r1/fifo.aac"),
                               QStringLiteral("recordings/r1/zero.aac"),
                               QStringLiteral("recordings/linked/secret.aac")};
    for (int i = 0; i < 4; ++i)
        exec(QStringLiteral("INSERT INTO recording_segments (recording_id, seq, path, duration_ms, transcribed) "
                            "VALUES (?, ?, ?, 7, 0)"),
             {cut, 2 + i, hostile[i]});
    // The interrupted recording's own files are part of the state that must stay as it is.
    before = fingerprint();

    await(recoverRecordingDurations(repository, files, {}));

    // A refused segment keeps the 7 ms it was stored with, unlike one whose file is missing, which
    // is set to 0.
    EXPECT_EQ(segmentDurations(cut), (std::vector<qint64>{640, 1280, 7, 7, 7, 7}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings WHERE id = ?"), {cut}).toText(),
              QStringLiteral("saved"));
    // The total counts just the segments that were timed: 640 + 1280 = 1920, without the four
    // times 7 ms. The recording is still saved, so bad rows do not hold it in the interrupted
    // state.
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings WHERE id = ?"), {cut}).toInteger(), 1920);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(HostileRecordingRowsTest, StartUpRemovesFoldersNoRecordingNames)
{
    const QString recordings = folder.path() + QStringLiteral("/recordings");
    // This folder has a segment file but no row in the database, which is what makes it a
    // leftover.
    ASSERT_TRUE(QDir().mkpath(recordings + QStringLiteral("/left-by-a-killed-import")));
    write(recordings + QStringLiteral("/left-by-a-killed-import/000.aac"), adtsFrames(2));

    // Changed after the cut-off (this run's own work): kept.
    await(recoverRecordingDurations(repository, files, {}, QDateTime::fromSecsSinceEpoch(0)));
    EXPECT_TRUE(QFileInfo::exists(recordings + QStringLiteral("/left-by-a-killed-import/000.aac")));

    // With a cut-off a year ahead, each folder counts as older than it, so age no longer protects
    // the leftover.
    await(recoverRecordingDurations(repository, files, {}, QDateTime::currentDateTime().addYears(1)));
    EXPECT_FALSE(QFileInfo::exists(recordings + QStringLiteral("/left-by-a-killed-import")));
    // The recording's own folder, the link and what it points at, and the other leftovers stay
    // apart from the folder without a row ("r1", with the FIFO and the links inside, goes too).
    EXPECT_EQ(files->readRecordingAudio(recordingSegmentPath(other, 0)), adtsFrames(3));
    // The link has no recording row either, but it is not a real folder and must stay. Removing
    // through it would reach the files outside.
    EXPECT_TRUE(QFileInfo(recordings + QStringLiteral("/linked")).isSymLink());
    // The leftover folder was made after the snapshot, so it is not in it; only the r1 entries
    // have to be taken out.
    QMap<QString, QByteArray> expected = before;
    // The loop header has no step because erase() already returns the next entry; advancing again
    // would skip one.
    for (auto it = expected.begin(); it != expected.end();)
        it = it.key().startsWith(recordings + QStringLiteral("/r1")) ? expected.erase(it) : std::next(it);
    // This also covers what the links in r1 point at: the links are gone, while the outside files
    // keep their hashes.
    EXPECT_EQ(fingerprint(), expected);
}

} // namespace
