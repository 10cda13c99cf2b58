/*
 * Weighs the words of an analysed text, picks its key terms and scores its sentences.
 * computeSentenceVectors turns stem counts into unit vectors, rankKeyTerms collects one- and
 * two-stem terms and keeps the strongest, and rankSentences lets sentences that share stems lift
 * each other, then adjusts for length and key terms. The steps share the analyser and build on
 * each other: sentence ranking needs the vectors, the term keys and the key terms, so it comes
 * last. Rankings break ties explicitly, so equal input gives equal terms.
 */
#include "app/ai/local/term_ranking.h"

#include "app/base/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brivane {

namespace {

// A two-stem term seen 5 times weighs as much as a single word seen 11 times.
constexpr double kPairWeight = 2.2;
constexpr int kEligibleStemsThreshold = 150;
constexpr double kEdgeThreshold = 0.05;
constexpr double kDamping = 0.85;
constexpr int kRankIterations = 30;
constexpr int kMaxKeywordHits = 4;

double squaredNorm(const TermVector& vector)
{
    double sum = 0;
    for (const double weight : vector)
        sum += weight * weight;
    return sum;
}

// Order plays no part, so a term and its reversed pair hold each other's stems.
bool holdsAllStems(const TermCandidate& holder, const QStringList& stems)
{
    return std::all_of(stems.begin(), stems.end(), [&](const QString& stem) { return holder.stems.contains(stem); });
}

} // namespace

// Words that may stand between the two halves of a term, written without accents because they are
// compared with folded tokens. A language that is not listed, like one with an empty list, forms
// terms from adjacent words only. The references point into statics and stay valid.
const QStringList& termConnectors(const QString& language)
{
    static const QList<std::pair<QString, QStringList>> table{
        {QStringLiteral("it"),
         {QStringLiteral("di"), QStringLiteral("del"), QStringLiteral("della"), QStringLiteral("dei"),
          QStringLiteral("delle"), QStringLiteral("degli"), QStringLiteral("dello"), QStringLiteral("da")}},
        {QStringLiteral("en"), {QStringLiteral("of")}},
        {QStringLiteral("es"), {QStringLiteral("de"), QStringLiteral("del")}},
        {QStringLiteral("fr"),
         {QStringLiteral("de"), QStringLiteral("du"), QStringLiteral("des"), QStringLiteral("d")}},
        {QStringLiteral("pt"),
         {QStringLiteral("de"), QStringLiteral("do"), QStringLiteral("da"), QStringLiteral("dos"),
          QStringLiteral("das")}},
        {QStringLiteral("ro"),
         {QStringLiteral("de"), QStringLiteral("a"), QStringLiteral("al"), QStringLiteral("ale")}},
        {QStringLiteral("pl"), {}},
        {QStringLiteral("de"), {QStringLiteral("der"), QStringLiteral("des")}},
    };
    static const QStringList none;
    for (const auto& [code, connectors] : table)
        if (code == language)
            return connectors;
    return none;
}

// Weights each stem by its count in the sentence times its rarity across sentences, then scales
// the vector to length one. Needs termFrequencies to be filled for all sentences first.
void computeSentenceVectors(LocalTextAnalyzer& analyzer)
{
    const double n = double(analyzer.sentences.size());
    QHash<QString, int> documentFrequency;
    for (const AnalyzedSentence& sentence : std::as_const(analyzer.sentences))
        for (auto it = sentence.termFrequencies.constBegin(); it != sentence.termFrequencies.constEnd(); ++it)
            ++documentFrequency[it.key()];
    for (AnalyzedSentence& sentence : analyzer.sentences) {
        TermVector vector;
        for (auto it = sentence.termFrequencies.constBegin(); it != sentence.termFrequencies.constEnd(); ++it) {
            const double df = documentFrequency.value(it.key());
            // With 9 sentences, a stem found in one gets log(10 / 1.5), about 1.9, and a stem
            // found in all nine still gets log(10 / 9.5), about 0.05. The added constants keep
            // every weight above zero.
            vector.insert(it.key(), double(it.value()) * std::log((n + 1) / (df + 0.5)));
        }
        const double norm = std::sqrt(squaredNorm(vector));
        // A sentence without stems has norm zero and keeps an empty vector.
        if (norm > 0)
            for (double& weight : vector)
                weight /= norm;
        sentence.vector = std::move(vector);
    }
}

