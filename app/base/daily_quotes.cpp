/*
 * Picks one entry of a list by calendar date and supplies the localized sayings to pick from. The
 * pick depends only on the list length, the date and the offset, so nothing is stored and the same
 * day gives the same entry again. The list is built anew on each call from the texts given.
 */
#include "app/base/daily_quotes.h"

namespace brivane {

qsizetype dailyItemIndex(qsizetype count, const QDate& date, qint64 offset)
{
    // Calendar dates have no time zone, so a daylight-saving change never shifts the count.
    const qint64 days = QDate(2026, 1, 1).daysTo(QDate(date.year(), date.month(), date.day()));
    // An invalid date counts as zero days, since daysTo() then returns 0, and so gives the entry
    // of the offset alone.
    const qint64 sum = days + offset;
    const qint64 n = static_cast<qint64>(count);
    // In C++ the remainder of a negative number is negative or zero, so n is added and the
    // remainder taken again. With 60 entries, 31 December 2025 is day -1: -1 + 60 gives 59, the
    // last entry. 2 March 2026 is day 60 and starts over at 0.
    return static_cast<qsizetype>(((sum % n) + n) % n);
}

QString pickDailyItem(const QStringList& items, const QDate& date, qint64 offset)
{
    // The index calculation divides by the count, so an empty list has to be answered before it.
    if (items.isEmpty())
        return QString();
    return items.at(dailyItemIndex(items.size(), date, offset));
}

QStringList dailyQuotes(const AppLocalizations& texts)
{
    // A new saying at the end changes picks too, because the length is the divisor: day 60 gives
    // entry 0 of 60 but entry 60 of 61.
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

} // namespace brivane
