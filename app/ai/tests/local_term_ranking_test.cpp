/*
 * Small sentence lists go through analyzeSourceTexts, and the checks read the key terms, counts
 * and sentence scores it leaves in the analyzer. The connector test also drives the lower steps by
 * hand: tokenizeSentence, then markContentTokens, then sentenceTermOccurrences, which reads the
 * marks and so must come last. Expected values follow from word counts in the sample sentences, so
 * changing a sentence means counting again.
 */
#include "app/ai/local/term_ranking.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

LocalTextAnalyzer analyze(const QStringList& sentences)
{
    // One source with one piece per string, all at time zero and without a page. The missing page
    // matters, because short sentences without one are joined to the sentence after them.
    SourceText source{QStringLiteral("Notes"), {}};
    for (const QString& text : sentences)
        source.pieces.append({text, std::chrono::milliseconds(0), std::nullopt, std::nullopt, {}});
    LocalTextAnalyzer analyzer;
    analyzeSourceTexts(analyzer, {source});
    return analyzer;
}

QStringList keyTermKeys(const LocalTextAnalyzer& analyzer)
{
    QStringList keys;
    for (const TermCandidate& term : analyzer.keyTerms)
        keys.append(term.key);
    return keys;
}

// Made-up words that no stopword list holds, all different: "bakedo", "bakefi", ...
QString madeUpWord(int n)
{
    static const QStringList syllables{"ba", "ke", "do", "fi", "gu", "lo", "mu", "ni", "po", "ru"};
    // The digits of n choose the syllables, lowest digit first: 12 gives "do", "ke", "ba" and so
    // "dokebax". Words stay different for n below 1000 and repeat from there on; the tests need
    // 160 at most.
    return syllables[n % 10] + syllables[(n / 10) % 10] + syllables[(n / 100) % 10] + QStringLiteral("x");
}

QStringList sentencesOfUniqueWords(int sentences, int wordsEach)
{
    QStringList texts;
    // The counter runs on across sentences, so no word comes back in a later one: 14 sentences of
    // 10 use numbers 0 to 139.
    int next = 0;
    for (int s = 0; s < sentences; ++s) {
        QStringList words;
        for (int w = 0; w < wordsEach; ++w)
            words.append(madeUpWord(next++));
        texts.append(words.join(QLatin1Char(' ')) + QLatin1Char('.'));
    }
    return texts;
}

} // namespace

TEST(LocalTermRanking, WordsSeenOnceCountOnlyInShortTexts)
{
    // 14 sentences of 10 distinct stems: 140, at most 150, so every single word is eligible.
    const LocalTextAnalyzer shortText = analyze(sentencesOfUniqueWords(14, 10));
    EXPECT_EQ(shortText.keyTerms.size(), kMaxKeyTerms);
    // One stem per term means that no pair of neighbouring words, each also seen once, took a
    // place from the single words.
    for (const TermCandidate& term : shortText.keyTerms)
        EXPECT_EQ(term.stems.size(), 1);
    // 16 of them: 160, so nothing that occurs once is eligible, and the text falls back on its
    // most frequent candidate, the first one met among equals: the first word.
    const LocalTextAnalyzer longText = analyze(sentencesOfUniqueWords(16, 10));
    ASSERT_EQ(longText.keyTerms.size(), 1);
    EXPECT_EQ(longText.keyTerms.first().key, madeUpWord(0));
    EXPECT_EQ(longText.keyTerms.first().display, madeUpWord(0));
}

