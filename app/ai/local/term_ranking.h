#pragma once

// The second stage of the on-device text analyser: tf-idf vectors of the sentences, the
// candidate terms of the text (single words, pairs of adjacent words and word-connector-word
// phrases such as "theory of evolution"), the ranked key terms, and sentence scores from a
// graph of similar sentences. Every sum runs in a fixed order, so one build gives one result.

#include "app/ai/local/text_preparation.h"

namespace brivane {

inline constexpr int kMaxKeyTerms = 16;
// Key terms that count as keyword hits of a sentence.
inline constexpr int kHitKeyTerms = 15;

// The words that may stand between the two words of a phrase, by language.
const QStringList& termConnectors(const QString& language);

void computeSentenceVectors(LocalTextAnalyzer& analyzer);
void rankKeyTerms(LocalTextAnalyzer& analyzer);
void rankSentences(LocalTextAnalyzer& analyzer);

struct TermOccurrence {
    QString key;
    QStringList stems;
    QString form;
};
// The candidate occurrences of one sentence in token order.
QList<TermOccurrence> sentenceTermOccurrences(const AnalyzedSentence& sentence, const QString& language);
// The keys of those occurrences, each once, in the order they first occur.
QStringList sentenceTermKeys(const LocalTextAnalyzer& analyzer, const AnalyzedSentence& sentence);

// From 0 to 1; 0 when either is empty.
double cosineSimilarity(const TermVector& a, const TermVector& b);
// Some sentence has more than three words.
bool hasRankableSentence(const LocalTextAnalyzer& analyzer);
inline bool isRankable(const AnalyzedSentence& sentence)
{
    return sentence.wordCount > 3;
}

} // namespace brivane
