/*
 * Checks the small functions behind the app's wording: accent folding, the daily pick, greetings,
 * localised dates, loose JSON, and web and mail addresses. They are called directly with fixed
 * dates, languages and hosts, so the results do not follow the machine's clock or language. Tables
 * hold the inputs where a rule has several cases, and a failing row prints its input or expected
 * value. The daily quotes also pass through the picker, which ties the length of the list to the
 * offset used for the second pick.
 */
#include "app/base/daily_quotes.h"
#include "app/base/external_pages.h"
#include "app/base/text_helpers.h"
#include "app/home/home_texts.h"
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/app_localizations_it.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <QUrlQuery>

using namespace brivane;

namespace {

// The size counts UTF-16 units, not characters, so an emoji counts as two.
QString u(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TEST(FoldDiacritics, FoldsTheTableAndLeavesTheRest)
{
    struct Case {
        QString input;
        QString expected;
    };
    // Folding also lowers the case. It follows a fixed table, not Unicode decomposition: ł has no
    // decomposition yet becomes l, while å and č have one and stay. The last row shows that a
    // surrogate pair passes through whole and the letter after it is still folded.
    const Case cases[] = {
        {QString(), QString()},
        {u(u"àáâãäăą"), QStringLiteral("aaaaaaa")},
        {u(u"çć èéêëę ìíîï"), QStringLiteral("cc eeeee iiii")},
        {u(u"ł ñń òóôõö"), QStringLiteral("l nn ooooo")},
        {u(u"śșş țţ ùúûü źż"), QStringLiteral("sss tt uuuu zz")},
        {u(u"Straße"), QStringLiteral("strasse")},
        {u(u"ÀÉÎÕÜ ŁȘȚ"), QStringLiteral("aeiou lst")},
        {u(u"åøœčő"), u(u"åøœčő")},
        {QStringLiteral("Abc 123, -!?"), QStringLiteral("abc 123, -!?")},
        {u(u"x😀É"), u(u"x😀e")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foldDiacritics(c.input), c.expected) << c.input.toStdString();
    // ß becomes two letters, so four characters turn into five, and a position in the folded text
    // may not match the same position in the original.
    EXPECT_EQ(foldDiacritics(u(u"groß")).size(), 5);
    // An unpaired surrogate is taken alone and kept.
    const QString lone(QChar(char16_t(0xD83D)));
    EXPECT_EQ(foldDiacritics(lone + QStringLiteral("A")), lone + QStringLiteral("a"));
}

TEST(PickDailyItem, CountsUtcCalendarDaysFromNewYear2026)
{
    // Each item is its own index as text, so an expected string names the index picked.
    QStringList items;
    for (int i = 0; i < 60; ++i)
        items << QString::number(i);
    struct Case {
        QDate date;
        qint64 offset;
        QString expected;
    };
    // The index is the days since 1 January 2026 plus the offset, modulo the 60 items. 2 March is
    // day 60 and wraps to 0. Earlier dates count backwards and must still land inside the list: 31
    // December 2025 is day -1 and gives 59, and 1 January 2025 is day -365 and gives 55. A plain
    // C++ remainder would be negative there.
    const Case cases[] = {
        {QDate(2026, 1, 1), 0, QStringLiteral("0")},   {QDate(2026, 1, 2), 0, QStringLiteral("1")},
        {QDate(2026, 3, 2), 0, QStringLiteral("0")},   {QDate(2025, 12, 31), 0, QStringLiteral("59")},
        {QDate(2026, 1, 1), 30, QStringLiteral("30")}, {QDate(2025, 1, 1), 0, QStringLiteral("55")},
        {QDate(2026, 3, 29), 0, QStringLiteral("27")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickDailyItem(items, c.date, c.offset), c.expected) << c.date.toString().toStdString();

    // Late on the day clocks change in Europe: still day 87.
    const QDateTime late(QDate(2026, 3, 29), QTime(23, 30), QTimeZone("Europe/Rome"));
    // The length of the list alone decides the wrap: day 87 is 27 among 60 items and stays 87
    // among 100.
    EXPECT_EQ(dailyItemIndex(60, late.date()), 27);
    EXPECT_EQ(dailyItemIndex(100, late.date()), 87);
    // An empty list has no length to divide by, so the answer is an empty text.
    EXPECT_TRUE(pickDailyItem({}, QDate(2026, 1, 1)).isEmpty());
}

TEST(DailyQuotes, SixtyDistinctSayingsAndThePlannerPickDiffers)
{
    const AppLocalizationsEn en;
    const QStringList quotes = dailyQuotes(en);
    ASSERT_EQ(quotes.size(), 60);
    EXPECT_EQ(QSet<QString>(quotes.begin(), quotes.end()).size(), 60);
    // An offset of 30 is half of the 60 sayings, so the two indexes never meet, and distinct
    // sayings make the texts differ too. With 30 sayings both picks would be the same every day.
    // The 90 days tried cover more than one full round.
    for (QDate day(2026, 1, 1); day < QDate(2026, 4, 1); day = day.addDays(1))
        EXPECT_NE(pickDailyItem(quotes, day), pickDailyItem(quotes, day, 30));
}

TEST(Greeting, FollowsTheHour)
{
    const AppLocalizationsEn en;
    struct Case {
        int hour;
        DayPeriod period;
    };
    // Each change is tried from both sides: 4 and 5, 11 and 12, 17 and 18. Evening wraps past
    // midnight, so hours 0 and 4 belong to it.
    const Case cases[] = {{0, DayPeriod::evening},  {4, DayPeriod::evening},    {5, DayPeriod::morning},
                          {11, DayPeriod::morning}, {12, DayPeriod::afternoon}, {17, DayPeriod::afternoon},
                          {18, DayPeriod::evening}, {23, DayPeriod::evening}};
    for (const Case& c : cases)
        EXPECT_EQ(dayPeriodOf(c.hour), c.period) << c.hour;
    EXPECT_EQ(greetingFor(en, 5), QStringLiteral("Good morning, keep it up!"));
    EXPECT_EQ(greetingFor(en, 12), QStringLiteral("Good afternoon, keep it up!"));
    EXPECT_EQ(greetingFor(en, 4), QStringLiteral("Good evening, keep it up!"));
}

TEST(DateTexts, UsesTheLocaleSkeletons)
{
    const AppLocalizationsEn en;
    const AppLocalizationsIt it;
    // A one-digit day shows that dates are not padded, and 14:07 tells the 12-hour clock from the
    // 24-hour one while keeping the zero in the minutes.
    const QDateTime at(QDate(2026, 3, 5), QTime(14, 7));
    EXPECT_EQ(DateTexts(en).formatMediumDate(at), QStringLiteral("Mar 5, 2026"));
    EXPECT_EQ(DateTexts(en).formatMonthDay(at), QStringLiteral("Mar 5"));
    EXPECT_EQ(DateTexts(en).formatMonthDayWeekday(at), QStringLiteral("Thu, Mar 5"));
    // The character before PM is a narrow no-break space; an ordinary space looks much the same
    // but fails the comparison.
    EXPECT_EQ(DateTexts(en).formatTimeOfDay(at), u(u"2:07\u202fPM"));
    EXPECT_EQ(DateTexts(it).formatTimeOfDay(at), QStringLiteral("14:07"));
    EXPECT_EQ(DateTexts(it).formatMonthDay(at), QStringLiteral("5 mar"));

    EXPECT_EQ(DateTexts(en).formatFullWeekdayDate(at), QStringLiteral("Thursday, March 5"));
    // The third argument is the day to compare with: the year is left out when both share it and
    // written when they differ.
    EXPECT_EQ(DateTexts(en).formatFullWeekdayDate(at, false, QDate(2026, 12, 31)), QStringLiteral("Thursday, March 5"));
    EXPECT_EQ(DateTexts(en).formatFullWeekdayDate(at, false, QDate(2025, 12, 31)),
              QStringLiteral("Thursday, March 5, 2026"));
    EXPECT_EQ(DateTexts(it).formatFullWeekdayDate(at), QStringLiteral("giovedì 5 marzo"));
    // The second argument asks for a capital first letter, which Italian weekdays do not have by
    // themselves.
    EXPECT_EQ(DateTexts(it).formatFullWeekdayDate(at, true), QStringLiteral("Giovedì 5 marzo"));

    const QStringList heading = homeDateCandidates(it, at);
    ASSERT_EQ(heading.size(), 4);
    // Italian weekdays and months are written in lower case, so a capital here shows that the
    // heading was capitalised.
    for (const QString& text : heading)
        EXPECT_TRUE(text.at(0).isUpper()) << text.toStdString();
    // The first candidate is the fuller one, with the year, and the last is shorter.
    EXPECT_TRUE(heading.first().contains(QStringLiteral("2026")));
    EXPECT_GT(heading.first().size(), heading.last().size());
}

TEST(TextHelpers, CapitalizeCountAndCompactWidth)
{
    EXPECT_EQ(capitalizeFirst(QString()), QString());
    // Only the very first character counts: after a digit, the word that follows is left alone.
    EXPECT_EQ(capitalizeFirst(QStringLiteral("3 mele")), QStringLiteral("3 mele"));
    EXPECT_EQ(capitalizeFirst(u(u"épreuve")), u(u"Épreuve"));
    EXPECT_EQ(formatLabelWithCount(QStringLiteral("Tasks"), 0), QStringLiteral("Tasks (0)"));
    EXPECT_EQ(formatLabelWithCount(QStringLiteral("Exams"), 12), QStringLiteral("Exams (12)"));
    // The width is compared unrounded; rounding 599.9 to 600 would turn the answer round.
    EXPECT_TRUE(isCompactWidth(599.9));
    EXPECT_FALSE(isCompactWidth(600.0));
}

TEST(TextHelpers, LooseJson)
{
    using Json = nlohmann::ordered_json;
    // Members in their written order (ordered JSON compares the order too).
    EXPECT_EQ(tryDecodeJsonObject(QStringLiteral("{\"b\":[1],\"a\":1}")), (Json{{"b", Json::array({1})}, {"a", 1}}));
    // Anything but one complete object gives an empty object, including text after the closing
    // brace and a trailing comma. A caller therefore cannot tell a failed read from a stored empty
    // object.
    for (const char* text : {"[1,2]", "null", "3", "not json", "", "{\"a\":1} x", "{\"a\":1,}"})
        EXPECT_EQ(tryDecodeJsonObject(QString::fromUtf8(text)), Json::object()) << text;
    const Json object{{"a", 1}};
    // The assertion stops the test here, since the next line dereferences the pointer.
    ASSERT_NE(jsonMember(object, "a"), nullptr);
    EXPECT_EQ(*jsonMember(object, "a"), 1);
    EXPECT_EQ(jsonMember(object, "b"), nullptr);
    // Looking up a name in an array gives null instead of throwing.
    EXPECT_EQ(jsonMember(Json::array({1}), "a"), nullptr);
    // Numbers as the stored texts have them: whole values without a fraction.
    const std::pair<double, const char*> numbers[] = {{14.0, "14"},
                                                      {2.5, "2.5"},
                                                      {-0.0, "0"},
                                                      {-3.0, "-3"},
                                                      {0.1, "0.1"},
                                                      {297.5, "297.5"},
                                                      {9007199254740992.0, "9007199254740992"},
                                                      {1e20, "1e+20"},
                                                      {1.5e-7, "1.5e-07"}};
    // 14.0 loses its fraction and -0.0 its sign. The whole number 9007199254740992 is still
    // written in full, but 1e20, too large for a 64-bit integer, keeps its exponent.
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(jsonText(jsonNumber(value)), QString::fromLatin1(text)) << value;
    // The text has no spaces between members and keeps their order. Quotes and newlines are
    // escaped, while the non-ASCII dot stays as it is.
    EXPECT_EQ(jsonText(Json{{"b", "· \"q\"\n"}, {"a", 1}}), QString::fromUtf8(R"({"b":"· \"q\"\n","a":1})"));
}

TEST(ExternalPages, GuideAndLegalAddresses)
{
    const QString host = QStringLiteral("example.org");
    struct Case {
        GuideTopic topic;
        QString locale;
        bool desktop;
        QString expected;
    };
    // The language in the path is not always the locale given: "ja" falls back to "en", "mo"
    // becomes "ro", and "pt_BR" loses its region. The backup topic also adds a fragment, which has
    // to follow the query.
    const Case cases[] = {
        {GuideTopic::planner, QStringLiteral("pl"), true,
         QStringLiteral("https://example.org/brivane/guide/pl/planner/?device=desktop")},
        {GuideTopic::start, QStringLiteral("ja"), false,
         QStringLiteral("https://example.org/brivane/guide/en/start/?device=phone")},
        {GuideTopic::editor, QStringLiteral("mo"), true,
         QStringLiteral("https://example.org/brivane/guide/ro/editor/?device=desktop")},
        {GuideTopic::notebooks, QStringLiteral("pt_BR"), false,
         QStringLiteral("https://example.org/brivane/guide/pt/notebooks/?device=phone")},
        {GuideTopic::backup, QStringLiteral("de"), true,
         QStringLiteral("https://example.org/brivane/guide/de/backup/?device=desktop#backup")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guidePageUrl(c.topic, c.locale, c.desktop, host).toString(), c.expected) << c.expected.toStdString();
    EXPECT_TRUE(guidePageUrl(GuideTopic::start, QStringLiteral("en"), true, QString()).isEmpty()) << "no host: no link";
    EXPECT_FALSE(guideWantsDesktop(999));
    EXPECT_TRUE(guideWantsDesktop(1000));
    // Legal pages take the language as a query parameter, where guide pages have it in the path.
    EXPECT_EQ(legalDocumentUri(AppPage::terms, QStringLiteral("it"), host).toString(),
              QStringLiteral("https://example.org/brivane/terms/?lang=it"));
}

TEST(ExternalPages, SupportMailKeepsSubjectAndBodyApart)
{
    // The body comes first and the subject second. The subject holds an ampersand, which left raw
    // would end it at "Bug" and start another parameter. Spaces must become %20, because mail
    // programs may show a plus sign as it stands.
    const QUrl mail = composeSupportMail(QStringLiteral("It crashed, again"), QStringLiteral("Bug & crash report"),
                                         QStringLiteral("help@example.org"));
    EXPECT_EQ(mail.scheme(), u"mailto");
    EXPECT_EQ(mail.path(), u"help@example.org");
    EXPECT_EQ(
        mail.toString(QUrl::FullyEncoded),
        QStringLiteral("mailto:help@example.org?subject=Bug%20%26%20crash%20report&body=It%20crashed%2C%20again"));
    // Reading the parameters back shows that encoding lost nothing from either text.
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), u"Bug & crash report");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), u"It crashed, again");
    EXPECT_TRUE(composeSupportMail(QStringLiteral("x"), QStringLiteral("y"), QString()).isEmpty());
}
