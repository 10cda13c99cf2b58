#pragma once

// The segment files of the recordings, under the app data folder (the folder of the database):
// "recordings/<id>/000.aac" and on. Rows store the relative path; the folder is asked for once
// and kept for the store's life.
//
// A row is outside input as far as files go: an id or a stored path is trusted only when it
// names one plain name inside "recordings" (and one plain file inside that), with no symbolic
// link on the way and nothing but folders and regular files where they stand. Anything else
// (".." or "." as a name, an absolute path, a link, a device, a FIFO) resolves to nothing, so it
// is never opened, played, sent or deleted; a refusal is logged once per call.

#include "app/core/app_database.h"
#include "platform/providers/provider.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// One open segment file. Bytes added after close are dropped.
class SegmentWriter {
public:
    explicit SegmentWriter(std::unique_ptr<QFile> file);
    ~SegmentWriter();

    // Appends at once, in call order.
    void add(const QByteArray& bytes);
    // Marks the writer closed, then flushes and closes the file; a second call does nothing.
    QCoro::Task<> close();
    bool closed() const { return closed_; }

private:
    std::unique_ptr<QFile> file_;
    bool closed_ = false;
};

// Whether `id` can name a recording's folder: one plain name (not empty, ".", "..", nor holding
// "/", "\\" or NUL).
bool isPlainRecordingId(const QString& id);

// "<base>/recordings/<id>/<name>" for a stored path "recordings/<id>/<name>" of two plain names,
// or none when it names anything else or when the "recordings" folder, the recording's folder or
// the file is a symbolic link or of the wrong type. A missing file or folder still resolves.
std::optional<QString> resolveRecordingFile(const QString& base, const QString& relativePath);

// The most a segment file may hold: far above a five-minute segment at the recorder's 48 kbit/s
// (under 2 MB). A read never goes past it, whatever the file claims.
inline constexpr qint64 kMaxSegmentFileBytes = qint64(64) * 1024 * 1024;

// Reads a regular file opened without following a link and without waiting on a FIFO, at most
// the size it had when opened and at most `limit` bytes; none when it is missing, not a regular
// file, larger than `limit` or unreadable. Safe on any thread.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit);

class RecordingFileStore {
public:
    using DirectorySource = std::function<QString()>;

    explicit RecordingFileStore(DirectorySource directory = &appDataDirectory);

    QString recordingsBaseDirectory();
    // The file a stored path names (see `resolveRecordingFile`), or an empty text when the path
    // is refused, which every reader treats as a file that cannot be opened.
    QString recordingFilePath(const QString& relativePath);
    // Creates the parent folders, then creates or truncates the file; throws std::runtime_error
    // when either fails or the path is refused.
    std::shared_ptr<SegmentWriter> openSegmentWriter(const QString& relativePath);
    // The whole file (see `readRegularFile`, bounded by `kMaxSegmentFileBytes`), or nothing when
    // there is none or the path is refused.
    std::optional<QByteArray> readRecordingAudio(const QString& relativePath);
    // Removes "recordings/<id>" and what it holds (links inside are removed, never followed).
    // False, with nothing touched, when the id is not a plain name or the folder is not ours.
    bool deleteRecordingFiles(const QString& recordingId);
    // Removes every folder in "recordings" whose name is not in `keep` and that was last changed
    // before `changedBefore` (a folder an import of this run is filling stays); answers how many
    // went. Links and files there are left alone.
    int removeFoldersWithoutRecording(const QSet<QString>& keep, const QDateTime& changedBefore);

private:
    DirectorySource directory_;
    std::optional<QString> base_;
};

inline const Provider<std::shared_ptr<RecordingFileStore>> recordingFileStoreProvider{
    [](Ref&) { return std::make_shared<RecordingFileStore>(); }, KeepAlive::yes, "recordingFileStore"};

} // namespace brivane
