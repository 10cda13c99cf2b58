/*
 * Builds a concept map from analysed text in three levels: one centre, topics around it and
 * details under the topics. buildLocalConceptMap picks terms level by level, with UsedStems
 * carrying what is already on the map from one level to the next. Topics and details refer to
 * nodes by their index in one growing list, so nodes must not be removed or reordered while the
 * map is being built.
 */
#include "app/ai/local/local_concept_map.h"

#include "app/ai/study_reply.h"
#include "app/base/text_helpers.h"

#include <algorithm>
#include <numeric>

namespace brivane {

namespace {

constexpr int kMinCrossLinkSharing = 2;
constexpr int kRefMinimumWords = 4;
constexpr int kMaxNodeRefs = 3;

// Walks both lists once in step, so both must be ascending and free of duplicates. {1, 3, 5} and
// {3, 4, 5} share 3 and 5, which gives 2.
std::size_t sharedCount(const std::vector<int>& a, const std::vector<int>& b)
{
    std::size_t shared = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++shared;
            ++i;
            ++j;
        }
    }
    return shared;
}

class UsedStems {
public:
    // A term is new while one of its stems is still free.
    bool isNew(const TermCandidate& term) const
    {
        // A partly used term still passes: with "a" taken, a term with the stems "a" and "b" is
        // new. A term without stems is not.
        return std::any_of(term.stems.begin(), term.stems.end(),
                           [&](const QString& stem) { return !stems_.contains(stem); });
    }
    void take(const TermCandidate& term)
    {
        for (const QString& stem : term.stems)
            stems_.insert(stem);
    }

private:
    QSet<QString> stems_;
};

} // namespace

// Keeps the order of analyzer.sentences; sharedCount relies on the indices ascending there.
std::vector<int> sentencesWithTerm(const LocalTextAnalyzer& analyzer, const TermCandidate& term)
{
    std::vector<int> found;
    for (const AnalyzedSentence& sentence : analyzer.sentences)
        if (sentence.termKeys.contains(term.key))
            found.push_back(sentence.index);
    return found;
}

QList<SourceRef> nodeSourceRefs(const LocalTextAnalyzer& analyzer, const ConceptSeed& seed)
{
    // Sentences naming the term are preferred. The wider list is the fallback when no sentence of
    // at least four words names it, as can happen for a topic that covers a whole segment.
    SentenceRefs naming;
    SentenceRefs long_;
    for (const int index : seed.sentences) {
        const AnalyzedSentence& sentence = analyzer.sentences[index];
        if (sentence.wordCount < kRefMinimumWords)
            continue;
        long_.append(&sentence);
        if (sentence.termKeys.contains(seed.term.key))
            naming.append(&sentence);
    }
    QList<SourceRef> refs;
    for (const AnalyzedSentence* sentence : selectSentences(naming.isEmpty() ? long_ : naming, kMaxNodeRefs, 0))
        refs.append(sentenceSourceRef(*sentence));
    return refs;
}

void placeConceptSeeds(QList<ConceptSeed>& nodes, const QList<qsizetype>& topics,
                       const QList<QList<qsizetype>>& details)
{
    // Node 0 is the centre, so nodes must not be empty. topics and details run in parallel, and
    // details[t] holds the node indices under topic t.
    nodes[0].x = 0;
    nodes[0].y = 0;
    if (topics.isEmpty())
        return;
    QList<int> counts;
    for (const QList<qsizetype>& own : details)
        counts.append(int(own.size()));
    const ConceptMapLayout layout = layoutConceptMap(counts);
    for (qsizetype t = 0; t < topics.size(); ++t) {
        nodes[topics[t]].x = layout.topics[t].x();
        nodes[topics[t]].y = layout.topics[t].y();
        for (qsizetype d = 0; d < details[t].size(); ++d) {
            nodes[details[t][d]].x = layout.details[t][d].x();
            nodes[details[t][d]].y = layout.details[t][d].y();
        }
    }
}

