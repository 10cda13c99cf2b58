/*
 * These tests pin the exact bytes that AI callers send, by letting a loopback server record each
 * request and comparing its body with a golden file or a literal. The data goes from a source
 * loader through the generator and the generation service to the server, and a prepared reply
 * comes back as the model's answer. Others cover the paths where nothing may be sent, because the
 * sources have no text or no service is configured. The last two read the providers and follow the
 * client from the server address to the end of its container.
 */
#include "app/account/server_base.h"
#include "app/ai/ai_providers.h"
#include "app/ai/study_generator.h"
#include "app/ai/tests/server_fixture.h"
#include "platform/providers/providers.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Texts and times go into the request, so a change here breaks the golden bodies. The second
// passage begins at 3725 seconds, which is 1 h 2 min 5 s and so past the hour, unlike the first at
// 1 min 5 s.
QCoro::Task<SourceText> lectureLoader(StudySource source)
{
    co_return SourceText{
        source.title,
        {{"Cells divide by mitosis.", std::chrono::seconds(65), std::nullopt, std::nullopt, {}},
         {"Each daughter cell gets a copy.", std::chrono::seconds(3725), std::nullopt, std::nullopt, {}}}};
}

// A file that cannot be opened gives empty bytes, so a wrong directory shows up as a body that
// differs and not as an error of its own. The trim drops the newline a text file may end with,
// which the sent body does not have.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(BRIVANE_AI_GOLDEN_DIR "/%1.json").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

TEST(CloudStudyGenerator, SendsTheGoldenRequestOfEachKind)
{
    const Json sentence = Json::array({Json{{"text", "Cells divide."}, {"refs", {0}}}});
    // Each reply has the shape its kind expects, with as little in it as possible, so that
    // generate() returns and the sent body can be looked at.
    const struct {
        AiOutputKind kind;
        const char* golden;
        Json reply;
    } cases[] = {
        {AiOutputKind::summary, "summary",
         Json{{"keywords", {"cell"}}, {"paragraphs", Json::array({Json{{"sentences", sentence}}})}}},
        {AiOutputKind::outline, "outline",
         Json{{"sections", Json::array({Json{{"title", "T"}, {"points", sentence}}})}}},
        {AiOutputKind::conceptMap, "conceptMap",
         Json{{"center", Json{{"label", "Cell"}}}, {"topics", Json::array({Json{{"label", "Mitosis"}}})}}},
        {AiOutputKind::quiz, "quiz",
         Json{{"questions", Json::array({Json{{"question", "How?"}, {"options", {"a", "b", "c"}}, {"answer", 0}}})}}},
        {AiOutputKind::flashcards, "flashcards", Json{{"cards", Json::array({Json{{"front", "f"}, {"back", "b"}}})}}},
    };
    for (const auto& c : cases) {
        FakeHttpServer server;
        const Json reply = c.reply;
        // Captures a copy of the reply, so the handler does not depend on the table row.
        server.handler = [reply](const HttpRequest&) { return answer(reply); };
        // The fixed seed makes the generator's random draws the same in each run.
        CloudStudyGenerator generator(lectureLoader,
                                      generationServiceFor(server.origin(QStringLiteral("127.0.0.1")), kToken),
                                      std::make_shared<std::mt19937>(1));
        StudyRequest request;
        request.kind = c.kind;
        // The quotes in the title check that it is escaped on its way into the JSON body.
        request.sources = {{"rec-1", AiSourceKind::transcript, "Biology \"1\""}};
        request.avoid = {"Why do cells divide?"};
        // Of the five golden bodies only the quiz is a request with `high` set.
        request.high = c.kind == AiOutputKind::quiz;
        const GeneratedStudy study = await(generator.generate(request));
        // Compares two truth values: keywords must be present for the summary and absent for the
        // other kinds, whose replies carry none.
        EXPECT_EQ(study.material.keywords.isEmpty(), c.kind != AiOutputKind::summary) << c.golden;
        // Fatal, because front() on an empty list is undefined. Exactly one request also means
        // that the first reply was accepted without a second attempt.
        ASSERT_EQ(server.requests.size(), 1) << c.golden;
        EXPECT_EQ(server.requests.front().body.toStdString(), golden(c.golden).toStdString()) << c.golden;
    }
}

