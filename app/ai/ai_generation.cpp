/*
 * Makes one structured answer out of up to two models and sorts what goes wrong into
 * CloudAiFailure kinds. generateStructuredReply drives the work: modelOrder gives the sequence,
 * buildGenerateRequest makes a fresh body for each attempt, sendGenerateRequest posts it and
 * parseGenerateResponse reads the reply. The steps below report trouble by throwing
 * CloudAiException, and the loop alone decides from its kind whether to wait and repeat, go to the
 * next model or give up. No state outlives a call.
 */
#include "app/ai/ai_generation.h"

#include "app/core/enum_names.h"
#include "app/core/http_reply.h"
#include "app/l10n/app_localizations.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

inline constexpr EnumNames<CloudAiFailure, 7> cloudAiFailureNames{
    {{{CloudAiFailure::notConfigured, "notConfigured"},
      {CloudAiFailure::offline, "offline"},
      {CloudAiFailure::busy, "busy"},
      {CloudAiFailure::quota, "quota"},
      {CloudAiFailure::blocked, "blocked"},
      {CloudAiFailure::invalidResponse, "invalidResponse"},
      {CloudAiFailure::paused, "paused"}}}};

// Never fails on odd server data: a string is taken as it is, a number such as 503 becomes "503",
// and invalid UTF-8 inside a dumped value is replaced, where the default handler would throw.
QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QStringLiteral("null");
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Answers null for a non-object too, so lookups can be chained without type checks. A key holding
// JSON null still gives a pointer. The pointer refers into `object` and lasts no longer than it.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

QString cloudAiFailureName(CloudAiFailure failure)
{
    return enumName(cloudAiFailureNames, failure);
}

std::optional<CloudAiFailure> cloudAiFailureFromName(const QString& name)
{
    return enumMember(cloudAiFailureNames, name);
}

// text_ is built from message_, not from the moved-out parameter, so message_ must stay declared
// before text_. Example: "CloudAiException(busy): gemini-3.8-flash: timeout".
CloudAiException::CloudAiException(CloudAiFailure failure, QString message)
    : failure_(failure)
    , message_(std::move(message))
    , text_(("CloudAiException(" + cloudAiFailureName(failure) + "): " + message_).toStdString())
{
}

QString cloudAiFailureMessage(const AppLocalizations& texts, CloudAiFailure failure)
{
    switch (failure) {
    case CloudAiFailure::notConfigured:
        return texts.aiOnlineUnavailableInThisVersion();
    case CloudAiFailure::offline:
        return texts.aiOffline();
    case CloudAiFailure::busy:
        return texts.aiBusy();
    case CloudAiFailure::quota:
        return texts.aiRequestLimitReached();
    case CloudAiFailure::blocked:
        return texts.aiSourcesUnusable();
    case CloudAiFailure::invalidResponse:
        return texts.aiInvalidAnswer();
    case CloudAiFailure::paused:
        return texts.aiPaused();
    }
    return texts.aiInvalidAnswer();
}

// The timer must run before it is awaited, since its timeout is what resumes the coroutine; the
// thread needs a running event loop.
QCoro::Task<> timerWait(std::chrono::milliseconds pause)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(pause);
    co_await timer;
}

// `light` wins over `highFidelity`, so a call with both set never reaches the large model. The
// later entry serves as the fallback for the earlier one.
QList<QString> modelOrder(const AiModelPair& models, const GenerateOptions& options)
{
    if (options.light)
        return {models.small};
    if (options.highFidelity)
        return {models.large, models.small};
    return {models.small, models.large};
}

Json buildGenerateRequest(const AiModelPair& models, const QString& model, Json contents, const Json& schema,
                          const QString& systemInstruction, const GenerateOptions& options)
{
    Json config = Json::object();
    config["responseMimeType"] = "application/json";
    config["responseJsonSchema"] = schema;
    config["temperature"] = options.temperature;
    config["maxOutputTokens"] = options.maxOutputTokens;
    if (model == models.large)
        config["thinkingConfig"] = Json{{"thinkingLevel", "low"}};
    Json request = Json::object();
    // A brace list of pairs that start with a string becomes a JSON object, so the one-element
    // list needs Json::array: the result is {"parts": [{"text": "..."}]}.
    request["systemInstruction"] = Json{{"parts", Json::array({Json{{"text", systemInstruction.toStdString()}}})}};
    request["contents"] = std::move(contents);
    request["generationConfig"] = std::move(config);
    return request;
}

