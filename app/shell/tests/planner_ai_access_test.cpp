// The timetable reader over the app's AI service, against a loopback server: what the request
// carries, which replies move on to the other model and how failures reach the reader.

#include "app/ai/ai_client.h"
#include "app/ai/ai_generation.h"
#include "app/ai/tests/server_fixture.h"
#include "app/shell/planner_ai_access.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace {

// Serialises the body as JSON and labels it as such. The other reply helpers are built on this
// one.
HttpResponse reply(int status, const Json& body)
{
    return HttpResponse{status, {{"content-type", "application/json"}}, QByteArray::fromStdString(body.dump()), false};
}

// Wraps the text the way a model's answer arrives, inside candidates, content and parts. The text
// is a plain string there, so a timetable is JSON within JSON and "not json" is still a
// well-formed reply around unusable content.
HttpResponse textReply(const std::string& text)
{
    return reply(200,
                 Json{{"candidates",
                       Json::array({Json{{"content", Json{{"parts", Json::array({Json{{"text", text}}})}}},
                                         {"finishReason", "STOP"}}})}});
}

// Sends both the HTTP code and a status word in the body, so a case can set the two independently.
HttpResponse apiError(int status, const char* errorStatus)
{
    return reply(status, Json{{"error", Json{{"status", errorStatus}, {"message", "m"}}}});
}

// Dumped to a string because it travels as the model's text and not as part of the reply's own
// structure.
const std::string kTimetable =
    Json{{"isTimetable", true},
         {"lessons", Json::array({Json{{"day", 2}, {"start", "08:30"}, {"end", "10:00"}, {"subject", "Chimica"}}})}}
        .dump();

TimetableReader readerFor(const FakeHttpServer& server)
{
    AiClientConfig config;
    config.baseUrl = server.origin(QStringLiteral("127.0.0.1"));
    config.tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:token"); };
    config.sessionGetter = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("S"); };
    config.adultFlag = [] { return true; };
    // The last argument replaces the service's wait with one that returns immediately, so cases
    // with repeated tries do not slow the test down.
    auto service = std::make_shared<AiGenerationService>(std::make_shared<AiClient>(std::move(config)), AiModelPair{},
                                                         [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
    return TimetableReader(std::make_shared<PlannerAiOverGeneration>(service));
}

const TimetableFile kPhoto{QByteArray("\xff\xd8\xff\xe0 photo bytes", 17), QStringLiteral("image/jpeg"),
                           QStringLiteral("week.jpg")};

// "L" for the large model, "s" for the small one, as the server saw each request.
QString modelsTried(const FakeHttpServer& server)
{
    QString tried;
    // Requests are read in arrival order, so "LLss" means two tries on the large model and then
    // two on the small one. A tier other than "high" counts as small.
    for (const HttpRequest& request : server.requests)
        tried += Json::parse(request.body.toStdString())["tier"] == "high" ? QLatin1Char('L') : QLatin1Char('s');
    return tried;
}

// Pins the request's shape field by field, since a server that answers anything would hide a wrong
// or missing field.
TEST(PlannerAiAccess, TheRequestCarriesTheFileInlineForTheTimetablePurpose)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) { return textReply(kTimetable); };
    const TimetableReadResult result =
        await(readerFor(server).readTimetable(kPhoto, QStringLiteral("Chimica"), QStringLiteral("it")));
    ASSERT_EQ(result.lessons.size(), 1u);
    EXPECT_EQ(result.lessons[0].subject, QStringLiteral("Chimica"));
    EXPECT_EQ(result.lessons[0].day, 2);

    // A usable first answer must end the exchange, with no second request to the other model.
    ASSERT_EQ(server.requests.size(), 1);
    const Json body = Json::parse(server.requests[0].body.toStdString());
    EXPECT_EQ(body["purpose"], "timetable");
    EXPECT_EQ(body["tier"], "high");
    EXPECT_EQ(body["highFidelity"], true);
    const Json& request = body["request"];
    EXPECT_EQ(request["generationConfig"]["maxOutputTokens"], 12000);
    EXPECT_EQ(request["generationConfig"]["responseJsonSchema"], timetableResponseSchema());
    EXPECT_EQ(request["systemInstruction"]["parts"][0]["text"], timetableSystemInstruction().toStdString());
    // The order of the parts is fixed: the file comes first, as base64 with its type, and the
    // prompt with the hints follows it.
    const Json& parts = request["contents"][0]["parts"];
    EXPECT_EQ(parts[0]["inlineData"]["mimeType"], "image/jpeg");
    EXPECT_EQ(parts[0]["inlineData"]["data"], kPhoto.bytes.toBase64().toStdString());
    EXPECT_EQ(parts[1]["text"],
              buildTimetableUserPrompt(QStringLiteral("Chimica"), QStringLiteral("it")).toStdString());
}

