/*
 * Writes a recording position as clock text, and labels a reference with that text, a localized
 * page or nothing.
 */
#include "app/base/clock_duration.h"

#include "app/l10n/app_localizations.h"

namespace brivane {

QString formatClockDuration(std::chrono::milliseconds duration)
{
    // A negative duration counts as zero and shows as "0:00". 3,725,900 ms gives 3725 s, hence
    // "1:02:05".
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString ss = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(ss);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(ss);
}

std::optional<QString> formatSegmentTime(const AppLocalizations& texts, std::optional<std::chrono::milliseconds> at,
                                         std::optional<int> page)
{
    // Position zero is still a position, so it wins over the page.
    if (at)
        return formatClockDuration(*at);
    if (page)
        return texts.studySheetPageShort(*page);
    return std::nullopt;
}

} // namespace brivane
