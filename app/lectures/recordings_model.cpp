/*
 * Turns database rows into the in-memory recording values and builds the relative path of a
 * segment's audio file, without keeping state or touching the disk.
 */
#include "app/lectures/recordings_model.h"

namespace brivane {

Recording recordingFromRow(const RecordingRow& row)
{
    // Whole milliseconds widen to microseconds without loss: a stored 1500 becomes 1500000.
    return Recording{row.id,
                     row.title,
                     row.createdAt,
                     std::chrono::milliseconds(row.durationMs),
                     enumFromName(recordingStatusNames, row.status),
                     row.notebookId};
}

RecordingSegment recordingSegmentFromRow(const RecordingSegmentRow& row)
{
    return RecordingSegment{row.seq, row.path, std::chrono::milliseconds(row.durationMs)};
}

RecordingMark recordingMarkFromRow(const RecordingMarkRow& row)
{
    return RecordingMark{row.id, std::chrono::milliseconds(row.atMs)};
}

TranscriptSegment transcriptSegmentFromRow(const TranscriptSegmentRow& row)
{
    return TranscriptSegment{std::chrono::milliseconds(row.startMs), std::chrono::milliseconds(row.endMs), row.content};
}

QString recordingSegmentPath(const QString& recordingId, qint64 seq)
{
    // The number is padded, never cut, to three decimal digits: seq 7 gives 007.aac.
    return QStringLiteral("recordings/%1/%2.aac").arg(recordingId).arg(seq, 3, 10, QLatin1Char('0'));
}

} // namespace brivane
