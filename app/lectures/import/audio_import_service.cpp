/*
 * Turns a picked audio file into a saved recording: converts it to a temporary ADTS file, cuts
 * that into segment files, then saves the recording with its segments. importAudio() runs these
 * steps in order under one id, which names the temporary file, the segment folder and the
 * recording. An exception from any step leads to the same removal of segment files before it goes
 * on to the caller. importTitleFromFileName() stands apart and derives a title for the caller to
 * pass in.
 */
#include "app/lectures/import/audio_import_service.h"

#include "app/lectures/adts_frames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <stdexcept>

namespace brivane {

namespace {

constexpr qint64 kReadChunkBytes = 64 * 1024;

// Removes the temporary file when the import ends, however it ends.
struct RemoveWhenDone {
    QString path;
    ~RemoveWhenDone() { QFile::remove(path); }
};

} // namespace

// Without an id source, ids are random UUIDs without braces, fit for use in file names and paths.
AudioImportService::AudioImportService(std::shared_ptr<AudioConverter> converter,
                                       std::shared_ptr<RecordingsRepository> recordings,
                                       std::shared_ptr<RecordingFileStore> files, TemporaryDirectory temporaryDirectory,
                                       std::chrono::microseconds segmentLength, IdSource ids,
                                       std::chrono::microseconds maxDuration)
    : converter_(std::move(converter))
    , recordings_(std::move(recordings))
    , files_(std::move(files))
    , temporaryDirectory_(std::move(temporaryDirectory))
    , segmentLength_(segmentLength)
    , ids_(ids ? std::move(ids) : IdSource([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); }))
    , maxDuration_(maxDuration)
{
}

QCoro::Task<Recording> AudioImportService::importAudio(QString inputPath, ImportProgress onProgress, QString title)
{
    const QString id = ids_();
    const QString output =
        QDir(temporaryDirectory_()).filePath(QStringLiteral("import-") + id + QStringLiteral(".aac"));
    const RemoveWhenDone temporary{output};
    // The service and its stores stay alive across the awaits even if the container lets go.
    const std::shared_ptr<AudioConverter> converter = converter_;
    const std::shared_ptr<RecordingFileStore> files = files_;
    const std::shared_ptr<RecordingsRepository> recordings = recordings_;
    std::exception_ptr failure;
    try {
        // Leaves the last 0.05 for splitting and saving: a conversion at 0.5 shows as 0.475.
        auto converting = converter->convert(inputPath, output, [onProgress](double p) {
            if (onProgress)
                onProgress(p * 0.95);
        });
        co_await std::move(converting);
        auto splitting = splitImportedFile(id, output);
        std::vector<ImportedSegment> segments = co_await std::move(splitting);
        if (segments.empty())
            throw AudioImportFailed(QStringLiteral("empty"));
        auto saving = recordings->saveImportedRecording(id, std::move(segments), title);
        Recording recording = co_await std::move(saving);
        if (onProgress)
            onProgress(1.0);
        co_return recording;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only on failure, after the handler has kept the exception. Removing by id covers the
    // segments already written, and rethrowing the same exception lets callers still tell a cancel
    // from a failure.
    files->deleteRecordingFiles(id);
    std::rethrow_exception(failure);
}

QCoro::Task<> AudioImportService::cancel()
{
    const std::shared_ptr<AudioConverter> converter = converter_;
    auto cancelling = converter->cancel();
    co_await std::move(cancelling);
}

QCoro::Task<std::vector<ImportedSegment>> AudioImportService::splitImportedFile(QString recordingId, QString file)
{
    const std::shared_ptr<RecordingFileStore> files = files_;
    const std::chrono::microseconds segmentLength = segmentLength_;
    const std::chrono::microseconds maxDuration = maxDuration_;
    std::int64_t totalFrames = 0;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw std::runtime_error("the converted audio cannot be read: " + input.errorString().toStdString());

    // Kept across reads, since a 64 KiB chunk can end in the middle of a frame.
    AdtsFrameSplitter splitter;
    std::vector<ImportedSegment> segments;
    std::shared_ptr<SegmentWriter> writer;
    QString currentPath;
    std::int64_t frameCount = 0;

    // Finishes the open segment, if there is one; its index is the number of segments before it,
    // so the first gets 0. Resetting the writer makes the next frame open a new file. The last
    // call does nothing when the audio ended exactly on a cut or held no frame.
    auto closeSegment = [&]() -> QCoro::Task<> {
        if (!writer)
            co_return;
        auto closing = writer->close();
        co_await std::move(closing);
        writer.reset();
        segments.push_back(
            ImportedSegment{qint64(segments.size()), currentPath, aacFramesDuration(frameCount, splitter.sampleRate)});
    };

    while (true) {
        const QByteArray chunk = input.read(kReadChunkBytes);
        // An empty read means either the end or an error, so the error state is checked first; a
        // failed read must not pass for a shorter recording.
        if (chunk.isEmpty()) {
            if (input.error() != QFileDevice::NoError)
                throw std::runtime_error("the converted audio cannot be read: " + input.errorString().toStdString());
            break;
        }
        QByteArray buffer;
        for (const QByteArray& frame : splitAdtsFrames(splitter, chunk)) {
            if (!writer) {
                // Segment numbers are padded to three digits: 000.aac for the first, 012.aac for
                // the thirteenth.
                currentPath = QStringLiteral("recordings/") + recordingId + QLatin1Char('/') +
                    QStringLiteral("%1.aac").arg(segments.size(), 3, 10, QLatin1Char('0'));
                writer = files->openSegmentWriter(currentPath);
                frameCount = 0;
            }
            buffer.append(frame);
            ++frameCount;
            if (aacFramesDuration(++totalFrames, splitter.sampleRate) > maxDuration)
                throw AudioImportFailed(QStringLiteral("too_long"));
            // At 16 kHz an AAC frame of 1024 samples lasts 64 ms, so a 300-second segment closes
            // with frame 4688, at 300.032 s. The buffer is written before the close, so its frames
            // stay in the segment they were counted for.
            if (aacFramesDuration(frameCount, splitter.sampleRate) >= segmentLength) {
                writer->add(buffer);
                buffer.clear();
                co_await closeSegment();
            }
        }
        if (!buffer.isEmpty() && writer)
            writer->add(buffer);
    }
    co_await closeSegment();
    co_return segments;
}

// "Week_3__intro.mp3" becomes "Week 3 intro"; ".mp3" alone leaves nothing and gives the fallback.
QString importTitleFromFileName(const QString& fileName, const QString& fallbackTitle)
{
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z0-9]{1,5}$"));
    static const QRegularExpression spaces(QStringLiteral("[_\\s]+"));
    QString title = QFileInfo(fileName).fileName();
    title.remove(extension);
    title.replace(spaces, QStringLiteral(" "));
    title = title.trimmed();
    // Trimmed again, as the cut at 80 can fall just after a space.
    if (title.size() > 80)
        title = title.left(80).trimmed();
    return title.isEmpty() ? fallbackTitle : title;
}

} // namespace brivane