double cosineSimilarity(const TermVector& a, const TermVector& b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // Only stems held by both add to the product, so walking the smaller vector is enough.
    const TermVector& small = a.size() <= b.size() ? a : b;
    const TermVector& large = a.size() <= b.size() ? b : a;
    double dot = 0;
    for (auto it = small.constBegin(); it != small.constEnd(); ++it) {
        const auto other = large.constFind(it.key());
        if (other != large.constEnd())
            dot += it.value() * other.value();
    }
    // The norms are computed here because callers also pass sums of several sentence vectors,
    // which are not of length one.
    const double norms = std::sqrt(squaredNorm(a)) * std::sqrt(squaredNorm(b));
    return norms == 0 ? 0 : dot / norms;
}

// Lists each term occurrence in text order: every content word alone, and with the content word
// that follows directly or after one connector. "Law of motion" gives law, then the whole phrase,
// then motion. The key keeps the connector while the stems leave it out, which lets rankKeyTerms
// recognise "motion law" as the same pair.
QList<TermOccurrence> sentenceTermOccurrences(const AnalyzedSentence& sentence, const QString& language)
{
    const QStringList& connectors = termConnectors(language);
    const QList<TextToken>& tokens = sentence.tokens;
    QList<TermOccurrence> occurrences;
    for (qsizetype p = 0; p < tokens.size(); ++p) {
        const TextToken& token = tokens[p];
        if (!token.isContent)
            continue;
        // The first word of a sentence is capitalised by position, not because it is a name.
        const QString lead = p == 0 ? token.lower : token.text;
        occurrences.append({token.stem, {token.stem}, lead});
        if (p + 1 >= tokens.size())
            continue;
        const TextToken& next = tokens[p + 1];
        if (next.isContent) {
            occurrences.append({token.stem + QLatin1Char(' ') + next.stem,
                                {token.stem, next.stem},
                                lead + QLatin1Char(' ') + next.text});
            // An adjacent pair was found, so the search across a connector does not apply.
            continue;
        }
        // The length test comes first because the third token is read below.
        if (p + 2 >= tokens.size() || connectors.isEmpty() || !connectors.contains(foldDiacritics(next.text)))
            continue;
        const TextToken& last = tokens[p + 2];
        if (!last.isContent)
            continue;
        occurrences.append({token.stem + QLatin1Char(' ') + next.lower + QLatin1Char(' ') + last.stem,
                            {token.stem, last.stem},
                            lead + QLatin1Char(' ') + next.lower + QLatin1Char(' ') + last.text});
    }
    return occurrences;
}

namespace {

QStringList distinctKeys(const QList<TermOccurrence>& occurrences)
{
    QStringList keys;
    QSet<QString> seen;
    for (const TermOccurrence& occurrence : occurrences)
        if (!seen.contains(occurrence.key)) {
            seen.insert(occurrence.key);
            keys.append(occurrence.key);
        }
    return keys;
}

} // namespace

// Works the keys out afresh from the tokens, by the same route that fills termKeys in
// rankKeyTerms.
QStringList sentenceTermKeys(const LocalTextAnalyzer& analyzer, const AnalyzedSentence& sentence)
{
    return distinctKeys(sentenceTermOccurrences(sentence, analyzer.language));
}

