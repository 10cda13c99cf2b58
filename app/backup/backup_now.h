#pragma once

// "Create a backup" without its screens: the archive written under the work folder's "out",
// sealed when a password is set, copied onto the destination the student chose, and the time
// of the last backup. Also where backup files reach and leave the device.

#include "app/backup/backup_password.h"
#include "app/backup/backup_service.h"
#include "app/backup/export_file_service.h"
#include "app/backup/restore_staging.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr char kLastBackupKey[] = "backup.last";

// Backup files in and out: new ones go through the export file service (an atomic copy that
// never deletes a file the student had), a backup to restore is picked and copied in.
struct BackupFiles {
    std::shared_ptr<ExportFileService> files;
    PickBackupInto pickInto;
    bool isSupported() const { return files && files->available() && pickInto; }
};

// The open dialog for "*.zip *.brivane" over the app's window; the chosen file is copied to
// path with an atomic copy on a worker. False when nothing was chosen; throws when the copy fails.
QCoro::Task<bool> pickBackupFileWithDialog(QString path);

// Without the shell nothing can be picked, so the backup page offers no tiles.
inline const Provider<BackupFiles> backupFilesProvider{
    [](Ref& ref) {
        return BackupFiles{ref.watch(exportFileServiceProvider), PickBackupInto()};
    },
    KeepAlive::no, "backupFiles"};

// True when a backup was written, false when the student cancelled the password or the save
// dialog; throws BackupException. Nothing is left under "out"; a destination that did not get
// the whole file is given back to the file service, which keeps any file the student had there;
// "backup.last" changes only on success.
QCoro::Task<bool> backupNow(std::shared_ptr<BackupService> service, std::shared_ptr<BackupPasswordService> passwords,
                            std::shared_ptr<ExportFileService> files, AskPassword askPassword,
                            std::function<void()> onWorking);

// "backup.last" as a local time; none when absent or not a date-time.
std::optional<QDateTime> parseLastBackupTime(const QString& text);
QCoro::Task<std::optional<QDateTime>> readLastBackupTime(BackupPreferences preferences);

} // namespace brivane
