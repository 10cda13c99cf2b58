#pragma once

// The in-memory values of a lecture recording, built from its rows. Rows keep whole
// milliseconds; in memory every length is a microsecond duration (a write drops the remainder).

#include "app/core/rows/rows.h"
#include "app/lectures/recording_status.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace brivane {

using std::chrono::microseconds;

struct Recording {
    QString id;
    QString title;
    QDateTime createdAt;
    microseconds duration{0};
    RecordingStatus status = RecordingStatus::saved;
    std::optional<QString> notebookId;
    bool operator==(const Recording&) const = default;
};

struct RecordingSegment {
    qint64 seq = 0;
    QString path; // relative to the data folder
    microseconds duration{0};
    bool operator==(const RecordingSegment&) const = default;
};

struct RecordingMark {
    QString id;
    microseconds at{0};
    bool operator==(const RecordingMark&) const = default;
};

// One piece of transcript in recording time.
struct TranscriptSegment {
    microseconds start{0};
    microseconds end{0};
    QString text;
    bool operator==(const TranscriptSegment&) const = default;
};

// How far a recording's transcription has come, in segments.
struct TranscriptProgress {
    int transcribed = 0;
    int total = 0;
    bool operator==(const TranscriptProgress&) const = default;
};

Recording recordingFromRow(const RecordingRow& row);
RecordingSegment recordingSegmentFromRow(const RecordingSegmentRow& row);
RecordingMark recordingMarkFromRow(const RecordingMarkRow& row);
TranscriptSegment transcriptSegmentFromRow(const TranscriptSegmentRow& row);

inline qint64 storedMilliseconds(microseconds duration)
{
    return duration.count() / 1000;
}

// "recordings/<id>/<seq>.aac", seq padded with zeros to three digits (1000.aac from seq 1000).
QString recordingSegmentPath(const QString& recordingId, qint64 seq);

} // namespace brivane
