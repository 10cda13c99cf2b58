/*
 * Turns stored relative paths into files below one base folder, then writes, reads and deletes
 * there. Names are tested as text first, and after that the folders and the file are tested on
 * disk for links and wrong types. Reading and writing both go through recordingFilePath, which
 * signals a refusal with an empty string; deletion starts from an id and the sweep from a
 * directory listing, so each makes its own checks.
 */
#include "app/lectures/recording_file_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace brivane {

namespace {

// NUL is refused because the path ends up as a C string, where "a\0b" would name "a".
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
        !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// A folder we may use: missing, or a real folder (not a link to one).
bool isOwnFolderOrMissing(const QString& path)
{
    const QFileInfo info(path);
    // The link test comes first: exists() follows links, so a dangling link would otherwise pass
    // as a missing folder.
    if (info.isSymLink())
        return false;
    return !info.exists() || info.isDir();
}

} // namespace

bool isPlainRecordingId(const QString& id)
{
    return isPlainName(id);
}

std::optional<QString> resolveRecordingFile(const QString& base, const QString& relativePath)
{
    static const QString prefix = QStringLiteral("recordings/");
    if (base.isEmpty() || !relativePath.startsWith(prefix))
        return std::nullopt;
    const QStringList names = relativePath.mid(prefix.size()).split(QLatin1Char('/'));
    // "recordings/a1/000.aac" gives "a1" and "000.aac"; "recordings//000.aac" gives an empty first
    // name and "recordings/a1/x/000.aac" three names, so both are refused.
    if (names.size() != 2 || !isPlainName(names[0]) || !isPlainName(names[1]))
        return std::nullopt;
    const QString recordings = base + QStringLiteral("/recordings");
    const QString folder = recordings + QLatin1Char('/') + names[0];
    if (!isOwnFolderOrMissing(recordings) || !isOwnFolderOrMissing(folder))
        return std::nullopt;
    const QString path = folder + QLatin1Char('/') + names[1];
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return std::nullopt; // a folder, FIFO, socket or device is never a segment
    return path;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit)
{
    if (path.isEmpty())
        return std::nullopt;
    // No link is followed and a FIFO cannot hold the open: what was checked by name is checked
    // again on what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on each return below; on
    // failure it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Bytes appended after fstat are left out; an empty file gives an empty array, not none.
    QByteArray bytes = file.read(qint64(info.st_size));
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

SegmentWriter::SegmentWriter(std::unique_ptr<QFile> file)
    : file_(std::move(file))
{
}

SegmentWriter::~SegmentWriter() = default;

void SegmentWriter::add(const QByteArray& bytes)
{
    if (closed_)
        return;
    // A failed or short write is logged, not thrown, so the caller carries on with its next chunk.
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
    // An empty answer is kept too, and every later path is then refused.
    if (!base_)
        base_ = directory_();
    return *base_;
}

QString RecordingFileStore::recordingFilePath(const QString& relativePath)
{
    if (std::optional<QString> path = resolveRecordingFile(recordingsBaseDirectory(), relativePath))
        return *path;
    qWarning("recording: refused the stored path \"%s\"", qPrintable(relativePath));
    return {};
}

std::shared_ptr<SegmentWriter> RecordingFileStore::openSegmentWriter(const QString& relativePath)
{
    const QString path = recordingFilePath(relativePath);
    if (path.isEmpty())
        throw std::runtime_error("refused the segment path " + relativePath.toStdString());
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the recording folder " + folder.toStdString());
    auto file = std::make_unique<QFile>(path);
    // Unbuffered hands each add() straight to the system, so no bytes wait inside QFile; Truncate
    // drops what an earlier file of this path held.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + file->errorString().toStdString());
    return std::make_shared<SegmentWriter>(std::move(file));
}

std::optional<QByteArray> RecordingFileStore::readRecordingAudio(const QString& relativePath)
{
    return readRegularFile(recordingFilePath(relativePath), kMaxSegmentFileBytes);
}

bool RecordingFileStore::deleteRecordingFiles(const QString& recordingId)
{
    const QString recordings = recordingsBaseDirectory() + QStringLiteral("/recordings");
    const QString folder = recordings + QLatin1Char('/') + recordingId;
    // With an empty base the path would be "/recordings" at the file system root. The id is tested
    // before its folder is looked up on disk.
    if (recordingsBaseDirectory().isEmpty() || !isPlainName(recordingId) || !isOwnFolderOrMissing(recordings) ||
        !isOwnFolderOrMissing(folder)) {
        qWarning("recording: refused to delete the files of the recording \"%s\"", qPrintable(recordingId));
        return false;
    }
    QDir dir(folder);
    if (dir.exists())
        dir.removeRecursively(); // removes links found inside without following them
    // True means not refused: a folder that was already missing gives it as well.
    return true;
}

int RecordingFileStore::removeFoldersWithoutRecording(const QSet<QString>& keep, const QDateTime& changedBefore)
{
    const QString recordings = recordingsBaseDirectory() + QStringLiteral("/recordings");
    if (recordingsBaseDirectory().isEmpty() || !isOwnFolderOrMissing(recordings))
        return 0;
    int removed = 0;
    // Hidden makes dot-named folders show up too; a missing "recordings" lists nothing and the
    // count stays 0.
    QDirIterator it(recordings, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // A folder changed exactly at the limit stays: with 10:00 as limit, 09:59 goes and 10:00
        // is kept.
        if (info.isSymLink() || !info.isDir() || keep.contains(info.fileName()) || info.lastModified() >= changedBefore)
            continue;
        if (QDir(info.filePath()).removeRecursively())
            ++removed;
        else
            qWarning("recording: cannot remove the leftover folder %s", qPrintable(info.filePath()));
    }
    return removed;
}

} // namespace brivane
