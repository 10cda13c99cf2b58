// The oral examiner: the conversation rebuilt from the turns, the reading of the examiner's
// replies with their verdicts and report, the score, and the prepared material kept per setup.

#include "app/ai/ai_providers.h"
#include "app/ai/oral_examiner.h"
#include "app/ai/tests/server_fixture.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The tests compare whole messages with this text, so a change of one word in the instruction has
// to be made here as well.
const QString kFinishLine = QStringLiteral("FINISH: this was the last answer. Correct it and write the report.");

// The refs are passage numbers counted from 1, as the model writes them.
Json asks(const char* feedback, const char* verdict, const char* question, Json refs = Json::array())
{
    return Json{{"feedback", feedback}, {"verdict", verdict}, {"question", question}, {"refs", std::move(refs)}};
}

// A closing reply has an empty question and carries the report in its place.
Json finalReply(const char* feedback, const char* verdict, Json report)
{
    Json reply = asks(feedback, verdict, "");
    reply["report"] = std::move(report);
    return reply;
}

// The score is a Json value so that a test can also send a fraction or a text where a whole number
// belongs.
Json report(Json score, const char* summary)
{
    return Json{{"score", std::move(score)},
                {"summary", summary},
                {"strengths", Json::array({"Clear on mitosis"})},
                {"review", Json::array({"Meiosis"})}};
}

// A file that cannot be opened gives empty bytes. Json::parse throws on these, so a missing
// recording fails the test and cannot pass unnoticed.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(BRIVANE_AI_GOLDEN_DIR "/%1.json").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Plays the model's side of an exam. The fake server hands out the prepared replies one for each
// request and keeps what was sent, and the loader counts how often sources are read. A test sets
// the replies, takes turns and then looks at the requests by number, counted from zero.
class OralExaminerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is read when a request arrives, so a test can fill or replace it at any time
        // after the setup. Once it is used up, the server answers with an empty object.
        server.handler = [this](const HttpRequest&) {
            const Json next = replies.isEmpty() ? Json::object() : replies.takeFirst();
            return answer(next);
        };
        // One examiner serves the whole test, so the material it keeps lasts from turn to turn.
        // Each test gets a new one and starts with nothing loaded.
        examiner = std::make_shared<AiOralExaminer>(loader.loader(),
                                                    generationServiceFor(server.origin(QStringLiteral("127.0.0.1"))));
    }
    Json sentBody(qsizetype request) const { return Json::parse(server.requests.at(request).body.toStdString()); }
    Json sentContents(qsizetype request) const { return sentBody(request)["request"]["contents"]; }
    QString lastUserText(qsizetype request) const
    {
        // The newest message is the last entry, and its last part is the instruction text; in the
        // first call the sources stand in the parts before it.
        return QString::fromStdString(sentContents(request).back()["parts"].back()["text"].get<std::string>());
    }
    OralExaminerReply turn(const QList<OralTurn>& turns, bool finish = false)
    {
        // await returns the reply or throws the error of the call, which is what the failure tests
        // catch.
        return await(examiner->nextExaminerTurn(finish, turns, settings, lecture));
    }
    // Plays an exam: one reply per turn, then the student's answers in order.
    QList<OralTurn> play(const QStringList& answers, QList<Json> script)
    {
        // The script needs one reply more than there are answers, because the first question comes
        // before any answer: three answers take four replies.
        replies = std::move(script);
        QList<OralTurn> turns;
        OralExaminerReply asked = turn(turns);
        for (const QString& given : answers) {
            // Each turn pairs the question with the answer given to it. The whole list is passed
            // again every time, so it is the caller who holds the history of the exam.
            turns.append(OralTurn{false, asked, given});
            asked = turn(turns);
        }
        // The newest reply is in no turn yet. It is either the closing report or an open question,
        // which some tests go on to stop or skip.
        last = asked;
        return turns;
    }

    FakeHttpServer server;
    QList<Json> replies;
    CountingLoader loader;
    std::shared_ptr<AiOralExaminer> examiner;
    // Not const, unlike the lecture: tests change the settings before or between turns to get
    // another setup.
    OralExamSettings settings{OralExamStyle::sources, 3, QStringLiteral("it")};
    const QList<StudySource> lecture{{"rec-1", AiSourceKind::transcript, "Biology"}};
    OralExaminerReply last;
};

} // namespace