StudyMaterial buildLocalConceptMap(const LocalTextAnalyzer& analyzer)
{
    StudyMaterial material;
    material.keywords = localKeywords(analyzer);
    // first() below needs at least one key term; without any the map stays empty, but the keywords
    // are still returned.
    if (analyzer.keyTerms.isEmpty()) {
        material.map = ConceptMap{};
        return material;
    }
    const QList<TopicSegment> segments = buildTopicSegments(analyzer);

    QList<ConceptSeed> nodes;
    const TermCandidate& centreTerm = analyzer.keyTerms.first();
    nodes.append(ConceptSeed{QString(), centreTerm, 0, sentencesWithTerm(analyzer, centreTerm), 0, 0});
    UsedStems used;
    used.take(centreTerm);

    QList<qsizetype> topics;
    // A segment gives no topic when it has no title term or when the title's stems are all used,
    // as with one titled by the centre term.
    for (const TopicSegment& segment : segments) {
        if (!segment.titleTerm || !used.isNew(*segment.titleTerm) || topics.size() >= kMaxLocalMapTopics)
            continue;
        used.take(*segment.titleTerm);
        // Such a topic owns the whole half-open range, whether or not a sentence names the term:
        // begin 4 and end 7 give 4, 5 and 6.
        std::vector<int> all(std::size_t(segment.end - segment.begin));
        std::iota(all.begin(), all.end(), int(segment.begin));
        topics.append(nodes.size());
        nodes.append(ConceptSeed{QString(), *segment.titleTerm, 1, std::move(all), 0, 0});
    }
    // Too few segment topics are topped up from the key terms, starting at 1 because 0 is the
    // centre.
    for (qsizetype k = 1; k < analyzer.keyTerms.size() && topics.size() < kMinLocalMapTopics; ++k) {
        const TermCandidate& term = analyzer.keyTerms[k];
        if (!used.isNew(term))
            continue;
        used.take(term);
        topics.append(nodes.size());
        nodes.append(ConceptSeed{QString(), term, 1, sentencesWithTerm(analyzer, term), 0, 0});
    }

    QList<QList<qsizetype>> details(topics.size());
    for (qsizetype k = 1; k < analyzer.keyTerms.size() && nodes.size() < kMaxLocalMapNodes; ++k) {
        const TermCandidate& term = analyzer.keyTerms[k];
        if (!used.isNew(term))
            continue;
        std::vector<int> sentences = sentencesWithTerm(analyzer, term);
        qsizetype host = -1;
        std::size_t hostShared = 0;
        // The topic sharing the most sentences wins, and a tie goes to the earlier one: counts of
        // 2, 3 and 3 pick the second. Full topics are passed over, so a term can land under its
        // next best topic.
        for (qsizetype t = 0; t < topics.size(); ++t) {
            if (details[t].size() >= kMaxLocalTopicDetails)
                continue;
            const std::size_t shared = sharedCount(nodes[topics[t]].sentences, sentences);
            if (shared > hostShared) {
                host = t;
                hostShared = shared;
            }
        }
        // A term that shares nothing with a topic with room is no node; its stems stay free.
        if (host < 0)
            continue;
        used.take(term);
        // The size before the append is the index the new node gets, so this line must come first.
        details[host].append(nodes.size());
        nodes.append(ConceptSeed{QString(), term, 2, std::move(sentences), 0, 0});
    }

    // Ids must be set before the cross-links and edges, which copy them.
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i].id = QStringLiteral("n%1").arg(i);

    QList<std::pair<qsizetype, qsizetype>> pairs; // (topic, detail) in topic, then detail order
    for (qsizetype t = 0; t < topics.size(); ++t)
        for (const qsizetype detail : std::as_const(details[t]))
            pairs.append({t, detail});
    QList<ConceptEdge> crossLinks;
    // Details under different topics are linked when they share at least two sentences. q starts
    // after p, so a pair is tried once, and both loops test the limit so that the search stops
    // when it is reached.
    for (qsizetype p = 0; p < pairs.size() && crossLinks.size() < kMaxLocalCrossLinks; ++p)
        for (qsizetype q = p + 1; q < pairs.size() && crossLinks.size() < kMaxLocalCrossLinks; ++q)
            if (pairs[p].first != pairs[q].first &&
                sharedCount(nodes[pairs[p].second].sentences, nodes[pairs[q].second].sentences) >= kMinCrossLinkSharing)
                crossLinks.append({nodes[pairs[p].second].id, nodes[pairs[q].second].id, true});

    placeConceptSeeds(nodes, topics, details);

    ConceptMap map;
    for (const ConceptSeed& seed : std::as_const(nodes))
        map.nodes.append(ConceptNode{seed.id, capitalizeFirst(seed.term.display), seed.x, seed.y, seed.level,
                                     nodeSourceRefs(analyzer, seed)});
    // The last field is false on the tree edges and true on the cross-links, which are appended
    // after them.
    for (const qsizetype topic : std::as_const(topics))
        map.edges.append({nodes[0].id, nodes[topic].id, false});
    for (qsizetype t = 0; t < topics.size(); ++t)
        for (const qsizetype detail : std::as_const(details[t]))
            map.edges.append({nodes[topics[t]].id, nodes[detail].id, false});
    map.edges.append(crossLinks);
    material.map = std::move(map);
    return material;
}

} // namespace brivane
