#pragma once

// Summaries, outlines and concept maps made on the device, without any server: the build that
// analyses the loaded sources and hands them to the builder of the kind, and the generator that
// loads the sources on the UI thread and runs the build on a worker of its own.

#include "app/ai/study_generator.h"

namespace brivane {

// Throws NoSourceTextException when no sentence has more than three words or no key term was
// found, and std::invalid_argument ("kind") for quizzes and flashcards, which only the AI
// service makes.
StudyMaterial buildLocalStudyMaterial(AiOutputKind kind, const QList<SourceText>& sources, SummaryOptions options);
// The worker's body: the build over its own copies of the inputs.
StudyMaterial runLocalStudyBuild(AiOutputKind kind, QList<SourceText> sources, SummaryOptions options);

class LocalStudyGenerator final : public StudyGenerator {
public:
    LocalStudyGenerator(SourceTextLoader loader, bool inBackground)
        : loader_(std::move(loader))
        , inBackground_(inBackground)
    {
    }
    // The sources load one after another in request order; the build then runs on a worker
    // thread unless the generator was made to build inline.
    QCoro::Task<GeneratedStudy> generate(StudyRequest request) override;

private:
    SourceTextLoader loader_;
    bool inBackground_ = true;
};

} // namespace brivane
