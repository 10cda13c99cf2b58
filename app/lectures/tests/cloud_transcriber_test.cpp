/*
 * Drives the cloud transcriber against an HTTP server on the loopback address, and calls its reply
 * and time parsing directly. The request tests install a canned reply as the server's handler,
 * build a transcriber on the server's origin, await the transcription, and then read the returned
 * segments or the request that the server recorded. The failure test turns replies, and a port
 * where nobody listens, into one of three failure kinds carried by the thrown exception. The
 * parsing tests need no server: they pass in reply text with a recording length, or a single JSON
 * value, and compare the result in milliseconds.
 */
#include "app/lectures/cloud_transcriber.h"

#include "app/ai/ai_client.h"
#include "app/ai/ai_generation.h"
#include "app/ai/format_error.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;
using Json = nlohmann::ordered_json;
using namespace std::chrono;

namespace {

// The fake server's record of a request, not the platform's request of the same name.
using brivane::testing::HttpRequest;

// The body is dumped to text here, so one helper serves both model answers and error statuses.
HttpResponse jsonReply(int status, const Json& body)
{
    return HttpResponse{status, {{"content-type", "application/json"}}, QByteArray::fromStdString(body.dump()), false};
}

// A model answer whose text is `text`.
HttpResponse modelText(const std::string& text)
{
    // The text sits at candidates[0].content.parts[0], with the finish reason beside the content.
    // When `text` is JSON itself, it travels as an escaped string inside this JSON, so it has to
    // be parsed a second time once it is unpacked.
    return jsonReply(200,
                     Json{{"candidates",
                           Json::array({Json{{"content", Json{{"parts", Json::array({Json{{"text", text}}})}}},
                                             {"finishReason", "STOP"}}})}});
}

// Each call builds its own client, service and transcriber, so no state passes from one case to
// the next.
std::shared_ptr<AiCloudTranscriber> transcriberFor(const QString& base)
{
    AiClientConfig config;
    config.baseUrl = base;
    // Both getters are coroutines that finish without suspending, so a request never waits for a
    // token or a session.
    config.tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:test"); };
    config.sessionGetter = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("S"); };
    config.adultFlag = [] { return true; };
    // The last argument is the service's way to wait. It returns at once whatever duration it is
    // handed, so a wait between attempts costs the tests no real time.
    auto service = std::make_shared<AiGenerationService>(std::make_shared<AiClient>(std::move(config)), AiModelPair{},
                                                         [](milliseconds) -> QCoro::Task<> { co_return; });
    return std::make_shared<AiCloudTranscriber>(std::move(service));
}

// An expected segment with its times in milliseconds. Parsed segments are cast to milliseconds
// before they are compared with it.
struct Piece {
    qint64 start;
    qint64 end;
    const char* text;
};

TEST(CloudTranscriber, SendsOneLightTranscribeRequestWithTheAudioAndThePrompt)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) {
        // The start is clock text and the end a bare number, so both forms have to work within one
        // segment: "0:01" becomes 1 s and 4 becomes 4 s.
        return modelText(R"j({"segments":[{"start":"0:01","end":4,"text":"Buongiorno a tutti."}]})j");
    };
    // Seven bytes from hex and five letters make twelve bytes, so the base64 in the expected
    // request has sixteen characters and no padding. The first seven are not valid text, which
    // shows that the audio is carried as raw bytes.
    const QByteArray audio = QByteArray::fromHex("fff15080021ffc") + QByteArray("audio");
    // The length and the language reach the model only through the prompt: 300000000 microseconds
    // is written as 300.0 seconds, and "it" as Italian.
    const std::vector<TranscriptSegment> pieces =
        await(transcriberFor(server.origin(QStringLiteral("127.0.0.1")))
                  ->transcribe(audio, microseconds(300000000), QStringLiteral("it")));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], (TranscriptSegment{seconds(1), seconds(4), QStringLiteral("Buongiorno a tutti.")}));

    // Only the light model is asked, once, and the request is exactly this.
    ASSERT_EQ(server.requests.size(), 1);
    // What goes over the wire is an envelope: purpose and tier stand beside the model request,
    // which is nested under "request".
    const Json body = Json::parse(server.requests[0].body.toStdString());
    EXPECT_EQ(body["purpose"], "transcribe");
    EXPECT_EQ(body["tier"], "standard");
    // ordered_json keeps an object as a sequence of pairs, so this comparison also depends on the
    // order of the keys: moving a key in the request fails the test even when its value is the
    // same. The raw literal leaves each \n to the JSON parser, which turns it into a line break of
    // the instruction.
    const Json expected = Json::parse(R"j({
        "systemInstruction": {"parts": [{"text": "You transcribe recordings of school and university lessons, word for word.\n- Write exactly what is said, in the language that is spoken, with punctuation and capital letters. Never translate, summarize, shorten or correct the speaker.\n- Write nothing for silence, music, noise or unclear sound: never describe sounds and never add notes such as [music] or (laughter).\n- Split the text into segments of one or two sentences (at most about 20 seconds each), in the order they are spoken.\n- For each segment give when it starts and ends, in seconds from the beginning of the audio (for example 75.5).\n- If nobody speaks, return an empty list."}]},
        "contents": [{"role": "user", "parts": [
            {"inlineData": {"mimeType": "audio/aac", "data": "//FQgAIf/GF1ZGlv"}},
            {"text": "Transcribe this lesson recording (300.0 seconds). The lesson is probably in Italian."}]}],
        "generationConfig": {
            "responseMimeType": "application/json",
            "responseJsonSchema": {"type": "object", "properties": {"segments": {"type": "array", "items": {
                "type": "object",
                "properties": {"start": {"type": "number"}, "end": {"type": "number"}, "text": {"type": "string"}},
                "required": ["start", "end", "text"]}}}, "required": ["segments"]},
            "temperature": 0.0,
            "maxOutputTokens": 8192}
    })j");
    EXPECT_EQ(body["request"], expected) << body["request"].dump(2);
}

