// The timetable reader: the file checks before any request, the exact prompt, instruction and
// schema, the reply parser's tables of good and bad values, the merging of lessons, and the
// mapping of AI failures; the AI access is a fake that records what it was asked.

#include "app/planner/timetable_reading.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using Json = nlohmann::ordered_json;
using testing::await;

// Start and end are minutes after midnight: 540 is 09:00 and 660 is 11:00. Room and teacher are
// empty unless given, which matters because lessons are compared whole.
TimetableLesson lesson(int day, int start, int end, const QString& subject, std::optional<QString> room = {},
                       std::optional<QString> teacher = {})
{
    return TimetableLesson{day, start, end, subject, std::move(room), std::move(teacher)};
}

// Reads as lesson(1, 540, 660, "Fisica"). Tests that need a good lesson in a reply use this one,
// so changing it also changes what they expect.
Json validLesson()
{
    return Json{{"day", 1}, {"start", "09:00"}, {"end", "11:00"}, {"subject", "Fisica"}};
}

// Stands in for the AI: it either throws the failure it was given or runs the reader's own parser
// on a canned reply. Because the parser runs inside this call, whatever it throws travels back to
// the reader by the same way as a failure of the AI itself.
class FakeAiAccess : public PlannerAiAccess {
public:
    QCoro::Task<TimetableReadResult>
    generateTimetable(TimetableAiRequest request, std::function<TimetableReadResult(const QString&)> parser) override
    {
        // Recorded before the failure is thrown, so a request that fails is counted as well.
        requests.push_back(request);
        if (failure)
            throw PlannerAiException(*failure, QStringLiteral("detail"));
        co_return parser(reply);
    }
    std::vector<TimetableAiRequest> requests;
    std::optional<QString> failure;
    QString reply = QString::fromStdString(Json{{"isTimetable", true}, {"lessons", {validLesson()}}}.dump());
};

// The content is filler and no real PDF. Size and type alone decide these cases, and the accepted
// ones show that the bytes are not examined before sending.
TimetableFile pdfOf(qsizetype size, QString mime = QStringLiteral("application/pdf"))
{
    return TimetableFile{QByteArray(size, 'x'), std::move(mime), QStringLiteral("t.pdf")};
}

TEST(TimetableReaderTest, BadFilesFailBeforeAnyRequest)
{
    struct Case {
        qsizetype size;
        const char* mime;
        bool passes;
    };
    // The size limit is inclusive: kMaxTimetableFileBytes passes, one byte more fails, and so does
    // an empty file. The type is matched with its case, so "image/JPEG" is refused although
    // "image/jpeg" passes.
    const Case cases[] = {
        {0, "application/pdf", false},
        {kMaxTimetableFileBytes + 1, "application/pdf", false},
        {kMaxTimetableFileBytes, "application/pdf", true},
        {10, "image/heic", false},
        {10, "image/JPEG", false},
        {10, "image/jpeg", true},
        {10, "image/png", true},
        {10, "image/webp", true},
    };
    for (const Case& c : cases) {
        auto access = std::make_shared<FakeAiAccess>();
        TimetableReader reader(access);
        try {
            const TimetableReadResult result =
                await(reader.readTimetable(pdfOf(c.size, QString::fromLatin1(c.mime)), {}, QStringLiteral("en")));
            // The canned reply is good, so the file alone decides whether this point or the catch
            // is reached. Each branch checks that it was the expected one.
            EXPECT_TRUE(c.passes) << c.size << c.mime;
            EXPECT_EQ(result.lessons.size(), 1u);
        } catch (const TimetableReadException& e) {
            EXPECT_FALSE(c.passes) << c.size << c.mime;
            EXPECT_EQ(e.failure(), TimetableReadFailure::unsupportedFile);
            EXPECT_EQ(e.message(), QString());
        }
        // The count is what proves that a refused file never reached the AI; the exception alone
        // would not tell whether it came before or after the request.
        EXPECT_EQ(access->requests.size(), c.passes ? 1u : 0u) << c.size << c.mime;
    }
}

