#pragma once

// Backups on Drive: a manual one sealed with the backup password and uploaded from the work
// folder's "cloud", the automatic one that must find its token and key without asking anybody,
// keeping only the newest of each kind, and fetching one into the restore flow. Drive only ever
// gets sealed files, so every Drive backup needs the backup password.

#include "app/backup/auto_backup.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_service.h"
#include "app/backup/drive/drive_access.h"
#include "app/backup/restore_staging.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace brivane {

inline constexpr int kManualDriveBackupsKept = 5;

// True when uploaded, false when the student gave no password (nothing was written then).
// Throws BackupException: cloudNeedsPassword without a password, before anything is written.
// onStart runs once the key is known, before the archive is made.
QCoro::Task<bool> backupToDrive(std::shared_ptr<BackupService> service,
                                std::shared_ptr<BackupPasswordService> passwords,
                                std::shared_ptr<DriveBackupService> drive, AskPassword askPassword,
                                DriveProgress progress, std::function<void()> onStart);

// The Drive branch of the automatic run: cloudDisconnected without an account, then
// cloudNeedsPassword without a lock, passwordMissing without a stored key, each before an archive
// is made; non-interactive throughout.
QCoro::Task<> backupToDriveAutomatically(std::shared_ptr<BackupService> service,
                                         std::shared_ptr<BackupPasswordService> passwords, AutoBackupSettings settings,
                                         std::shared_ptr<DriveBackupService> drive,
                                         std::function<QCoro::Task<>()> onDatabaseCopied);

// Deletes all but the newest max(keep, 1) backups of the kind; a failure ends it silently.
QCoro::Task<> pruneDriveBackups(std::shared_ptr<DriveBackupService> drive, bool isAuto, int keep,
                                bool interactive = true);

// Downloads the entry to the restore flow's path; true when it is there.
QCoro::Task<bool> fetchBackupFromDrive(std::shared_ptr<DriveBackupService> drive, DriveBackupEntry entry, QString path,
                                       DriveProgress progress);

} // namespace brivane
