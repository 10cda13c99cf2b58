#pragma once

// The words every backup screen shares: what a failure tells the student and a backup's size.

#include "app/backup/auto_backup.h"
#include "app/backup/backup_failure.h"

#include <QString>

namespace brivane {

class AppLocalizations;

QString backupFailureText(const AppLocalizations& texts, BackupFailure failure);

// Below 1,000,000,000 bytes whole decimal megabytes (at least 1) and " MB"; from there gigabytes
// with one decimal in the language's number format and " GB".
QString backupSizeText(const AppLocalizations& texts, qint64 bytes);

// "Every day at 3:00 AM", "Every Sunday at 3:00 AM", "Monthly, on day 1, at 3:00 AM" in the
// language's short time format and full weekday names.
QString scheduleSummary(const AppLocalizations& texts, const AutoBackupSettings& settings);

} // namespace brivane