TEST(TimetableReaderTest, SendsTheFileInlineWithThePromptAndItsOptions)
{
    auto access = std::make_shared<FakeAiAccess>();
    TimetableReader reader(access);
    const TimetableFile file{QByteArray("%PDF-1.4 abc"), QStringLiteral("application/pdf"), QStringLiteral("a.pdf")};
    // The hint has outer spaces, double quotes and a line break. The prompt must show it as "Ing.
    // 'Inf' 2": trimmed, with single quotes inside and a space for the break, so that it can
    // neither close the quotes around it nor start a new prompt line.
    await(reader.readTimetable(file, QStringLiteral(" Ing. \"Inf\"\n2 "), QStringLiteral("it")));
    ASSERT_EQ(access->requests.size(), 1u);
    const TimetableAiRequest& request = access->requests[0];
    // Compared as dumped text, so the order of the keys counts, which ordered_json keeps as
    // written. The file part comes before the text part, and its bytes go as Base64.
    const Json expected =
        Json::array({Json{{"role", "user"},
                          {"parts",
                           Json::array({Json{{"inlineData",
                                              {{"mimeType", "application/pdf"},
                                               {"data", QByteArray("%PDF-1.4 abc").toBase64().toStdString()}}}},
                                        Json{{"text",
                                              "Read the timetable in the attached file.\n"
                                              "The student's course, year or group: \"Ing. 'Inf' 2\".\n"
                                              "The app language is \"it\": keep course names in the language "
                                              "of the file."}}})}}});
    EXPECT_EQ(request.contents.dump(), expected.dump());
    EXPECT_EQ(request.maxOutputTokens, 12000);
    EXPECT_TRUE(request.highFidelity);
    EXPECT_EQ(request.systemInstruction, timetableSystemInstruction());
    EXPECT_EQ(request.schema.dump(), timetableResponseSchema().dump());
}

TEST(TimetableReaderTest, AiFailuresBecomeReadFailuresWithTheirMessage)
{
    // The names are the failure texts of the AI access. "paused" has no read failure of its own
    // and is reported as busy.
    const std::pair<const char*, TimetableReadFailure> cases[] = {
        {"notConfigured", TimetableReadFailure::notConfigured},
        {"offline", TimetableReadFailure::offline},
        {"busy", TimetableReadFailure::busy},
        {"paused", TimetableReadFailure::busy},
        {"quota", TimetableReadFailure::quota},
        {"blocked", TimetableReadFailure::blocked},
        {"invalidResponse", TimetableReadFailure::invalidResponse},
    };
    for (const auto& [name, failure] : cases) {
        auto access = std::make_shared<FakeAiAccess>();
        access->failure = QString::fromLatin1(name);
        TimetableReader reader(access);
        try {
            await(reader.readTimetable(pdfOf(4), {}, QStringLiteral("en")));
            // Reached only when nothing was thrown, since a read that succeeds here is itself the
            // error.
            ADD_FAILURE() << name;
        } catch (const TimetableReadException& e) {
            EXPECT_EQ(e.failure(), failure) << name;
            EXPECT_EQ(e.message(), QStringLiteral("detail"));
        }
    }
}

TEST(TimetableReaderTest, NotATimetableFromTheParserPassesThrough)
{
    auto access = std::make_shared<FakeAiAccess>();
    // The reply is well formed but has no lessons, so the parser throws a TimetableReadException
    // of its own. The reader has to hand it on with its failure unchanged and not turn it into
    // invalidResponse.
    access->reply = QStringLiteral(R"({"isTimetable": true, "lessons": []})");
    TimetableReader reader(access);
    try {
        await(reader.readTimetable(pdfOf(4), {}, QStringLiteral("en")));
        ADD_FAILURE();
    } catch (const TimetableReadException& e) {
        EXPECT_EQ(e.failure(), TimetableReadFailure::notATimetable);
    }
}

TEST(TimetableTextsTest, FailureTextForms)
{
    // toString of the value carries the type's name in front, while the exception's text uses the
    // bare name in brackets.
    EXPECT_EQ(toString(TimetableReadFailure::unsupportedFile), QStringLiteral("TimetableReadFailure.unsupportedFile"));
    EXPECT_EQ(TimetableReadException(TimetableReadFailure::unsupportedFile, QStringLiteral("image")).toString(),
              QStringLiteral("TimetableReadException(unsupportedFile) image"));
    // Without a message the separating space stays, so the text ends in a blank.
    EXPECT_EQ(TimetableReadException(TimetableReadFailure::notATimetable).toString(),
              QStringLiteral("TimetableReadException(notATimetable) "));
}

