/*
 * Stores recordings, segments, marks and transcripts in the SQL database and hands them out as
 * single reads or watched streams. A write is a coroutine that fills a companion with the columns
 * to set and awaits the statement; an import and a segment's transcript touch several rows and run
 * in a transaction. A segment enters the transcription queue once its stored duration is above
 * zero, and writeSegmentTranscript() takes it out by setting its transcribed flag. Transcript
 * times are shifted from segment time to recording time when written, so readers need no offsets.
 */
#include "app/lectures/recordings_repository.h"

#include "app/core/row_defaults.h"
#include "app/core/rows/typed_writes.h"

#include <algorithm>

namespace brivane {

namespace {

// Table names as watch() takes them: a stream has to list the tables its query reads, beside the
// SQL itself.
const QString kRecordings = QStringLiteral("recordings");
const QString kSegments = QStringLiteral("recording_segments");
const QString kMarks = QStringLiteral("recording_marks");
const QString kTranscript = QStringLiteral("transcript_segments");

// Builds a function that reads each result row as Row and converts it, keeping the order of the
// query. Item follows from the converter, so callers name only Row. The converter is captured by
// value, so a stream can hold the function after the caller returns.
template <class Row, class Item>
std::function<std::vector<Item>(const SqlRows&)> listReader(Item (*convert)(const Row&))
{
    return [convert](const SqlRows& rows) {
        std::vector<Item> items;
        items.reserve(size_t(rows.size()));
        for (const SqlRow row : rows)
            items.push_back(convert(Row::read(row)));
        return items;
    };
}

// All parameters are taken by value, so the coroutine's frame owns them and keeps the database
// alive until the rows arrive.
QCoro::Task<SqlRows> select(std::shared_ptr<AppDatabase> database, QString sql, SqlArgs args)
{
    auto rows = database->customSelect(std::move(sql), std::move(args));
    co_return co_await rows;
}

// Piece times count from the start of their segment; they are stored counted from the start of the
// recording. If earlier segments last 60000 and 30000 ms, a piece at 1.5 s is stored at 91500.
QCoro::Task<> writeTranscriptIn(SqlTransaction& tx, QString recordingId, qint64 seq,
                                std::vector<TranscriptSegment> pieces)
{
    // The first segment has no earlier rows, where SUM gives NULL and COALESCE turns it into 0.
    // The durations of earlier segments must be stored before this runs, as later changes to them
    // do not move rows already written.
    auto before = tx.customSelect(QStringLiteral("SELECT COALESCE(SUM(duration_ms), 0) FROM recording_segments "
                                                 "WHERE recording_id = ? AND seq < ?"),
                                  SqlArgs{recordingId, seq});
    const SqlRows offsetRows = co_await before;
    const qint64 offsetMs = offsetRows.isEmpty() ? 0 : offsetRows.at(0, 0).toInteger();
    // The start is the row's key: two pieces of this segment that start in the same
    // millisecond become one row, the later text after a space, up to the later end, instead
    // of the second replacing the first. Rows of an earlier write of the segment are replaced.
    struct Row {
        qint64 startMs;
        qint64 endMs;
        QString text;
    };
    std::vector<Row> rows;
    for (const TranscriptSegment& piece : pieces) {
        // Cutting to whole milliseconds can make two starts equal: 1200.2 ms and 1200.9 ms both
        // become 1200 and share one row.
        const qint64 startMs = offsetMs + storedMilliseconds(piece.start);
        const qint64 endMs = offsetMs + storedMilliseconds(piece.end);
        // Only the pieces of this call are searched, not rows already in the table.
        auto taken = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.startMs == startMs; });
        if (taken == rows.end()) {
            rows.push_back({startMs, endMs, piece.text});
        } else {
            taken->text += QLatin1Char(' ') + piece.text;
            taken->endMs = std::max(taken->endMs, endMs);
        }
    }
    // The text is moved out of each entry, so rows must not be read after this loop.
    for (Row& piece : rows) {
        TranscriptSegmentsCompanion row =
            TranscriptSegmentsCompanion::insert(recordingId, piece.startMs, piece.endMs, std::move(piece.text));
        auto insert = insertRow(tx, std::move(row), InsertMode::upsert);
        co_await insert;
    }
    // The flag is set in the same transaction as the text, so a segment never counts as
    // transcribed without its rows. It is set for an empty list of pieces too, otherwise a segment
    // without speech would stay in the queue.
    RecordingSegmentsCompanion done{.transcribed = true};
    auto mark = updateRows(tx, std::move(done), QStringLiteral("recording_id = ? AND seq = ?"), {recordingId, seq});
    co_await mark;
}