TEST_F(OralExaminerTest, AThreeQuestionExamGoesAsRecorded)
{
    // The third answer is only blanks and goes out as an answer the student does not know. It is
    // also the last of the three, so the request for the report follows by itself.
    play({QStringLiteral("Mitosis splits a cell."), QStringLiteral("Two copies, I think."), QStringLiteral("   ")},
         {asks("", "none", "How do cells divide?"),
          asks("Right.", "good", "What does each daughter cell get?", Json::array({1})),
          asks("Partly.", "partial", "Why does that matter?", Json::array({2, 1})),
          finalReply("Explained.", "wrong", report(9, "You know the basics."))});
    // Has to hold before the requests are read by number below.
    ASSERT_EQ(server.requests.size(), 4);

    // The first call is the sources and settings alone.
    const Json first = sentContents(0);
    ASSERT_EQ(first.size(), 1u);
    // The sources come first and the settings with the first instruction after them, in a single
    // message.
    EXPECT_EQ(first[0]["parts"].front()["text"], "SOURCES:\n\n");
    EXPECT_TRUE(lastUserText(0).endsWith(QStringLiteral("\nAsk question 1 of 3.")));
    EXPECT_TRUE(lastUserText(0).startsWith(QStringLiteral("\nEXAM SETTINGS: Italian; 3 questions. Ask only about")));
    EXPECT_EQ(lastUserText(1), u"ANSWER: Mitosis splits a cell.\nAsk question 2 of 3.");
    EXPECT_EQ(lastUserText(2),
              u"ANSWER: Two copies, I think.\nAsk question 3 of 3, the last one: correct the answer and write the "
              "question. No report yet: it comes only after the student answers, when the message says FINISH.");
    EXPECT_EQ(lastUserText(3), QStringLiteral("ANSWER: (no answer: the student does not know)\n") + kFinishLine);

    // The last request whole, history included: the earlier instructions read as first sent.
    EXPECT_EQ(sentBody(3), Json::parse(golden("oral_exam_3").toStdString()));

    EXPECT_EQ(last.question, QString());
    EXPECT_EQ(last.verdict, OralVerdict::wrong);
    ASSERT_TRUE(last.report);
    // Good is 1, partial 0.5 and wrong 0, so 1.5 of 3 is half, which makes 5. The "none" of the
    // opening reply is not counted.
    EXPECT_EQ(last.report->score, 5) << "good, partial and wrong count, not the model's 9";
    EXPECT_EQ(last.report->summary, u"You know the basics.");
    EXPECT_EQ(*loader.loads, QStringList{QStringLiteral("rec-1")}) << "the sources load once per exam";
}

TEST_F(OralExaminerTest, AFiveQuestionExamGoesAsRecorded)
{
    settings = OralExamSettings{OralExamStyle::deep, 5, QStringLiteral("en")};
    // Longer than the 4000 characters an answer may have, so the cut is visible in the request.
    const QString longAnswer = QString(5000, QLatin1Char('x'));
    play({QStringLiteral("One."), QStringLiteral("Two."), longAnswer, QStringLiteral("Four."), QStringLiteral("Five.")},
         {asks("", "none", "Q1?"), asks("Good.", "good", "Q2?", Json::array({1})), asks("Good.", "good", "Q3?"),
          asks("Half.", "partial", "Q4?"), asks("No.", "wrong", "Q5?"),
          finalReply("Good.", "good", report(2, "Well done."))});
    // Five answers and the opening question make six requests.
    ASSERT_EQ(server.requests.size(), 6);
    EXPECT_EQ(sentBody(5), Json::parse(golden("oral_exam_5").toStdString()));
    // The last 1000 characters are gone, and the instruction still follows in full, because the
    // cut applies to the answer alone.
    EXPECT_EQ(lastUserText(3),
              QStringLiteral("ANSWER: ") + QString(4000, QLatin1Char('x')) + QStringLiteral("\nAsk question 4 of 5."));
    EXPECT_TRUE(lastUserText(4).startsWith(QStringLiteral("ANSWER: Four.\nAsk question 5 of 5, the last one")));
    ASSERT_TRUE(last.report);
    EXPECT_EQ(last.report->score, 7); // (1 + 1 + 0.5 + 0 + 1) / 5
}