TEST(TimetableTextsTest, PromptLinesAndTheHintCut)
{
    // A hint of blanks counts as none: the whole course line is left out, not written with empty
    // quotes.
    EXPECT_EQ(buildTimetableUserPrompt(QStringLiteral("   "), QStringLiteral("en")),
              QStringLiteral("Read the timetable in the attached file.\nThe app language is \"en\": keep course "
                             "names in the language of the file."));
    // The limit of 120 is counted in UTF-16 units, as QString::size does.
    EXPECT_EQ(sanitizeCourseHint(QString(130, QLatin1Char('a'))).size(), 120);
    // A surrogate pair across the cut is left out whole, never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // 119 letters and the two units of the emoji make 121, one too many. The result ends at 119:
    // the "b" after the emoji is not pulled forward to fill the free place.
    const QString hint = QString(119, QLatin1Char('a')) + emoji + QStringLiteral("b");
    EXPECT_EQ(sanitizeCourseHint(hint), QString(119, QLatin1Char('a')));
    // 118 + 2 is exactly 120, so here the emoji stays.
    EXPECT_EQ(sanitizeCourseHint(QString(118, QLatin1Char('a')) + emoji), QString(118, QLatin1Char('a')) + emoji);
}

TEST(TimetableTextsTest, InstructionAndSchema)
{
    const QString& text = timetableSystemInstruction();
    // Length, line count and the samples below pin the instruction without repeating it. An edit
    // to its wording will usually change the length, so this number has to be updated with it.
    EXPECT_EQ(text.size(), 1535);
    EXPECT_EQ(text.split(QLatin1Char('\n')).size(), 13);
    EXPECT_EQ(text.split(QLatin1Char('\n'))[1], QString());
    EXPECT_TRUE(text.contains(QStringLiteral("1 = Monday \u2026 7 = Sunday. Times in 24-hour \"HH:MM\" format.")));
    EXPECT_TRUE(text.contains(QStringLiteral("(e.g. \"Fisica \u2013 laboratorio\").")));
    // The whole dump is compared, so even a change in the order of the keys fails. Room and
    // teacher are missing from "required", which lets a reply leave them out; a lesson's end is
    // required here, though the parser copes without it.
    EXPECT_EQ(
        timetableResponseSchema().dump(),
        R"({"type":"object","properties":{"isTimetable":{"type":"boolean"},"severalTimetables":{"type":"boolean"},)"
        R"("validFrom":{"type":"string"},"validUntil":{"type":"string"},"lessons":{"type":"array","items":)"
        R"({"type":"object","properties":{"day":{"type":"integer","minimum":1,"maximum":7},"start":{"type":)"
        R"("string"},"end":{"type":"string"},"subject":{"type":"string"},"room":{"type":"string"},"teacher":)"
        R"({"type":"string"}},"required":["day","start","end","subject"]}}},"required":["isTimetable","lessons"]})");
}

