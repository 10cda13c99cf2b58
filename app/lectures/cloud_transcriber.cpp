/*
 * Turns a recording's audio into timed transcript pieces by asking the AI service for JSON and
 * reading the reply with tolerance. transcribe builds the message, passes the schema, the
 * instruction and parseCloudTranscript to the structured call, and converts a failed AI call into
 * a transcription failure. The schema, the instruction and the parser agree on seconds as the
 * unit, and the schema and the parser on the same keys, so a change to one needs a look at the
 * others.
 */
#include "app/lectures/cloud_transcriber.h"

#include "app/ai/ai_providers.h"
#include "app/ai/format_error.h"
#include "platform/providers/ref.h"
#include "platform/speech/transcript_cleaning.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace brivane {

using Json = nlohmann::ordered_json;
using std::chrono::microseconds;
using std::chrono::milliseconds;

QString cloudTranscriptionFailureText(CloudTranscriptionFailure failure)
{
    switch (failure) {
    case CloudTranscriptionFailure::offline:
        return QStringLiteral("CloudTranscriptionFailure.offline");
    case CloudTranscriptionFailure::unavailable:
        return QStringLiteral("CloudTranscriptionFailure.unavailable");
    case CloudTranscriptionFailure::failed:
        break;
    }
    return QStringLiteral("CloudTranscriptionFailure.failed");
}

// text_ is built from message_, since the parameter has been moved from by then; message_ is
// declared before text_ and is therefore ready. what() hands out a pointer into text_, which is
// why the joined text is stored.
CloudTranscriptionException::CloudTranscriptionException(CloudTranscriptionFailure failure, QString message)
    : failure_(failure)
    , message_(std::move(message))
    , text_((QStringLiteral("CloudTranscriptionException(") + cloudTranscriptionFailureText(failure) +
             QStringLiteral(", ") + message_ + u')')
                .toStdString())
{
}

CloudTranscriptionFailure cloudTranscriptionFailureOf(CloudAiFailure failure)
{
    switch (failure) {
    case CloudAiFailure::offline:
        return CloudTranscriptionFailure::offline;
    case CloudAiFailure::notConfigured:
    case CloudAiFailure::paused:
        return CloudTranscriptionFailure::unavailable;
    case CloudAiFailure::busy:
    case CloudAiFailure::quota:
    case CloudAiFailure::blocked:
    case CloudAiFailure::invalidResponse:
        break;
    }
    return CloudTranscriptionFailure::failed;
}

namespace {

std::optional<std::int64_t> secondsToMs(double seconds)
{
    // Not-a-number and infinity have to go before the cast at the end, which would be undefined
    // for them. 75.5 comes out as 75500.
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    const double ms = std::round(seconds * 1000.0); // halves away from zero
    // Far past any recording; kept out of the integer's range problems.
    if (ms > 9.0e15)
        return std::nullopt;
    return std::int64_t(ms);
}

} // namespace

std::optional<std::int64_t> parseTimeMs(const Json& value)
{
    if (value.is_number())
        return secondsToMs(value.get<double>());
    if (!value.is_string())
        return std::nullopt;
    const QStringList parts = QString::fromStdString(value.get<std::string>()).trimmed().split(u':');
    double total = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const double number = part.trimmed().toDouble(&ok);
        // An empty part fails here too, so "1:" is unreadable rather than one minute.
        if (!ok || !std::isfinite(number) || number < 0)
            return std::nullopt;
        // Each part moves the sum up one step of 60: "1:15.5" goes 1, then 60 + 15.5 = 75.5
        // seconds, and "1:02:03" goes 1, 62, 3723. Text without a colon is a single part, and a
        // part may exceed 59, so "90:00" is 5400 seconds.
        total = total * 60 + number;
    }
    return secondsToMs(total);
}

std::vector<TranscriptSegment> parseCloudTranscript(const QString& replyText, microseconds duration)
{
    Json reply;
    try {
        reply = Json::parse(replyText.toStdString());
    } catch (const Json::parse_error&) {
        throw ReplyFormatError("not json");
    }
    // An empty list passes and gives an empty transcript, the answer the instruction asks for when
    // nobody speaks.
    if (!reply.is_object() || !reply.contains("segments") || !reply["segments"].is_array())
        throw ReplyFormatError("no segments");
    const std::int64_t limit = std::chrono::duration_cast<milliseconds>(duration).count();

    struct Piece {
        std::int64_t start;
        std::optional<std::int64_t> end;
        QString text;
    };
    std::vector<Piece> kept;
    for (const Json& item : reply["segments"]) {
        // A malformed piece is dropped alone and the others survive; a piece needs only text and a
        // readable start.
        if (!item.is_object())
            continue;
        const auto text = item.find("text");
        const auto start = item.find("start");
        if (text == item.end() || !text->is_string() || start == item.end())
            continue;
        const std::optional<std::int64_t> startMs = parseTimeMs(*start);
        if (!startMs)
            continue;
        const QString cleaned = cleanRecognizedText(QString::fromStdString(text->get<std::string>()));
        if (cleaned.isEmpty())
            continue;
        std::optional<std::int64_t> endMs;
        if (const auto end = item.find("end"); end != item.end())
            endMs = parseTimeMs(*end);
        // Both times are clamped before they are compared below, so a piece past the segment's end
        // cannot reach beyond limit.
        if (endMs)
            endMs = std::clamp<std::int64_t>(*endMs, 0, limit);
        kept.push_back({std::clamp<std::int64_t>(*startMs, 0, limit), endMs, cleaned});
    }
    // Stable, so pieces with the same start stay in the order of the reply.
    std::stable_sort(kept.begin(), kept.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });

    std::vector<TranscriptSegment> pieces;
    pieces.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        std::int64_t end = kept[i].end.value_or(-1);
        // An end at or before its start counts as missing. In a 60 s segment, starts 10 and 20
        // with ends none and 15 become 10 to 20 and 20 to 60. Sorting and clamping keep an end
        // from lying before its start, though the two can be equal.
        if (!kept[i].end || end <= kept[i].start)
            end = i + 1 < kept.size() ? kept[i + 1].start : limit;
        pieces.push_back({milliseconds(kept[i].start), milliseconds(end), kept[i].text});
    }
    return pieces;
}