TEST(LocalTermRanking, APhraseCoversItsWordsUnlessTheyAreMuchMoreFrequent)
{
    // 'cell' is in all seven sentences and 'membrane' in the first five. Three of these have them
    // as "cell membrane" and two the other way round, which gives the counts 7, 5, 3 and 2 checked
    // below.
    const LocalTextAnalyzer analyzer = analyze({
        QStringLiteral("Every cell membrane holds proteins."),
        QStringLiteral("Biologists say a cell membrane is thin."),
        QStringLiteral("The cell membrane bends easily."),
        QStringLiteral("The membrane cell theory was wrong."),
        QStringLiteral("Each membrane cell divides."),
        QStringLiteral("A cell grows."),
        QStringLiteral("Another cell moves."),
    });
    const TermCandidate* pair = analyzer.findTerm(QStringLiteral("cell membran"));
    const TermCandidate* reversed = analyzer.findTerm(QStringLiteral("membran cell"));
    const TermCandidate* membrane = analyzer.findTerm(QStringLiteral("membran"));
    const TermCandidate* cell = analyzer.findTerm(QStringLiteral("cell"));
    // The lookups give null for a term that is not there, so the test has to stop here before the
    // counts are read.
    ASSERT_TRUE(pair && reversed && membrane && cell);
    EXPECT_EQ(pair->count, 3);
    EXPECT_EQ(reversed->count, 2);
    EXPECT_EQ(membrane->count, 5);
    EXPECT_EQ(cell->count, 7);
    // The order counts as well: the single word with 7 stands before the phrase with 3. Covered
    // terms are missing from this list only; findTerm still returns them.
    const QStringList keys = keyTermKeys(analyzer);
    // Keys are stems ("membrane" loses its final e). 'cell' (7) is at least twice 'cell membrane' (3); 'membrane' (5)
    // is not; the reversed pair is the same two words.
    EXPECT_EQ(keys.mid(0, 2), (QStringList{"cell", "cell membran"}));
    EXPECT_FALSE(keys.contains(QStringLiteral("membran")));
    EXPECT_FALSE(keys.contains(QStringLiteral("membran cell")));
    EXPECT_EQ(pair->display, QStringLiteral("cell membrane"));
}

TEST(LocalTermRanking, TheDisplayIsTheCommonestFormAndTiesGoToTheGreater)
{
    // "DNA" stands twice inside a sentence and once at the start, where its form is "dna". Two
    // against one makes the capital form the display.
    const LocalTextAnalyzer twice =
        analyze({QStringLiteral("Cells copy DNA daily."), QStringLiteral("Scientists study DNA closely."),
                 QStringLiteral("DNA carries genes.")});
    ASSERT_TRUE(twice.findTerm(QStringLiteral("dna")));
    EXPECT_EQ(twice.findTerm(QStringLiteral("dna"))->display, QStringLiteral("DNA"));
    // Now each form occurs once. Lower-case letters have higher character codes than capitals, so
    // "dna" is the greater string and wins the tie.
    const LocalTextAnalyzer once =
        analyze({QStringLiteral("Cells copy DNA daily."), QStringLiteral("DNA carries genes.")});
    EXPECT_EQ(once.findTerm(QStringLiteral("dna"))->display, QStringLiteral("dna"));
}

TEST(LocalTermRanking, ConnectorPhrasesFollowTheLanguage)
{
    const LocalTextAnalyzer english = analyze({QStringLiteral("Darwin proposed the theory of evolution in 1859."),
                                               QStringLiteral("The theory of evolution explains many species.")});
    const TermCandidate* phrase = english.findTerm(QStringLiteral("theory of evolution"));
    ASSERT_NE(phrase, nullptr);
    // The connector is part of the key and of the display but not of the stems, so code that
    // compares stems sees a two-word phrase.
    EXPECT_EQ(phrase->stems, (QStringList{"theory", "evolution"}));
    EXPECT_EQ(phrase->display, QStringLiteral("theory of evolution"));
    EXPECT_EQ(phrase->count, 2);
    EXPECT_TRUE(english.sentences[0].termKeys.contains(QStringLiteral("theory of evolution")));

    AnalyzedSentence sentence = tokenizeSentence(QStringLiteral("Darwin proposed the theory of evolution"), 0, {}, {});
    for (const char* language : {"en", "pl"}) {
        // Marking changes the tokens in place, so each language starts from its own copy of the
        // unmarked sentence.
        AnalyzedSentence marked = sentence;
        markContentTokens(marked, QLatin1String(language));
        QStringList keys;
        for (const TermOccurrence& occurrence : sentenceTermOccurrences(marked, QLatin1String(language)))
            keys.append(occurrence.key);
        const bool english = QLatin1String(language) == QLatin1String("en");
        EXPECT_EQ(keys.contains(QStringLiteral("theory of evolution")), english) << language;
        // Exactly one key with the connector in English: the phrase does not grow to the left into
        // a longer one, such as one with "proposed".
        EXPECT_EQ(keys.filter(QStringLiteral(" of ")).size(), english ? 1 : 0) << language;
        // The first word of a sentence shows in lower case; later ones as written.
        EXPECT_EQ(sentenceTermOccurrences(marked, QLatin1String(language)).first().form, QStringLiteral("darwin"));
    }
    // Italian connectors fold their accents away before the look-up, and the phrase keeps the
    // connector as written in lower case.
    AnalyzedSentence italian = tokenizeSentence(QStringLiteral("Studiamo il ciclo DI Krebs"), 0, {}, {});
    markContentTokens(italian, QStringLiteral("it"));
    QStringList forms;
    for (const TermOccurrence& occurrence : sentenceTermOccurrences(italian, QStringLiteral("it")))
        forms.append(occurrence.form);
    EXPECT_TRUE(forms.contains(QStringLiteral("ciclo di Krebs")));
}