TEST(PlannerAiAccess, RepliesAndFailuresReachTheReader)
{
    const Json notATimetable{{"isTimetable", false}, {"lessons", Json::array()}};
    // The last column tells the retry rules apart. Unreadable text and a 429 move on to the small
    // model after one try, giving "Ls". A 500 is tried twice on each model, giving "LLss". A
    // refusal, a 401, a 503 with AI_OFF and a clear "not a timetable" end the reading after a
    // single "L".
    const struct {
        const char* name;
        std::vector<HttpResponse> replies; // in turn; the last one repeats
        std::optional<TimetableReadFailure> failure;
        const char* tried;
    } cases[] = {
        {"not json from the first model asks the second", {textReply("not json"), textReply(kTimetable)}, {}, "Ls"},
        {"not json from both", {textReply("not json")}, TimetableReadFailure::invalidResponse, "Ls"},
        {"not a timetable stops at once", {textReply(notATimetable.dump())}, TimetableReadFailure::notATimetable, "L"},
        {"paused is busy", {apiError(503, "AI_OFF")}, TimetableReadFailure::busy, "L"},
        {"unauthorised", {apiError(401, "UNAUTHENTICATED")}, TimetableReadFailure::notConfigured, "L"},
        {"quota", {apiError(429, "RESOURCE_EXHAUSTED")}, TimetableReadFailure::quota, "Ls"},
        {"blocked",
         {reply(200, Json{{"promptFeedback", Json{{"blockReason", "OTHER"}}}})},
         TimetableReadFailure::blocked,
         "L"},
        {"busy everywhere", {apiError(500, "INTERNAL")}, TimetableReadFailure::busy, "LLss"},
    };
    for (const auto& c : cases) {
        // A new server for each case keeps the recorded requests, and so the tried string, from
        // running together.
        FakeHttpServer server;
        auto replies = std::make_shared<std::vector<HttpResponse>>(c.replies);
        // Shared pointers let the handler advance the count even if it is copied, since all copies
        // point to the same number.
        auto served = std::make_shared<size_t>(0);
        server.handler = [replies, served](const HttpRequest&) {
            // Stops at the last reply: with two replies the indices run 0, 1, 1, with one they
            // stay at 0.
            return (*replies)[std::min((*served)++, replies->size() - 1)];
        };
        try {
            const TimetableReadResult result =
                await(readerFor(server).readTimetable(kPhoto, QString(), QStringLiteral("en")));
            // Reached only when the reading succeeded, so a case that expects a failure fails
            // here. The opposite, an exception where none was expected, fails in the catch, as a
            // failure never equals an empty optional.
            EXPECT_FALSE(c.failure) << c.name;
            EXPECT_EQ(result.lessons.size(), 1u) << c.name;
        } catch (const TimetableReadException& e) {
            EXPECT_EQ(std::optional(e.failure()), c.failure) << c.name << " " << e.what();
        }
        EXPECT_EQ(modelsTried(server), QLatin1String(c.tried)) << c.name;
    }

    // An offline machine: nothing listens on the port any more.
    FakeHttpServer closed;
    // Made while the server is still open so that the reader holds a real port, which the close on
    // the next line then leaves without a listener.
    const TimetableReader reader = readerFor(closed);
    closed.close();
    try {
        await(reader.readTimetable(kPhoto, QString(), QStringLiteral("en")));
        ADD_FAILURE() << "a closed port answered";
    } catch (const TimetableReadException& e) {
        EXPECT_EQ(e.failure(), TimetableReadFailure::offline) << e.what();
    }
}

TEST(PlannerAiAccess, BadFilesFailWithoutARequest)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) { return textReply(kTimetable); };
    // One file for each reason to refuse: no bytes at all, a single byte over the limit, and an
    // image type that is not accepted.
    const TimetableFile files[] = {
        {QByteArray(), QStringLiteral("application/pdf"), QStringLiteral("empty.pdf")},
        {QByteArray(kMaxTimetableFileBytes + 1, 'x'), QStringLiteral("application/pdf"), QStringLiteral("big.pdf")},
        {QByteArray("ftypheic"), QStringLiteral("image/heic"), QStringLiteral("raw.heic")},
    };
    // The server would answer with a good timetable, so a file let through would reach ADD_FAILURE
    // instead of failing for some other reason.
    for (const TimetableFile& file : files) {
        try {
            await(readerFor(server).readTimetable(file, QString(), QStringLiteral("en")));
            ADD_FAILURE() << file.name.toStdString();
        } catch (const TimetableReadException& e) {
            EXPECT_EQ(e.failure(), TimetableReadFailure::unsupportedFile) << file.name.toStdString();
        }
    }
    // The server is shared by all three files, so one look at the end covers them all: the refusal
    // comes before anything is sent.
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace
