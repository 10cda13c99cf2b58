/*
 * Checks how study material is turned into stored JSON text and read back, and how saved rows
 * become documents. Encoding is compared with exact strings and then decoded again, while decoding
 * is fed hand-written JSON through a small UTF-8 helper. Faulty input falls into two groups:
 * values that are quietly adjusted or dropped, and values that make the decoder throw
 * StudyFormatError. The row tests build on the same decoding and use a reporter that records
 * labels, so skipped rows can be counted.
 */
#include "app/ai/ai_providers.h"
#include "app/ai/study_material.h"
#include "app/core/rows/rows.h"

#include <gtest/gtest.h>

using namespace brivane;
using Json = nlohmann::ordered_json;

namespace {

StudyMaterial decode(const char* text)
{
    return decodeStudyMaterial(QString::fromUtf8(text));
}

TEST(StudyMaterialCodec, WritesOnlyWhatIsSet)
{
    EXPECT_EQ(encodeStudyMaterialText({}), R"({"v":1,"keywords":[],"sections":[]})");

    StudyMaterial material;
    material.keywords = {"Cell"};
    // The section has no title and no page, so neither key may appear in the text. Its point does
    // have page 3 and must write "p", which shows that the two levels are encoded independently.
    material.sections.append({std::nullopt,
                              0,
                              std::chrono::milliseconds(61234),
                              std::nullopt,
                              {{"a", 0, std::chrono::milliseconds(61234), 3}}});
    material.map = ConceptMap{{{"n0", "Cell", 300, -2.5, 0, {}}}, {{"n0", "n1", false}, {"n1", "n2", true}}};
    material.questions.append({"Q?", {"x", "y", "z"}, 2, "", std::nullopt});
    material.cards.append({"f", "b", std::nullopt, 0, std::nullopt});
    material.cards.append({"g", "c", SourceRef{"t", 1, std::nullopt, std::nullopt}, 3, QDate(2025, 1, 1)});
    material.score = QuizScore{2, 3};
    material.review = ReviewSchedule{1, QDate(2025, 3, 4), QDate(2025, 3, 1)};
    // The comparison covers key order and number form too: the coordinate 300 is written as 300.0
    // because it is a double. Defaults leave no key behind, such as a false "cross", an empty
    // explanation, or step 0 on the first card.
    EXPECT_EQ(
        encodeStudyMaterialText(material).toStdString(),
        R"({"v":1,"keywords":["Cell"],"sections":[{"s":0,"at":61234,"points":[{"t":"a","s":0,"at":61234,"p":3}]}],)"
        R"("map":{"nodes":[{"id":"n0","label":"Cell","x":300.0,"y":-2.5,"level":0,"refs":[]}],)"
        R"("edges":[{"from":"n0","to":"n1"},{"from":"n1","to":"n2","cross":true}]},)"
        R"("questions":[{"q":"Q?","o":["x","y","z"],"a":2}],)"
        R"("cards":[{"f":"f","b":"b"},{"f":"g","b":"c","w":{"t":"t","s":1},"x":3,"d":"2025-01-01"}],)"
        R"("score":{"c":2,"t":3},"review":{"x":1,"d":"2025-03-04","l":"2025-03-01"}})");
    EXPECT_EQ(decodeStudyMaterial(encodeStudyMaterialText(material)), material);
}

TEST(StudyMaterialCodec, ReadsLenientFieldsAsStored)
{
    const struct {
        const char* name;
        const char* json;
        std::function<void(const StudyMaterial&)> check;
    } cases[] = {
        {"all missing", R"({})", [](const StudyMaterial& m) { EXPECT_EQ(m, StudyMaterial{}); }},
        {"nulls", R"({"keywords":null,"sections":null,"map":null,"questions":null,"score":null,"review":null})",
         [](const StudyMaterial& m) { EXPECT_EQ(m, StudyMaterial{}); }},
        {"known flag is step 1", R"({"cards":[{"f":"a","b":"b","k":true}]})",
         [](const StudyMaterial& m) { EXPECT_EQ(m.cards[0].x, 1); }},
        {"step clamps and truncates",
         R"({"cards":[{"f":"a","b":"b","x":9},{"f":"c","b":"d","x":-2},{"f":"e","b":"f","x":2.7}]})",
         [](const StudyMaterial& m) {
             // Out-of-range steps go to the nearest end, 9 to 5 and -2 to 0, and a fraction is cut
             // rather than rounded, so 2.7 gives 2 and not 3.
             EXPECT_EQ(m.cards[0].x, 5);
             EXPECT_EQ(m.cards[1].x, 0);
             EXPECT_EQ(m.cards[2].x, 2);
         }},
        {"due date rolls over", R"({"cards":[{"f":"a","b":"b","d":"2024-13-01"},{"f":"c","b":"d","d":"soon"}]})",
         [](const StudyMaterial& m) {
             EXPECT_EQ(m.cards[0].d, QDate(2025, 1, 1));
             EXPECT_EQ(m.cards[1].d, std::nullopt);
         }},
        {"bad review date drops the review", R"({"review":{"x":2,"d":"2024-02-01","l":"2024-02-30x"}})",
         [](const StudyMaterial& m) { EXPECT_EQ(m.review, std::nullopt); }},
        {"review step defaults to 0", R"({"review":{"d":"2024-02-30","l":"2024-02-01"}})",
         [](const StudyMaterial& m) {
             // 2024 is a leap year, so 30 February is one day past the 29th and lands on 1 March.
             // An impossible but well-formed day moves forward; malformed text, as in the case
             // above, loses the whole review.
             EXPECT_EQ(m.review, (ReviewSchedule{0, QDate(2024, 3, 1), QDate(2024, 2, 1)}));
         }},
        {"tree edge and empty refs",
         R"({"map":{"nodes":[{"id":"n0","label":"c","x":1,"y":2,"level":0}],"edges":[{"from":"a","to":"b"}]}})",
         [](const StudyMaterial& m) {
             EXPECT_FALSE(m.map->edges[0].cross);
             EXPECT_TRUE(m.map->nodes[0].refs.isEmpty());
             EXPECT_EQ(m.map->nodes[0].x, 1.0);
         }},
        {"offset in milliseconds", R"({"sections":[{"points":[{"t":"a","s":0,"at":5000}]}]})",
         [](const StudyMaterial& m) { EXPECT_EQ(m.sections[0].points[0].at, std::chrono::seconds(5)); }},
        {"missing explanation", R"({"questions":[{"q":"q","o":["a","b","c"],"a":0}]})",
         [](const StudyMaterial& m) { EXPECT_EQ(m.questions[0].e, ""); }},
        {"version ignored", R"({"v":7,"keywords":["k"]})",
         [](const StudyMaterial& m) { EXPECT_EQ(m.keywords, QStringList{"k"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(decode(c.json));
    }
}

TEST(StudyMaterialCodec, RefusesWhatIsRequiredButWrong)
{
    // These mark where leniency stops. "map" itself may be null, but a map that is present needs
    // an "edges" array. A card's step may be 2.7, yet a point's source or a node's level written
    // as 1.0 is refused because an integer is required there. A wrong container type, such as an
    // object for "sections", throws as well, although null is read as empty.
    const char* cases[] = {
        "not json",
        "[]",
        R"({"keywords":[1]})",
        R"({"sections":[{"title":"t"}]})",
        R"({"sections":[{"points":[{"t":"a"}]}]})",
        R"({"sections":[{"points":[{"t":"a","s":1.0}]}]})",
        R"({"sections":[{"points":[{"t":5,"s":1}]}]})",
        R"({"map":{"nodes":[{"id":"n0","label":"c","x":1,"y":2,"level":1.0}],"edges":[]}})",
        R"({"map":{"nodes":[],"edges":null}})",
        R"({"map":{"nodes":[{"id":"n0","label":"c","x":"1","y":2,"level":1}],"edges":[]}})",
        R"({"questions":[{"q":"q","o":["a",2],"a":0}]})",
        R"({"questions":[{"q":"q","o":["a"],"a":"0"}]})",
        R"({"cards":[{"f":"a"}]})",
        R"({"score":{"c":1}})",
        R"({"sections":{}})",
    };
    for (const char* json : cases)
        EXPECT_THROW(decode(json), StudyFormatError) << json;
}

TEST(StudyMaterialCodec, DateKeysRollOverAndSummaryOptionsRoundTrip)
{
    // Three plain digit groups are needed, padded or not, and the calendar then absorbs overflow:
    // month 0 of 2024 is December 2023, so "2024-00-10" gives 2023-12-10. A sign, a leading space,
    // or a missing or extra group gives no date, and so does a value that isn't text, even
    // 20240305.
    const struct {
        Json value;
        std::optional<QDate> date;
    } dates[] = {
        {"2024-02-29", QDate(2024, 2, 29)}, {"2023-02-29", QDate(2023, 3, 1)}, {"2024-00-10", QDate(2023, 12, 10)},
        {"2024-3-5", QDate(2024, 3, 5)},    {"2024-03", std::nullopt},         {"2024-03-05-1", std::nullopt},
        {"-2024-03-05", std::nullopt},      {"2024-+3-05", std::nullopt},      {" 2024-03-05", std::nullopt},
        {20240305, std::nullopt},           {nullptr, std::nullopt},
    };
    for (const auto& c : dates)
        EXPECT_EQ(parseDateKey(c.value), c.date) << c.value.dump();

    EXPECT_EQ(encodeSummaryOptions({20, 60}).dump(), R"({"length":20,"depth":60})");
    EXPECT_EQ(summaryOptionsFromJson(encodeSummaryOptions({20, 60})), (SummaryOptions{20, 60}));
}

// Fills the fields that the tests don't vary with fixed values, leaving the id, kind and two JSON
// columns to the caller.
StudyDocRow row(const char* id, const char* kind, const char* sources, const char* content)
{
    StudyDocRow r;
    r.id = id;
    r.title = "T";
    r.kind = kind;
    r.engine = "cloud";
    r.sources = sources;
    r.content = content;
    r.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4));
    return r;
}

class CollectingReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels.append(label.value_or("error"));
    }
    // Mutable because reportError is const in the interface and still has to record the label.
    mutable QStringList labels;
};

TEST(StudyDocRows, ReadEachRowAndSkipOnlyTheBrokenOnes)
{
    const StudyDoc doc =
        studyDocFromRow(row("a", "quiz", R"([{"id":"r1","kind":"transcript"},{"id":"p","kind":"pdf","title":"P"}])",
                            R"({"v":1,"keywords":[],"sections":[]})"));
    EXPECT_EQ(doc.kind, AiOutputKind::quiz);
    EXPECT_EQ(doc.engine, GenerationEngine::cloud);
    EXPECT_EQ(doc.sources, (QList<StudySource>{{"r1", AiSourceKind::transcript, ""}, {"p", AiSourceKind::pdf, "P"}}));
    EXPECT_EQ(doc.createdAt, QDateTime(QDate(2025, 1, 2), QTime(3, 4)));
    // The transcript was stored without a title. It reads as an empty title and is then written
    // out explicitly, so the text can differ from the stored column while meaning the same.
    EXPECT_EQ(encodeStudySourcesText(doc.sources),
              R"([{"id":"r1","kind":"transcript","title":""},{"id":"p","kind":"pdf","title":"P"}])");

    // A typed notebook keeps its mark (a job run again after a restart stays on the device);
    // older rows without it read as drawn notes.
    const StudyDoc typed =
        studyDocFromRow(row("t", "summary", R"([{"id":"n","kind":"note","typed":true},{"id":"m","kind":"note"}])",
                            R"({"v":1,"keywords":[],"sections":[]})"));
    ASSERT_EQ(typed.sources.size(), 2);
    EXPECT_TRUE(typed.sources[0].typed);
    EXPECT_FALSE(typed.sources[1].typed);
    EXPECT_EQ(encodeStudySourcesText(typed.sources),
              R"([{"id":"n","kind":"note","title":"","typed":true},{"id":"m","kind":"note","title":""}])");

    // The four broken rows fail at different stages: an unknown document kind, an unknown source
    // kind, sources that aren't an array, and content that isn't an object. They sit between two
    // good rows, so stopping at the first failure would lose "good2".
    const QList<StudyDocRow> rows{
        row("good1", "summary", "[]", "{}"),
        row("badKind", "essay", "[]", "{}"),
        row("badSource", "summary", R"([{"id":"v","kind":"video"}])", "{}"),
        row("badSources", "summary", R"({"id":"v"})", "{}"),
        row("badContent", "summary", "[]", "[]"),
        row("good2", "outline", "[]", "{}"),
    };
    CollectingReporter reporter;
    QStringList ids;
    for (const StudyDoc& read : readStudyDocRows(rows, reporter))
        ids.append(read.id);
    EXPECT_EQ(ids, (QStringList{"good1", "good2"}));
    // One report per broken row, all under the same label; a fifth would mean that a good row was
    // reported too.
    EXPECT_EQ(reporter.labels, QStringList(4, "study_docs"));
}

} // namespace
