#pragma once

// Study generation on the cloud path: the sources loaded one after another, the prompt built
// from them, one structured generation, its reply parsed into a material.

#include "app/ai/ai_generation.h"
#include "app/ai/source_bundle.h"
#include "app/ai/study_material.h"
#include "app/ai/study_prompt.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <random>

namespace brivane {

struct GeneratedStudy {
    StudyMaterial material;
};

using SourceTextLoader = std::function<QCoro::Task<SourceText>(StudySource)>;

// The source as its title alone, without pieces: what a source gives until the app installs
// the real loader.
QCoro::Task<SourceText> titleOnlySourceText(StudySource source);

class StudyGenerator {
public:
    virtual ~StudyGenerator() = default;
    virtual QCoro::Task<GeneratedStudy> generate(StudyRequest request) = 0;
};

class CloudStudyGenerator final : public StudyGenerator {
public:
    CloudStudyGenerator(SourceTextLoader loader, std::shared_ptr<AiGenerationService> service,
                        std::shared_ptr<std::mt19937> random = nullptr)
        : loader_(std::move(loader))
        , service_(std::move(service))
        , random_(std::move(random))
    {
    }
    // Throws NoSourceTextException before sending anything when no source gives a passage.
    QCoro::Task<GeneratedStudy> generate(StudyRequest request) override;

private:
    SourceTextLoader loader_;
    std::shared_ptr<AiGenerationService> service_;
    std::shared_ptr<std::mt19937> random_;
};

// Without an AI service: every generation fails as not configured.
class UnconfiguredStudyGenerator final : public StudyGenerator {
public:
    QCoro::Task<GeneratedStudy> generate(StudyRequest request) override;
};

// The options of a study request's generation.
GenerateOptions studyGenerateOptions(const StudyRequest& request);

} // namespace brivane
