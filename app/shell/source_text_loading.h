#pragma once

// The app's source-text loader: what each kind of study source gives an AI request. A
// recording gives its transcript, one timed piece per transcript segment in time order.
// Sources of the other kinds give their title alone until their readers are installed here.
//
//   sourceTextLoaderProvider.overrideWith([](Ref& ref) { return appSourceTextLoader(ref); });

#include "app/ai/study_generator.h"
#include "platform/providers/providers.h"

namespace brivane {

class RecordingsRepository;

QCoro::Task<SourceText> loadAiSourceText(std::shared_ptr<RecordingsRepository> recordings, StudySource source);

// loadAiSourceText over the container's repositories.
SourceTextLoader appSourceTextLoader(Ref& ref);

} // namespace brivane
