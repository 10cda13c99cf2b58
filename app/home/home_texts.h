#pragma once

// What the home dashboard computes from the app clock at each build: the greeting by hour and
// the candidates of the date heading (longest first).

#include "app/l10n/app_localizations.h"

#include <QDateTime>
#include <QStringList>

namespace brivane {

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