// Collects all terms with counts and display forms, stores each sentence's distinct keys, and
// chooses the key terms by weight. The analyser's terms and termIndex must be empty at the start,
// because the tallies begin empty and are addressed by the same indices.
void rankKeyTerms(LocalTextAnalyzer& analyzer)
{
    // Form to tally, per candidate; the display is decided by tally, then code-unit order, so
    // the order of the forms does not matter.
    QList<QHash<QString, int>> tallies;
    for (AnalyzedSentence& sentence : analyzer.sentences) {
        const QList<TermOccurrence> occurrences = sentenceTermOccurrences(sentence, analyzer.language);
        for (const TermOccurrence& occurrence : occurrences) {
            auto found = analyzer.termIndex.constFind(occurrence.key);
            qsizetype index;
            // The term, its index entry and its tally are added together so that one index fits
            // all of them.
            if (found == analyzer.termIndex.constEnd()) {
                index = analyzer.terms.size();
                analyzer.termIndex.insert(occurrence.key, index);
                analyzer.terms.append(TermCandidate{occurrence.key, occurrence.stems, 0, QString()});
                tallies.append(QHash<QString, int>());
            } else {
                index = *found;
            }
            ++analyzer.terms[index].count;
            ++tallies[index][occurrence.form];
        }
        sentence.termKeys = distinctKeys(occurrences);
    }

    for (qsizetype i = 0; i < analyzer.terms.size(); ++i) {
        QString best;
        int bestTally = 0;
        // On equal tallies the greater string wins, so "wave" beats "Wave", as small letters sort
        // after capitals.
        for (auto it = tallies[i].constBegin(); it != tallies[i].constEnd(); ++it)
            if (it.value() > bestTally || (it.value() == bestTally && it.key() > best)) {
                best = it.key();
                bestTally = it.value();
            }
        analyzer.terms[i].display = best;
    }

    // A stem counts once for each sentence that holds it, so this measures the length of the text,
    // not its vocabulary.
    qint64 total = 0;
    for (const AnalyzedSentence& sentence : std::as_const(analyzer.sentences))
        total += sentence.termFrequencies.size();
    const auto weight = [](const TermCandidate& term) {
        return double(term.count) * (term.stems.size() >= 2 ? kPairWeight : 1.0);
    };
    // These pointers lead into analyzer.terms, which must not grow from here on.
    std::vector<const TermCandidate*> eligible;
    for (const TermCandidate& term : std::as_const(analyzer.terms)) {
        // Two-stem terms need two occurrences in any text; single words need two only when the
        // text is long.
        const int needed = total > kEligibleStemsThreshold || term.stems.size() == 2 ? 2 : 1;
        if (term.count >= needed)
            eligible.push_back(&term);
    }
    std::sort(eligible.begin(), eligible.end(), [&](const TermCandidate* a, const TermCandidate* b) {
        const double wa = weight(*a);
        const double wb = weight(*b);
        if (wa != wb)
            return wa > wb;
        // Keys are unique, so this settles every tie and the order does not depend on the sort.
        return a->key < b->key;
    });

    QList<TermCandidate> chosen;
    for (const TermCandidate* candidate : eligible) {
        if (chosen.size() == kMaxKeyTerms)
            break;
        // If "wave speed" was chosen with count 3, its weight is 6.6. "Wave" with count 5 comes
        // later and is dropped, as 5 < 6, while count 6 is kept. With count 7 "wave" is chosen
        // first, and the phrase still gets in because "wave" alone lacks one of its stems.
        const bool covered = std::any_of(chosen.begin(), chosen.end(), [&](const TermCandidate& held) {
            if (!holdsAllStems(held, candidate->stems))
                return false;
            // A word of a chosen phrase counts on its own only when it is much more frequent;
            // a pair of the same words in any order never counts twice.
            return (held.stems.size() >= 2 && candidate->count < 2 * held.count) ||
                held.stems.size() == candidate->stems.size();
        });
        if (!covered)
            chosen.append(*candidate);
    }
    // When no term is frequent enough, as in a long text without repeats, the most frequent one
    // stands in, the earliest on a tie. The key terms are thus empty only if the text has no terms
    // at all.
    if (chosen.isEmpty() && !analyzer.terms.isEmpty()) {
        const TermCandidate* most = &analyzer.terms.first();
        for (const TermCandidate& term : std::as_const(analyzer.terms))
            if (term.count > most->count)
                most = &term;
        chosen.append(*most);
    }
    analyzer.keyTerms = std::move(chosen);
}

