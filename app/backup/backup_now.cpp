/*
 * Carries one backup from the password to the chosen destination, and reads back when the last one
 * was made. backupNow settles the key first and the destination second, then builds the archive in
 * a work folder, seals it if there is a key, copies it out and records the time. Cancelling either
 * question returns before that work starts; a later error is held until the destination and the
 * work folder have been dealt with.
 */
#include "app/backup/backup_now.h"

#include "app/backup/backup_archive.h"
#include "app/backup/backup_paths.h"
#include "app/backup/file_dialog.h"
#include "app/core/atomic_file_copy.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace brivane {

QCoro::Task<bool> pickBackupFileWithDialog(QString path)
{
    FileDialogRequest request{.mode = FileDialogMode::openOne, .nameFilters = {QStringLiteral("*.zip *.brivane")}};
    auto asking = runFileDialog(std::move(request));
    const QStringList chosen = co_await std::move(asking);
    if (chosen.isEmpty())
        co_return false;
    QFuture<FileCopyResult> copying = QtConcurrent::run(copyFileAtomically, chosen.constFirst(), path);
    const FileCopyResult copied = co_await copying;
    if (!copied.ok)
        throw std::runtime_error(copied.error.toStdString());
    co_return true;
}

QCoro::Task<bool> backupNow(std::shared_ptr<BackupService> service, std::shared_ptr<BackupPasswordService> passwords,
                            std::shared_ptr<ExportFileService> files, AskPassword askPassword,
                            std::function<void()> onWorking)
{
    // Read once, so the file name, the manifest and the recorded time agree.
    const QDateTime now = service->clock ? service->clock() : QDateTime::currentDateTime();
    auto reading = readBackupLock(passwords);
    const std::optional<BackupLock> lock = co_await std::move(reading);
    // The key is settled before the destination because the file's name and MIME type depend on
    // whether it is sealed.
    std::optional<QByteArray> key;
    if (lock) {
        auto asking = keyForBackup(passwords, *lock, askPassword);
        key = co_await std::move(asking);
        if (!key)
            co_return false;
    }
    const bool sealed = key.has_value();
    const QString name = backupFileName(now, sealed);
    auto choosing =
        files->create(name, sealed ? QStringLiteral("application/octet-stream") : QStringLiteral("application/zip"));
    const std::optional<QString> destination = co_await std::move(choosing);
    if (!destination)
        co_return false;
    if (onWorking)
        onWorking();

    const QString work = service->workDir() + QStringLiteral("/out");
    // co_await is not allowed inside a catch handler, so the error is kept here and the cleanup
    // awaits after the try block.
    std::exception_ptr failure;
    try {
        auto writing = createBackupArchive(service, work, now);
        QString path = co_await std::move(writing);
        if (sealed) {
            auto sealing = sealBackupFile(passwords->cipher, path, *key, *lock);
            path = co_await std::move(sealing);
        }
        auto copying = files->write(*destination, path);
        co_await std::move(copying);
        // Last inside the try: if this write fails, the destination is given back too and the call
        // throws.
        auto recording = service->preferences.write(
            QString::fromLatin1(kLastBackupKey), now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        co_await std::move(recording);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            auto removing = files->remove(*destination);
            co_await std::move(removing);
        } catch (...) {
            // The first error is the one the student is told about.
        }
    }
    // Runs after success and failure alike, as the folder can still hold the plain database copy.
    QDir(work).removeRecursively();
    if (failure)
        throw toBackupException(failure);
    co_return true;
}

std::optional<QDateTime> parseLastBackupTime(const QString& text)
{
    // A text without an offset, as backupNow writes it, is read as local time; one ending in Z is
    // converted, so 10:00:00Z gives 12:00 at UTC+2.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

QCoro::Task<std::optional<QDateTime>> readLastBackupTime(BackupPreferences preferences)
{
    auto reading = preferences.readAll();
    const QMap<QString, QString> all = co_await std::move(reading);
    const auto found = all.constFind(QString::fromLatin1(kLastBackupKey));
    if (found == all.constEnd())
        co_return std::nullopt;
    co_return parseLastBackupTime(*found);
}

} // namespace brivane