TEST(CloudTranscriber, NamesTheLessonLanguageAndWholeTenthsOfASecond)
{
    struct Case {
        const char* code;
        qint64 micros;
        const char* text;
    };
    // 12345678 microseconds is 12.345678 s, written 12.3, and 999 microseconds disappears into
    // 0.0. 59.95 s is written 60.0, so tenths are rounded and not cut off. The last code has no
    // language name in the prompt and gets the general wording instead.
    for (const Case& c : std::vector<Case>{
             {"ro", 12345678, "Transcribe this lesson recording (12.3 seconds). The lesson is probably in Romanian."},
             {"pl", 999, "Transcribe this lesson recording (0.0 seconds). The lesson is probably in Polish."},
             {"he", 59950000,
              "Transcribe this lesson recording (60.0 seconds). The lesson is probably in the language of the "
              "lesson."}}) {
        SCOPED_TRACE(c.code);
        FakeHttpServer server;
        server.handler = [](const HttpRequest&) { return modelText(R"j({"segments":[]})j"); };
        // An empty segment list is a successful answer, so the call returns no pieces and does not
        // throw.
        EXPECT_TRUE(await(transcriberFor(server.origin(QStringLiteral("127.0.0.1")))
                              ->transcribe("x", microseconds(c.micros), QString::fromLatin1(c.code)))
                        .empty());
        ASSERT_EQ(server.requests.size(), 1);
        const Json body = Json::parse(server.requests[0].body.toStdString());
        // The audio is parts[0] and the prompt parts[1]; swapping them in the request breaks this
        // lookup.
        EXPECT_EQ(body["request"]["contents"][0]["parts"][1]["text"], c.text);
    }
}