TEST(LocalTermRanking, ASentenceAloneGetsTheTeleportRankTimesItsFactors)
{
    // The cases sit on both sides of the two length limits. Hyphens separate tokens, so 15 words
    // of three parts make 45 tokens and 23 words of two parts make 46, the first length that is
    // marked down.
    const struct {
        const char* name;
        QString text;
        double lengthFactor;
    } cases[] = {
        {"5 words", QStringLiteral("Chlorophyll absorbs red light strongly."), 0.6},
        {"6 words", QStringLiteral("Chlorophyll absorbs red and blue light."), 1.0},
        {"45 tokens", QStringList(15, QStringLiteral("alpha-beta-gamma")).join(QLatin1Char(' ')), 1.0},
        {"46 tokens", QStringList(23, QStringLiteral("alpha-beta")).join(QLatin1Char(' ')), 0.75},
    };
    for (const auto& c : cases) {
        // "Fine." is last, so there is no later sentence for it to join, and it gives the ranked
        // sentence no neighbour.
        const LocalTextAnalyzer analyzer = analyze({c.text, QStringLiteral("Fine.")});
        ASSERT_EQ(analyzer.sentences.size(), 2) << c.name;
        const AnalyzedSentence& ranked = analyzer.sentences[0];
        EXPECT_GT(ranked.keywordHits, 0) << c.name;
        // The first 0.15 is the rank of a sentence without links, the second the gain for each
        // keyword hit. With 4 hits the five-word sentence would get 0.15 * 0.6 * 1.6 = 0.144.
        EXPECT_NEAR(ranked.score, 0.15 * c.lengthFactor * (1 + 0.15 * ranked.keywordHits), 1e-12) << c.name;
        // A sentence of three words or fewer is not ranked.
        EXPECT_EQ(analyzer.sentences[1].score, 0) << c.name;
    }
}

TEST(LocalTermRanking, ConnectedSentencesOutrankAnIsolatedOne)
{
    // Sentences 0, 1 and 3 share energy, mitochondria and cell. Sentence 2 has no content word in
    // common with them, so nothing can raise its rank through similarity.
    const LocalTextAnalyzer analyzer = analyze({
        QStringLiteral("Mitochondria produce energy for the cell."),
        QStringLiteral("The cell stores energy made by mitochondria."),
        QStringLiteral("Volcanoes erupt molten basalt occasionally."),
        QStringLiteral("Energy from mitochondria powers the cell."),
    });
    ASSERT_EQ(analyzer.sentences.size(), 4);
    const double isolated = analyzer.sentences[2].score;
    for (const int connected : {0, 1, 3})
        EXPECT_GT(analyzer.sentences[connected].score, isolated) << connected;
    for (const AnalyzedSentence& sentence : analyzer.sentences) {
        // At most four hits keeps the keyword factor at or below 1 + 0.15 * 4 = 1.6.
        EXPECT_LE(sentence.keywordHits, 4);
        // The vectors have length one, up to rounding, whatever the number of terms in the
        // sentence.
        double norm = 0;
        for (const double weight : sentence.vector)
            norm += weight * weight;
        EXPECT_NEAR(norm, 1.0, 1e-12);
    }
    EXPECT_NEAR(cosineSimilarity(analyzer.sentences[0].vector, analyzer.sentences[0].vector), 1.0, 1e-12);
    // Both zeros are compared exactly: without a shared term nothing is added up, and an empty
    // vector must give 0, not the result of a division by its zero length.
    EXPECT_EQ(cosineSimilarity(analyzer.sentences[0].vector, analyzer.sentences[2].vector), 0);
    EXPECT_EQ(cosineSimilarity(analyzer.sentences[0].vector, TermVector{}), 0);
    EXPECT_TRUE(hasRankableSentence(analyzer));
    EXPECT_FALSE(hasRankableSentence(analyze({QStringLiteral("Just three words.")})));
}
