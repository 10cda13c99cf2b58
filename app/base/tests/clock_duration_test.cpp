#include "app/base/clock_duration.h"
#include "app/l10n/app_texts_lookup.h"

#include <gtest/gtest.h>

using namespace brivane;
using namespace std::chrono_literals;

TEST(ClockDuration, MinutesBelowAnHourAndHoursFromOne)
{
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } cases[] = {
        {0ms, "0:00"},          {999ms, "0:00"},          {65'400ms, "1:05"},       {599'999ms, "9:59"},
        {3'599'999ms, "59:59"}, {3'600'000ms, "1:00:00"}, {3'725'000ms, "1:02:05"}, {36'000'000ms, "10:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatClockDuration(c.duration), QString::fromLatin1(c.text)) << c.duration.count();
}

TEST(ClockDuration, ReferenceLabelPrefersThePositionOverThePage)
{
    const auto catalogue = lookupAppTexts(u"en");
    const AppLocalizations& texts = *catalogue;
    EXPECT_EQ(formatSegmentTime(texts, 90s, 4), QStringLiteral("1:30"));
    EXPECT_EQ(formatSegmentTime(texts, std::nullopt, 4), QStringLiteral("p. 4"));
    EXPECT_EQ(formatSegmentTime(texts, std::nullopt, std::nullopt), std::nullopt);
}
