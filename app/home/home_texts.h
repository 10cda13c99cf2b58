#pragma once

// What the home dashboard computes from the app clock at each build: the item of the day of a
// fixed list, the greeting by hour and the candidates of the date heading (longest first).

#include "app/l10n/app_localizations.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace brivane {

// The item of the given day: whole UTC calendar days since 1 January 2026 plus the offset,
// wrapped into the list (a negative count wraps to its end). The list must not be empty.
qsizetype dailyItemIndex(qsizetype count, const QDate& date, qint64 offset = 0);
QString pickDailyItem(const QStringList& items, const QDate& date, qint64 offset = 0);

// The 60 sayings of the quote of the day, in their fixed order (the daily pick depends on it).
QStringList dailyQuotes(const AppLocalizations& texts);

enum class DayPeriod { morning, afternoon, evening };
// 5-11 morning, 12-17 afternoon, 18-23 and 0-4 evening.
DayPeriod dayPeriodOf(int hour);
QString greetingFor(const AppLocalizations& texts, int hour);

// Weekday and date, longest to shortest: "EEEE, yMMMMd", "EEEE, MMMMd", "E, MMMMd", "E, MMMd";
// each with its first character upper-cased.
QStringList homeDateCandidates(const AppLocalizations& texts, const QDateTime& now);
// The date skeletons those forms are made of, each once.
QStringList homeDateSkeletons();

} // namespace brivane