Json cloudTranscriptSchema()
{
    Json item = Json::object();
    item["type"] = "object";
    // nlohmann reads a braced list of pairs that begin with a string as an object, so this gives
    // three named properties.
    item["properties"] = Json{
        {"start", Json{{"type", "number"}}}, {"end", Json{{"type", "number"}}}, {"text", Json{{"type", "string"}}}};
    // The schema asks for an end in each piece, yet the parser still accepts a piece without one.
    item["required"] = Json::array({"start", "end", "text"});
    Json schema = Json::object();
    schema["type"] = "object";
    schema["properties"] = Json{{"segments", Json{{"type", "array"}, {"items", item}}}};
    schema["required"] = Json::array({"segments"});
    return schema;
}

QString cloudTranscriptionInstruction()
{
    return QStringList{
        QStringLiteral("You transcribe recordings of school and university lessons, word for word."),
        QStringLiteral("- Write exactly what is said, in the language that is spoken, with punctuation and capital "
                       "letters. Never translate, summarize, shorten or correct the speaker."),
        QStringLiteral("- Write nothing for silence, music, noise or unclear sound: never describe sounds and never "
                       "add notes such as [music] or (laughter)."),
        QStringLiteral("- Split the text into segments of one or two sentences (at most about 20 seconds each), in "
                       "the order they are spoken."),
        QStringLiteral("- For each segment give when it starts and ends, in seconds from the beginning of the audio "
                       "(for example 75.5)."),
        QStringLiteral("- If nobody speaks, return an empty list."),
    }
        .join(u'\n');
}

QString lessonLanguageName(const QString& languageCode)
{
    static const QList<std::pair<const char*, const char*>> names{
        {"it", "Italian"}, {"en", "English"},    {"es", "Spanish"},  {"fr", "French"},
        {"de", "German"},  {"pt", "Portuguese"}, {"ro", "Romanian"}, {"pl", "Polish"},
    };
    // Codes match exactly: "de" is found, while "de-AT" or "DE" gets the general phrase, which
    // still fits the prompt's sentence.
    for (const auto& [code, name] : names)
        if (languageCode == QLatin1String(code))
            return QString::fromLatin1(name);
    return QStringLiteral("the language of the lesson");
}

AiCloudTranscriber::AiCloudTranscriber(std::shared_ptr<AiGenerationService> service)
    : service_(std::move(service))
{
}

QCoro::Task<std::vector<TranscriptSegment>> AiCloudTranscriber::transcribe(QByteArray audio, microseconds duration,
                                                                           QString languageCode)
{
    // Whole milliseconds first, then one decimal: 75500000 microseconds read as "75.5" in the
    // prompt.
    const std::int64_t wholeMs = std::chrono::duration_cast<milliseconds>(duration).count();
    const QString seconds = QString::number(double(wholeMs) / 1000.0, 'f', 1);
    const QString prompt = QStringLiteral("Transcribe this lesson recording (") + seconds +
        QStringLiteral(" seconds). The lesson is probably in ") + lessonLanguageName(languageCode) + u'.';
    Json audioPart = Json::object();
    // The audio travels inside the JSON as base64, which makes it about a third larger.
    audioPart["inlineData"] = Json{{"mimeType", "audio/aac"}, {"data", audio.toBase64().toStdString()}};
    Json message = Json::object();
    message["role"] = "user";
    message["parts"] = Json::array({std::move(audioPart), Json{{"text", prompt.toStdString()}}});

    GenerateOptions options;
    options.temperature = 0.0;
    options.maxOutputTokens = 8192;
    options.purpose = GeminiPurpose::transcribe;
    options.light = true;
    try {
        auto call = generateStructuredJson<std::vector<TranscriptSegment>>(
            service_, Json::array({std::move(message)}),
            [duration](const QString& reply) { return parseCloudTranscript(reply, duration); }, cloudTranscriptSchema(),
            cloudTranscriptionInstruction(), options);
        // The await has to stay inside the try, because the call's exception surfaces there.
        // Exceptions other than CloudAiException pass through unchanged.
        co_return co_await std::move(call);
    } catch (const CloudAiException& error) {
        throw CloudTranscriptionException(cloudTranscriptionFailureOf(error.failure()), error.message());
    }
}

std::shared_ptr<CloudTranscriber> cloudTranscriberOverAi(Ref& ref)
{
    auto service = ref.watch(aiGenerationServiceProvider);
    if (!service)
        return nullptr;
    return std::make_shared<AiCloudTranscriber>(std::move(service));
}

} // namespace brivane
