#include "app/lectures/recording_file_store.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace brivane {

SegmentWriter::SegmentWriter(std::unique_ptr<QFile> file)
    : file_(std::move(file))
{
}

SegmentWriter::~SegmentWriter() = default;

void SegmentWriter::add(const QByteArray& bytes)
{
    if (closed_)
        return;
    if (file_->write(bytes) != bytes.size())
        qWarning("recording: writing %s failed: %s", qPrintable(file_->fileName()), qPrintable(file_->errorString()));
}

QCoro::Task<> SegmentWriter::close()
{
    if (closed_)
        co_return;
    closed_ = true;
    file_->flush();
    file_->close();
    co_return;
}

RecordingFileStore::RecordingFileStore(DirectorySource directory)
    : directory_(std::move(directory))
{
}

QString RecordingFileStore::recordingsBaseDirectory()
{
    if (!base_)
        base_ = directory_();
    return *base_;
}

QString RecordingFileStore::recordingFilePath(const QString& relativePath)
{
    return recordingsBaseDirectory() + u'/' + relativePath;
}

std::shared_ptr<SegmentWriter> RecordingFileStore::openSegmentWriter(const QString& relativePath)
{
    const QString path = recordingFilePath(relativePath);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the recording folder " + folder.toStdString());
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + file->errorString().toStdString());
    return std::make_shared<SegmentWriter>(std::move(file));
}

std::optional<QByteArray> RecordingFileStore::readRecordingAudio(const QString& relativePath)
{
    QFile file(recordingFilePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void RecordingFileStore::deleteRecordingFiles(const QString& recordingId)
{
    QDir folder(recordingsBaseDirectory() + QStringLiteral("/recordings/") + recordingId);
    if (folder.exists())
        folder.removeRecursively();
}

} // namespace brivane
