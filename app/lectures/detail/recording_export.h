#pragma once

// The files a recording is exported as: its audio (the segment files' ADTS streams one after the
// other, which plays as one file) and its transcript as timed lines of text.

#include "app/core/temporary_directory.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_model.h"
#include "app/lectures/recordings_repository.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>
#include <vector>

namespace brivane {

// "m:ss" below an hour, "h:mm:ss" from an hour on; parts of a second dropped.
QString formatTranscriptTime(std::chrono::microseconds at);
// The title, an empty line, then "[time] text" for each piece; no newline at the end.
QString formatTranscriptText(const QString& title, const std::vector<TranscriptSegment>& segments);

enum class RecordingShareContent { audio, transcript, both };

struct PreparedShareFile {
    QString path;
    QString mimeType;
    QString fileName;
};

// A segment file that cannot be read while the audio is put together.
class RecordingFileMissing : public std::runtime_error {
public:
    explicit RecordingFileMissing(const QString& path)
        : std::runtime_error("missing: " + path.toStdString())
    {
    }
};

struct RecordingExporter {
    std::shared_ptr<RecordingsRepository> repository;
    std::shared_ptr<RecordingFileStore> files;
    TemporaryDirectory temporaryDirectory;
};

inline const Provider<RecordingExporter> recordingExporterProvider{
    [](Ref& ref) {
        return RecordingExporter{ref.watch(recordingsRepositoryProvider), ref.watch(recordingFileStoreProvider),
                                 ref.watch(temporaryDirectoryProvider)};
    },
    KeepAlive::yes, "recordingExporter"};

// Into "share" of the temporary folder, emptied first: the audio before the transcript.
QCoro::Task<std::vector<PreparedShareFile>> buildRecordingShareFiles(RecordingExporter exporter, Recording recording,
                                                                     std::vector<RecordingSegment> segments,
                                                                     RecordingShareContent content);

} // namespace brivane
