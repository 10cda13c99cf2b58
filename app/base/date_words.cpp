#include "app/base/date_words.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"

#include <algorithm>

namespace brivane {

namespace {

// Calendar days from a's date to b's: times of day and daylight-saving changes do not count.
int calendarDaysBetween(const QDateTime& a, const QDateTime& b)
{
    return int(a.date().daysTo(b.date()));
}

} // namespace

bool isSameDay(const QDateTime& a, const QDateTime& b)
{
    return a.date() == b.date();
}

QString relativeDayWord(const AppLocalizations& texts, const QDateTime& date, const QDateTime& reference)
{
    const int days = calendarDaysBetween(reference, date);
    if (days == 0)
        return texts.plannerTodayLower();
    if (days == 1)
        return texts.plannerTomorrowLower();
    if (days == -1)
        return texts.plannerYesterdayLower();
    return days < 0 ? texts.plannerDaysAgo(-days) : texts.plannerInDays(days);
}

QString formatRelativeDate(const AppLocalizations& texts, const DateTexts& dates, const QDateTime& date,
                           const QDateTime& reference, bool withTime)
{
    const int days = calendarDaysBetween(reference, date);
    QString text = days > 1 || days < -1 ? dates.formatMonthDayWeekday(date)
                                         : capitalizeFirst(relativeDayWord(texts, date, reference));
    if (withTime)
        text += QStringLiteral(", ") + dates.formatTimeOfDay(date);
    return text;
}

QString formatCountdown(std::chrono::milliseconds duration)
{
    // A countdown past its end shows the end.
    const qint64 ms = std::max<qint64>(0, duration.count());
    // Up to the next whole second: 59.2 s still shows as 1:00.
    qint64 s = ms / 1000;
    if (ms % 1000 > 0)
        ++s;
    const qint64 hours = s / 3600;
    const qint64 minutes = (s % 3600) / 60;
    const qint64 seconds = s % 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (hours == 0)
        return QString::number(minutes) + u':' + two(seconds);
    return QString::number(hours) + u':' + two(minutes) + u':' + two(seconds);
}

} // namespace brivane
