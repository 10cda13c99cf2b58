#pragma once

// An audio file the student picked, made into a lecture recording: the host converts it into a
// temporary "import-<id>.aac" in the app's temporary folder, which is cut on frame boundaries
// into 300-second segment files under "recordings/<id>/" like a live recording, and the
// recording row ("saved") and its segment rows are written together in one transaction, so no
// list ever shows a half-imported recording. A failure removes the segment files; the temporary
// file goes in every case. The student's own file is only read.
//
//   auto service = container.read(audioImportServiceProvider);
//   const Recording recording = co_await service->importAudio(path, onProgress, title);

#include "app/core/temporary_directory.h"
#include "app/lectures/import/audio_converter.h"
#include "app/lectures/recorder_service.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace brivane {

// The longest recording an import makes: twelve hours, far beyond any lecture recorded in one go.
// A longer file fails with the code "too_long" (the host refuses one before converting it).
inline constexpr std::chrono::microseconds kMaxImportDuration = std::chrono::hours(12);

class AudioImportService {
public:
    using IdSource = std::function<QString()>;

    AudioImportService(std::shared_ptr<AudioConverter> converter, std::shared_ptr<RecordingsRepository> recordings,
                       std::shared_ptr<RecordingFileStore> files, TemporaryDirectory temporaryDirectory,
                       std::chrono::microseconds segmentLength, IdSource ids = {},
                       std::chrono::microseconds maxDuration = kMaxImportDuration);

    // The conversion fills the progress up to 0.95; 1.0 comes once the recording is saved.
    QCoro::Task<Recording> importAudio(QString inputPath, ImportProgress onProgress, QString title);
    QCoro::Task<> cancel();
    // Cuts an ADTS file into segment files of the recording, each closed once it holds the
    // segment length. Throws std::runtime_error when the file cannot be read, and
    // AudioImportFailed ("too_long") once it holds more than the longest import.
    QCoro::Task<std::vector<ImportedSegment>> splitImportedFile(QString recordingId, QString file);

private:
    std::shared_ptr<AudioConverter> converter_;
    std::shared_ptr<RecordingsRepository> recordings_;
    std::shared_ptr<RecordingFileStore> files_;
    TemporaryDirectory temporaryDirectory_;
    std::chrono::microseconds segmentLength_;
    IdSource ids_;
    std::chrono::microseconds maxDuration_;
};

// A recording's title from a file name: the last path component without a final extension of
// 1 to 5 letters or digits, runs of underscores and white space as one space, at most 80
// characters, trimmed; the fallback when nothing is left.
QString importTitleFromFileName(const QString& fileName, const QString& fallbackTitle);

inline const Provider<std::shared_ptr<AudioImportService>> audioImportServiceProvider{
    [](Ref& ref) {
        return std::make_shared<AudioImportService>(
            ref.watch(audioConverterProvider), ref.watch(recordingsRepositoryProvider),
            ref.watch(recordingFileStoreProvider), ref.watch(temporaryDirectoryProvider),
            ref.watch(recordingSegmentLengthProvider));
    },
    KeepAlive::yes, "audioImportService"};

} // namespace brivane