// The recording goes in first, so its row exists when the segments that refer to its id follow.
QCoro::Task<> saveImportedIn(SqlTransaction& tx, RecordingsCompanion recording,
                             std::vector<RecordingSegmentsCompanion> segments)
{
    auto insert = insertRow(tx, std::move(recording));
    co_await insert;
    for (RecordingSegmentsCompanion& segment : segments) {
        auto write = insertRow(tx, std::move(segment));
        co_await write;
    }
}

} // namespace

// New ids and creation times come from ids_ and clock_, so a caller that passes its own controls
// both. An imported recording is the exception for the id, which it brings along.
RecordingsRepository::RecordingsRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids, Clock clock)
    : database_(std::move(database))
    , ids_(orRandomIds(std::move(ids)))
    , clock_(orSystemClock(std::move(clock)))
{
}

QCoro::Task<Recording> RecordingsRepository::createRecording(std::optional<QString> notebookId, QString title) const
{
    // This copy keeps the database alive while the statement is pending, even if the repository is
    // destroyed meanwhile. The other coroutine methods begin the same way and read no member after
    // their first co_await.
    auto database = database_;
    RecordingRow row;
    row.id = ids_();
    row.title = std::move(title);
    row.createdAt = clock_();
    row.durationMs = 0;
    row.status = enumName(recordingStatusNames, RecordingStatus::recording);
    row.notebookId = std::move(notebookId);
    // The row is not moved from, because the returned value is built from it without reading the
    // database again.
    RecordingsCompanion companion = RecordingsCompanion::fromRow(row);
    auto insert = insertRow(*database, std::move(companion));
    co_await insert;
    co_return recordingFromRow(row);
}

QCoro::Task<> RecordingsRepository::upsertSegment(QString recordingId, qint64 seq, QString path) const
{
    auto database = database_;
    RecordingSegmentsCompanion row = RecordingSegmentsCompanion::insert(std::move(recordingId), seq, std::move(path));
    // Allows the same segment to be written again. The row is put in anew with only recording, seq
    // and path given, so a duration stored before is not carried over.
    auto write = insertRow(*database, std::move(row), InsertMode::insertOrReplace);
    co_await write;
}

QCoro::Task<> RecordingsRepository::setSegmentDuration(QString recordingId, qint64 seq, microseconds duration) const
{
    auto database = database_;
    // Only the duration is set. A length under one millisecond is stored as 0, and the
    // transcription queries pass over such a segment.
    RecordingSegmentsCompanion change{.durationMs = storedMilliseconds(duration)};
    auto write = updateRows(*database, std::move(change), QStringLiteral("recording_id = ? AND seq = ?"),
                            {std::move(recordingId), seq});
    co_await write;
}

QCoro::Task<> RecordingsRepository::finishRecording(QString recordingId, microseconds duration) const
{
    auto database = database_;
    // Length and status change in one statement, so no reader sees a saved recording that still
    // has its old length.
    RecordingsCompanion change{.durationMs = storedMilliseconds(duration),
                               .status = enumName(recordingStatusNames, RecordingStatus::saved)};
    auto write = updateRows(*database, std::move(change), QStringLiteral("id = ?"), {std::move(recordingId)});
    co_await write;
}

QCoro::Task<RecordingMark> RecordingsRepository::addMark(QString recordingId, microseconds at) const
{
    auto database = database_;
    // The id is kept in a local because both the row and the returned mark need it.
    const QString id = ids_();
    RecordingMarksCompanion row = RecordingMarksCompanion::insert(id, std::move(recordingId), storedMilliseconds(at));
    auto write = insertRow(*database, std::move(row));
    co_await write;
    // The returned time is cut to whole milliseconds like the stored one, so the mark equals the
    // one read back later: 1234567 microseconds become 1234000.
    co_return RecordingMark{id, std::chrono::milliseconds(storedMilliseconds(at))};
}

QCoro::Task<Recording> RecordingsRepository::saveImportedRecording(QString id, std::vector<ImportedSegment> segments,
                                                                   QString title) const
{
    auto database = database_;
    RecordingRow row;
    row.id = id;
    row.title = std::move(title);
    row.createdAt = clock_();
    row.status = enumName(recordingStatusNames, RecordingStatus::saved);
    std::vector<RecordingSegmentsCompanion> segmentRows;
    for (const ImportedSegment& segment : segments) {
        // Each length is cut before it is added, so the recording's total matches the sum of its
        // segment rows: two segments of 1500.7 ms give 3000, not 3001.
        const qint64 ms = storedMilliseconds(segment.duration);
        row.durationMs += ms;
        segmentRows.push_back(
            RecordingSegmentsCompanion::insert(id, segment.seq, segment.path, {.durationMs = Value<qint64>(ms)}));
    }
    RecordingsCompanion recording = RecordingsCompanion::fromRow(row);
    // One transaction for all rows: if a segment fails to insert, no recording with part of its
    // segments stays behind.
    auto transaction = database->transaction(
        [recording = std::move(recording), segmentRows = std::move(segmentRows)](SqlTransaction& tx) mutable {
            // Moving the captures into by-value parameters hands them to the coroutine's frame.
            // The lambda's own copies are spent afterwards, so it can serve one run only.
            return saveImportedIn(tx, std::move(recording), std::move(segmentRows));
        });
    co_await transaction;
    co_return recordingFromRow(row);
}

