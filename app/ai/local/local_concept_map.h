#pragma once

// An on-device concept map from an analysed text: the first key term in the centre, up to six
// topics around it (segment titles first, then key terms), up to four details per topic (key
// terms that share sentences with it), at most three cross links between details of different
// topics, positions laid out as for a map made by the AI service, and up to three source
// sentences per node.

#include "app/ai/local/local_summary.h"

#include <vector>

namespace brivane {

inline constexpr int kMaxLocalMapNodes = 18;
inline constexpr int kMaxLocalMapTopics = 6;
inline constexpr int kMinLocalMapTopics = 3;
inline constexpr int kMaxLocalTopicDetails = 4;
inline constexpr int kMaxLocalCrossLinks = 3;

// A node while the map is built. Sentences are analyser indices in text order.
struct ConceptSeed {
    QString id;
    TermCandidate term;
    int level = 0;
    std::vector<int> sentences;
    double x = 0;
    double y = 0;
};

StudyMaterial buildLocalConceptMap(const LocalTextAnalyzer& analyzer);
// The sentences whose term keys hold the term's key, in text order.
std::vector<int> sentencesWithTerm(const LocalTextAnalyzer& analyzer, const TermCandidate& term);
QList<SourceRef> nodeSourceRefs(const LocalTextAnalyzer& analyzer, const ConceptSeed& seed);
// details[t] holds the details of topics[t].
void placeConceptSeeds(ConceptSeed& centre, QList<ConceptSeed>& topics, QList<QList<ConceptSeed*>>& details);

} // namespace brivane
