#pragma once

// The enumerations that study documents store by member name: the kind of document
// (study_docs.kind), where it was generated (study_docs.engine) and the kind of each of its
// sources ("kind" in the JSON list of study_docs.sources). None has a fallback member.

#include "app/core/enum_names.h"

namespace brivane {

enum class AiOutputKind { summary, outline, conceptMap, quiz, flashcards };
enum class GenerationEngine { onDevice, cloud };
enum class AiSourceKind { transcript, pdf, image, note };

inline constexpr EnumNames<AiOutputKind, 5> aiOutputKindNames{{{{AiOutputKind::summary, "summary"},
                                                                {AiOutputKind::outline, "outline"},
                                                                {AiOutputKind::conceptMap, "conceptMap"},
                                                                {AiOutputKind::quiz, "quiz"},
                                                                {AiOutputKind::flashcards, "flashcards"}}}};

inline constexpr EnumNames<GenerationEngine, 2> generationEngineNames{
    {{{GenerationEngine::onDevice, "onDevice"}, {GenerationEngine::cloud, "cloud"}}}};

inline constexpr EnumNames<AiSourceKind, 4> aiSourceKindNames{{{{AiSourceKind::transcript, "transcript"},
                                                                {AiSourceKind::pdf, "pdf"},
                                                                {AiSourceKind::image, "image"},
                                                                {AiSourceKind::note, "note"}}}};

} // namespace brivane
