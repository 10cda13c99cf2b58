/*
 * Checks the wording of dates relative to a reference moment, the same-day test and the countdown
 * text. The tests pass in their own moments instead of reading the clock. Expected texts are
 * literals where the English wording is fixed, and come from DateTexts or the catalogue where they
 * depend on the locale.
 */
#include "app/base/date_words.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_lookup.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using std::chrono::milliseconds;

QDateTime on(int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute));
}

TEST(DateWords, RelativeDayWordCountsCalendarDays)
{
    const auto en = lookupAppTexts(u"en");
    // So late in the evening, elapsed time and calendar days disagree: 0:05 on the 11th is 35
    // minutes ahead yet is tomorrow, while 0:05 on the 10th is over 23 hours back yet still today.
    const QDateTime reference = on(10, 23, 30);
    struct Case {
        QDateTime date;
        const char* word;
    };
    const Case cases[] = {
        {on(10, 0, 5), "today"},     {on(11, 0, 5), "tomorrow"}, {on(9, 23, 59), "yesterday"},
        {on(12, 0, 1), "in 2 days"}, {on(7), "3 days ago"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeDayWord(*en, c.date, reference), QString::fromUtf8(c.word)) << c.word;
}

TEST(DateWords, RelativeDateWithinADayIsAWordElseAWeekdayDate)
{
    const auto en = lookupAppTexts(u"en");
    const DateTexts dates(*en);
    const QDateTime tomorrow = on(11, 9, 30);
    EXPECT_EQ(formatRelativeDate(*en, dates, tomorrow, on(10), true),
              QStringLiteral("Tomorrow, ") + dates.formatTimeOfDay(tomorrow));
    EXPECT_EQ(formatRelativeDate(*en, dates, on(13), on(10), false), dates.formatMonthDayWeekday(on(13)));
    const auto it = lookupAppTexts(u"it");
    EXPECT_EQ(formatRelativeDate(*it, DateTexts(*it), on(10), on(10), false), capitalizeFirst(it->plannerTodayLower()));
}

TEST(DateWords, SameDay)
{
    EXPECT_FALSE(isSameDay(on(10, 23, 59), on(11, 0, 0)));
    EXPECT_TRUE(isSameDay(on(10, 0, 0), on(10, 23, 59)));
}

TEST(DateWords, CountdownRoundsUpToWholeSeconds)
{
    struct Case {
        qint64 ms;
        const char* text;
    };
    // A started second counts as whole: 59,200 ms becomes 60 s, shown as 1:00. Negative time reads
    // as zero.
    const Case cases[] = {{0, "0:00"},   {59'200, "1:00"},       {61'000, "1:01"},
                          {1, "0:01"},   {3'600'000, "1:00:00"}, {3'661'000, "1:01:01"},
                          {-500, "0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatCountdown(milliseconds(c.ms)), QString::fromLatin1(c.text)) << c.ms;
}

} // namespace
} // namespace brivane
