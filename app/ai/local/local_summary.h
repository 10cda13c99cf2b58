#pragma once

// On-device summaries and outlines from an analysed text, and the two procedures the concept
// map shares with them: topic segmentation (each source cut into runs of sentences about one
// topic, each run named by a key term) and sentence selection (the best sentences of a set,
// near-duplicates left out). Both builders are extractive: every point is a whole sentence of
// the sources with a reference to where it came from.

#include "app/ai/local/term_ranking.h"
#include "app/ai/study_material.h"

#include <span>

namespace brivane {

inline constexpr int kMaxLocalKeywords = 12;
inline constexpr int kMaxSourceSegments = 8;

// A run of consecutive sentences of one source: analyser sentences [begin, end).
struct TopicSegment {
    qsizetype begin = 0;
    qsizetype end = 0;
    std::optional<TermCandidate> titleTerm;
    std::optional<QString> title;
};

struct SentenceRange {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const SentenceRange&, const SentenceRange&) = default;
};

using SentenceRefs = QList<const AnalyzedSentence*>;

// Ranges that cover the sentences of one source in order, at most eight.
QList<SentenceRange> segmentSourceTopics(std::span<const AnalyzedSentence> sentences);
// The segments of all sources, source after source, with their title terms and titles.
QList<TopicSegment> buildTopicSegments(const LocalTextAnalyzer& analyzer);
std::optional<TermCandidate> pickSegmentTitleTerm(const LocalTextAnalyzer& analyzer, const TopicSegment& segment,
                                                  qsizetype segmentCount);

double adjustedSentenceScore(const AnalyzedSentence& sentence, double exponent);
// At most k of the candidates, best first but none too similar to one already chosen, given
// back in text order.
SentenceRefs selectSentences(const SentenceRefs& candidates, qsizetype k, double exponent = 0);
qsizetype summaryTargetCount(qsizetype n, int length);

// The display texts of the first twelve key terms.
QStringList localKeywords(const LocalTextAnalyzer& analyzer);
SourceRef sentenceSourceRef(const AnalyzedSentence& sentence);
// The rankable sentences of a segment, in order.
SentenceRefs rankableSentences(const LocalTextAnalyzer& analyzer, const TopicSegment& segment);

StudyMaterial buildLocalSummary(const LocalTextAnalyzer& analyzer, SummaryOptions options);
StudyMaterial buildLocalOutline(const LocalTextAnalyzer& analyzer);

} // namespace brivane