TEST(TimetableParseTest, Times)
{
    // Results are minutes after midnight: "8h30" is 8 * 60 + 30 = 510. Colon, dot and a small "h"
    // separate hours from minutes, but "8H30" fails. Minutes need two digits, so "7:5" fails.
    // 24:00 is the one time allowed in hour 24. A JSON number is refused even where the same
    // digits as text would pass, and so is a digit outside ASCII.
    const std::pair<Json, std::optional<int>> cases[] = {
        {"8", 480},  {"08:30", 510}, {"8.30", 510}, {"8h30", 510},     {" 8:30 ", 510}, {"24:00", 1440},
        {"0:00", 0}, {"24:30", {}},  {"7:5", {}},   {"8H30", {}},      {"25", {}},      {"8:60", {}},
        {"123", {}}, {"", {}},       {8, {}},       {"\u0668:30", {}}, {nullptr, {}},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(parseTimetableTime(value), expected) << value.dump();
}

TEST(TimetableParseTest, Dates)
{
    // Outer blanks are trimmed and the day must exist: 29 February passes in 2024, a leap year,
    // and fails in 2025. The years 1999 and 2101 are refused although they are real dates. A
    // number is refused even if its digits spell a date.
    const std::pair<Json, std::optional<QDate>> cases[] = {
        {"2024-09-16", QDate(2024, 9, 16)},
        {" 2025-01-31 ", QDate(2025, 1, 31)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"1999-09-01", {}},
        {"2101-01-01", {}},
        {"2025-02-29", {}},
        {"2025-04-31", {}},
        {"2025-13-01", {}},
        {"16/09/2024", {}},
        {"\u0662\u0660\u0662\u0664-09-16", {}}, // digits of another script
        {20240916, {}},
        {"", {}},
    };
    for (const auto& [value, expected] : cases) {
        const std::optional<QDateTime> date = parseTimetableDate(value);
        EXPECT_EQ(date.has_value(), expected.has_value()) << value.dump();
        // Both are checked because a mismatch has already been reported above and the loop goes
        // on; reading an empty optional here would be undefined.
        if (date && expected) {
            EXPECT_EQ(date->date(), *expected);
            EXPECT_EQ(date->time(), QTime(0, 0));
        }
    }
}

TEST(TimetableParseTest, TextsAreFoldedTrimmedAndCutWholeCharacters)
{
    // A run of blanks, tabs or line breaks becomes one space, and those at the ends disappear.
    EXPECT_EQ(cleanTimetableText(" Analisi \t matematica\n1 "), QStringLiteral("Analisi matematica 1"));
    EXPECT_EQ(cleanTimetableText("   "), std::nullopt);
    EXPECT_EQ(cleanTimetableText(""), std::nullopt);
    EXPECT_EQ(cleanTimetableText(5), std::nullopt);
    EXPECT_EQ(cleanTimetableText(std::string(90, 'a')), QString(80, QLatin1Char('a')));
    // The text is trimmed again after the cut: the first 80 characters end in the space, which is
    // then removed, leaving 79.
    EXPECT_EQ(cleanTimetableText(std::string(79, 'a') + " bbb"), QString(79, QLatin1Char('a')));
    const std::string emoji = "\xF0\x9F\x98\x80";
    // The emoji would take units 80 and 81, so it is dropped whole and the "b" after it goes too.
    EXPECT_EQ(cleanTimetableText(std::string(79, 'a') + emoji + "b"), QString(79, QLatin1Char('a')));
}

TEST(TimetableParseTest, Lessons)
{
    struct Case {
        const char* name;
        Json value;
        std::optional<TimetableLesson> expected;
    };
    // A bad day, start or subject loses the lesson, while a bad end is replaced by one hour after
    // the start: 540 gives 600. That hour stops at midnight, so 23:30 gives 1410 + 60 = 1470, cut
    // to 1440. 24:00 is good as an end but not as a start. A day of 3.0 is whole and passes; 2.5
    // and the text "3" do not. An empty teacher just becomes none.
    const Case cases[] = {
        {"plain", validLesson(), lesson(1, 540, 660, "Fisica")},
        {"day 3.0", {{"day", 3.0}, {"start", "9"}, {"end", "10"}, {"subject", "A"}}, lesson(3, 540, 600, "A")},
        {"day 0", {{"day", 0}, {"start", "9"}, {"subject", "A"}}, {}},
        {"day 8", {{"day", 8}, {"start", "9"}, {"subject", "A"}}, {}},
        {"day 2.5", {{"day", 2.5}, {"start", "9"}, {"subject", "A"}}, {}},
        {"day text", {{"day", "3"}, {"start", "9"}, {"subject", "A"}}, {}},
        {"start 24:00", {{"day", 1}, {"start", "24:00"}, {"subject", "A"}}, {}},
        {"no start", {{"day", 1}, {"subject", "A"}}, {}},
        {"end 24:00", {{"day", 1}, {"start", "20:00"}, {"end", "24:00"}, {"subject", "A"}}, lesson(1, 1200, 1440, "A")},
        {"no end", {{"day", 1}, {"start", "9"}, {"subject", "A"}}, lesson(1, 540, 600, "A")},
        {"end before", {{"day", 1}, {"start", "9"}, {"end", "8"}, {"subject", "A"}}, lesson(1, 540, 600, "A")},
        {"late", {{"day", 1}, {"start", "23:30"}, {"end", "x"}, {"subject", "A"}}, lesson(1, 1410, 1440, "A")},
        {"blank subject", {{"day", 1}, {"start", "9"}, {"subject", " \n "}}, {}},
        {"room and teacher",
         {{"day", 2}, {"start", "9"}, {"end", "10"}, {"subject", "A"}, {"room", " B2 "}, {"teacher", ""}},
         lesson(2, 540, 600, "A", QStringLiteral("B2"))},
        {"array", Json::array({1}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTimetableLesson(c.value), c.expected) << c.name;
}

// Goes through text on purpose, so that cases written as JSON values take the same path as a real
// reply.
TimetableReadResult parse(const Json& reply)
{
    return parseTimetableReply(QString::fromStdString(reply.dump()));
}

TEST(TimetableParseTest, RepliesThatAreNotUsableAreFormatErrors)
{
    // These replies have the wrong shape, which is a TimetableFormatError with a fixed text. That
    // differs from a well-formed reply without usable lessons, which is a TimetableReadException.
    // Lessons given as an object count as missing.
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("not json"), "not json"},
        {QStringLiteral("[1]"), "not an object"},
        {QStringLiteral(R"({"isTimetable": true})"), "no lessons"},
        {QStringLiteral(R"({"lessons": {}})"), "no lessons"},
    };
    for (const auto& [reply, message] : cases) {
        try {
            parseTimetableReply(reply);
            ADD_FAILURE() << message;
        } catch (const TimetableFormatError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(TimetableParseTest, NotATimetable)
{
    // Three ways to the same answer: an empty list, a plain "no" that wins over a valid lesson,
    // and a list whose one lesson is dropped for its day 9, so that nothing is left.
    const Json cases[] = {
        {{"isTimetable", true}, {"lessons", Json::array()}},
        {{"isTimetable", false}, {"lessons", {validLesson()}}},
        {{"lessons", {Json{{"day", 9}, {"start", "9"}, {"subject", "A"}}}}},
    };
    for (const Json& reply : cases) {
        try {
            parse(reply);
            ADD_FAILURE() << reply.dump();
        } catch (const TimetableReadException& e) {
            EXPECT_EQ(e.failure(), TimetableReadFailure::notATimetable);
            EXPECT_EQ(e.message(), QString());
        }
    }
    // No "isTimetable" at all, or the text "false", is not a refusal.
    EXPECT_EQ(parse({{"lessons", {validLesson()}}}).lessons.size(), 1u);
    EXPECT_EQ(parse({{"isTimetable", "false"}, {"lessons", {validLesson()}}}).lessons.size(), 1u);
}

TEST(TimetableParseTest, ClassPeriodAndSeveralTimetables)
{
    const Json lessons = {validLesson()};
    TimetableReadResult result =
        parse({{"lessons", lessons}, {"validFrom", "2024-09-16"}, {"validUntil", "2025-01-31"}});
    EXPECT_EQ(result.validFrom->date(), QDate(2024, 9, 16));
    EXPECT_EQ(result.validUntil->date(), QDate(2025, 1, 31));
    // An end before the start makes both dates doubtful, so both are dropped and the lessons still
    // stand.
    result = parse({{"lessons", lessons}, {"validFrom", "2025-01-31"}, {"validUntil", "2024-09-16"}});
    EXPECT_FALSE(result.validFrom);
    EXPECT_FALSE(result.validUntil);
    // An unreadable date loses itself alone; the good start is kept.
    result = parse({{"lessons", lessons}, {"validFrom", "2024-09-16"}, {"validUntil", "x"}});
    EXPECT_TRUE(result.validFrom);
    // Only the JSON value true sets the flag, not the text "true".
    EXPECT_FALSE(parse({{"lessons", lessons}, {"severalTimetables", "true"}}).severalTimetables);
    EXPECT_TRUE(parse({{"lessons", lessons}, {"severalTimetables", true}}).severalTimetables);
}

TEST(TimetableParseTest, DuplicatesCollapseAndAtMost120AreKept)
{
    // Equal in each field, so one is left.
    Json twice = {validLesson(), validLesson()};
    EXPECT_EQ(parse({{"lessons", twice}}).lessons.size(), 1u);

    // 130 distinct lessons in different rooms (nothing merges): the first 120 are kept.
    Json many = Json::array();
    // The room holds the place in the reply, so the result can be traced back to it. Days run 1 to
    // 7 and start over, and each lesson gets the default end, 600.
    for (int i = 0; i < 130; ++i)
        many.push_back({{"day", 1 + i % 7}, {"start", "9"}, {"subject", "A"}, {"room", std::to_string(i)}});
    const TimetableReadResult result = parse({{"lessons", many}});
    EXPECT_EQ(result.lessons.size(), 120u);
    // Checks rooms and not positions, so the test holds whatever order the result has: the rooms
    // kept must be 0 to 119.
    for (const TimetableLesson& l : result.lessons)
        EXPECT_LT(l.room->toInt(), 120);
    // Duplicates do not count towards the 120.
    Json repeated = Json::array();
    for (int i = 0; i < 130; ++i)
        repeated.push_back(validLesson());
    // This is item 131. If the repeats used up places, it would fall beyond the limit and one
    // lesson would be left instead of two.
    repeated.push_back({{"day", 2}, {"start", "9"}, {"subject", "B"}});
    EXPECT_EQ(parse({{"lessons", repeated}}).lessons.size(), 2u);
}

TEST(TimetableNormalizeTest, SortsAndMerges)
{
    const QString room = QStringLiteral("A1");
    struct Case {
        const char* name;
        std::vector<TimetableLesson> in;
        std::vector<TimetableLesson> out;
    };
    // Lessons merge when day, subject, room and teacher are equal and the next one starts no later
    // than the previous one ends. Touching at 600 is enough, while 599 to 600 is a gap and stays.
    // A lesson inside a longer one must not shorten it: 540 to 720 keeps its end at 720, not 660.
    // The order is by day, then start, then subject with capitals first, so "B" comes before "b".
    const Case cases[] = {
        {"touching merge",
         {lesson(1, 600, 660, "F", room), lesson(1, 540, 600, "F", room)},
         {lesson(1, 540, 660, "F", room)}},
        {"other room stays",
         {lesson(1, 540, 600, "F", room), lesson(1, 600, 660, "F", QStringLiteral("B"))},
         {lesson(1, 540, 600, "F", room), lesson(1, 600, 660, "F", QStringLiteral("B"))}},
        {"swallowed", {lesson(1, 540, 720, "F"), lesson(1, 600, 660, "F")}, {lesson(1, 540, 720, "F")}},
        {"gap stays",
         {lesson(1, 540, 599, "F"), lesson(1, 600, 660, "F")},
         {lesson(1, 540, 599, "F"), lesson(1, 600, 660, "F")}},
        {"other day",
         {lesson(2, 540, 600, "F"), lesson(1, 600, 660, "F")},
         {lesson(1, 600, 660, "F"), lesson(2, 540, 600, "F")}},
        {"by subject",
         {lesson(1, 540, 600, "b"), lesson(1, 540, 600, "B")},
         {lesson(1, 540, 600, "B"), lesson(1, 540, 600, "b")}},
        {"teacher differs",
         {lesson(1, 540, 600, "F", {}, QStringLiteral("X")), lesson(1, 600, 660, "F")},
         {lesson(1, 540, 600, "F", {}, QStringLiteral("X")), lesson(1, 600, 660, "F")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeLessons(c.in), c.out) << c.name;
    // A chain merges through: 9-10, 10-11, 11-12 become one.
    EXPECT_EQ(normalizeLessons({lesson(1, 660, 720, "F"), lesson(1, 540, 600, "F"), lesson(1, 600, 660, "F")}),
              (std::vector<TimetableLesson>{lesson(1, 540, 720, "F")}));
}

} // namespace
} // namespace brivane
