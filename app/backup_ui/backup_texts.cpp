/*
 * Turns backup failures, sizes and schedules into the sentences shown to the user, without keeping
 * any state.
 */
#include "app/backup_ui/backup_texts.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace brivane {

QString backupFailureText(const AppLocalizations& texts, BackupFailure failure)
{
    switch (failure) {
    case BackupFailure::notABackup:
        return texts.backupErrorNotOurBackup();
    case BackupFailure::newerVersion:
        return texts.backupErrorNewerVersion();
    case BackupFailure::damaged:
        return texts.backupErrorDamaged();
    case BackupFailure::noSpace:
        return texts.backupErrorNoSpace();
    case BackupFailure::folderUnavailable:
        return texts.backupAutoFolderUnavailable();
    case BackupFailure::passwordMissing:
        return texts.backupErrorPasswordMissing();
    case BackupFailure::cloudDisconnected:
        return texts.backupDriveDisconnected();
    case BackupFailure::cloudUnavailable:
        return texts.backupDriveNotResponding();
    case BackupFailure::cloudFull:
        return texts.backupDriveFull();
    case BackupFailure::cloudNeedsPassword:
        return texts.backupDriveNeedsPassword();
    case BackupFailure::unknown:
        // Leaves the switch for the general text below, which also serves a value no case names.
        // With no default label, compilers can warn when a new failure has no case.
        break;
    }
    return texts.backupFailedUnknown();
}

QString backupSizeText(const AppLocalizations& texts, qint64 bytes)
{
    if (bytes < 1'000'000'000) {
        // Rounds to the nearest megabyte but never shows 0: 400,000 bytes give "1 MB", 2,500,000
        // give "3 MB", and 999,999,999 still give "1000 MB". From 1,000,000,000 on the text is
        // "1.0 GB", with the language's decimal sign.
        const qint64 megabytes = std::max<qint64>(1, std::llround(static_cast<double>(bytes) / 1e6));
        return QString::number(megabytes) + QStringLiteral(" MB");
    }
    QLocale locale(texts.localeName());
    // Keeps large sizes free of thousands marks, so 1,234.5 GB is written "1234.5 GB" in English.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

// Expects weekday from 1 for Monday to 7 for Sunday: 3 gives 2024-01-03, a Wednesday. A 0 would
// make the date invalid. The same date-time supplies the hour and minute for all three sentences.
QString scheduleSummary(const AppLocalizations& texts, const AutoBackupSettings& settings)
{
    const DateTexts dates(texts);
    // A fixed date whose weekday is the set one: 2024-01-01 was a Monday.
    const QDateTime when(QDate(2024, 1, settings.weekday), QTime(settings.hour, settings.minute));
    const QString time = dates.formatTimeOfDay(when);
    switch (settings.frequency) {
    case AutoBackupFrequency::weekly:
        return texts.backupAutoScheduleWeekly(dates.formatSkeleton(when, QStringLiteral("EEEE")), time);
    case AutoBackupFrequency::monthly:
        return texts.backupAutoScheduleMonthly(settings.day, time);
    case AutoBackupFrequency::daily:
        break;
    }
    return texts.backupAutoScheduleDaily(time);
}

} // namespace brivane
