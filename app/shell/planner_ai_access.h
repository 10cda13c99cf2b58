#pragma once

// The timetable reader's way to the AI: the structured generation of the app's AI service, with
// the reader's format errors as rejected replies (so the next model is asked) and the AI's
// failures passed on by their names.

#include "app/planner/timetable_reading.h"

#include <memory>

namespace brivane {

class AiGenerationService;

class PlannerAiOverGeneration final : public PlannerAiAccess {
public:
    explicit PlannerAiOverGeneration(std::shared_ptr<AiGenerationService> service);
    QCoro::Task<TimetableReadResult>
    generateTimetable(TimetableAiRequest request, std::function<TimetableReadResult(const QString&)> parser) override;

private:
    std::shared_ptr<AiGenerationService> service_;
};

} // namespace brivane
