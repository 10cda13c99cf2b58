/*
 * Makes a sealed backup and uploads it to Drive, on request or from the automatic run, thins out
 * the older ones and downloads one again. Both upload paths keep the same order: lock, key,
 * archive, sealing, upload, pruning. What can refuse the run for lack of an account, lock or key
 * is settled before the archive is begun. From then on a failure is held back until the work
 * folder is removed, and then leaves as a BackupException.
 */
#include "app/backup/drive/drive_backups.h"

#include "app/backup/backup_archive.h"
#include "app/backup/backup_now.h"
#include "app/backup/backup_paths.h"

#include <QDir>

namespace brivane {

namespace {

// Local wall time with milliseconds and no offset, such as "2024-03-05T09:07:01.250", so the text
// alone does not tell the time zone.
QString localTimeText(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

QCoro::Task<bool> backupToDrive(std::shared_ptr<BackupService> service,
                                std::shared_ptr<BackupPasswordService> passwords,
                                std::shared_ptr<DriveBackupService> drive, AskPassword askPassword,
                                DriveProgress progress, std::function<void()> onStart)
{
    auto reading = readBackupLock(passwords);
    const std::optional<BackupLock> lock = co_await std::move(reading);
    if (!lock)
        throw BackupException(BackupFailure::cloudNeedsPassword);
    auto asking = keyForBackup(passwords, *lock, askPassword);
    const std::optional<QByteArray> key = co_await std::move(asking);
    if (!key)
        co_return false;
    if (onStart)
        onStart();

    // Taken once, so that the archive, the file name and the recorded time all carry the same
    // moment.
    const QDateTime now = service->clock ? service->clock() : QDateTime::currentDateTime();
    // The automatic run works in "/auto" instead, so removing one folder does not take files from
    // the other run.
    const QString work = service->workDir() + QStringLiteral("/cloud");
    std::exception_ptr failure;
    try {
        auto writing = createBackupArchive(service, work, now);
        const QString plain = co_await std::move(writing);
        auto sealing = sealBackupFile(passwords->cipher, plain, *key, *lock);
        const QString sealed = co_await std::move(sealing);
        auto uploading = drive->upload(backupFileName(now, true), sealed, false, progress, true);
        co_await std::move(uploading);
        // Recorded after the upload has succeeded: a failed upload leaves the earlier time in
        // place.
        auto recording = service->preferences.write(QString::fromLatin1(kLastBackupKey), localTimeText(now));
        co_await std::move(recording);
        auto pruning = pruneDriveBackups(drive, false, kManualDriveBackupsKept, true);
        co_await std::move(pruning);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and on failure alike, because the catch above stores the exception
    // instead of letting it leave. The folder holds the unsealed archive too, so it must not stay
    // behind.
    QDir(work).removeRecursively();
    if (failure)
        throw toBackupException(failure);
    co_return true;
}

QCoro::Task<> backupToDriveAutomatically(std::shared_ptr<BackupService> service,
                                         std::shared_ptr<BackupPasswordService> passwords, AutoBackupSettings settings,
                                         std::shared_ptr<DriveBackupService> drive,
                                         std::function<QCoro::Task<>()> onDatabaseCopied)
{
    auto checking = drive->account();
    const std::optional<DriveAccount> account = co_await std::move(checking);
    if (!account)
        throw BackupException(BackupFailure::cloudDisconnected);
    auto reading = readBackupLock(passwords);
    const std::optional<BackupLock> lock = co_await std::move(reading);
    if (!lock)
        throw BackupException(BackupFailure::cloudNeedsPassword);
    auto verifying = verifyStoredKey(passwords, *lock);
    const std::optional<QByteArray> key = co_await std::move(verifying);
    if (!key)
        throw BackupException(BackupFailure::passwordMissing);

    const QDateTime now = service->clock ? service->clock() : QDateTime::currentDateTime();
    const QString work = service->workDir() + QStringLiteral("/auto");
    std::exception_ptr failure;
    try {
        auto writing = createBackupArchive(service, work, now, onDatabaseCopied);
        const QString plain = co_await std::move(writing);
        auto sealing = sealBackupFile(passwords->cipher, plain, *key, *lock);
        const QString sealed = co_await std::move(sealing);
        const QString name = backupFileName(now, true, QStringLiteral("Brivane-auto-"));
        // Marked as automatic, without a progress callback and without permission to ask the user
        // for anything.
        auto uploading = drive->upload(name, sealed, true, {}, false);
        co_await std::move(uploading);
        auto pruning = pruneDriveBackups(drive, true, settings.keep, false);
        co_await std::move(pruning);
    } catch (...) {
        failure = std::current_exception();
    }
    QDir(work).removeRecursively();
    if (failure)
        throw toBackupException(failure);
}

// Counts on list() giving the newest entries first, since the first ones of the kind are those
// that stay. With keep 2 and the entries auto A, manual M, auto B, auto C, it skips M, keeps A and
// B and removes C.
QCoro::Task<> pruneDriveBackups(std::shared_ptr<DriveBackupService> drive, bool isAuto, int keep, bool interactive)
{
    try {
        auto listing = drive->list(interactive);
        const QList<DriveBackupEntry> entries = co_await std::move(listing);
        int kept = 0;
        for (const DriveBackupEntry& entry : entries) {
            if (entry.isAuto != isAuto)
                continue;
            // A keep of 0 or less counts as 1, so the backup just uploaded is not pruned away.
            if (kept < std::max(keep, 1)) {
                ++kept;
                continue;
            }
            auto deleting = drive->remove(entry.id, interactive);
            co_await std::move(deleting);
        }
    } catch (...) {
        // Keeping fewer old backups is never worth failing the backup that came before.
    }
}

QCoro::Task<bool> fetchBackupFromDrive(std::shared_ptr<DriveBackupService> drive, DriveBackupEntry entry, QString path,
                                       DriveProgress progress)
{
    // A failed download leaves as an exception, so the result is never false.
    auto fetching = drive->download(entry.id, path, progress);
    co_await std::move(fetching);
    co_return true;
}

} // namespace brivane
