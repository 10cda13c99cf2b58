/*
 * Runs a timetable request through the structured JSON generation and translates exceptions at
 * both ends, so neither side sees the other's error types.
 */
#include "app/shell/planner_ai_access.h"

#include "app/ai/ai_generation.h"

namespace brivane {

PlannerAiOverGeneration::PlannerAiOverGeneration(std::shared_ptr<AiGenerationService> service)
    : service_(std::move(service))
{
}

QCoro::Task<TimetableReadResult>
PlannerAiOverGeneration::generateTimetable(TimetableAiRequest request,
                                           std::function<TimetableReadResult(const QString&)> parser)
{
    GenerateOptions options;
    options.purpose = GeminiPurpose::timetable;
    options.maxOutputTokens = request.maxOutputTokens;
    options.highFidelity = request.highFidelity;
    // Only TimetableFormatError is translated; another exception from the parser passes through
    // unchanged.
    std::function<TimetableReadResult(const QString&)> accept = [parser](const QString& text) {
        try {
            return parser(text);
        } catch (const TimetableFormatError& error) {
            throw ReplyFormatError(error.what());
        }
    };
    // The coroutine frame holds its own reference, so the service outlives the await even if this
    // object is destroyed meanwhile. No member is read after this line.
    std::shared_ptr<AiGenerationService> service = service_;
    try {
        auto generating = generateStructuredJson<TimetableReadResult>(service, std::move(request.contents),
                                                                      std::move(accept), std::move(request.schema),
                                                                      std::move(request.systemInstruction), options);
        // Awaited inside the try, since a failure of the generation surfaces here and not where
        // the task was made.
        co_return co_await generating;
    } catch (const CloudAiException& error) {
        throw PlannerAiException(cloudAiFailureName(error.failure()), error.message());
    }
}

} // namespace brivane
