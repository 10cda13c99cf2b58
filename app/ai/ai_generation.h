#pragma once

// Structured JSON generation: the caller's instruction, conversation and response schema become
// a model request, sent to the models in turn until one answers something the caller's parser
// accepts. Every failure reaches the caller as one CloudAiException kind.

#include "app/ai/ai_client.h"
#include "app/ai/format_error.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brivane {

class AppLocalizations;

enum class CloudAiFailure { notConfigured, offline, busy, quota, blocked, invalidResponse, paused };
QString cloudAiFailureName(CloudAiFailure failure);
std::optional<CloudAiFailure> cloudAiFailureFromName(const QString& name);

class CloudAiException : public std::exception {
public:
    CloudAiException(CloudAiFailure failure, QString message);
    CloudAiFailure failure() const { return failure_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    CloudAiFailure failure_;
    QString message_;
    std::string text_;
};

// The text shown for a failure.
QString cloudAiFailureMessage(const AppLocalizations& texts, CloudAiFailure failure);

using RetryWait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
// A timer-based pause on the event loop.
QCoro::Task<> timerWait(std::chrono::milliseconds pause);

inline constexpr std::chrono::milliseconds kBusyRetryPause{2000};

class AiGenerationService {
public:
    AiGenerationService(std::shared_ptr<AiClient> client, AiModelPair models, RetryWait wait = timerWait)
        : client_(std::move(client))
        , models_(std::move(models))
        , wait_(std::move(wait))
    {
    }
    const std::shared_ptr<AiClient>& client() const { return client_; }
    const AiModelPair& models() const { return models_; }
    const RetryWait& wait() const { return wait_; }

private:
    std::shared_ptr<AiClient> client_;
    AiModelPair models_;
    RetryWait wait_;
};

struct GenerateOptions {
    bool highFidelity = false;
    double temperature = 0.3;
    int maxOutputTokens = 16384;
    GeminiPurpose purpose = GeminiPurpose::study;
    bool light = false; // the small model only
};

struct GeneratedText {
    std::optional<QString> finishReason;
    QString text;
};

// The models to try, in order.
QList<QString> modelOrder(const AiModelPair& models, const GenerateOptions& options);
// The request of one attempt.
nlohmann::ordered_json buildGenerateRequest(const AiModelPair& models, const QString& model,
                                            nlohmann::ordered_json contents, const nlohmann::ordered_json& schema,
                                            const QString& systemInstruction, const GenerateOptions& options);
GeneratedText parseGenerateResponse(const QString& model, const AiGenerateResponse& response);
QCoro::Task<GeneratedText> sendGenerateRequest(std::shared_ptr<AiGenerationService> service, QString model,
                                               GeminiPurpose purpose, bool highFidelity,
                                               nlohmann::ordered_json request);

// The loop over the models. `accept` hands the reply text to the caller's parser; it throws
// ReplyFormatError to reject it.
QCoro::Task<> generateStructuredReply(std::shared_ptr<AiGenerationService> service, nlohmann::ordered_json contents,
                                      std::function<void(const QString&)> accept, nlohmann::ordered_json schema,
                                      QString systemInstruction, GenerateOptions options);

template <class T>
QCoro::Task<T> generateStructuredJson(std::shared_ptr<AiGenerationService> service, nlohmann::ordered_json contents,
                                      std::function<T(const QString&)> parser, nlohmann::ordered_json schema,
                                      QString systemInstruction, GenerateOptions options = {})
{
    auto result = std::make_shared<std::optional<T>>();
    auto running = generateStructuredReply(
        std::move(service), std::move(contents),
        [parser = std::move(parser), result](const QString& text) { result->emplace(parser(text)); }, std::move(schema),
        std::move(systemInstruction), options);
    co_await running;
    co_return std::move(**result);
}

} // namespace brivane
