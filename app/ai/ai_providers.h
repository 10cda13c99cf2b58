#pragma once

// The AI services of one provider container, built on first read from the server address.
// Without a server there is no client and no generation service: features built on them report
// notConfigured and reports go by e-mail.

#include "app/ai/ai_client.h"
#include "app/ai/ai_generation.h"
#include "app/ai/oral_examiner.h"
#include "app/ai/study_generator.h"
#include "app/base/error_reporting.h"
#include "platform/providers/providers.h"

#include <memory>

namespace brivane {

extern const Provider<TokenGetter> aiTokenGetterProvider;
extern const Provider<AiModelPair> aiModelPairProvider;
// None for an empty server address; the HTTP client is closed when the value is disposed.
extern const Provider<std::shared_ptr<AiClient>> aiClientProvider;
extern const Provider<std::shared_ptr<AiGenerationService>> aiGenerationServiceProvider;
extern const Provider<std::shared_ptr<AiReportClient>> aiReportClientProvider;
// titleOnlySourceText until the shell installs the app's loader.
extern const Provider<SourceTextLoader> sourceTextLoaderProvider;
// The cloud generator over the loader, or the unconfigured one without a generation service.
extern const Provider<std::shared_ptr<StudyGenerator>> cloudStudyGeneratorProvider;
// Whether the on-device generator builds on a worker thread (true) or inline (tests).
extern const Provider<bool> localStudyInBackgroundProvider;
// The on-device generator over the loader, for summaries, outlines and concept maps.
extern const Provider<std::shared_ptr<StudyGenerator>> localStudyGeneratorProvider;

// The oral exam's examiner: over the generation service, or the disabled one without it. The
// exam screen keeps it alive while shown, so the prepared material lasts from turn to turn.
extern const Provider<std::shared_ptr<OralExaminer>> oralExaminerProvider;

// The readable study_docs rows in their order; each unreadable one is reported under the label
// "study_docs" and left out (nothing rewrites or deletes it).
QList<StudyDoc> readStudyDocRows(const QList<StudyDocRow>& rows, const ErrorReporter& reporter);

} // namespace brivane