TEST_F(OralExaminerTest, AStoppedTurnEndsTheExamWithoutBeingJudged)
{
    // With five questions two answers are not the end of the exam, so only the stopped turn can
    // bring the closing request.
    settings.questions = 5;
    QList<OralTurn> turns =
        play({QStringLiteral("One."), QStringLiteral("Two.")},
             {asks("", "none", "Q1?"), asks("Yes.", "good", "Q2?"), asks("Half.", "partial", "Q3?")});
    // The text of a stopped turn does not reach the model; the expected message below has no trace
    // of it.
    turns.append(OralTurn{true, last, QStringLiteral("ignored")});
    // The model is made to disobey here: it sends feedback, a verdict and a reference for the
    // stopped question. The examiner has to drop all three itself.
    replies = {finalReply("Should be empty.", "good", report(3, "Two answers given."))};
    replies.front()["refs"] = Json::array({1});
    const OralExaminerReply final = turn(turns);
    EXPECT_EQ(lastUserText(3),
              QStringLiteral("STOPPED: the student ended the exam before answering this question. Do not correct it "
                             "and do not count it in the score: leave \"feedback\" empty and set \"verdict\" to "
                             "\"none\".\n") +
                  kFinishLine);
    EXPECT_EQ(final.feedback, QString());
    EXPECT_EQ(final.verdict, std::nullopt);
    EXPECT_TRUE(final.refs.isEmpty());
    // The report is kept although the rest of the reply is emptied.
    ASSERT_TRUE(final.report);
    EXPECT_EQ(final.report->score, 8) << "good and partial: 7.5, the stopped question not counted";
    EXPECT_EQ(turns.size(), 3) << "the caller's turns stay as they were";
}

TEST_F(OralExaminerTest, FinishingEarlyAsksForTheReportAtOnce)
{
    QList<OralTurn> turns = play({QStringLiteral("One.")}, {asks("", "none", "Q1?"), asks("Yes.", "good", "Q2?")});
    // An empty answer is not a stop: the turn is sent as unanswered and its verdict counts in the
    // score.
    turns.append(OralTurn{false, last, QString()});
    replies = {finalReply("You skipped it.", "skipped", report(4, "Done."))};
    // Only two of three questions have been put, so it is the finish flag that asks for the
    // report.
    const OralExaminerReply final = turn(turns, true);
    EXPECT_EQ(lastUserText(2), QStringLiteral("ANSWER: (no answer: the student does not know)\n") + kFinishLine);
    // Skipped counts like wrong: 1 of 2 points makes 5, and the model's own 4 is not used.
    EXPECT_EQ(final.report->score, 5); // good and skipped
}

TEST_F(OralExaminerTest, AnEmptyQuestionIsRejectedByEveryModel)
{
    // Blanks count as no question, just like an empty text. Each of the two replies is used up by
    // one attempt.
    replies = {asks("", "none", "  "), asks("", "none", "")};
    // A try block and not EXPECT_THROW, because the kind of failure is checked too. Without the
    // ADD_FAILURE the test would pass if nothing were thrown.
    try {
        turn({});
        ADD_FAILURE() << "an empty question was accepted";
    } catch (const CloudAiException& error) {
        EXPECT_EQ(error.failure(), CloudAiFailure::invalidResponse);
    }
    EXPECT_EQ(server.requests.size(), 2) << "the next model is asked after a reply without a question";
    const Json body = sentBody(0);
    EXPECT_EQ(body["purpose"], "oral");
    EXPECT_EQ(body["request"]["generationConfig"]["maxOutputTokens"], 2048);
}

TEST_F(OralExaminerTest, TheMaterialIsRebuiltOnlyForANewSetup)
{
    // Each call below has no turns, so every one of them opens an exam and needs a reply with a
    // question.
    replies = {asks("", "none", "Q?"), asks("", "none", "Q?"), asks("", "none", "Q?")};
    turn({});
    turn({});
    EXPECT_EQ(loader.loads->size(), 1) << "the same setup reuses the loaded sources";
    settings.questions = 5;
    turn({});
    EXPECT_EQ(loader.loads->size(), 2) << "another number of questions is another setup";

    // Sources without a passage fail before any request, and again without loading.
    const QList<StudySource> scan{{"doc-1", AiSourceKind::pdf, "Scan"}};
    // The three requests so far are noted, so the check at the end sees only what the failing
    // attempts add.
    const qsizetype sent = server.requests.size();
    // The second attempt must fail in the same way from what was kept, so a failed setup is
    // remembered like a good one.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(await(examiner->nextExaminerTurn(false, {}, settings, scan)), NoSourceTextException);
    // "rec-1" is there twice for the two setups, but "doc-1" once for two attempts.
    EXPECT_EQ(*loader.loads, (QStringList{"rec-1", "rec-1", "doc-1"}));
    EXPECT_EQ(server.requests.size(), sent);
}

