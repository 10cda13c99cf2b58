/*
 * Follows a generation request from source text to parsed result. Source pieces are packed into a
 * bundle of numbered passages, a prompt is built around that bundle, and a JSON reply is parsed
 * against the same prompt, so passage numbers in the reply lead back to a source, time or page.
 * The tests fix the limits on the way in, such as text budget, image count and avoid list, and the
 * cleaning on the way out. Most reply tests share one small set of sources, whose passage numbers
 * their expected values depend on.
 */
#include "app/ai/source_bundle.h"
#include "app/ai/study_prompt.h"
#include "app/ai/study_reply.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace brivane;
using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

SourceTextPiece textPiece(QString text, std::optional<milliseconds> at = {}, std::optional<int> page = {})
{
    return {std::move(text), at, page, std::nullopt, {}};
}

// The page number is part of the bytes, so the encoded data shows which page an image came from.
// They need not be a real picture, as the tests only look at the encoded form.
SourceTextPiece imagePiece(int page)
{
    return {{}, std::nullopt, page, QByteArray("jpeg") + QByteArray::number(page), QStringLiteral("image/jpeg")};
}

// Image parts carry no "text" key and are skipped, so headers and passage lines split by images
// can be searched as one string.
QString allText(const AiSourceBundle& bundle)
{
    QString text;
    for (const Json& part : bundle.parts)
        if (part.contains("text"))
            text += QString::fromStdString(part["text"].get<std::string>());
    return text;
}

TEST(SourceBundle, WritesSourcesAsNumberedPassages)
{
    // Blank pieces take no passage number, so "b" becomes [1] directly after [0]. The source with
    // nothing but whitespace gets no header, yet it still uses up its number, which is why "Doc"
    // is SOURCE 3. Double quotes in a title become single ones because the header puts the title
    // in double quotes. 3725 seconds is 1:02:05, and the hour is left out for 65 seconds.
    const AiSourceBundle bundle = buildAiSourceBundle({
        {"Lecture \"one\"",
         {textPiece("  hello   world ", seconds(3725)), textPiece("  "), textPiece("b", seconds(65))}},
        {"Empty", {textPiece(" \n ")}},
        {"Doc", {textPiece("page four", std::nullopt, 4)}},
    });
    EXPECT_EQ(allText(bundle).toStdString(),
              "=== SOURCE 1: \"Lecture 'one'\" (lecture transcript, with time) ===\n"
              "[0] (1:02:05) hello world\n"
              "[1] (01:05) b\n"
              "=== END OF SOURCE 1 ===\n\n"
              "=== SOURCE 3: \"Doc\" (PDF document, one passage per page) ===\n"
              "[2] (p. 4) page four\n"
              "=== END OF SOURCE 3 ===\n\n");
    ASSERT_EQ(bundle.passages.size(), 3);
    // The stored source is a zero-based index into the given list, skipped sources included, so it
    // is one less than the number in the header.
    EXPECT_EQ(bundle.passages[2].source, 2);
    EXPECT_EQ(bundle.wordEstimate, 2 + 1 + 2);
    EXPECT_EQ(bundle.parts.size(), 1u);
}