// Builds a graph of the rankable sentences, weighted by similarity, and spreads rank along its
// edges as PageRank does. Sentences that are not rankable take no part and keep the score they
// had.
void rankSentences(LocalTextAnalyzer& analyzer)
{
    std::vector<AnalyzedSentence*> ranked;
    for (AnalyzedSentence& sentence : analyzer.sentences)
        if (isRankable(sentence))
            ranked.push_back(&sentence);
    const std::size_t n = ranked.size();
    if (n == 0)
        return;

    // Stems as numbers in the order first met, and every ranked sentence's vector as (stem,
    // weight) pairs in stem order; the inverted index lists, per stem, the sentences holding it.
    QHash<QString, int> stemIds;
    std::vector<std::vector<std::pair<int, double>>> vectors(n);
    std::vector<std::vector<int>> holders;
    for (std::size_t i = 0; i < n; ++i) {
        for (auto it = ranked[i]->vector.constBegin(); it != ranked[i]->vector.constEnd(); ++it) {
            int stem = stemIds.value(it.key(), -1);
            if (stem < 0) {
                stem = int(holders.size());
                stemIds.insert(it.key(), stem);
                holders.emplace_back();
            }
            vectors[i].emplace_back(stem, it.value());
            holders[std::size_t(stem)].push_back(int(i));
        }
    }
    // Per stem, the weight each holder gives it, aligned with holders.
    std::vector<std::vector<double>> holderWeights(holders.size());
    // Visits the sentences and their stems in the same order as the loop above, which is what
    // makes entry h of both lists belong to the same sentence.
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [stem, w] : vectors[i])
            holderWeights[std::size_t(stem)].push_back(w);

    // Only sentences that share a stem are compared. Each edge weight is summed over the
    // sentence's stems in stem order, and edges are kept in the order first reached.
    struct Edge {
        int to;
        double weight;
    };
    std::vector<std::vector<Edge>> edges(n);
    std::vector<double> out(n, 0.0);
    std::vector<double> sums(n, 0.0);
    std::vector<char> reached(n, 0);
    std::vector<int> touched;
    // The sums and marks are shared by all rounds and cleared only for the sentences touched,
    // which avoids wiping n entries each time. An entry left uncleared would leak into the next
    // sentence's edges.
    for (std::size_t i = 0; i < n; ++i) {
        touched.clear();
        for (const auto& [stem, w] : vectors[i]) {
            const auto& list = holders[std::size_t(stem)];
            const auto& weights = holderWeights[std::size_t(stem)];
            for (std::size_t h = 0; h < list.size(); ++h) {
                const auto j = std::size_t(list[h]);
                if (j == i)
                    continue;
                if (!reached[j]) {
                    reached[j] = 1;
                    touched.push_back(int(j));
                }
                sums[j] += w * weights[h];
            }
        }
        for (const int to : touched) {
            const auto j = std::size_t(to);
            const double weight = sums[j];
            sums[j] = 0.0;
            reached[j] = 0;
            // The vectors have length one, so this sum is the cosine similarity. Weak links are
            // left out of the total as well, so the shares handed out below add up to the whole.
            if (weight > kEdgeThreshold) {
                edges[i].push_back({to, weight});
                out[i] += weight;
            }
        }
    }

    std::vector<double> rank(n, 1.0 / double(n));
    std::vector<double> next(n);
    // A fixed number of rounds, with no test for convergence. Each starts every sentence at 0.15 /
    // n and adds what its neighbours pass on in proportion to edge weight.
    for (int iteration = 0; iteration < kRankIterations; ++iteration) {
        std::fill(next.begin(), next.end(), (1 - kDamping) / double(n));
        for (std::size_t i = 0; i < n; ++i) {
            // A sentence without edges passes nothing on, and dividing by its total would fail.
            // The ranks may then sum to less than one, which does no harm as they are only
            // compared with each other.
            if (out[i] == 0)
                continue;
            const double share = rank[i] * kDamping / out[i];
            for (const Edge& edge : edges[i])
                next[std::size_t(edge.to)] += share * edge.weight;
        }
        rank.swap(next);
    }

    QSet<QString> keys;
    for (qsizetype k = 0; k < analyzer.keyTerms.size() && k < kHitKeyTerms; ++k)
        keys.insert(analyzer.keyTerms[k].key);
    for (std::size_t i = 0; i < n; ++i) {
        AnalyzedSentence& sentence = *ranked[i];
        int hits = 0;
        for (const QString& key : std::as_const(sentence.termKeys))
            if (keys.contains(key))
                ++hits;
        // Caps the bonus at 4 hits, a factor of 1.6. The capped number is also what
        // adjustedSentenceScore sees later.
        hits = std::min(hits, kMaxKeywordHits);
        // Very short and very long sentences lose weight: 5 words give 0.6, 6 to 45 give 1 and 46
        // give 0.75. With 12 words and 2 hits the rank is multiplied by 1.3.
        const double lengthFactor = sentence.wordCount <= 5 ? 0.6 : sentence.wordCount <= 45 ? 1.0 : 0.75;
        sentence.keywordHits = hits;
        sentence.score = rank[i] * lengthFactor * (1 + 0.15 * hits);
    }
}

// False for an analyser without sentences, which makes buildLocalStudyMaterial throw before it
// picks a builder.
bool hasRankableSentence(const LocalTextAnalyzer& analyzer)
{
    return std::any_of(analyzer.sentences.begin(), analyzer.sentences.end(), isRankable);
}

} // namespace brivane
