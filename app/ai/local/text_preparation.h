#pragma once

// The first stage of the on-device text analyser: the loaded sources cut into sentences and
// word tokens, the language of the text, the stopwords marked and the other words stemmed.
// Everything here works on plain text with the word lists below and nothing else, so the
// result is in the language of the sources whatever the interface language is.
//
// The patterns are PCRE2 expressions with Unicode property classes; each thread compiles its
// own copy once, so builds on different workers share nothing but the read-only word tables.

#include "app/ai/source_bundle.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <span>
#include <utility>

namespace brivane {

// Stem to weight, ordered by stem so that every sum over it runs in one order.
using TermVector = QMap<QString, double>;

struct TextToken {
    QString text;
    QString lower;
    bool isContent = false;
    QString stem;
};

// One sentence or clause of a source.
struct AnalyzedSentence {
    QString text;
    int source = 0;
    std::optional<std::chrono::milliseconds> at;
    std::optional<int> page;
    int index = 0;
    QList<TextToken> tokens;
    // Tokens of at least two characters with a letter among them.
    int wordCount = 0;
    // Stem to the number of content tokens with that stem.
    QMap<QString, int> termFrequencies;
    // Unit tf-idf weights; empty without a content word.
    TermVector vector;
    // The candidate keys found in the sentence, each once, in the order they first occur.
    QStringList termKeys;
    double score = 0;
    int keywordHits = 0;
};

struct TermCandidate {
    // The stem; two stems joined by a space; or first stem, connector, last stem.
    QString key;
    QStringList stems;
    int count = 0;
    QString display;
    friend bool operator==(const TermCandidate&, const TermCandidate&) = default;
};

// The state of one on-device build: filled once by analyzeSourceTexts, then only read.
struct LocalTextAnalyzer {
    QList<SourceText> sources;
    QString language = QStringLiteral("en");
    // All sentences, source after source, each source in text order.
    QList<AnalyzedSentence> sentences;
    // Every candidate in the order of its first occurrence; termIndex finds one by key.
    QList<TermCandidate> terms;
    QHash<QString, qsizetype> termIndex;
    QList<TermCandidate> keyTerms;

    const TermCandidate* findTerm(const QString& key) const;
};

// Cuts, detects, marks and stems, then weighs the terms and ranks the sentences.
void analyzeSourceTexts(LocalTextAnalyzer& analyzer, const QList<SourceText>& sources);

void splitIntoSentences(LocalTextAnalyzer& analyzer);
AnalyzedSentence tokenizeSentence(const QString& text, int source, std::optional<std::chrono::milliseconds> at,
                                  std::optional<int> page);
// Clause chunks of a long sentence; chunks above 45 words as windows of 30.
QStringList splitLongSentence(const QString& text);
// Page lines joined into paragraphs, one per line of the result; running lines dropped.
QString reflowPageText(const QString& text, const QSet<QString>& repeatedLineKeys);
// The keys of lines found on at least a third of the pages (and on three at least): running
// headers, footers and page numbers. Empty below three pages.
QSet<QString> findRepeatedPageLines(const QList<SourceTextPiece>& pieces);
QString pageLineKey(const QString& line);
// Every web link and e-mail-like word replaced by `replacement`.
QString replaceLinks(const QString& text, const QString& replacement);

// One of the eight codes of stopwordsByLanguage; "en" when no word is in any list. Reads at
// most the first 4,001 words.
QString detectTextLanguage(std::span<const QString> lowerWords);
void markContentTokens(AnalyzedSentence& sentence, const QString& language);
bool isStopword(const QString& word, const QString& language);
QString stemWord(const QString& word, const QString& language);

inline constexpr qsizetype kLanguageSampleTokens = 4001;

// Language code to its stopwords, in the order it, en, es, fr, pt, ro, pl, de.
const QList<std::pair<QString, QSet<QString>>>& stopwordsByLanguage();
// The words of a text split at white space, each once.
QSet<QString> parseWordList(const QString& text);

// Splitting at runs of white space, as every word count here does.
int countWords(const QString& text);

} // namespace brivane
