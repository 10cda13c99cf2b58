#pragma once

// Writing a backup: one ZIP with the manifest, the carried preferences, a consistent copy of the
// database and every regular file under the two media folders (see docs/backup-format.md).

#include "app/backup/backup_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace brivane {

// Recreates workDir, copies the database into it with VACUUM INTO on the app's own connection
// (a snapshot while the student keeps working), awaits onDatabaseCopied when given, and writes
// workDir/"backup.zip" on a worker. Answers the archive's path.
QCoro::Task<QString> createBackupArchive(std::shared_ptr<BackupService> service, QString workDir, QDateTime now,
                                         std::function<QCoro::Task<>()> onDatabaseCopied = {});

// The preferences a backup carries: every text value except the kept keys.
QMap<QString, QString> preferencesToCarry(QMap<QString, QString> all, const QStringList& keptKeys);

// Rebuilds the copy's full-text tables (only the copy is touched).
void prepareDatabaseCopy(const QString& copyPath, const FtsRebuildStatements& ftsRebuildStatements);

// Blocking; touches only the paths and values it is given. On any error no file is left at
// zipPath and the first error is thrown (a full disk as std::system_error with ENOSPC).
void writeBackupZip(const QDateTime& now, const QString& copyPath, const QString& supportDir,
                    const QMap<QString, QString>& preferences, const QString& zipPath,
                    const FtsRebuildStatements& ftsRebuildStatements);

} // namespace brivane