TEST(CloudStudyGenerator, SourcesWithoutTextSendNothing)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) { return answer(Json::object()); };
    // This loader yields titles without passages. A title alone does not count as text, so the
    // generator has to throw before it contacts the server.
    CloudStudyGenerator generator(titleOnlySourceText,
                                  generationServiceFor(server.origin(QStringLiteral("127.0.0.1")), kToken));
    StudyRequest request;
    request.sources = {{"n", AiSourceKind::note, "Notes"}, {"i", AiSourceKind::image, ""}};
    EXPECT_THROW(await(generator.generate(request)), NoSourceTextException);
    EXPECT_TRUE(server.requests.isEmpty());
    try {
        // Caught by hand, since EXPECT_THROW cannot look at failure(). ADD_FAILURE is reached only
        // when nothing was thrown. The temporary generator lives until the end of the full
        // expression, so it is still there while await runs.
        await(UnconfiguredStudyGenerator().generate(request));
        ADD_FAILURE();
    } catch (const CloudAiException& error) {
        EXPECT_EQ(error.failure(), CloudAiFailure::notConfigured);
    }
}

TEST(StructuredGeneration, EachCallerSendsItsOwnGoldenBody)
{
    // Spells out the options of callers outside the study generator. The study rows take theirs
    // from studyGenerateOptions, so a change in that function shows up here.
    const auto options = [](GeminiPurpose purpose, int tokens, double temperature, bool high, bool light) {
        GenerateOptions o;
        o.purpose = purpose;
        o.maxOutputTokens = tokens;
        o.temperature = temperature;
        o.highFidelity = high;
        o.light = light;
        return o;
    };
    StudyRequest quiz;
    quiz.kind = AiOutputKind::quiz;
    quiz.high = true;
    // Contents and schema are empty in each body, so the rows differ only by what the options
    // cause. The two with high fidelity get tier "high" and a thinkingConfig; the others have
    // neither. A quiz is sent with temperature 0.7, an outline with 0.3. `light` leaves no trace
    // in the body, and temperature 0 is written as 0.0 because it is a double.
    const struct {
        const char* caller;
        GenerateOptions options;
        const char* body;
    } cases[] = {
        {"study quiz, large first", studyGenerateOptions(quiz),
         R"({"purpose":"study","tier":"high","highFidelity":true,"request":{"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[],"generationConfig":{"responseMimeType":"application/json","responseJsonSchema":{},"temperature":0.7,"maxOutputTokens":16384,"thinkingConfig":{"thinkingLevel":"low"}}}})"},
        {"study outline",
         studyGenerateOptions(StudyRequest{AiOutputKind::outline, {}, GenerationEngine::cloud, {}, false, {}}),
         R"({"purpose":"study","tier":"standard","highFidelity":false,"request":{"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[],"generationConfig":{"responseMimeType":"application/json","responseJsonSchema":{},"temperature":0.3,"maxOutputTokens":16384}}})"},
        {"questions on sources", options(GeminiPurpose::ask, 4096, 0.3, false, false),
         R"({"purpose":"ask","tier":"standard","highFidelity":false,"request":{"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[],"generationConfig":{"responseMimeType":"application/json","responseJsonSchema":{},"temperature":0.3,"maxOutputTokens":4096}}})"},
        {"oral examiner", options(GeminiPurpose::oral, 2048, 0.3, false, false),
         R"({"purpose":"oral","tier":"standard","highFidelity":false,"request":{"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[],"generationConfig":{"responseMimeType":"application/json","responseJsonSchema":{},"temperature":0.3,"maxOutputTokens":2048}}})"},
        {"reading pages", options(GeminiPurpose::scan, 12000, 0.3, false, false),
         R"({"purpose":"scan","tier":"standard","highFidelity":false,"request":{"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[],"generationConfig":{"responseMimeType":"application/json","responseJsonSchema":{},"temperature":0.3,"maxOutputTokens":12000}}})"},
        {"transcription, small only", options(GeminiPurpose::transcribe, 8192, 0, false, true),
         R"({"purpose":"transcribe","tier":"standard","highFidelity":false,"request":{"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[],"generationConfig":{"responseMimeType":"application/json","responseJsonSchema":{},"temperature":0.0,"maxOutputTokens":8192}}})"},
        {"timetable, large first", options(GeminiPurpose::timetable, 12000, 0.3, true, false),
         R"({"purpose":"timetable","tier":"high","highFidelity":true,"request":{"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[],"generationConfig":{"responseMimeType":"application/json","responseJsonSchema":{},"temperature":0.3,"maxOutputTokens":12000,"thinkingConfig":{"thinkingLevel":"low"}}}})"},
    };
    for (const auto& c : cases) {
        // One server per row, so its list of requests holds that row's request alone.
        FakeHttpServer server;
        server.handler = [](const HttpRequest&) { return answer(Json::object()); };
        // The parser hands the reply text back unchanged, so the result shows what the model's
        // text part held: the empty object, "{}".
        const QString text = await(generateStructuredJson<QString>(
            generationServiceFor(server.origin(QStringLiteral("127.0.0.1")), kToken), Json::array(),
            [](const QString& reply) { return reply; }, Json::object(), QStringLiteral("sys"), c.options));
        EXPECT_EQ(text, "{}") << c.caller;
        ASSERT_EQ(server.requests.size(), 1) << c.caller;
        EXPECT_EQ(server.requests.front().body.toStdString(), c.body) << c.caller;
    }
}

