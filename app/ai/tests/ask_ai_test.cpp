// Questions on sources: the conversation the model sees, the one prepared set of sources, the
// reading of the reply and the service without a server.

#include "app/ai/ask_ai.h"
#include "app/ai/tests/server_fixture.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The folder is a string macro set by the build. Trimming drops a newline at the end of the file,
// and a file that can't be opened gives empty bytes, which then fail the comparison with the
// request body.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(BRIVANE_AI_GOLDEN_DIR "/%1.json").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

// Runs a real AskAiService against a local fake server and a loader that records the ids it is
// asked for. Members are destroyed in reverse order, so the service goes before the loader and the
// server it was built on.
class AskAiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler reads the reply member on each request, so a test can change the reply after
        // SetUp and before it asks.
        server.handler = [this](const HttpRequest&) { return answer(reply); };
        service = std::make_shared<AskAiService>(loader.loader(),
                                                 generationServiceFor(server.origin(QStringLiteral("127.0.0.1"))));
    }
    // Requests are numbered from 0 in order of arrival; the conversation sits inside the body's
    // "request" object.
    Json sentContents(qsizetype request) const
    {
        return Json::parse(server.requests.at(request).body.toStdString())["request"]["contents"];
    }

    FakeHttpServer server;
    // References are zero-based passage numbers, so 1 names the second passage.
    Json reply{{"answer", "By mitosis."}, {"found", true}, {"refs", {1}}};
    CountingLoader loader;
    std::shared_ptr<AskAiService> service;
    const QList<StudySource> lecture{{"rec-1", AiSourceKind::transcript, "Biology"}};
};

TEST_F(AskAiTest, EarlierExchangesAreTheLastSixAfterTheSources)
{
    QList<AskExchange> earlier;
    // Of eight exchanges the last six, 3 to 8, are kept. Their 12 turns and the new question make
    // 13: turn 0 is question 3, turn 1 its answer, turn 11 answer 8 and turn 12 the new question.
    for (int i = 1; i <= 8; ++i)
        earlier.append(
            {QStringLiteral("Question %1?").arg(i), AskAnswer{QStringLiteral("Answer %1.").arg(i), {}, true}});
    const AskAnswer answered = await(service->askAboutSources(earlier, QStringLiteral("And then?"), lecture));
    EXPECT_EQ(answered.text, QStringLiteral("By mitosis."));
    ASSERT_EQ(answered.refs.size(), 1);
    EXPECT_EQ(answered.refs[0].t, QStringLiteral("Each daughter cell gets a copy."));
    EXPECT_EQ(answered.refs[0].at, std::chrono::milliseconds(90000));

    ASSERT_EQ(server.requests.size(), 1);
    // The whole body: purpose, limits, schema, instruction, and the contents whose first turn
    // carries the sources with the 3rd question, then six model/user pairs.
    EXPECT_EQ(server.requests.front().body.toStdString(), golden("ask_history").toStdString());
    const Json contents = sentContents(0);
    ASSERT_EQ(contents.size(), 13u);
    // The opening question shares its turn with the sources and so begins with a line break; later
    // questions stand alone in their turn and have none.
    EXPECT_EQ(contents[0]["parts"].back()["text"], "\nQUESTION: Question 3?");
    EXPECT_EQ(contents[1], (Json{{"role", "model"}, {"parts", Json::array({Json{{"text", "Answer 3."}}})}}));
    EXPECT_EQ(contents[12], (Json{{"role", "user"}, {"parts", Json::array({Json{{"text", "QUESTION: And then?"}}})}}));

    // A first question is one user turn.
    await(service->askAboutSources({}, QStringLiteral("Why?"), lecture));
    // Index 1, because the same server already holds the request from the first half of the test.
    const Json alone = sentContents(1);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0]["parts"].front()["text"], "SOURCES:\n\n");
    EXPECT_EQ(alone[0]["parts"].back()["text"], "\nQUESTION: Why?");
}

// The prepared sources are kept under a key made of kind and id in list order; titles are not part
// of it. Reusing them saves loading, not requests: three questions still send three.
TEST_F(AskAiTest, OneSetOfSourcesIsLoadedOnce)
{
    const QList<StudySource> both{lecture[0], {"rec-2", AiSourceKind::transcript, "Chemistry"}};
    await(service->askAboutSources({}, QStringLiteral("One?"), both));
    await(service->askAboutSources({}, QStringLiteral("Two?"), both));
    EXPECT_EQ(*loader.loads, (QStringList{"rec-1", "rec-2"}));
    // The same sources in another order are another set.
    await(service->askAboutSources({}, QStringLiteral("Three?"), {both[1], both[0]}));
    // Four loads for three questions: two for the first, none for the second, two for the reversed
    // list.
    EXPECT_EQ(*loader.loads, (QStringList{"rec-1", "rec-2", "rec-2", "rec-1"}));
    EXPECT_EQ(askSourceKey(both), QStringLiteral("transcript:rec-1|transcript:rec-2"));
    EXPECT_EQ(server.requests.size(), 3);
}

