/*
 * Posts AI requests and content reports as JSON with a bearer token and turns the answers into
 * plain results. AiClient and postJsonWithBearer share postBounded, which runs one exchange under
 * a connect limit and an overall limit; it throws on timeouts and connection failures but returns
 * HTTP error statuses as ordinary replies. AiClient keeps one HttpClient until close(), and its
 * deadline also covers fetching the token and session. ServerAiReportClient sends through the
 * poster it is given and reports failures as ContentReportException.
 */
#include "app/ai/ai_client.h"

#include "app/ai/text_cut.h"
#include "app/core/bounded_exchange.h"
#include "app/core/enum_names.h"
#include "app/core/http_reply.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

// These spellings go out in the "purpose" field, so changing one changes what the server receives.
inline constexpr EnumNames<GeminiPurpose, 6> geminiPurposeNames{{{{GeminiPurpose::ask, "ask"},
                                                                  {GeminiPurpose::oral, "oral"},
                                                                  {GeminiPurpose::scan, "scan"},
                                                                  {GeminiPurpose::study, "study"},
                                                                  {GeminiPurpose::timetable, "timetable"},
                                                                  {GeminiPurpose::transcribe, "transcribe"}}}};

inline constexpr EnumNames<ReportReason, 4> reportReasonNames{{{{ReportReason::wrong, "wrong"},
                                                                {ReportReason::offensive, "offensive"},
                                                                {ReportReason::harmful, "harmful"},
                                                                {ReportReason::other, "other"}}}};

// Keeps the kind of error readable after reportAiContent has folded it into a single exception
// type.
QString describe(const std::exception& error)
{
    return errorTypeName(error) + QStringLiteral(": ") + QString::fromUtf8(error.what());
}

} // namespace

QString geminiPurposeName(GeminiPurpose purpose)
{
    return enumName(geminiPurposeNames, purpose);
}

QString reportReasonName(ReportReason reason)
{
    return enumName(reportReasonNames, reason);
}

// The client may be destroyed while this coroutine is suspended, so raw must not be touched after
// the co_await until alive has been checked. A null client and one closed midway both end in the
// same "ClientClosed" error.
QCoro::Task<HttpExchangeReply> postBounded(HttpClient* http, HttpRequest request, QByteArray body,
                                           HttpExchangeLimits limits)
{
    const QDeadlineTimer whole(limits.whole, Qt::PreciseTimer);
    if (!http)
        throw AiTransportError("ClientClosed");
    request.method = "POST";
    request.body = std::move(body);
    HttpReply* raw = http->send(request);
    ReplyHandle reply(raw);
    // Becomes null by itself when the reply is destroyed, which the plain pointer cannot show.
    const QPointer<HttpReply> alive(raw);
    ReplyWatch watch(raw);

    auto exchanging = awaitBoundedExchange(watch, alive, limits.connect, whole);
    const bool inTime = co_await exchanging;
    // Has to come before the other checks, which read the reply. Letting go of the handle keeps it
    // from deleting an object that is already gone.
    if (!alive) {
        (void)reply.release(); // destroyed with its client
        throw AiTransportError("ClientClosed");
    }
    // Tested before the connection failure, so that an exchange cut short by time is reported as a
    // timeout.
    if (!inTime || watch.timedOut())
        throw AiTimeoutError();
    // Failures of the connection itself (socket, TLS, proxy, a broken answer), as opposed to the
    // HTTP statuses that the network layer reports as errors too.
    const std::optional<int> status = raw->status();
    if (!status || isTransportFailure(raw->failure()))
        throw AiTransportError(raw->errorName().toStdString());
    HttpExchangeReply result;
    result.status = *status;
    result.wrappedHeader = raw->rawHeader("x-brivane-wrapped");
    result.body = raw->readAll();
    co_return result;
}

AiClient::AiClient(AiClientConfig config)
    : config_(std::move(config))
    , http_(std::make_unique<HttpClient>())
{
}

AiClient::~AiClient() = default;

// An exchange still under way finds its reply gone and throws; a later postAiGenerate reaches
// postBounded with a null client and throws as well.
void AiClient::close()
{
    http_.reset();
}

QByteArray encodeGenerateBody(const AiModelPair& models, const QString& model, Json request, bool highFidelity,
                              GeminiPurpose purpose)
{
    Json envelope = Json::object();
    envelope["purpose"] = geminiPurposeName(purpose).toStdString();
    // The server gets a tier, not the model name. Only an exact match with the large model gives
    // "high"; any other name counts as "standard".
    envelope["tier"] = model == models.large ? "high" : "standard";
    envelope["highFidelity"] = highFidelity;
    envelope["request"] = std::move(request);
    return QByteArray::fromStdString(envelope.dump());
}

