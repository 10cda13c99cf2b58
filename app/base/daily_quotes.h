#pragma once

// The item of the day of a fixed list, and the sayings the dashboard and the planner's day show
// one of each day.

#include "app/l10n/app_localizations.h"

#include <QDate>
#include <QStringList>

namespace brivane {

// The item of the given day: whole UTC calendar days since 1 January 2026 plus the offset,
// wrapped into the list (a negative count wraps to its end). The list must not be empty.
qsizetype dailyItemIndex(qsizetype count, const QDate& date, qint64 offset = 0);
QString pickDailyItem(const QStringList& items, const QDate& date, qint64 offset = 0);

// The 60 sayings of the quote of the day, in their fixed order (the daily pick depends on it).
QStringList dailyQuotes(const AppLocalizations& texts);

} // namespace brivane
