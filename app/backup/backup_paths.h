#pragma once

// Where backup and restore keep their files, what an archive entry may be called, and which data
// items a restore swaps. Every temporary file lives in the work folder "backup" under the app's
// data folder, beside the data it copies, so that a restore's moves are renames on one volume.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace brivane {

struct BackupPaths {
    QString supportDir; // the database file and the media folders
    QString workDir;    // supportDir/"backup"
    QString databaseFileName = QStringLiteral("varnelode.sqlite");

    QString stagingDir() const { return workDir + QStringLiteral("/staging"); }
    QString oldDataDir() const { return workDir + QStringLiteral("/old"); }
    QString pendingRestoreFile() const { return workDir + QStringLiteral("/pending.json"); }
};

// Built fresh for every operation from the app's data folder.
BackupPaths backupPathsFor();
BackupPaths backupPathsIn(const QString& supportDir);

// Preferences a backup never carries and a restore never removes or overwrites: the shell's list
// (device-bound state) plus the backup engine's own records.
QStringList alwaysKeptPreferenceKeys();
// The shell's list: settings and state that belong to this device, not to the student's data.
QStringList deviceKeptPreferenceKeys();
// Both lists, without repeats.
QStringList keptPreferenceKeys(const QStringList& fromShell);

// "Brivane-backup-YYYY-MM-DD-HHMM" in local time, then ".brivane" when sealed, else ".zip".
QString backupFileName(const QDateTime& now, bool sealed, const QString& prefix = QStringLiteral("Brivane-backup-"));

// The path under the staging folder that an archive entry is extracted to, or none when the name
// is not one a backup writes: "database.sqlite" and "preferences.json" as they are, otherwise only
// "files/assets/..." or "files/recordings/..." with no empty, "." or ".." segment and no
// backslash, so that no entry can reach outside the staging folder.
std::optional<QString> normaliseArchiveEntryName(const QString& name);

// Staged item (relative to the staging folder) to data item (relative to supportDir).
std::vector<std::pair<QString, QString>> backupEntryTargets(const QString& databaseFileName);
// The data items a restore replaces, in the order they are moved.
QStringList dataItemsToSwap(const QString& databaseFileName);

} // namespace brivane