QCoro::Task<> RecordingsRepository::writeSegmentTranscript(QString recordingId, qint64 seq,
                                                           std::vector<TranscriptSegment> pieces) const
{
    auto database = database_;
    // The offset query, the text rows and the transcribed flag share this transaction, so a
    // failure leaves the segment in the queue with its old transcript rows.
    auto transaction = database->transaction(
        [recordingId = std::move(recordingId), seq, pieces = std::move(pieces)](SqlTransaction& tx) mutable {
            return writeTranscriptIn(tx, std::move(recordingId), seq, std::move(pieces));
        });
    co_await transaction;
}

// Returns only recordings whose status is still "recording", not all of them: those started but
// never finished, which includes one that is running now.
QCoro::Task<std::vector<RecordingWithSegments>> RecordingsRepository::loadRecordingsWithSegments() const
{
    auto database = database_;
    const SqlArgs recordingArgs{enumName(recordingStatusNames, RecordingStatus::recording)};
    auto readRecordings = select(database, QStringLiteral("SELECT * FROM recordings WHERE status = ?"), recordingArgs);
    const SqlRows recordingRows = co_await readRecordings;
    std::vector<RecordingWithSegments> result;
    for (const SqlRow row : recordingRows)
        result.push_back({recordingFromRow(RecordingRow::read(row)), {}});
    const QString segmentsSql =
        QStringLiteral("SELECT * FROM recording_segments WHERE recording_id = ? ORDER BY seq ASC");
    // Runs one query per recording. The list does not grow in this loop, so the reference to entry
    // stays valid across the co_await, and a recording without segments keeps an empty list.
    for (RecordingWithSegments& entry : result) {
        const SqlArgs segmentArgs{entry.recording.id};
        auto readSegments = select(database, segmentsSql, segmentArgs);
        const SqlRows segmentRows = co_await readSegments;
        entry.segments = listReader<RecordingSegmentRow>(&recordingSegmentFromRow)(segmentRows);
    }
    co_return result;
}

QCoro::Task<QSet<QString>> RecordingsRepository::loadRecordingIds() const
{
    auto database = database_;
    auto reading = select(database, QStringLiteral("SELECT id FROM recordings"), SqlArgs{});
    const SqlRows rows = co_await reading;
    // Recordings of every status are included, unlike in loadRecordingsWithSegments().
    QSet<QString> ids;
    for (const SqlRow row : rows)
        ids.insert(row.value(0).toText());
    co_return ids;
}

// A single read of what watchTranscript() streams. Starts are in recording time, so sorting by
// them puts the pieces of all segments in spoken order.
QCoro::Task<std::vector<TranscriptSegment>> RecordingsRepository::loadTranscriptSegments(QString recordingId) const
{
    auto database = database_;
    const SqlArgs args{std::move(recordingId)};
    auto read =
        select(database,
               QStringLiteral("SELECT * FROM transcript_segments WHERE recording_id = ? ORDER BY start_ms ASC"), args);
    const SqlRows rows = co_await read;
    co_return listReader<TranscriptSegmentRow> (&transcriptSegmentFromRow)(rows);
}

QCoro::Task<> RecordingsRepository::deleteRecordingRow(QString recordingId) const
{
    auto database = database_;
    // The statement names only the row in recordings, and no audio file is removed here.
    auto remove = database->deleteWhere(RecordingRow::table(), QStringLiteral("id = ?"), {std::move(recordingId)});
    co_await remove;
}

QCoro::Task<> RecordingsRepository::deleteRecordingMark(QString markId) const
{
    auto database = database_;
    // An id that matches no mark deletes nothing.
    auto remove = database->deleteWhere(RecordingMarkRow::table(), QStringLiteral("id = ?"), {std::move(markId)});
    co_await remove;
}

QCoro::Task<> RecordingsRepository::renameRecording(QString recordingId, QString title) const
{
    auto database = database_;
    // Only the title is set, so a rename cannot disturb a status or length written by the recorder
    // at the same time.
    RecordingsCompanion change{.title = std::move(title)};
    auto write = updateRows(*database, std::move(change), QStringLiteral("id = ?"), {std::move(recordingId)});
    co_await write;
}