// With the header set to "1" the real status and body sit inside the JSON and httpStatus is
// ignored: {"status":429,"body":{}} sent with HTTP 200 gives 429 and the inner object.
AiGenerateResponse readGenerateReply(int httpStatus, const QByteArray& wrappedHeader, const QByteArray& body)
{
    const QString text = decodeUtf8Strictly(body);
    // With exceptions off, malformed JSON gives a discarded value, which the checks below treat
    // like a missing object.
    Json parsed = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    AiGenerateResponse response;
    if (wrappedHeader == "1") {
        // Stays in place when the envelope is unreadable or its status is not an integer, such as
        // "429" in quotes.
        response.status = 502;
        if (!parsed.is_discarded() && parsed.is_object()) {
            if (const auto status = parsed.find("status");
                status != parsed.end() && (status->is_number_integer() || status->is_number_unsigned()))
                response.status = status->get<int>();
            if (const auto inner = parsed.find("body"); inner != parsed.end() && inner->is_object())
                response.body = std::move(*inner);
        }
        return response;
    }
    response.status = httpStatus;
    // An HTML error page or a JSON array keeps its HTTP status but leaves the body at its default.
    if (!parsed.is_discarded() && parsed.is_object())
        response.body = std::move(parsed);
    return response;
}

QCoro::Task<AiGenerateResponse> AiClient::postAiGenerate(QString model, Json request, bool highFidelity,
                                                         GeminiPurpose purpose)
{
    // Started before the token is fetched: with a limit of 60 seconds and 5 spent on the getters,
    // the exchange gets 55.
    const QDeadlineTimer whole(config_.requestLimit, Qt::PreciseTimer);
    auto tokenTask = config_.tokenGetter();
    const QString token = co_await tokenTask;
    std::optional<QString> session;
    // The getter is optional and may also hold an empty function, hence two tests. Without a
    // session the header is left out.
    if (config_.sessionGetter && *config_.sessionGetter) {
        auto sessionTask = (*config_.sessionGetter)();
        session = co_await sessionTask;
    }
    if (whole.hasExpired())
        throw AiTimeoutError();

    HttpRequest http{QUrl(config_.baseUrl + QStringLiteral("/v1/ai/generate"))};
    http.headers.emplace_back("content-type", "application/json; charset=utf-8");
    http.headers.emplace_back("authorization", "Bearer " + token.toUtf8());
    http.headers.emplace_back("x-brivane-ai", kAiProviderName);
    if (config_.adultFlag && config_.adultFlag())
        http.headers.emplace_back("x-brivane-adult", "1");
    if (session)
        http.headers.emplace_back("x-brivane-session", session->toUtf8());

    QByteArray body = encodeGenerateBody(config_.models, model, std::move(request), highFidelity, purpose);

    // The client is read only here, after the waits, so a close() during them shows up as null.
    auto exchange = postBounded(http_.get(), std::move(http), std::move(body),
                                HttpExchangeLimits{config_.connectLimit, remaining(whole)});
    const HttpExchangeReply reply = co_await exchange;
    co_return readGenerateReply(reply.status, reply.wrappedHeader, reply.body);
}

// ---- content reports ----

ContentReportException::ContentReportException(QString message)
    : message_(std::move(message))
    , text_(("ContentReportException: " + message_).toStdString())
{
}

Json contentReportJson(const ContentReport& report)
{
    constexpr qsizetype kLimit = 6000;
    QString content = report.content;
    // Counted in UTF-16 units: 6000 pass unchanged, while 6001 are cut to the limit and then get
    // an ellipsis.
    if (content.size() > kLimit)
        content = cutUtf16(content, kLimit) + QChar(0x2026);
    Json json = Json::object();
    json["reason"] = reportReasonName(report.reason).toStdString();
    json["comment"] = report.comment.trimmed().toStdString();
    json["content"] = content.toStdString();
    json["about"] = report.about.toStdString();
    return json;
}

QCoro::Task<int> postJsonWithBearer(QString url, QString token, QString json, HttpExchangeLimits limits)
{
    // Lives in the coroutine's frame, so the client outlasts the exchange that depends on it.
    auto http = std::make_unique<HttpClient>();
    HttpRequest request{QUrl(url)};
    request.headers.emplace_back("content-type", "application/json; charset=utf-8");
    request.headers.emplace_back("authorization", "Bearer " + token.toUtf8());
    auto exchange = postBounded(http.get(), std::move(request), json.toUtf8(), limits);
    const HttpExchangeReply reply = co_await exchange;
    co_return reply.status;
}

ServerAiReportClient::ServerAiReportClient(QString baseUrl, TokenGetter tokenGetter, JsonPoster poster)
    : baseUrl_(std::move(baseUrl))
    , tokenGetter_(std::move(tokenGetter))
    , poster_(std::move(poster))
{
}

QCoro::Task<> ServerAiReportClient::reportAiContent(ContentReport report)
{
    int status = 0;
    // Covers building the JSON, the token and the posting, so a failure in any of them reaches the
    // caller as the same type.
    try {
        const QString json = QString::fromStdString(contentReportJson(report).dump());
        auto tokenTask = tokenGetter_();
        const QString token = co_await tokenTask;
        auto posting = poster_(baseUrl_ + QStringLiteral("/v1/ai/report"), token, json);
        status = co_await posting;
    } catch (const std::exception& error) {
        throw ContentReportException(describe(error));
    }
    // Kept outside the try: thrown inside, "HTTP 500" would be caught and wrapped a second time. A
    // 204 passes, a 302 does not.
    if (status < 200 || status > 299)
        throw ContentReportException(QStringLiteral("HTTP %1").arg(status));
}

QCoro::Task<> DisabledAiReportClient::reportAiContent(ContentReport)
{
    throw ContentReportException(QStringLiteral("no server is configured"));
    // Never reached, but it makes this a coroutine, so the exception surfaces when the task is
    // awaited and not at the call.
    co_return;
}

} // namespace brivane