// Checks the HTTP status first, then a blocked prompt, then the first candidate. A candidate
// without usable parts is no error here: it gives empty text, and the caller's parser decides
// about that.
GeneratedText parseGenerateResponse(const QString& model, const AiGenerateResponse& response)
{
    const Json& body = response.body;
    if (response.status != 200) {
        const Json* error = member(body, "error");
        QString detail;
        QString errorStatus;
        if (error && error->is_object()) {
            const Json* status = member(*error, "status");
            const Json* message = member(*error, "message");
            errorStatus = status ? textOf(*status) : QStringLiteral("null");
            detail = errorStatus + QStringLiteral(": ") + (message ? textOf(*message) : QStringLiteral("null"));
        }
        const QString text = model + QStringLiteral(": HTTP %1 ").arg(response.status) + detail;
        const int s = response.status;
        CloudAiFailure kind = CloudAiFailure::invalidResponse;
        // The order matters: a 503 with "AI_OFF" must be caught before the busy group, because
        // busy is repeated after a pause while paused ends the loop at once. A 400 counts as
        // notConfigured only when the detail mentions an API key; other codes, 404 for instance,
        // stay invalidResponse and let the next model try.
        if (s == 503 && errorStatus == QLatin1String("AI_OFF"))
            kind = CloudAiFailure::paused;
        else if (s == 429)
            kind = CloudAiFailure::quota;
        else if (s == 500 || s == 502 || s == 503 || s == 504)
            kind = CloudAiFailure::busy;
        else if (s == 401 || s == 403)
            kind = CloudAiFailure::notConfigured;
        else if (s == 400 && detail.contains(QLatin1String("API key")))
            kind = CloudAiFailure::notConfigured;
        throw CloudAiException(kind, text);
    }
    // Tested before the candidates, as a blocked prompt that came without any would otherwise pass
    // for invalidResponse and be sent to the next model.
    if (const Json* feedback = member(body, "promptFeedback"); feedback && feedback->is_object()) {
        if (const Json* reason = member(*feedback, "blockReason"))
            throw CloudAiException(CloudAiFailure::blocked, model + QStringLiteral(": ") + textOf(*reason));
    }
    const Json* candidates = member(body, "candidates");
    if (!candidates || !candidates->is_array() || candidates->empty() || !candidates->front().is_object())
        throw CloudAiException(CloudAiFailure::invalidResponse, model + QStringLiteral(": no candidates"));
    const Json& candidate = candidates->front();
    GeneratedText result;
    if (const Json* finish = member(candidate, "finishReason"); finish && !finish->is_null()) {
        const QString reason = textOf(*finish);
        static const QStringList blocking{"SAFETY", "PROHIBITED_CONTENT", "BLOCKLIST", "SPII", "RECITATION"};
        if (blocking.contains(reason))
            throw CloudAiException(CloudAiFailure::blocked, model + QStringLiteral(": ") + reason);
        // Other reasons, such as MAX_TOKENS, are only recorded; generateStructuredReply quotes
        // them if the parser then rejects the text.
        result.finishReason = reason;
    }
    if (const Json* content = member(candidate, "content")) {
        if (const Json* parts = member(*content, "parts"); parts && parts->is_array()) {
            // Texts are joined in order with no separator, because one JSON answer may be split
            // over parts: "{\"a\":" and "1}" give {"a":1}. Parts marked as thoughts are skipped,
            // since they would break that JSON.
            for (const Json& part : *parts) {
                if (!part.is_object())
                    continue;
                if (const Json* thought = member(part, "thought");
                    thought && thought->is_boolean() && thought->get<bool>())
                    continue;
                const Json* text = member(part, "text");
                if (text && text->is_string() && !text->get_ref<const std::string&>().empty())
                    result.text += QString::fromStdString(text->get<std::string>());
            }
        }
    }
    return result;
}

// A passed limit becomes busy, which earns one more try on the same model. A failed connection
// becomes offline, which ends the loop, as both models are reached through the same server.
QCoro::Task<GeneratedText> sendGenerateRequest(std::shared_ptr<AiGenerationService> service, QString model,
                                               GeminiPurpose purpose, bool highFidelity, Json request)
{
    AiGenerateResponse response;
    try {
        auto posting = service->client()->postAiGenerate(model, std::move(request), highFidelity, purpose);
        response = co_await posting;
    } catch (const AiTimeoutError&) {
        throw CloudAiException(CloudAiFailure::busy, model + QStringLiteral(": timeout"));
    } catch (const AiTransportError& error) {
        throw CloudAiException(CloudAiFailure::offline, model + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    co_return parseGenerateResponse(model, response);
}

// Each model gets one repeat after a busy failure. With the default options and busy answers
// throughout, that is small, 2 s pause, small, large, 2 s pause, large: four posts, then the last
// failure is thrown. `accept` can run once per model, so a rejected text should leave nothing
// behind.
QCoro::Task<> generateStructuredReply(std::shared_ptr<AiGenerationService> service, Json contents,
                                      std::function<void(const QString&)> accept, Json schema,
                                      QString systemInstruction, GenerateOptions options)
{
    std::optional<CloudAiException> last;
    for (const QString& model : modelOrder(service->models(), options)) {
        bool retried = false;
        for (;;) {
            try {
                // `contents` is copied for each attempt; moving it would leave a later attempt
                // without the conversation.
                auto sending = sendGenerateRequest(
                    service, model, options.purpose, options.highFidelity,
                    buildGenerateRequest(service->models(), model, contents, schema, systemInstruction, options));
                const GeneratedText reply = co_await sending;
                try {
                    accept(reply.text);
                } catch (const ReplyFormatError& error) {
                    // Thrown inside the outer try, so the handler below catches it and the next
                    // model gets its turn.
                    throw CloudAiException(CloudAiFailure::invalidResponse,
                                           model + QStringLiteral(": ") + reply.finishReason.value_or("null") +
                                               QStringLiteral(" ") + errorTypeName(error) + QStringLiteral(": ") +
                                               QString::fromUtf8(error.what()));
                }
                co_return;
            } catch (const CloudAiException& failure) {
                // Only stored here, because C++ forbids co_await inside a catch handler and the
                // pause has to be awaited.
                last = failure;
            }
            const CloudAiFailure kind = last->failure();
            if (kind == CloudAiFailure::busy && !retried) {
                retried = true;
                auto pausing = service->wait()(kBusyRetryPause);
                co_await pausing;
                continue;
            }
            // These kinds can turn out differently on the other model. The rest (notConfigured,
            // offline, blocked, paused) are thrown at once.
            if (kind == CloudAiFailure::busy || kind == CloudAiFailure::quota ||
                kind == CloudAiFailure::invalidResponse)
                break;
            throw *last;
        }
    }
    // Reached when the last model has failed too. modelOrder never gives an empty list, so `last`
    // is set and holds the final model's failure, not the first one's.
    throw *last;
}

} // namespace brivane