TEST(OralExaminer, CacheKeyAndSettingsText)
{
    // The titles "t" and "p" do not appear in the key: a source counts by its kind and id, in the
    // order given.
    const QList<StudySource> sources{{"A", AiSourceKind::transcript, "t"}, {"B", AiSourceKind::pdf, "p"}};
    const OralExamSettings italian{OralExamStyle::sources, 5, QStringLiteral("it")};
    EXPECT_EQ(oralExamCacheKey(sources, italian), u"transcript:A|pdf:B|sources|5|it");
    // Without sources the key begins with the style, and no separator is left in front.
    EXPECT_EQ(oralExamCacheKey({}, OralExamSettings{OralExamStyle::brief, 10, QStringLiteral("de")}), u"brief|10|de");
    EXPECT_EQ(oralExamSettingsText(italian),
              u"EXAM SETTINGS: Italian; 5 questions. Ask only about what the sources contain. Judge the answers only "
              "against the sources: never require details the sources do not contain, and give the correct version "
              "with the words of the sources. Feedback: 2-4 sentences.");
    // There is no language name for "ja" here, so the text falls back to English.
    EXPECT_TRUE(oralExamSettingsText({OralExamStyle::brief, 3, QStringLiteral("ja")})
                    .startsWith(QStringLiteral("EXAM SETTINGS: English; 3 questions. Be concise:")));
}

TEST(OralExaminer, AnswerTextsAndNextInstructions)
{
    // The blanks around an answer are removed, and an answer of blanks alone becomes the fixed
    // text for no answer. 4002 characters are cut to 4000.
    const struct {
        OralTurn turn;
        QString text;
    } answers[] = {
        {{false, {}, QStringLiteral("  The nucleus splits. \n")}, QStringLiteral("ANSWER: The nucleus splits.")},
        {{false, {}, QStringLiteral(" \t\n ")}, QStringLiteral("ANSWER: (no answer: the student does not know)")},
        {{false, {}, QString(4000, 'y') + QStringLiteral("zz")}, QStringLiteral("ANSWER: ") + QString(4000, 'y')},
        {{true, {}, QStringLiteral("said anyway")}, {}},
    };
    for (const auto& c : answers) {
        // For a stopped turn the opening word is enough here; the full message is checked in the
        // test of the stopped exam.
        if (c.turn.stopped)
            EXPECT_TRUE(oralAnswerText(c.turn).startsWith(QStringLiteral("STOPPED: ")));
        else
            EXPECT_EQ(oralAnswerText(c.turn), c.text);
    }

    // The bundle is empty because these functions look only at the number of questions and the
    // turns.
    const OralExamMaterial ten{{}, {OralExamStyle::sources, 10, QStringLiteral("it")}};
    // The number passed is how many turns are done, so 3 asks for question 4 and 9 for the last
    // one. At 10 nothing is left to ask, and the finish flag gives the same line as early as 2.
    EXPECT_EQ(oralNextInstruction(ten, 3, false), u"Ask question 4 of 10.");
    EXPECT_TRUE(oralNextInstruction(ten, 9, false).startsWith(QStringLiteral("Ask question 10 of 10, the last one")));
    EXPECT_EQ(oralNextInstruction(ten, 10, false), kFinishLine);
    EXPECT_EQ(oralNextInstruction(ten, 2, true), kFinishLine);

    const OralTurn answered{false, {}, QStringLiteral("x")};
    // Three things end an exam: the flag, even before any turn, a last turn that was stopped, and
    // as many turns as there are questions. Two answers of ten are none of these.
    EXPECT_FALSE(shouldFinishOralExam(ten, {}, false));
    EXPECT_TRUE(shouldFinishOralExam(ten, {}, true));
    EXPECT_FALSE(shouldFinishOralExam(ten, {answered, answered}, false));
    EXPECT_TRUE(shouldFinishOralExam(ten, {answered, OralTurn{true, {}, {}}}, false));
    EXPECT_TRUE(shouldFinishOralExam(ten, QList<OralTurn>(10, answered), false));
}

