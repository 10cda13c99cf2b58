/*
 * Turns a recording into files ready to share: its audio segments joined into one .aac file, its
 * transcript as a text file, or both. Each call first empties the share folder, so paths returned
 * by an earlier call no longer hold. Failures are thrown, and reach the caller when it awaits the
 * task.
 */
#include "app/lectures/detail/recording_export.h"

#include "app/pages/export_file_name.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace brivane {

QString formatTranscriptTime(std::chrono::microseconds at)
{
    // Whole seconds, rounded down, and a negative time counts as zero: 65.9 s gives 65 and prints
    // as 1:05.
    const qint64 total = std::max<qint64>(at.count() / 1000000, 0);
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    // The hour appears only when there is one, and then minutes are padded too: 3725 s gives
    // 1:02:05.
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QChar(u'0')).arg(seconds, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QChar(u'0'));
}

QString formatTranscriptText(const QString& title, const std::vector<TranscriptSegment>& segments)
{
    // The empty string becomes a blank line below the title; with no segments the text is just the
    // title and a line break.
    QStringList lines{title, QString()};
    for (const TranscriptSegment& segment : segments)
        lines.append(QStringLiteral("[%1] %2").arg(formatTranscriptTime(segment.start), segment.text));
    return lines.join(u'\n');
}

namespace {

void writeWhole(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written transcript at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

// The parameters are taken by value so that they live in the coroutine and stay valid across the
// await.
QCoro::Task<std::vector<PreparedShareFile>> buildRecordingShareFiles(RecordingExporter exporter, Recording recording,
                                                                     std::vector<RecordingSegment> segments,
                                                                     RecordingShareContent content)
{
    QDir folder(exporter.temporaryDirectory() + QStringLiteral("/share"));
    if (folder.exists())
        folder.removeRecursively();
    if (!QDir().mkpath(folder.path()))
        throw std::runtime_error("cannot create " + folder.path().toStdString());

    std::vector<PreparedShareFile> prepared;
    if (content != RecordingShareContent::transcript) {
        const QString name = exportFileName(recording.title, QStringLiteral("aac"));
        const QString path = folder.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + path.toStdString());
        // Bytes are appended unchanged in the order given, so the caller's segment order is the
        // playback order.
        for (const RecordingSegment& segment : segments) {
            const QString source = exporter.files->recordingFilePath(segment.path);
            // Only a regular file of the recording's folder, read no further than its size.
            const std::optional<QByteArray> bytes = readRegularFile(source, kMaxSegmentFileBytes);
            // One unreadable segment ends the whole export; the error carries the stored path when
            // no full path was resolved.
            if (!bytes) {
                out.close();
                throw RecordingFileMissing(source.isEmpty() ? segment.path : source);
            }
            if (out.write(*bytes) != bytes->size()) {
                out.close();
                throw std::runtime_error("cannot write " + path.toStdString());
            }
        }
        out.close();
        prepared.push_back({path, QStringLiteral("audio/aac"), name});
    }
    if (content != RecordingShareContent::audio) {
        auto step1 = exporter.repository->loadTranscriptSegments(recording.id);
        const std::vector<TranscriptSegment> transcript = co_await step1;
        const QString name = exportFileName(recording.title, QStringLiteral("txt"));
        const QString path = folder.filePath(name);
        writeWhole(path, formatTranscriptText(recording.title, transcript).toUtf8());
        prepared.push_back({path, QStringLiteral("text/plain"), name});
    }
    co_return prepared;
}

} // namespace brivane
