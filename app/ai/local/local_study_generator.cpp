/*
 * Awaits the loader for one source at a time, then makes a single synchronous build that analyses
 * the texts and passes the filled analyser to the builder for the kind. The build runs inline or
 * on a pool thread. The worker's result comes back as a material and error pair, so that generate
 * can rethrow the original exception in its own coroutine.
 */
#include "app/ai/local/local_study_generator.h"

#include "app/ai/local/local_concept_map.h"
#include "app/ai/local/local_summary.h"
#include "app/ai/local/text_preparation.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

namespace brivane {

StudyMaterial buildLocalStudyMaterial(AiOutputKind kind, const QList<SourceText>& sources, SummaryOptions options)
{
    // Checked before any work: such a request is the caller's mistake, whatever the sources.
    if (kind == AiOutputKind::quiz || kind == AiOutputKind::flashcards)
        throw std::invalid_argument("kind");
    LocalTextAnalyzer analyzer;
    analyzeSourceTexts(analyzer, sources);
    // Stops here so that no builder is given an analyser without a key term or a sentence to
    // select.
    if (!hasRankableSentence(analyzer) || analyzer.keyTerms.isEmpty())
        throw NoSourceTextException();
    switch (kind) {
    case AiOutputKind::summary:
        return buildLocalSummary(analyzer, options);
    case AiOutputKind::outline:
        return buildLocalOutline(analyzer);
    case AiOutputKind::conceptMap:
        return buildLocalConceptMap(analyzer);
    case AiOutputKind::quiz:
    case AiOutputKind::flashcards:
        break;
    }
    throw std::invalid_argument("kind");
}

StudyMaterial runLocalStudyBuild(AiOutputKind kind, QList<SourceText> sources, SummaryOptions options)
{
    return buildLocalStudyMaterial(kind, sources, options);
}

namespace {

struct BuildOutcome {
    StudyMaterial material;
    std::exception_ptr error;
};

// What the worker hands back: the material, or what the build threw, carried as it is (a
// future would wrap anything but a QException).
BuildOutcome buildOnWorker(AiOutputKind kind, QList<SourceText> sources, SummaryOptions options)
{
    try {
        return {runLocalStudyBuild(kind, std::move(sources), options), nullptr};
    } catch (...) {
        // The empty material only fills the pair; generate looks at the error first and never
        // reads it.
        return {StudyMaterial{}, std::current_exception()};
    }
}

} // namespace

QCoro::Task<GeneratedStudy> LocalStudyGenerator::generate(StudyRequest request)
{
    QList<SourceText> sources;
    for (const StudySource& source : request.sources) {
        auto loading = loader_(source);
        SourceText loaded = co_await loading;
        sources.append(std::move(loaded));
    }
    if (!inBackground_)
        co_return GeneratedStudy{runLocalStudyBuild(request.kind, std::move(sources), request.summary)};
    // The arguments are stored in the task by value, so the worker reads nothing from the
    // generator or the suspended coroutine.
    QFuture<BuildOutcome> building =
        QtConcurrent::run(buildOnWorker, request.kind, std::move(sources), request.summary);
    BuildOutcome outcome = co_await building;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return GeneratedStudy{std::move(outcome.material)};
}

} // namespace brivane