TEST(CloudTranscriber, FailuresBecomeOfflineUnavailableOrFailed)
{
    struct Case {
        const char* name;
        std::optional<HttpResponse> answer; // none: nobody listens
        CloudTranscriptionFailure failure;
    };
    // The two 503 rows expect different failures, so the HTTP code alone cannot decide: the status
    // name in the body separates an AI that is switched off from one that is busy. A 200 can fail
    // as well, when the prompt was blocked, when the text is not JSON, or when it is JSON without
    // a segment list.
    const std::vector<Case> cases{
        {"no server", std::nullopt, CloudTranscriptionFailure::offline},
        {"not let in", jsonReply(401, Json{{"error", Json{{"status", "UNAUTHENTICATED"}, {"message", "no"}}}}),
         CloudTranscriptionFailure::unavailable},
        {"the AI is off", jsonReply(503, Json{{"error", Json{{"status", "AI_OFF"}, {"message", "off"}}}}),
         CloudTranscriptionFailure::unavailable},
        {"quota", jsonReply(429, Json{{"error", Json{{"status", "RESOURCE_EXHAUSTED"}, {"message", "later"}}}}),
         CloudTranscriptionFailure::failed},
        {"blocked", jsonReply(200, Json{{"promptFeedback", Json{{"blockReason", "SAFETY"}}}}),
         CloudTranscriptionFailure::failed},
        {"busy twice", jsonReply(503, Json{{"error", Json{{"status", "UNAVAILABLE"}, {"message", "busy"}}}}),
         CloudTranscriptionFailure::failed},
        {"not json", modelText("Buongiorno"), CloudTranscriptionFailure::failed},
        {"no segments", modelText(R"j({"pieces":[]})j"), CloudTranscriptionFailure::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        QString base = server.origin(QStringLiteral("127.0.0.1"));
        if (!c.answer) {
            // Listening on port 0 lets the system pick a free port. Closing the socket again
            // leaves a port number with no listener behind it, so connecting there fails as it
            // would without a server.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
            probe.close();
        } else {
            // The handler copies the reply and gives it to each request, so a repeated attempt
            // meets the same answer as the first.
            server.handler = [answer = *c.answer](const HttpRequest&) { return answer; };
        }
        // Stays empty when nothing is thrown, so a transcription that wrongly succeeds fails the
        // comparison below.
        std::optional<CloudTranscriptionFailure> failure;
        QString text;
        try {
            await(transcriberFor(base)->transcribe("x", seconds(10), QStringLiteral("it")));
        } catch (const CloudTranscriptionException& error) {
            failure = error.failure();
            // The exception text has the form CloudTranscriptionException(kind, message). Its end
            // is checked here against the message, its beginning after the catch against the
            // expected kind.
            text = QString::fromUtf8(error.what());
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_TRUE(text.endsWith(error.message() + u')')) << text.toStdString();
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_TRUE(text.startsWith(QStringLiteral("CloudTranscriptionException(") +
                                    cloudTranscriptionFailureText(c.failure) + QStringLiteral(", ")))
            << text.toStdString();
    }
}

TEST(CloudTranscriptReply, TimesAreClampedSortedAndGapsClosed)
{
    struct Case {
        const char* name;
        const char* reply;
        std::vector<Piece> pieces;
    };
    // The recording is 300 s long in all of these. "2:05" is 2 * 60 + 5 = 125 s. A start of 400 is
    // pulled back to 300 together with its end, and the piece stays with no length. An end of 5
    // after a start of 10 is replaced by the next start, 12; a last piece without an end gets 300.
    // The skipped items are a bare number, a negative start, a text that is a number, a missing
    // start and an unreadable start.
    const std::vector<Case> cases{
        {"text and number times",
         R"j({"segments":[{"start":"2:05","end":130,"text":"Allora."}]})j",
         {{125000, 130000, "Allora."}}},
        {"a start past the end",
         R"j({"segments":[{"start":400,"end":420,"text":"Fine."}]})j",
         {{300000, 300000, "Fine."}}},
        {"a sound note is dropped",
         R"j({"segments":[{"start":1,"end":2,"text":"(applausi)"},{"start":3,"end":4,"text":"Grazie."}]})j",
         {{3000, 4000, "Grazie."}}},
        {"an end before its start takes the next start",
         R"j({"segments":[{"start":10,"end":5,"text":"Uno."},{"start":12,"end":14,"text":"Due."}]})j",
         {{10000, 12000, "Uno."}, {12000, 14000, "Due."}}},
        {"the last piece without an end runs to the segment's end",
         R"j({"segments":[{"start":290,"text":"Ciao."}]})j",
         {{290000, 300000, "Ciao."}}},
        {"pieces come sorted",
         R"j({"segments":[{"start":20,"end":25,"text":"Dopo."},{"start":"0:05.5","end":8,"text":"Prima."}]})j",
         {{5500, 8000, "Prima."}, {20000, 25000, "Dopo."}}},
        {"unusable items are skipped",
         R"j({"segments":[3,{"start":-1,"end":2,"text":"A"},{"start":1,"text":7},{"end":2,"text":"B"},{"start":"x","text":"C"}]})j",
         {}},
        {"nobody speaks", R"j({"segments":[]})j", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TranscriptSegment> segments =
            parseCloudTranscript(QString::fromUtf8(c.reply), microseconds(300000000));
        // This has to stop the case on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ(segments.size(), c.pieces.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(duration_cast<milliseconds>(segments[i].start).count(), c.pieces[i].start) << i;
            EXPECT_EQ(duration_cast<milliseconds>(segments[i].end).count(), c.pieces[i].end) << i;
            EXPECT_EQ(segments[i].text, QString::fromUtf8(c.pieces[i].text)) << i;
        }
    }

    // A reply without a usable list is an error, unlike an empty list. The last three are valid
    // JSON but have an array at the root, an object as "segments", or no "segments" at all.
    for (const char* bad : {"not json at all", "[1,2]", R"j({"segments":{}})j", R"j({"other":[]})j"}) {
        try {
            parseCloudTranscript(QString::fromUtf8(bad), seconds(10));
            ADD_FAILURE() << bad;
        } catch (const ReplyFormatError& error) {
            // Only the first input begins with "not", which is how the expected text is chosen for
            // each.
            EXPECT_STREQ(error.what(), QByteArray(bad).startsWith("not") ? "not json" : "no segments") << bad;
        }
    }
}

TEST(CloudTranscriptReply, ParseTimeMs)
{
    struct Case {
        Json value;
        std::optional<std::int64_t> ms;
    };
    // Clock text is read from the right: " 1:15.5 " is trimmed and gives 60 + 15.5 = 75.5 s, and
    // "01:02:03" gives 3600 + 120 + 3 = 3723 s. Fractions are rounded to the nearest millisecond,
    // so 0.0006 s becomes 1 and 0.0004 s becomes 0. A negative part, an empty part between colons,
    // and the words "inf" and "nan" give no time, and neither does a JSON value that is not a
    // number or text.
    const std::vector<Case> cases{
        {75.5, 75500},
        {"75.5", 75500},
        {" 1:15.5 ", 75500},
        {"01:02:03", 3723000},
        {0.0006, 1},
        {0.0004, 0},
        {0, 0},
        {-0.5, std::nullopt},
        {"1:-2", std::nullopt},
        {"1::2", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Json::array({1}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTimeMs(c.value), c.ms) << c.value.dump();
}

} // namespace
