#pragma once

// Reading a study reply without trusting it: every value is cleaned, checked, limited and
// de-duplicated, bad entries are dropped one by one, and a reply with nothing usable left is
// refused with a ReplyFormatError (so the generation asks its next model).

#include "app/ai/format_error.h"
#include "app/ai/study_prompt.h"

#include <QPointF>

#include <nlohmann/json.hpp>

namespace brivane {

inline constexpr int kMaxKeywords = 12;
inline constexpr int kMaxFlashcards = 40;
inline constexpr int kMaxQuizQuestions = 20;
inline constexpr int kMaxMapTopics = 6;
inline constexpr int kMaxTopicDetails = 4;
inline constexpr int kMaxCrossLinks = 4;

StudyMaterial parseStudyReply(const StudyPrompt& prompt, const QString& text);

QString cleanReplyText(const nlohmann::ordered_json& value);
// The value itself when it is a list, else an empty list.
const nlohmann::ordered_json& listOrEmpty(const nlohmann::ordered_json& value);

QStringList parseKeywords(const nlohmann::ordered_json& value);
QList<Flashcard> parseFlashcards(const StudyPrompt& prompt, const nlohmann::ordered_json& value);
QList<QuizQuestion> parseQuizQuestions(const StudyPrompt& prompt, const nlohmann::ordered_json& value);
ConceptMap parseConceptMap(const StudyPrompt& prompt, const nlohmann::ordered_json& reply);
QList<StudySection> parseStudySections(const StudyPrompt& prompt, const nlohmann::ordered_json& value,
                                       const char* pointsKey = "points", bool readTitles = true);
SourceRef pointFromText(const StudyPrompt& prompt, const QString& text, const QList<NumberedPassage>& passages);
std::optional<QString> labelToNodeId(const QList<ConceptNode>& nodes, const nlohmann::ordered_json& value);

struct ConceptMapLayout {
    QList<QPointF> topics;
    QList<QList<QPointF>> details; // per topic
};
// Topics on a circle of radius 300 around the centre, the first straight up; each topic's
// details fanned out at radius 560 around the topic's direction.
ConceptMapLayout layoutConceptMap(const QList<int>& detailCounts);

} // namespace brivane