TEST(OralExaminer, RepliesAreReadOrRejected)
{
    OralExamMaterial material;
    // Two passages are enough for the references: number 1 is the sentence at 65 seconds and
    // number 2 the one at 90.
    material.bundle = buildAiSourceBundle(
        {SourceText{QStringLiteral("Biology"),
                    {{"Cells divide by mitosis.", std::chrono::seconds(65), std::nullopt, std::nullopt, {}},
                     {"Each daughter cell gets a copy.", std::chrono::seconds(90), std::nullopt, std::nullopt, {}}}}});
    // The number and the empty text drop out and "  One " is trimmed, which leaves five usable
    // texts, one more than the strengths may have.
    const Json six = Json::array({"  One ", 3, "", "Two", "Three", "Four", "Five"});
    // A case with an error text expects a ReplyFormatError with exactly these words, and its later
    // fields are not looked at. In the others a score of 0 stands for no report, which is free to
    // use because a real score is never below 1. The model's own score counts only when there is
    // no verdict at all: then it is rounded and held between 1 and 10. One wrong and one good give
    // 5 although the model says 2.
    const struct {
        const char* name;
        std::string text;
        bool finish;
        bool firstTurn;
        QList<OralVerdict> earlier;
        const char* error; // nullptr: read
        std::optional<OralVerdict> verdict;
        int score;        // 0: no report
        int strengths;    // how many kept
        QString feedback; // as read
    } cases[] = {
        {"not JSON", "{\"feedback\": ", false, false, {}, "Risposta non in JSON", {}, 0, 0, {}},
        {"not an object", "[1, 2]", false, false, {}, "Risposta senza oggetto", {}, 0, 0, {}},
        {"no question", asks("Ok.", "good", " \n ").dump(), false, false, {}, "Domanda vuota", {}, 0, 0, {}},
        {"no report", asks("Ok.", "good", "").dump(), true, false, {}, "Resoconto mancante", {}, 0, 0, {}},
        {"empty summary",
         finalReply("Ok.", "good", report(7, "  ")).dump(),
         true,
         false,
         {},
         "Resoconto vuoto",
         {},
         0,
         0,
         {}},
        {"score as text",
         finalReply("Ok.", "good", report("7", "Fine.")).dump(),
         true,
         false,
         {},
         "Resoconto vuoto",
         {},
         0,
         0,
         {}},
        {"capital verdict is none", asks("Ok.", "Good", "Next?").dump(), false, false, {}, nullptr, {}, 0, 0, "Ok."},
        {"none is none", asks("Ok.", "none", "Next?").dump(), false, false, {}, nullptr, {}, 0, 0, "Ok."},
        {"blanks collapse",
         asks("  Well \n\n  done ", "partial", "Next?").dump(),
         false,
         false,
         {},
         nullptr,
         OralVerdict::partial,
         0,
         0,
         "Well done"},
        {"the first turn judges nothing", asks("Hello.", "good", "Q1?").dump(), false, true, {}, nullptr, {}, 0, 0, ""},
        {"own score 0 becomes 1",
         finalReply("", "none", report(0, "Fine.")).dump(),
         true,
         false,
         {},
         nullptr,
         {},
         1,
         1,
         ""},
        {"own score 12 becomes 10",
         finalReply("", "none", report(12, "Fine.")).dump(),
         true,
         false,
         {},
         nullptr,
         {},
         10,
         1,
         ""},
        {"own score 6.5 rounds up",
         finalReply("", "none", report(6.5, "Fine.")).dump(),
         true,
         false,
         {},
         nullptr,
         {},
         7,
         1,
         ""},
        {"verdicts before the own score",
         finalReply("Ok.", "good", report(2, "Fine.")).dump(),
         true,
         false,
         {OralVerdict::wrong},
         nullptr,
         OralVerdict::good,
         5,
         1,
         "Ok."},
        {"four strengths of six",
         [&] {
             // The report is changed after it is built, so the case needs a small function of its
             // own to do this in place.
             Json reply = finalReply("", "none", report(5, "Fine."));
             reply["report"]["strengths"] = six;
             return reply.dump();
         }(),
         true,
         false,
         {},
         nullptr,
         {},
         5,
         4,
         ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromStdString(c.text);
        if (c.error) {
            try {
                // Only the throw matters here, so the result is dropped; reaching the next line
                // means that a bad reply was accepted.
                parseOralExaminerReply(material, text, c.earlier, c.finish, c.firstTurn, false);
                ADD_FAILURE() << c.name;
            } catch (const ReplyFormatError& error) {
                EXPECT_STREQ(error.what(), c.error) << c.name;
            }
            continue;
        }
        const OralExaminerReply reply = parseOralExaminerReply(material, text, c.earlier, c.finish, c.firstTurn, false);
        // The reply as received is kept unchanged beside the fields read from it, even where the
        // feedback has lost blanks.
        EXPECT_EQ(reply.text, text) << c.name;
        EXPECT_EQ(reply.verdict, c.verdict) << c.name;
        EXPECT_EQ(reply.feedback, c.feedback) << c.name;
        EXPECT_EQ(reply.report.has_value(), c.score > 0) << c.name;
        if (reply.report) {
            EXPECT_EQ(reply.report->score, c.score) << c.name;
            EXPECT_EQ(reply.report->strengths.size(), c.strengths) << c.name;
            // A closing reply leaves no question to answer.
            EXPECT_EQ(reply.question, QString()) << c.name;
        }
    }

    Json strengths = finalReply("", "none", report(5, "Fine."));
    strengths["report"]["strengths"] = six;
    // Six entries, one above the limit of five for the review, which differs from the four
    // strengths.
    strengths["report"]["review"] = Json::array({"a", "b", "c", "d", "e", "f"});
    const OralExaminerReply read =
        parseOralExaminerReply(material, QString::fromStdString(strengths.dump()), {}, true, false, false);
    EXPECT_EQ(read.report->strengths, (QStringList{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(read.report->review, (QStringList{"a", "b", "c", "d", "e"}));

    // References resolve against the passages, three at most.
    const OralExaminerReply judged = parseOralExaminerReply(
        material, QString::fromStdString(asks("Ok.", "good", "Next?", Json::array({2, 1, 2, 9})).dump()), {}, false,
        false, false);
    ASSERT_FALSE(judged.refs.isEmpty());
    EXPECT_LE(judged.refs.size(), 3);
    EXPECT_EQ(judged.refs.front().t, u"Each daughter cell gets a copy.");
}

TEST(OralExaminer, ScoresFromVerdicts)
{
    using V = OralVerdict;
    // The score is the mean of the points times ten, rounded, with good 1, partial 0.5, wrong and
    // skipped 0. Three wrong answers would make 0 and are raised to 1. Good, partial and two wrong
    // give 1.5 of 4, so 3.75 becomes 4. An empty list has no mean and gives no score, which leaves
    // room for the model's own.
    const struct {
        QList<OralVerdict> verdicts;
        std::optional<int> score;
    } cases[] = {
        {{}, std::nullopt},
        {{V::good, V::partial, V::wrong}, 5},
        {{V::wrong, V::wrong, V::wrong}, 1},
        {{V::good, V::partial}, 8}, // 7.5: halves away from zero
        {{V::good, V::partial, V::wrong, V::wrong}, 4},
        {{V::skipped, V::partial, V::partial, V::partial}, 4}, // 3.75
        {{V::good, V::good}, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oralScoreFromVerdicts(c.verdicts), c.score) << c.verdicts.size();
}

TEST(OralExaminer, TheProviderIsDisabledWithoutAServer)
{
    // A null service stands for an app without a server. The provider still returns an examiner,
    // so callers need no null check and meet the problem as an exception on the first turn.
    ProviderContainer scope({aiGenerationServiceProvider.overrideWithValue(nullptr)});
    const auto examiner = scope.read(oralExaminerProvider);
    ASSERT_TRUE(std::dynamic_pointer_cast<DisabledOralExaminer>(examiner));
    try {
        await(examiner->nextExaminerTurn(false, {}, {}, {}));
        ADD_FAILURE() << "the disabled examiner answered";
    } catch (const CloudAiException& error) {
        EXPECT_EQ(error.failure(), CloudAiFailure::notConfigured);
    }

    // Only the type of the examiner is looked at. No turn is taken, so nothing has to listen at
    // this address.
    ProviderContainer served(
        {aiGenerationServiceProvider.overrideWithValue(generationServiceFor(QStringLiteral("http://127.0.0.1:9")))});
    EXPECT_TRUE(std::dynamic_pointer_cast<AiOralExaminer>(served.read(oralExaminerProvider)));
}
