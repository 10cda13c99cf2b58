#pragma once

// Online transcription: a segment's AAC audio goes whole to the AI service of the app's server,
// which answers a timed transcript in a fixed JSON shape. The reply is read leniently (times as
// seconds or "m:ss", pieces out of order or past the end), because it comes from a model.
//
//   auto transcriber = std::make_shared<AiCloudTranscriber>(service);
//   auto pieces = co_await transcriber->transcribe(bytes, adtsDuration(bytes), QStringLiteral("it"));

#include "app/ai/ai_generation.h"
#include "app/lectures/recordings_model.h"
#include "app/lectures/transcription_queue.h"
#include "platform/providers/provider.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brivane {

enum class CloudTranscriptionFailure { offline, unavailable, failed };
// "CloudTranscriptionFailure.<member>"
QString cloudTranscriptionFailureText(CloudTranscriptionFailure failure);

class CloudTranscriptionException : public std::exception {
public:
    CloudTranscriptionException(CloudTranscriptionFailure failure, QString message);
    CloudTranscriptionFailure failure() const { return failure_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    CloudTranscriptionFailure failure_;
    QString message_;
    std::string text_;
};

// The failure a failed AI call becomes: offline waits for the network, an AI that is off or not
// set up for this app is unavailable, everything else is one failed attempt.
CloudTranscriptionFailure cloudTranscriptionFailureOf(CloudAiFailure failure);

// Seconds as a number (75.5) or as "h:m:s" parts ("1:15.5"), in whole milliseconds, halves away
// from zero; none for anything negative, not finite or not readable.
std::optional<std::int64_t> parseTimeMs(const nlohmann::ordered_json& value);

// The pieces of a reply, cleaned, clamped to the segment and sorted by start; a piece without a
// usable end ends where the next one starts (the last at the segment's end). Throws
// ReplyFormatError for a reply that is not JSON or has no list of segments.
std::vector<TranscriptSegment> parseCloudTranscript(const QString& replyText, std::chrono::microseconds duration);

// The request's fixed parts.
nlohmann::ordered_json cloudTranscriptSchema();
QString cloudTranscriptionInstruction();
// The English name of a lesson language for the prompt ("it" -> "Italian").
QString lessonLanguageName(const QString& languageCode);

class AiCloudTranscriber final : public CloudTranscriber {
public:
    explicit AiCloudTranscriber(std::shared_ptr<AiGenerationService> service);
    // Throws CloudTranscriptionException for a failed AI call.
    QCoro::Task<std::vector<TranscriptSegment>> transcribe(QByteArray audio, std::chrono::microseconds duration,
                                                           QString languageCode) override;

private:
    std::shared_ptr<AiGenerationService> service_;
};

// The online transcriber over the app's AI service, none while the app has no AI client.
std::shared_ptr<CloudTranscriber> cloudTranscriberOverAi(Ref& ref);

} // namespace brivane