// Newest first; the id decides between recordings created at the same time, so their order does
// not vary from one result to the next.
Stream<std::vector<Recording>> RecordingsRepository::watchRecordingList() const
{
    return database_->watch<std::vector<Recording>>(
        QStringLiteral("SELECT * FROM recordings ORDER BY created_at DESC, id DESC"), {}, {kRecordings},
        listReader<RecordingRow>(&recordingFromRow));
}

Stream<std::optional<Recording>> RecordingsRepository::watchRecording(const QString& recordingId) const
{
    return database_->watch<std::optional<Recording>>(QStringLiteral("SELECT * FROM recordings WHERE id = ?"),
                                                      {recordingId}, {kRecordings},
                                                      [](const SqlRows& rows) -> std::optional<Recording> {
                                                          // The id selects at most one row, so the loop
                                                          // returns on the first. An unknown or deleted
                                                          // recording gives an empty optional.
                                                          for (const SqlRow row : rows)
                                                              return recordingFromRow(RecordingRow::read(row));
                                                          return std::nullopt;
                                                      });
}

Stream<std::vector<RecordingSegment>> RecordingsRepository::watchRecordingSegments(const QString& recordingId) const
{
    return database_->watch<std::vector<RecordingSegment>>(
        QStringLiteral("SELECT * FROM recording_segments WHERE recording_id = ? ORDER BY seq ASC"), {recordingId},
        {kSegments}, listReader<RecordingSegmentRow>(&recordingSegmentFromRow));
}

Stream<std::vector<RecordingMark>> RecordingsRepository::watchRecordingMarks(const QString& recordingId) const
{
    return database_->watch<std::vector<RecordingMark>>(
        QStringLiteral("SELECT * FROM recording_marks WHERE recording_id = ? ORDER BY at_ms ASC"), {recordingId},
        {kMarks}, listReader<RecordingMarkRow>(&recordingMarkFromRow));
}

// Counts only segments with a length, the same ones the transcription queue takes; a zero-length
// segment in the total would keep the progress from ever being complete.
Stream<TranscriptProgress> RecordingsRepository::watchTranscriptProgress(const QString& recordingId) const
{
    return database_->watch<TranscriptProgress>(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(transcribed != 0), 0) FROM recording_segments "
                       "WHERE recording_id = ? AND duration_ms > 0"),
        {recordingId}, {kSegments}, [](const SqlRows& rows) {
            // The query gives the total first, the struct takes the transcribed count first, hence
            // column 1 before column 0: a row of 3 and 2 becomes 2 of 3.
            return rows.isEmpty() ? TranscriptProgress{}
                                  : TranscriptProgress{int(rows.at(0, 1).toInteger()), int(rows.at(0, 0).toInteger())};
        });
}

Stream<std::vector<TranscriptSegment>> RecordingsRepository::watchTranscript(const QString& recordingId) const
{
    return database_->watch<std::vector<TranscriptSegment>>(
        QStringLiteral("SELECT * FROM transcript_segments WHERE recording_id = ? ORDER BY start_ms ASC"), {recordingId},
        {kTranscript}, listReader<TranscriptSegmentRow>(&transcriptSegmentFromRow));
}

namespace {

// The queue runs from the oldest recording to the newest and by seq within each. Sorting by
// recording_id in between keeps two recordings of the same creation time from mixing. The inner
// join supplies that time and leaves out segments without a recording row. The status is not
// tested, so segments of a recording still running qualify too.
const QString kUntranscribedSegments = QStringLiteral("SELECT s.recording_id, s.seq, s.path FROM recording_segments s "
                                                      "INNER JOIN recordings r ON r.id = s.recording_id "
                                                      "WHERE s.transcribed = 0 AND s.duration_ms > 0 "
                                                      "ORDER BY r.created_at ASC, s.recording_id ASC, s.seq ASC");

// Reads the columns by position, so their order in the query above must stay recording, seq, path.
std::vector<PendingSegment> pendingSegmentsFromRows(const SqlRows& rows)
{
    std::vector<PendingSegment> pending;
    for (const SqlRow row : rows)
        pending.push_back({row.value(0).toText(), row.value(1).toInteger(), row.value(2).toText()});
    return pending;
}

} // namespace

// Uses the same query as the stream below, so both agree on which segments wait and in what order.
QCoro::Task<std::vector<PendingSegment>> RecordingsRepository::selectUntranscribedSegments() const
{
    auto database = database_;
    auto read = select(database, kUntranscribedSegments, SqlArgs{});
    const SqlRows rows = co_await read;
    co_return pendingSegmentsFromRows(rows);
}

Stream<std::vector<PendingSegment>> RecordingsRepository::watchUntranscribedSegments() const
{
    // Both tables are listed because the query joins them: new recordings and their creation times
    // affect the result as well as the segments do.
    return database_->watch<std::vector<PendingSegment>>(kUntranscribedSegments, {}, {kRecordings, kSegments},
                                                         &pendingSegmentsFromRows);
}

} // namespace brivane
