#pragma once

// The segment files of the recordings, under the app data folder (the folder of the database):
// "recordings/<id>/000.aac" and on. Rows store the relative path; the folder is asked for once
// and kept for the store's life.

#include "app/core/app_database.h"
#include "platform/providers/provider.h"

#include <QByteArray>
#include <QFile>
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

class RecordingFileStore {
public:
    using DirectorySource = std::function<QString()>;

    explicit RecordingFileStore(DirectorySource directory = &appDataDirectory);

    QString recordingsBaseDirectory();
    QString recordingFilePath(const QString& relativePath);
    // Creates the parent folders, then creates or truncates the file; throws std::runtime_error
    // when either fails.
    std::shared_ptr<SegmentWriter> openSegmentWriter(const QString& relativePath);
    // The whole file, or nothing when there is none.
    std::optional<QByteArray> readRecordingAudio(const QString& relativePath);
    void deleteRecordingFiles(const QString& recordingId);

private:
    DirectorySource directory_;
    std::optional<QString> base_;
};

inline const Provider<std::shared_ptr<RecordingFileStore>> recordingFileStoreProvider{
    [](Ref&) { return std::make_shared<RecordingFileStore>(); }, KeepAlive::yes, "recordingFileStore"};

} // namespace brivane
