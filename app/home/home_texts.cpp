/*
 * Turns one reading of the clock into the home heading's strings: the hour picks a greeting by way
 * of its day period, and a single table of skeleton pairs yields both the date candidates and the
 * list of distinct skeletons, so that a form added to the table reaches both.
 */
#include "app/home/home_texts.h"

#include "app/base/text_helpers.h"

#include <utility>

namespace brivane {

DayPeriod dayPeriodOf(int hour)
{
    if (hour >= 5 && hour <= 11)
        return DayPeriod::morning;
    if (hour >= 12 && hour <= 17)
        return DayPeriod::afternoon;
    // Takes whatever the two ranges leave, including the -1 that an invalid QTime gives as its
    // hour.
    return DayPeriod::evening;
}

QString greetingFor(const AppLocalizations& texts, int hour)
{
    switch (dayPeriodOf(hour)) {
    case DayPeriod::morning:
        return texts.homeGreetingMorning();
    case DayPeriod::afternoon:
        return texts.homeGreetingAfternoon();
    case DayPeriod::evening:
        break;
    }
    return texts.homeGreetingEvening();
}

namespace {

// The heading's forms, longest first: weekday and date skeletons.
constexpr std::pair<const char*, const char*> kDateForms[] = {
    {"EEEE", "yMMMMd"}, {"EEEE", "MMMMd"}, {"E", "MMMMd"}, {"E", "MMMd"}};

} // namespace

QStringList homeDateCandidates(const AppLocalizations& texts, const QDateTime& now)
{
    const DateTexts dates(texts);
    QStringList candidates;
    for (const auto& [weekday, date] : kDateForms) {
        candidates.append(capitalizeFirst(dates.formatSkeleton(now, QString::fromLatin1(weekday)) +
                                          QStringLiteral(", ") + dates.formatSkeleton(now, QString::fromLatin1(date))));
    }
    return candidates;
}

QStringList homeDateSkeletons()
{
    QStringList skeletons;
    for (const auto& [weekday, date] : kDateForms) {
        for (const char* skeleton : {weekday, date}) {
            // Pairs share skeletons, so the eight entries shrink to five: EEEE, yMMMMd, MMMMd, E,
            // MMMd.
            if (!skeletons.contains(QLatin1String(skeleton)))
                skeletons.append(QString::fromLatin1(skeleton));
        }
    }
    return skeletons;
}

} // namespace brivane
