/*
 * Turns a study request into a material: the sources are loaded in request order, made into one
 * prompt and sent as a single user message, and the reply is parsed against that same prompt.
 */
#include "app/ai/study_generator.h"

#include "app/ai/study_reply.h"

namespace brivane {

using Json = nlohmann::ordered_json;

QCoro::Task<SourceText> titleOnlySourceText(StudySource source)
{
    co_return SourceText{source.title, {}};
}

GenerateOptions studyGenerateOptions(const StudyRequest& request)
{
    GenerateOptions options;
    options.highFidelity = request.high;
    // A quiz gets a higher temperature, so its output varies more than that of the other kinds.
    options.temperature = request.kind == AiOutputKind::quiz ? 0.7 : 0.3;
    options.maxOutputTokens = 16384;
    options.purpose = GeminiPurpose::study;
    return options;
}

QCoro::Task<GeneratedStudy> CloudStudyGenerator::generate(StudyRequest request)
{
    QList<SourceText> sources;
    for (const StudySource& source : request.sources) {
        auto loading = loader_(source);
        SourceText loaded = co_await loading;
        sources.append(std::move(loaded));
    }
    // Shared with the parsing callback below, which keeps the prompt alive for as long as the
    // callback exists.
    auto prompt =
        std::make_shared<StudyPrompt>(buildStudyPrompt(request.kind, sources, request.avoid, request.summary, random_));
    if (!bundleHasPassages(prompt->bundle))
        throw NoSourceTextException();
    Json contents = Json::array({Json{{"role", "user"}, {"parts", takeStudyPromptParts(*prompt)}}});
    auto generating = generateStructuredJson<StudyMaterial>(
        service_, std::move(contents), [prompt](const QString& text) { return parseStudyReply(*prompt, text); },
        studyResponseSchema(request.kind), studySystemInstruction(), studyGenerateOptions(request));
    StudyMaterial material = co_await generating;
    co_return GeneratedStudy{std::move(material)};
}

QCoro::Task<GeneratedStudy> UnconfiguredStudyGenerator::generate(StudyRequest)
{
    throw CloudAiException(CloudAiFailure::notConfigured, QStringLiteral("no AI service is configured"));
    // Never reached, but it makes this function a coroutine, so the exception is stored in the
    // task and surfaces when the task is awaited.
    co_return GeneratedStudy{};
}

} // namespace brivane