TEST(SourceBundle, EdgesOfTheBudgetAndTheImageLimit)
{
    const QString huge(500000, QLatin1Char('x'));
    const AiSourceBundle whole = buildAiSourceBundle({{"Big", {textPiece(huge), textPiece("next")}}});
    ASSERT_EQ(whole.passages.size(), 1) << "the first passage is taken whole, the next one dropped";
    EXPECT_EQ(whole.passages[0].text.size(), 500000);

    // Two sources share the budget: 200000 each.
    const AiSourceBundle shared =
        buildAiSourceBundle({{"A", {textPiece(QString(150000, 'a')), textPiece(QString(50000, 'b')), textPiece("c")}},
                             {"B", {textPiece("d")}}});
    // 150000 + 50000 characters fill the share of "A" exactly, which still fits, so "c" is
    // dropped. "B" has its own share and keeps "d", making three passages.
    EXPECT_EQ(shared.passages.size(), 3);

    QList<SourceTextPiece> pages;
    for (int page = 1; page <= 10; ++page)
        pages.append(imagePiece(page));
    const AiSourceBundle images =
        buildAiSourceBundle({{"Notes", pages}, {"More", {imagePiece(1)}}, {"Text", {textPiece("t")}}});
    // Ten pages from the first notebook meet a limit of eight images for the whole bundle. The
    // text source after them is still taken, giving 8 + 1 = 9 passages, and each image counts as
    // 250 words: 8 * 250 + 1 = 2001.
    EXPECT_EQ(images.imageCount, 8);
    EXPECT_EQ(images.passages.size(), 9);
    EXPECT_EQ(images.wordEstimate, 8 * 250 + 1);
    int inline_ = 0;
    for (const Json& part : images.parts)
        inline_ += part.contains("inlineData") ? 1 : 0;
    EXPECT_EQ(inline_, 8);
    // Part 0 is the text with the header and the line for page 1, so the image follows the line
    // that announces it. The data is base64 of "jpeg1".
    EXPECT_EQ(images.parts[1].dump(), R"({"inlineData":{"mimeType":"image/jpeg","data":"anBlZzE="}})");
    EXPECT_TRUE(
        allText(images).contains("=== SOURCE 1: \"Notes\" (handwritten notes and photos, one image per page) ===\n"
                                 "[0] (p. 1) (image below)\n"));
    EXPECT_FALSE(allText(images).contains("SOURCE 2:")) << "the second notebook stops at its first image";
    EXPECT_TRUE(allText(images).contains("=== SOURCE 3: \"Text\""));
}

TEST(SourceBundle, ResolvesPassageNumbers)
{
    QList<SourceTextPiece> pieces;
    for (int i = 0; i < 5; ++i)
        pieces.append(textPiece(QStringLiteral("p%1").arg(i), seconds(i)));
    const AiSourceBundle bundle = buildAiSourceBundle({{"S", pieces}});
    // 2.0 counts as passage 2 because it is a whole number, whereas 7.5, -1, the text "2" and the
    // out-of-range 99 are ignored. That leaves 3, 3, 1, 2: resolving removes the repeat and keeps
    // the order of first mention, while passagesForRefs returns all four.
    const Json refs = Json::parse(R"([3, 3, 1, 2.0, 7.5, -1, "2", 99])");
    QStringList texts;
    for (const SourceRef& ref : resolvePassageRefs(bundle, refs))
        texts.append(ref.t);
    EXPECT_EQ(texts, (QStringList{"p3", "p1", "p2"}));
    EXPECT_EQ(passagesForRefs(bundle, refs).size(), 4) << "repeats kept";
    EXPECT_TRUE(resolvePassageRefs(bundle, Json("1")).isEmpty());

    // Quotes are limited to 220 UTF-16 units before the ellipsis. A cut prefers a space, but one
    // at position 50 would throw away too much, so the text is cut mid-word; the space at 150 is
    // late enough. In the last case the emoji takes units 219 and 220, so cutting at 220 would
    // split the pair and the cut moves back to 219.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cuts[] = {
        {"early space: cut at 220", QString(50, 'a') + ' ' + QString(249, 'b'),
         (QString(50, 'a') + ' ' + QString(249, 'b')).left(220) + QChar(0x2026)},
        {"late space: cut there", QString(150, 'a') + ' ' + QString(149, 'b'), QString(150, 'a') + QChar(0x2026)},
        {"220 exactly stays", QString(220, 'a'), QString(220, 'a')},
        {"no half surrogate", QString(219, 'a') + QStringLiteral("\U0001F600") + QString(20, 'b'),
         QString(219, 'a') + QChar(0x2026)},
    };
    for (const auto& c : cuts) {
        const AiSourceBundle one = buildAiSourceBundle({{"S", {textPiece(c.text)}}});
        EXPECT_EQ(resolvePassageRefs(one, Json::array({0})).front().t, c.expected) << c.name;
    }
}