TEST_F(AskAiTest, SourcesWithoutPassagesSendNothing)
{
    const QList<StudySource> photo{{"img-1", AiSourceKind::image, "Board"}};
    EXPECT_THROW(await(service->askAboutSources({}, QStringLiteral("What?"), photo)), NoSourceTextException);
    // Asked twice on purpose: the second question fails the same way without another load, so an
    // outcome without passages is remembered too.
    EXPECT_THROW(await(service->askAboutSources({}, QStringLiteral("What?"), photo)), NoSourceTextException);
    EXPECT_EQ(*loader.loads, QStringList{"img-1"});
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(AskAiTest, AnUnusableReplyIsAnInvalidResponse)
{
    // An answer of only spaces and line breaks is empty once cleaned. The parser's format error
    // has to reach the caller as a CloudAiException; any other type would escape the catch and
    // fail the test.
    reply = Json{{"answer", "  \n \n"}, {"found", true}, {"refs", Json::array()}};
    try {
        await(service->askAboutSources({}, QStringLiteral("What?"), lecture));
        ADD_FAILURE() << "a blank answer was accepted";
    } catch (const CloudAiException& error) {
        EXPECT_EQ(error.failure(), CloudAiFailure::invalidResponse);
    }
}

TEST(AskAnswerParsing, ReadsTheReplyOrNamesWhatIsWrong)
{
    // Eight passages on pages 1 to 8, so reference n must come back as page n + 1.
    QList<SourceText> sources{SourceText{"Biology", {}}};
    for (int i = 0; i < 8; ++i)
        sources[0].pieces.append({QStringLiteral("Passage %1.").arg(i), std::nullopt, i + 1, std::nullopt, {}});
    const AiSourceBundle bundle = buildAiSourceBundle(sources);

    // A row with an error expects that exact message, and its other fields are not compared; a row
    // without one must parse to the given text, flag and pages.
    struct Case {
        const char* reply;
        const char* error; // none: parsed
        const char* text;
        bool found;
        QList<std::optional<int>> pages;
    };
    // Lines are trimmed and blank ones dropped; an answer that isn't a string counts as empty. A
    // found that is missing or not a boolean reads as true, and false discards the references. At
    // most four are kept: 0 to 5 gives pages 1 to 4.
    const std::vector<Case> cases{
        {"not json", "Risposta non in JSON", "", true, {}},
        {"[1, 2]", "Risposta senza oggetto", "", true, {}},
        {R"({"answer": " \n\n  ", "found": true, "refs": []})", "Risposta vuota", "", true, {}},
        {R"({"answer": 4, "found": true, "refs": []})", "Risposta vuota", "", true, {}},
        {R"({"answer": "  First line \n\n   second  ", "refs": [2]})", nullptr, "First line\nsecond", true, {3}},
        {R"({"answer": "No.", "found": false, "refs": [1, 2]})", nullptr, "No.", false, {}},
        {R"({"answer": "Yes.", "found": "no", "refs": [0]})", nullptr, "Yes.", true, {1}},
        {R"({"answer": "Many.", "found": true, "refs": [0, 1, 2, 3, 4, 5]})", nullptr, "Many.", true, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        try {
            const AskAnswer parsed = parseAskAnswer(bundle, QString::fromUtf8(c.reply));
            EXPECT_EQ(c.error, nullptr);
            EXPECT_EQ(parsed.text, QString::fromUtf8(c.text));
            EXPECT_EQ(parsed.found, c.found);
            QList<std::optional<int>> pages;
            for (const SourceRef& ref : parsed.refs)
                pages.append(ref.p);
            EXPECT_EQ(pages, c.pages);
        } catch (const ReplyFormatError& error) {
            // Stops here when the row expected a parsed answer, since there is no message to
            // compare with.
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

// Without a server the question fails with a defined reason that callers can show, rather than
// with an empty answer.
TEST(DisabledAskAiService, EveryQuestionIsNotConfigured)
{
    DisabledAskAiService service;
    try {
        await(service.askAboutSources({}, QStringLiteral("What?"), {{"rec-1", AiSourceKind::transcript, "B"}}));
        ADD_FAILURE();
    } catch (const CloudAiException& error) {
        EXPECT_EQ(error.failure(), CloudAiFailure::notConfigured);
    }
}

} // namespace
