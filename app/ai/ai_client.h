#pragma once

// The one way to the AI: a ready-made model request posted to the app's server, which relays it
// to the AI provider (the app holds no model key). The credentials, install token and session
// id, travel only in the "authorization" and "x-brivane-session" headers; no error text made
// here names them. Redirects are never followed, so they never reach another host.

#include "app/account/installation_id.h"
#include "platform/net/http_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brivane {

// Sent with every request, and what an accepted cloud-AI notice stores.
inline constexpr const char* kAiProviderName = "mistral";

inline constexpr std::chrono::milliseconds kAiConnectLimit{15000};
inline constexpr std::chrono::milliseconds kAiRequestLimit{190000};

struct AiModelPair {
    QString small = QStringLiteral("gemini-3.5-flash-lite");
    QString large = QStringLiteral("gemini-3.8-flash");
};

enum class GeminiPurpose { ask, oral, scan, study, timetable, transcribe };
QString geminiPurposeName(GeminiPurpose purpose);

struct AiGenerateResponse {
    int status = 0;
    nlohmann::ordered_json body = nlohmann::ordered_json::object(); // always an object
};

// A limit of the exchange passed.
class AiTimeoutError : public std::runtime_error {
public:
    AiTimeoutError()
        : std::runtime_error("timeout")
    {
    }
};

// The connection failed before an HTTP answer came; the text is the network layer's name of the
// failure ("ConnectionRefusedError", "SslHandshakeFailedError", "ClientClosed").
class AiTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one bounded exchange gave back.
struct HttpExchangeReply {
    int status = 0;
    QByteArray wrappedHeader; // "x-brivane-wrapped"
    QByteArray body;
};

struct HttpExchangeLimits {
    std::chrono::milliseconds connect = kAiConnectLimit;
    std::chrono::milliseconds whole = kAiRequestLimit; // from the request to the body's end
};

// One POST without redirects under both limits, the whole body read. Throws AiTimeoutError when
// a limit passes, AiTransportError for a failed connection or TLS, or when `http` goes away.
QCoro::Task<HttpExchangeReply> postBounded(HttpClient* http, HttpRequest request, QByteArray body,
                                           HttpExchangeLimits limits);

struct AiClientConfig {
    QString baseUrl;
    TokenGetter tokenGetter;
    AiModelPair models;
    std::chrono::milliseconds requestLimit = kAiRequestLimit;
    std::chrono::milliseconds connectLimit = kAiConnectLimit;
    std::optional<SessionGetter> sessionGetter;
    std::function<bool()> adultFlag = [] { return false; };
};

class AiClient {
public:
    explicit AiClient(AiClientConfig config);
    ~AiClient();

    // One generate exchange. Time-outs, transport errors and a reply that is not UTF-8
    // (ReplyEncodingError) propagate; a reply that is no JSON object gives an empty body.
    QCoro::Task<AiGenerateResponse> postAiGenerate(QString model, nlohmann::ordered_json request, bool highFidelity,
                                                   GeminiPurpose purpose);
    // Drops the HTTP client: requests in flight end with AiTransportError.
    void close();

    const AiModelPair& models() const { return config_.models; }

private:
    AiClientConfig config_;
    std::unique_ptr<HttpClient> http_;
};

// The body of one generate request: purpose, tier (the large model is "high"), the caller's
// fidelity flag and the model request unchanged.
QByteArray encodeGenerateBody(const AiModelPair& models, const QString& model, nlohmann::ordered_json request,
                              bool highFidelity, GeminiPurpose purpose);

// Reads a generate reply: an envelope {"status", "body"} when the server marked it wrapped.
AiGenerateResponse readGenerateReply(int httpStatus, const QByteArray& wrappedHeader, const QByteArray& body);

// ---- content reports ----

enum class ReportReason { wrong, offensive, harmful, other };
QString reportReasonName(ReportReason reason);

struct ContentReport {
    ReportReason reason = ReportReason::wrong;
    QString content;
    QString about;
    QString comment;
};

class ContentReportException : public std::exception {
public:
    explicit ContentReportException(QString message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    QString message_;
    std::string text_;
};

inline constexpr std::chrono::milliseconds kReportLimit{30000};

// Posts `json` with the bearer token on a client of its own, closed when the call ends; the
// limit covers the request, the head and the body. Answers the HTTP status.
QCoro::Task<int> postJsonWithBearer(QString url, QString token, QString json,
                                    HttpExchangeLimits limits = {kAiConnectLimit, kReportLimit});

using JsonPoster = std::function<QCoro::Task<int>(QString url, QString token, QString json)>;

class AiReportClient {
public:
    virtual ~AiReportClient() = default;
    virtual bool isAvailable() const = 0;
    // Completes when the server took the report; otherwise ContentReportException.
    virtual QCoro::Task<> reportAiContent(ContentReport report) = 0;
};

class ServerAiReportClient final : public AiReportClient {
public:
    ServerAiReportClient(QString baseUrl, TokenGetter tokenGetter, JsonPoster poster);
    bool isAvailable() const override { return true; }
    QCoro::Task<> reportAiContent(ContentReport report) override;

private:
    QString baseUrl_;
    TokenGetter tokenGetter_;
    JsonPoster poster_;
};

// Without a server: reports go by e-mail instead.
class DisabledAiReportClient final : public AiReportClient {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<> reportAiContent(ContentReport report) override;
};

// The report's JSON: reason, the trimmed comment, the content cut to 6000 UTF-16 units plus "…",
// and the context line.
nlohmann::ordered_json contentReportJson(const ContentReport& report);

} // namespace brivane