// The tests below rely on this numbering: passages 0 to 3 are from "Bio" at 0, 10, 20 and 30
// seconds, and passage 4 is page 2 of "Doc", source index 1. Changing the pieces here changes the
// expected references there. The fixed seed makes runs repeatable.
StudyPrompt promptFor(AiOutputKind kind, QStringList avoid = {}, unsigned seed = 7)
{
    QList<SourceTextPiece> pieces;
    for (int i = 0; i < 4; ++i)
        pieces.append(textPiece(QStringLiteral("passage %1").arg(i), seconds(10 * i)));
    return buildStudyPrompt(kind, {{"Bio", pieces}, {"Doc", {textPiece("pdf text", std::nullopt, 2)}}}, avoid, {},
                            std::make_shared<std::mt19937>(seed));
}

// Turns the outcome into text so that one table can hold all expected messages. An exception of
// another type isn't caught and fails the test by itself.
std::string failureOf(const StudyPrompt& prompt, const std::string& reply)
{
    try {
        parseStudyReply(prompt, QString::fromStdString(reply));
    } catch (const ReplyFormatError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(StudyReply, RefusesRepliesWithNothingUsable)
{
    // One message can stand for several causes: a summary without sentences ends like an outline
    // with blank points. Text before the JSON is not stripped, and a "center" given as plain text
    // counts as missing because an object with a label is expected. The last case nests arrays
    // 100000 deep; it must come back as an ordinary "no object" failure instead of exhausting the
    // stack.
    const struct {
        AiOutputKind kind;
        std::string reply;
        const char* failure;
    } cases[] = {
        {AiOutputKind::summary, R"(Here: {"paragraphs":[]})", "Risposta non in JSON"},
        {AiOutputKind::summary, R"([{"paragraphs":[]}])", "Risposta senza oggetto"},
        {AiOutputKind::flashcards, R"({"cards":[{"front":" ","back":"b"},{"front":"a"}]})", "Nessuna flashcard"},
        {AiOutputKind::quiz, R"({"questions":[{"question":"q","options":["a","b","c"],"answer":1.0}]})",
         "Nessuna domanda"},
        {AiOutputKind::conceptMap, R"({"center":"Cell","topics":[{"label":"x"}]})", "Mappa senza centro"},
        {AiOutputKind::conceptMap, R"({"center":{"label":"Cell"},"topics":[{"label":"  "}]})", "Mappa senza argomenti"},
        {AiOutputKind::outline, R"({"sections":[{"title":"t","points":[{"text":" "}]}]})", "Nessuna sezione"},
        {AiOutputKind::summary, R"({"paragraphs":[{"sentences":[]}]})", "Nessuna sezione"},
        {AiOutputKind::summary, std::string(100000, '[').append(100000, ']'), "Risposta senza oggetto"},
    };
    // The reply is shortened because the nested case alone would print 200000 characters.
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(promptFor(c.kind), c.reply), c.failure) << c.reply.substr(0, 80);
}

TEST(StudyReply, KeywordsAndFlashcardsAreCleanedCappedAndUnique)
{
    Json keywords = Json::array({"Cell", "cell ", " ", 5});
    for (int i = 0; i < 15; ++i)
        keywords.push_back("k" + std::to_string(i));
    // "cell " repeats "Cell" once trimmed and compared without case, and the blank and the number
    // are dropped. That leaves 1 + 15 = 16 keywords, cut to 12, with "k0" directly after "Cell".
    EXPECT_EQ(parseKeywords(keywords).size(), 12);
    EXPECT_EQ(parseKeywords(keywords).first(), "Cell");
    EXPECT_EQ(parseKeywords(keywords)[1], "k0");

    Json cards = Json::array({Json{{"front", "Mitosis"}, {"back", "split"}, {"refs", {9, 1}}},
                              Json{{"front", "mitosis"}, {"back", "again"}}});
    for (int i = 0; i < 45; ++i)
        cards.push_back(Json{{"front", "f" + std::to_string(i)}, {"back", "b"}});
    const StudyPrompt prompt = promptFor(AiOutputKind::flashcards);
    const QList<Flashcard> parsed = parseFlashcards(prompt, cards);
    // The second card has the same front apart from case, so the first one wins and keeps its back
    // "split". The remaining 1 + 45 = 46 cards are cut to 40.
    EXPECT_EQ(parsed.size(), 40);
    EXPECT_EQ(parsed[0].b, "split");
    // Reference 9 doesn't exist among the five passages, so the card takes the next usable one,
    // passage 1 at 10 seconds.
    EXPECT_EQ(parsed[0].w, (SourceRef{"passage 1", 0, seconds(10), std::nullopt}));
    EXPECT_EQ(parsed[1].f, "f0");
}

// Reference 4 is the PDF passage of promptFor, and the spaces around the explanation are there to
// be trimmed.
Json question(const std::string& text, Json options, Json answer = 0)
{
    return Json{{"question", text}, {"options", options}, {"answer", answer}, {"explanation", " why  "}, {"refs", {4}}};
}

TEST(StudyReply, QuizQuestionsAreCheckedShuffledAndKeptNew)
{
    const Json abcd = Json::array({"A", "B", "C", "D"});
    // All entries go into one reply, so order matters: "Q1!" is rejected because "q1" was accepted
    // earlier and the two match once case and punctuation are ignored. The other rejected entries
    // use their own question text, so it is their options or answer that rules them out. An answer
    // of 1.0 is refused here, although 2.0 is accepted as a passage reference.
    const struct {
        const char* name;
        Json entry;
        bool kept;
    } checks[] = {
        {"four options", question("q1", abcd, 2), true},
        {"three options", question("q2", Json::array({"A", "B", "C"}), 0), true},
        {"six options", question("q3", Json::array({"A", "B", "C", "D", "E", "F"}), 0), false},
        {"equal ignoring case", question("q4", Json::array({"A", "a", "B", "C"}), 0), false},
        {"empty option", question("q5", Json::array({"A", " ", "B"}), 0), false},
        {"option not text", question("q6", Json::array({"A", 3, "B"}), 0), false},
        {"answer 1.0", question("q7", abcd, 1.0), false},
        {"answer as text", question("q8", abcd, "1"), false},
        {"answer out of range", question("q9", abcd, 4), false},
        {"negative answer", question("q10", abcd, -1), false},
        {"same question again", question("Q1!", abcd, 0), false},
        {"empty question", question(" ", abcd, 0), false},
    };
    Json list = Json::array();
    for (const auto& c : checks)
        list.push_back(c.entry);
    const QList<QuizQuestion> parsed = parseQuizQuestions(promptFor(AiOutputKind::quiz), list);
    QStringList kept;
    for (const QuizQuestion& q : parsed)
        kept.append(q.q);
    // Built from the table itself, so a new row needs just its "kept" flag, and the check covers
    // the order as well.
    QStringList expected;
    for (const auto& c : checks)
        if (c.kept)
            expected.append(QString::fromStdString(c.entry["question"].get<std::string>()));
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(parsed[0].e, "why");
    EXPECT_EQ(parsed[0].w->t, "pdf text");
    EXPECT_EQ(parsed[0].w->s, 1);

    // Whatever the seed, the option at the new answer is the one that was correct.
    for (unsigned seed = 0; seed < 20; ++seed) {
        const QList<QuizQuestion> shuffled =
            parseQuizQuestions(promptFor(AiOutputKind::quiz, {}, seed), Json::array({question("q", abcd, 2)}));
        // The correct answer was index 2, "C". Shuffling moves the options, so the answer index
        // has to move with them; the set comparison below catches an option that is lost or
        // doubled.
        EXPECT_EQ(shuffled[0].o[shuffled[0].a], "C") << seed;
        EXPECT_EQ(QSet<QString>(shuffled[0].o.begin(), shuffled[0].o.end()), (QSet<QString>{"A", "B", "C", "D"}));
    }
}

TEST(StudyReply, EarlierQuestionsFillInOnlyWhenFewAreNew)
{
    const Json abc = Json::array({"A", "B", "C"});
    Json repeatsOnly = Json::array();
    for (int i = 0; i < 5; ++i)
        repeatsOnly.push_back(question("Old question " + std::to_string(i) + "?", abc));
    // These differ from the reply's questions in case, hyphens and the question mark, and must
    // still count as the same.
    const QStringList avoid{"old QUESTION 0", "old question 1", "Old-question 2", "old question 3", "old question 4"};
    QStringList texts;
    for (const QuizQuestion& q : parseQuizQuestions(promptFor(AiOutputKind::quiz, avoid), repeatsOnly))
        texts.append(q.q);
    // Of five repeated questions three come back, so a reply with nothing new still gives a short
    // quiz instead of a failure.
    EXPECT_EQ(texts, (QStringList{"Old question 0?", "Old question 1?", "Old question 2?"}));

    Json mixed = repeatsOnly;
    mixed.push_back(question("New one", abc));
    mixed.push_back(question("New two", abc));
    texts.clear();
    for (const QuizQuestion& q : parseQuizQuestions(promptFor(AiOutputKind::quiz, avoid), mixed))
        texts.append(q.q);
    // The new questions stand last in the reply but come first in the result, followed by three
    // earlier ones as before.
    EXPECT_EQ(texts, (QStringList{"New one", "New two", "Old question 0?", "Old question 1?", "Old question 2?"}));

    Json many = Json::array();
    for (int i = 0; i < 25; ++i)
        many.push_back(question("n" + std::to_string(i), abc));
    EXPECT_EQ(parseQuizQuestions(promptFor(AiOutputKind::quiz), many).size(), 20);
}

TEST(StudyReply, ConceptMapsKeepTheirLimitsAndCrossLinks)
{
    Json topics = Json::array();
    for (int t = 0; t < 8; ++t) {
        Json details = Json::array();
        // Topic 0 gets six details to go over the limit of four, and there are eight topics for a
        // limit of six. The later topics have one detail, which keeps the node numbers easy to
        // follow.
        for (int d = 0; d < (t == 0 ? 6 : 1); ++d)
            details.push_back(Json{{"label", "d" + std::to_string(t) + std::to_string(d)}, {"refs", {0}}});
        topics.push_back(Json{
            {"label", t == 1 ? "mitosis" : "t" + std::to_string(t)}, {"refs", {0, 1, 2, 3}}, {"details", details}});
    }
    const Json reply{{"center", Json{{"label", "Cell"}}},
                     {"topics", topics},
                     {"links",
                      Json::array({Json{{"from", "Mitosis "}, {"to", "t2"}}, Json{{"from", "t2"}, {"to", "t2"}},
                                   Json{{"from", "t0"}, {"to", "Cell"}}, Json{{"from", "d00"}, {"to", "d10"}},
                                   Json{{"from", "nobody"}, {"to", "t3"}}, Json{{"from", "t3"}, {"to", "t4"}},
                                   Json{{"from", "t4"}, {"to", "t5"}}, Json{{"from", "t5"}, {"to", "d00"}}})}};
    const ConceptMap map = parseConceptMap(promptFor(AiOutputKind::conceptMap), reply);
    // The centre, six topics, four details of "t0" and one detail for each of the other five
    // topics: 16 nodes. Numbers are given topic by topic with the details directly after their
    // topic, so "t0" is n1, its details are n2 to n5, and "mitosis" is n6.
    EXPECT_EQ(map.nodes.size(), 1 + 6 + 4 + 5);
    EXPECT_EQ(map.nodes[0].id, "n0");
    EXPECT_EQ(map.nodes[1].label, "t0");
    EXPECT_EQ(map.nodes[2].id, "n2");
    EXPECT_EQ(map.nodes[2].level, 2);
    EXPECT_EQ(map.nodes[6].label, "mitosis");
    EXPECT_EQ(map.nodes[1].refs.size(), 3);
    QStringList cross;
    for (const ConceptEdge& edge : map.edges)
        if (edge.cross)
            cross.append(edge.from + ">" + edge.to);
    // Labels are matched without regard to case or outer spaces, so "Mitosis " finds n6. The link
    // from "t2" to itself, the one between "t0" and the centre, which the tree already joins, and
    // the one from an unknown label are dropped. Four usable links remain before "t5" to "d00",
    // which is left out as the fifth.
    EXPECT_EQ(cross, (QStringList{"n6>n8", "n2>n7", "n10>n12", "n12>n14"}));
    EXPECT_EQ(labelToNodeId(map.nodes, Json("")), std::nullopt);
}

TEST(StudyReply, LaysTheMapOutAroundTheCentre)
{
    const ConceptMapLayout layout = layoutConceptMap({1, 3, 0, 2});
    // Topics lie on a circle of radius 300, starting straight up, which is negative y. With four
    // topics the next one is a quarter turn on, at (300, 0). Details use radius 560.
    EXPECT_NEAR(layout.topics[0].x(), 0, 1e-9);
    EXPECT_NEAR(layout.topics[0].y(), -300, 1e-9);
    EXPECT_NEAR(layout.topics[1].x(), 300, 1e-9);
    EXPECT_NEAR(layout.details[0][0].y(), -560, 1e-9) << "one detail on the topic's own direction";
    const double spread = 1.2; // min(0.8 * pi/2, 1.2)
    // Topic 1 points along angle 0, so its three details fan out evenly around it, with the outer
    // two at -0.6 and 0.6. The limit of 1.2 applies because 0.8 * pi/2 is about 1.257.
    EXPECT_NEAR(std::atan2(layout.details[1][0].y(), layout.details[1][0].x()), -spread / 2, 1e-9);
    EXPECT_NEAR(std::atan2(layout.details[1][2].y(), layout.details[1][2].x()), spread / 2, 1e-9);
    EXPECT_TRUE(layout.details[2].isEmpty());
    const ConceptMapLayout two = layoutConceptMap({2, 2});
    // Two topics have half a turn each, and 0.8 * pi is well above 1.2, so the same limit holds.
    // The second of two details then sits 0.6 past the topic's upward direction.
    const double narrow = std::min(0.8 * std::numbers::pi, 1.2);
    EXPECT_NEAR(std::hypot(two.details[0][1].x(), two.details[0][1].y()), 560, 1e-9);
    EXPECT_NEAR(std::atan2(two.details[0][1].y(), two.details[0][1].x()), -std::numbers::pi / 2 + narrow / 2, 1e-9);
    EXPECT_TRUE(layoutConceptMap({}).topics.isEmpty());
}

TEST(StudyReply, SummariesAndOutlinesBecomeSections)
{
    const StudyPrompt prompt = promptFor(AiOutputKind::summary);
    const Json summary{
        {"paragraphs",
         Json::array({
             Json{{"sentences", Json::array({Json{{"text", "one"}, {"refs", {4}}}})}},
             Json{{"sentences", Json::array({Json{{"text", "two"}}, Json{{"text", "three"}, {"refs", {2}}}})}},
             Json{{"title", "ignored"}, {"sentences", Json::array({Json{{"text", "four"}}})}},
         })}};
    const StudyMaterial material = parseStudyReply(prompt, QString::fromStdString(summary.dump()));
    ASSERT_EQ(material.sections.size(), 3);
    EXPECT_EQ(material.sections[0].s, 1);
    EXPECT_EQ(material.sections[0].p, 2);
    // A sentence without references still becomes a point, with source 0 and no time or page. Its
    // section takes the time from the next sentence instead: "three" refers to passage 2, at 20
    // seconds.
    EXPECT_EQ(material.sections[1].points[0], (SourceRef{"two", 0, std::nullopt, std::nullopt}));
    EXPECT_EQ(material.sections[1].at, seconds(20));
    EXPECT_EQ(material.sections[2].title, std::nullopt);
    EXPECT_TRUE(material.cards.isEmpty());

    const Json outline{
        {"keywords", {"k"}},
        {"sections",
         Json::array({Json{{"title", " "}, {"points", Json::array({Json{{"text", "a"}, {"refs", {0, 4}}}})}},
                      Json{{"title", "All empty"}, {"points", Json::array({Json{{"text", ""}}})}},
                      Json{{"title", " Mixed "},
                           {"points",
                            Json::array({Json{{"text", "b"}, {"refs", {0}}}, Json{{"text", "c"}, {"refs", {4}}}})}}})}};
    const StudyMaterial parsed =
        parseStudyReply(promptFor(AiOutputKind::outline), QString::fromStdString(outline.dump()));
    // The section whose points are all blank disappears even though it has a title, while a blank
    // title alone just leaves the section untitled.
    ASSERT_EQ(parsed.sections.size(), 2);
    EXPECT_EQ(parsed.sections[0].title, std::nullopt);
    EXPECT_EQ(parsed.sections[0].s, 0);
    EXPECT_EQ(parsed.sections[1].title, "Mixed");
    // The points come from sources 0 and 1, so the section names neither. In the first section a
    // single point refers to both passages, and its first reference decides, giving source 0.
    EXPECT_EQ(parsed.sections[1].s, std::nullopt);
    EXPECT_EQ(parsed.keywords, QStringList{"k"});
}

TEST(StudyPromptText, SummarySizingAndQuizAvoidList)
{
    // The word goal has a floor and a ceiling: 10% of 200 is 20 but is raised to 60, and 50% of
    // 20000 is 10000 but is cut to 4000. A length of 80 is first lowered to 50, so 2000 words give
    // 1000. The paragraph counts fit roughly 120 words each: 4000 / 120 is about 33 and 1000 / 120
    // about 8.
    const struct {
        SummaryOptions options;
        qint64 words;
        const char* expected;
    } cases[] = {
        {{10, 50},
         200,
         "about 60 words long in total (about 10% of the sources), as ONE continuous text like a page of "
         "a good textbook: flowing prose in about 1 paragraphs"},
        {{50, 100},
         20000,
         "about 4000 words long in total (about 50% of the sources), as ONE continuous text like a "
         "page of a good textbook: flowing prose in about 33 paragraphs"},
        {{80, 0},
         2000,
         "about 1000 words long in total (about 50% of the sources), as ONE continuous text like a page "
         "of a good textbook: flowing prose in about 8 paragraphs"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(summaryInstruction(c.options, c.words).contains(QLatin1String(c.expected)))
            << summaryInstruction(c.options, c.words).toStdString();
    EXPECT_TRUE(
        summaryInstruction({10, 50}, 200)
            .endsWith(QStringLiteral(
                "Depth: 50% \u2014 explain the main ideas with the most important definitions. \"keywords\": the "
                "5-12 key concepts.")));
    // 25 still belongs to the lowest depth wording and 76 already to the highest, with 50 in the
    // middle one above.
    EXPECT_TRUE(summaryInstruction({10, 25}, 200).contains(QStringLiteral("25% \u2014 keep only the essential")));
    EXPECT_TRUE(summaryInstruction({10, 76}, 200).contains(QStringLiteral("76% \u2014 go into full depth")));

    const StudyPrompt plain = promptFor(AiOutputKind::quiz);
    // With no earlier questions there is one part besides the bundle, so no empty avoid text is
    // sent.
    EXPECT_EQ(studyPromptParts(plain).size(), 1 + plain.bundle.parts.size());
    QStringList avoid;
    // Seventy entries exceed the limit of 60, and the first, at 250 characters, exceeds the 200
    // allowed per entry. The letters repeat after 26, so the count of 60 also shows that equal
    // entries are not merged.
    for (int i = 0; i < 70; ++i)
        avoid.append(QString(i == 0 ? 250 : 5, QLatin1Char('a' + i % 26)));
    const StudyPrompt withAvoid = promptFor(AiOutputKind::quiz, avoid);
    EXPECT_EQ(withAvoid.avoid.size(), 60);
    EXPECT_EQ(withAvoid.avoid[0].size(), 200);
    const Json parts = studyPromptParts(withAvoid);
    const std::string avoidPart = parts[1]["text"];
    // Searching backwards from position 0 can match just at the start, so this is a prefix check.
    // The first entry must appear in its shortened form of 200 letters.
    EXPECT_EQ(avoidPart.rfind("Earlier quizzes on these sources already asked these questions. Write NEW questions "
                              "about other facts, or about the same ideas from a clearly different angle; never "
                              "repeat or rephrase them:\n- " +
                                  std::string(200, 'a') + "\n- bbbbb\n",
                              0),
              0u);
    EXPECT_TRUE(avoidPart.ends_with("\n\n"));
    // The same list is passed for flashcards and adds no part, because the avoid text belongs to
    // quizzes.
    EXPECT_EQ(studyPromptParts(promptFor(AiOutputKind::flashcards, avoid)).size(), 1 + plain.bundle.parts.size());
}

} // namespace
