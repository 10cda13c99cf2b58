#include "app/home/home_texts.h"

#include "app/base/text_helpers.h"

#include <utility>

namespace brivane {

qsizetype dailyItemIndex(qsizetype count, const QDate& date, qint64 offset)
{
    // Calendar dates have no time zone, so a daylight-saving change never shifts the count.
    const qint64 days = QDate(2026, 1, 1).daysTo(QDate(date.year(), date.month(), date.day()));
    const qint64 sum = days + offset;
    const qint64 n = static_cast<qint64>(count);
    return static_cast<qsizetype>(((sum % n) + n) % n);
}

QString pickDailyItem(const QStringList& items, const QDate& date, qint64 offset)
{
    if (items.isEmpty())
        return QString();
    return items.at(dailyItemIndex(items.size(), date, offset));
}

QStringList dailyQuotes(const AppLocalizations& texts)
{
    return {texts.homeQuotePageTurn(),        texts.homeQuoteDiscipline(),       texts.homeQuoteNoPerfection(),
            texts.homeQuoteOneStep(),         texts.homeQuoteSmallEfforts(),     texts.homeQuoteNeverTooLate(),
            texts.homeQuoteOrganizeTime(),    texts.homeQuoteOneDay(),           texts.homeQuoteSmallStepToday(),
            texts.homeQuoteMistakesNotes(),   texts.homeQuoteStudyCalmly(),      texts.homeQuoteQuestionDiscovery(),
            texts.homeQuoteResting(),         texts.homeQuoteUnderstandToday(),  texts.homeQuoteOneChapter(),
            texts.homeQuoteBelieveProgress(), texts.homeQuoteFocusMuscle(),      texts.homeQuoteReviewGift(),
            texts.homeQuoteFirstMinute(),     texts.homeQuoteWrongIsNormal(),    texts.homeQuoteBigIdeas(),
            texts.homeQuoteTakeBreak(),       texts.homeQuoteStudyWell(),        texts.homeQuoteTeacherBeginner(),
            texts.homeQuoteBlankPage(),       texts.homeQuoteCompareYesterday(), texts.homeQuoteCuriosityBuddy(),
            texts.homeQuoteGoodSummary(),     texts.homeQuoteExplainAloud(),     texts.homeQuoteTimeUnderstanding(),
            texts.homeQuoteKnowMore(),        texts.homeQuoteLeaveRoom(),        texts.homeQuoteAskingQuestions(),
            texts.homeQuoteBrainRepetition(), texts.homeQuoteOneThingWell(),     texts.homeQuoteBrickByBrick(),
            texts.homeQuoteDontGiveUp(),      texts.homeQuoteSmallHabits(),      texts.homeQuoteCoffeeSmile(),
            texts.homeQuoteEffortPeace(),     texts.homeQuoteReadWriteRepeat(),  texts.homeQuotePageThought(),
            texts.homeQuoteWhereToFind(),     texts.homeQuoteShortBreak(),       texts.homeQuoteLessonIsYours(),
            texts.homeQuoteGradeNotYou(),     texts.homeQuoteChoseToLearn(),     texts.homeQuoteMapsHelp(),
            texts.homeQuoteTiredToday(),      texts.homeQuoteWritingByHand(),    texts.homeQuoteHardestFirst(),
            texts.homeQuoteRightQuiet(),      texts.homeQuoteClearGoals(),       texts.homeQuoteJourneyNotRace(),
            texts.homeQuoteStaysForever(),    texts.homeQuoteStepToFinish(),     texts.homeQuoteBrainNeedsSleep(),
            texts.homeQuoteUnderstandFirst(), texts.homeQuoteEffortStrength(),   texts.homeQuoteCloseYourBooks()};
}

DayPeriod dayPeriodOf(int hour)
{
    if (hour >= 5 && hour <= 11)
        return DayPeriod::morning;
    if (hour >= 12 && hour <= 17)
        return DayPeriod::afternoon;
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
            if (!skeletons.contains(QLatin1String(skeleton)))
                skeletons.append(QString::fromLatin1(skeleton));
        }
    }
    return skeletons;
}

} // namespace brivane
