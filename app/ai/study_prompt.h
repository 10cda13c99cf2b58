#pragma once

// What the model is told for one study request: the fixed system instruction, the instruction
// of the requested kind, the earlier quiz questions to avoid, the sources as passages, and the
// JSON schema the reply must follow.

#include "app/ai/source_bundle.h"
#include "app/ai/study_material.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <random>

namespace brivane {

inline constexpr int kAvoidLimit = 60;
inline constexpr qsizetype kAvoidLength = 200;

struct StudyPrompt {
    AiOutputKind kind = AiOutputKind::summary;
    SummaryOptions summary;
    AiSourceBundle bundle;
    std::shared_ptr<std::mt19937> random; // shuffles quiz options
    QStringList avoid;
};

// `random` defaults to a generator seeded from the system.
StudyPrompt buildStudyPrompt(AiOutputKind kind, const QList<SourceText>& sources, const QStringList& avoid,
                             SummaryOptions summary, std::shared_ptr<std::mt19937> random = nullptr);
nlohmann::ordered_json studyPromptParts(const StudyPrompt& prompt);
// The same parts, the bundle's moved out of the prompt (its passages stay for the refs): the
// photos are sent once and need not be copied.
nlohmann::ordered_json takeStudyPromptParts(StudyPrompt& prompt);
QString studyKindInstruction(const StudyPrompt& prompt);
QString summaryInstruction(const SummaryOptions& options, qint64 wordEstimate);
QString studySystemInstruction();
nlohmann::ordered_json studyResponseSchema(AiOutputKind kind);

} // namespace brivane
