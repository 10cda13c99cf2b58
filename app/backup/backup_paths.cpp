/*
 * Builds the paths, names and key lists that a backup and a restore have to agree on. Apart from
 * asking for the app's data folder, the functions here work on text alone and touch no file. An
 * entry name from an archive passes normaliseArchiveEntryName before it becomes a staging path,
 * and backupEntryTargets then maps staged items to their places in the data folder. The entry
 * names are spelled out in both functions, so a new kind of entry has to be added to each.
 */
#include "app/backup/backup_paths.h"

#include "app/core/app_database.h"

namespace brivane {

BackupPaths backupPathsIn(const QString& supportDir)
{
    return BackupPaths{.supportDir = supportDir, .workDir = supportDir + QStringLiteral("/backup")};
}

BackupPaths backupPathsFor()
{
    return backupPathsIn(appDataDirectory());
}

// "backup.lock" and "backup.drive" repeat the values of kBackupLockKey and kDriveAccountKey. A key
// renamed there must be renamed here too, or its record would no longer be kept on the device.
QStringList alwaysKeptPreferenceKeys()
{
    return {QStringLiteral("backup.last"),         QStringLiteral("backup.auto"), QStringLiteral("backup.auto.status"),
            QStringLiteral("backup.auto.pending"), QStringLiteral("backup.lock"), QStringLiteral("backup.drive")};
}

QStringList deviceKeptPreferenceKeys()
{
    return {QStringLiteral("planner.focus_timer"),
            QStringLiteral("focus.alarm_sound"),
            QStringLiteral("transcription.working"),
            QStringLiteral("transcription.interrupted"),
            QStringLiteral("transcription.light_model"),
            QStringLiteral("transcription.cloud"),
            QStringLiteral("search.handwriting"),
            QStringLiteral("onboarding.seen"),
            QStringLiteral("privacy.age_band"),
            QStringLiteral("privacy.age_band_changed"),
            QStringLiteral("telemetry.crash_reports"),
            QStringLiteral("planner.sync_choice"),
            QStringLiteral("sharing.presence"),
            QStringLiteral("input.setup"),
            QStringLiteral("input.proven"),
            QStringLiteral("updates.auto"),
            QStringLiteral("updates.attempt"),
            QStringLiteral("app.installation_id"),
            QStringLiteral("recordings.lock"),
            QStringLiteral("account.session"),
            QStringLiteral("review.successes"),
            QStringLiteral("review.first_use"),
            QStringLiteral("review.last_asked"),
            QStringLiteral("review.asks")};
}

QStringList keptPreferenceKeys(const QStringList& fromShell)
{
    QStringList keys = fromShell;
    for (const QString& key : alwaysKeptPreferenceKeys())
        if (!keys.contains(key))
            keys.append(key);
    // The loop above keeps out repeats between the two lists; this removes those that fromShell
    // brought itself. The first occurrence stays, so the shell's order is preserved.
    keys.removeDuplicates();
    return keys;
}

// 7 March 2025, 09:05 local time, sealed, gives "Brivane-backup-2025-03-07-0905.brivane". The zero
// padding makes names with the same prefix sort by local time, and two calls within one minute
// give the same name.
QString backupFileName(const QDateTime& now, bool sealed, const QString& prefix)
{
    const QDateTime local = now.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return prefix +
        QStringLiteral("%1-%2-%3-%4%5")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(t.hour(), 2, 10, QLatin1Char('0'))
            .arg(t.minute(), 2, 10, QLatin1Char('0')) +
        (sealed ? QStringLiteral(".brivane") : QStringLiteral(".zip"));
}

std::optional<QString> normaliseArchiveEntryName(const QString& name)
{
    if (name == QLatin1String("database.sqlite") || name == QLatin1String("preferences.json"))
        return name;
    if (!name.startsWith(QLatin1String("files/")) || name.contains(QLatin1Char('\\')))
        return std::nullopt;
    // mid(6) drops "files/", so "files/assets/a.png" gives "assets" and "a.png". The bare folder
    // "files/assets" gives one segment and is refused.
    const QStringList segments = name.mid(6).split(QLatin1Char('/'));
    if (segments.size() < 2)
        return std::nullopt;
    if (segments.first() != QLatin1String("assets") && segments.first() != QLatin1String("recordings"))
        return std::nullopt;
    // split keeps empty parts, so "files/assets//a.png" and "files/assets/" both fail here. A null
    // character is refused because file calls that take C strings would end the name there.
    for (const QString& segment : segments)
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") ||
            segment.contains(QChar(0)))
            return std::nullopt;
    return QStringLiteral("files/") + segments.join(QLatin1Char('/'));
}

std::vector<std::pair<QString, QString>> backupEntryTargets(const QString& databaseFileName)
{
    return {{QStringLiteral("database.sqlite"), databaseFileName},
            {QStringLiteral("files/assets"), QStringLiteral("assets")},
            {QStringLiteral("files/recordings"), QStringLiteral("recordings")}};
}

// The three suffixes are SQLite's side files. They have to move with the database: an old "-wal"
// or "-journal" left beside a restored file could be applied to a database it does not belong to.
QStringList dataItemsToSwap(const QString& databaseFileName)
{
    return {databaseFileName,
            databaseFileName + QStringLiteral("-wal"),
            databaseFileName + QStringLiteral("-shm"),
            databaseFileName + QStringLiteral("-journal"),
            QStringLiteral("assets"),
            QStringLiteral("recordings")};
}

} // namespace brivane