TEST(AiProviders, NoServerAddressMeansNoClientAndNoConnection)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) { return answer(Json::object()); };
    ProviderContainer container({serverBaseUrlProvider.overrideWithValue(QString())});
    // Without an address these two providers give a null pointer, which their users have to check.
    // The report client and the study generator still exist and say themselves that they are
    // unavailable or not configured.
    EXPECT_EQ(container.read(aiClientProvider), nullptr);
    EXPECT_EQ(container.read(aiGenerationServiceProvider), nullptr);
    EXPECT_FALSE(container.read(aiReportClientProvider)->isAvailable());
    StudyRequest request;
    request.sources = {{"r", AiSourceKind::transcript, "T"}};
    try {
        await(container.read(cloudStudyGeneratorProvider)->generate(request));
        ADD_FAILURE();
    } catch (const CloudAiException& error) {
        EXPECT_EQ(error.failure(), CloudAiFailure::notConfigured);
    }
    // The loader works without a server: it completes with the title and no passages.
    const SourceText loaded = await(container.read(sourceTextLoaderProvider)(request.sources.front()));
    EXPECT_EQ(loaded.title, "T");
    EXPECT_TRUE(loaded.pieces.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(AiProviders, TheClientFollowsTheServerAddressAndClosesWithItsContainer)
{
    FakeHttpServer server;
    // The reply is held back so that the call is still open when the container goes away.
    server.handler = [](const HttpRequest&) {
        HttpResponse held = answer(Json::object());
        held.hold = true;
        return held;
    };
    // Held by pointer so that the test can destroy the container in the middle of a call.
    auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
        serverBaseUrlProvider.overrideWithValue(server.origin(QStringLiteral("127.0.0.1"))),
        aiTokenGetterProvider.overrideWithValue(TokenGetter([]() -> QCoro::Task<QString> { co_return kToken; }))});
    auto client = container->read(aiClientProvider);
    ASSERT_NE(client, nullptr);
    EXPECT_NE(container->read(aiGenerationServiceProvider), nullptr);
    EXPECT_TRUE(container->read(aiReportClientProvider)->isAvailable());
    // Started but not awaited: the result is collected after the container is gone.
    auto task = client->postAiGenerate(client->models().small, Json::object(), false, GeminiPurpose::study);
    // The request must have arrived first. Otherwise front() below would have nothing to read, and
    // the reset would not meet a call in progress.
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(server.requests.front().header("authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(server.requests.front().header("x-brivane-adult"), "1")
        << "a container without start-up values counts as adult";
    // Ends the container while the server still owes a reply. The open call has to fail with
    // AiTransportError; a client left open would keep the task waiting for a reply that is not
    // released.
    container.reset();
    EXPECT_THROW(await(std::move(task)), AiTransportError);
}

} // namespace
