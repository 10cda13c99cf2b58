#pragma once

// The lecture feature's one access to recordings, recording_segments, recording_marks and
// transcript_segments. Recording and mark ids are random UUIDs (version 4); "now" is the
// clock's local time. Database errors reach the caller unchanged.
//
//   auto repository = container.read(recordingsRepositoryProvider);
//   const Recording recording = co_await repository->createRecording(notebookId, title);

#include "app/core/app_database_provider.h"
#include "app/lectures/recordings_model.h"
#include "platform/async/stream.h"
#include "platform/providers/family.h"
#include "platform/providers/stream_provider.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace brivane {

struct RecordingWithSegments {
    Recording recording;
    std::vector<RecordingSegment> segments;
};

// A finished segment waiting for its transcript.
struct PendingSegment {
    QString recordingId;
    qint64 seq = 0;
    QString path;
    bool operator==(const PendingSegment&) const = default;
};

// A segment of an imported recording, ready to be stored.
struct ImportedSegment {
    qint64 seq = 0;
    QString path;
    microseconds duration{0};
};

class RecordingsRepository {
public:
    using IdGenerator = std::function<QString()>;
    using Clock = std::function<QDateTime()>;

    explicit RecordingsRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids = {}, Clock clock = {});

    AppDatabase& database() const { return *database_; }

    // A new row in status "recording", length 0.
    QCoro::Task<Recording> createRecording(std::optional<QString> notebookId, QString title) const;
    // INSERT OR REPLACE of the segment with length 0, not transcribed.
    QCoro::Task<> upsertSegment(QString recordingId, qint64 seq, QString path) const;
    QCoro::Task<> setSegmentDuration(QString recordingId, qint64 seq, microseconds duration) const;
    // Status "saved" with the total length.
    QCoro::Task<> finishRecording(QString recordingId, microseconds duration) const;
    QCoro::Task<RecordingMark> addMark(QString recordingId, microseconds at) const;
    // The row "saved" and its segments, in one transaction; the total is the sum of the
    // segments' whole milliseconds.
    QCoro::Task<Recording> saveImportedRecording(QString id, std::vector<ImportedSegment> segments,
                                                 QString title) const;
    // The pieces of one segment file (times relative to that file) moved into recording time
    // and the segment marked transcribed, in one transaction.
    QCoro::Task<> writeSegmentTranscript(QString recordingId, qint64 seq, std::vector<TranscriptSegment> pieces) const;
    // The recordings still in status "recording", each with its segments by seq.
    QCoro::Task<std::vector<RecordingWithSegments>> loadRecordingsWithSegments() const;
    // The id of every recording row.
    QCoro::Task<QSet<QString>> loadRecordingIds() const;
    QCoro::Task<std::vector<TranscriptSegment>> loadTranscriptSegments(QString recordingId) const;
    // The cascade of the schema takes its segments, marks, transcript and stroke links.
    QCoro::Task<> deleteRecordingRow(QString recordingId) const;
    QCoro::Task<> renameRecording(QString recordingId, QString title) const;
    QCoro::Task<> deleteRecordingMark(QString markId) const;

    // Newest first, then id descending.
    Stream<std::vector<Recording>> watchRecordingList() const;
    Stream<std::optional<Recording>> watchRecording(const QString& recordingId) const;
    Stream<std::vector<RecordingSegment>> watchRecordingSegments(const QString& recordingId) const;
    Stream<std::vector<RecordingMark>> watchRecordingMarks(const QString& recordingId) const;
    // Of the segments that hold audio (length above 0): how many, and how many are transcribed.
    Stream<TranscriptProgress> watchTranscriptProgress(const QString& recordingId) const;
    Stream<std::vector<TranscriptSegment>> watchTranscript(const QString& recordingId) const;
    // Segments with audio and no transcript yet: oldest recording first, then id, then seq.
    QCoro::Task<std::vector<PendingSegment>> selectUntranscribedSegments() const;
    Stream<std::vector<PendingSegment>> watchUntranscribedSegments() const;

private:
    std::shared_ptr<AppDatabase> database_;
    IdGenerator ids_;
    Clock clock_;
};

inline const Provider<std::shared_ptr<RecordingsRepository>> recordingsRepositoryProvider{
    [](Ref& ref) { return std::make_shared<RecordingsRepository>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "recordingsRepository"};

inline const StreamProvider<std::vector<Recording>> recordingListProvider{
    [](Ref& ref) { return ref.watch(recordingsRepositoryProvider)->watchRecordingList(); }, KeepAlive::no,
    "recordingList"};

// One recording, watched by the lecture screens.
inline const Family<StreamProvider<std::optional<Recording>>, QString> watchRecordingProvider{
    [](Ref& ref, const QString& id) { return ref.watch(recordingsRepositoryProvider)->watchRecording(id); },
    KeepAlive::no, "watchRecording"};
inline const Family<StreamProvider<std::vector<RecordingSegment>>, QString> watchRecordingSegmentsProvider{
    [](Ref& ref, const QString& id) { return ref.watch(recordingsRepositoryProvider)->watchRecordingSegments(id); },
    KeepAlive::no, "watchRecordingSegments"};
inline const Family<StreamProvider<std::vector<RecordingMark>>, QString> watchRecordingMarksProvider{
    [](Ref& ref, const QString& id) { return ref.watch(recordingsRepositoryProvider)->watchRecordingMarks(id); },
    KeepAlive::no, "watchRecordingMarks"};
inline const Family<StreamProvider<TranscriptProgress>, QString> watchTranscriptProgressProvider{
    [](Ref& ref, const QString& id) { return ref.watch(recordingsRepositoryProvider)->watchTranscriptProgress(id); },
    KeepAlive::no, "watchTranscriptProgress"};
inline const Family<StreamProvider<std::vector<TranscriptSegment>>, QString> watchTranscriptProvider{
    [](Ref& ref, const QString& id) { return ref.watch(recordingsRepositoryProvider)->watchTranscript(id); },
    KeepAlive::no, "watchTranscript"};

} // namespace brivane
