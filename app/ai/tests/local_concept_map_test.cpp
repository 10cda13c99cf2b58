#include "app/ai/local/local_concept_map.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brivane;

namespace {

// An analyser made by hand: each source is a list of sentences, each sentence the keys of the
// terms it holds. A key of two words is a pair of two stems. Every sentence has eight words
// and a vector of its own, so sentences never look alike to the selection.
struct HandMadeText {
    QList<QList<QStringList>> sources;
    QStringList keyTerms;
};

LocalTextAnalyzer analyzerOf(const HandMadeText& text)
{
    LocalTextAnalyzer analyzer;
    for (qsizetype s = 0; s < text.sources.size(); ++s) {
        for (const QStringList& keys : text.sources[s]) {
            AnalyzedSentence sentence;
            sentence.index = int(analyzer.sentences.size());
            sentence.source = int(s);
            sentence.text =
                QStringLiteral("Sentence %1 about %2.").arg(sentence.index).arg(keys.join(QStringLiteral(", ")));
            sentence.wordCount = 8;
            sentence.termKeys = keys;
            sentence.vector = TermVector{{QStringLiteral("own%1").arg(sentence.index), 1.0}};
            sentence.score = 1.0 / (1 + sentence.index);
            for (const QString& key : keys) {
                if (!analyzer.termIndex.contains(key)) {
                    analyzer.termIndex.insert(key, analyzer.terms.size());
                    analyzer.terms.append(TermCandidate{key, key.split(QLatin1Char(' ')), 0, key});
                }
                ++analyzer.terms[analyzer.termIndex.value(key)].count;
            }
            analyzer.sentences.append(std::move(sentence));
        }
    }
    for (const QString& key : text.keyTerms)
        analyzer.keyTerms.append(*analyzer.findTerm(key));
    return analyzer;
}

QStringList labels(const ConceptMap& map)
{
    QStringList all;
    for (const ConceptNode& node : map.nodes)
        all.append(node.label);
    return all;
}

QList<std::tuple<QString, QString, bool>> edgesOf(const ConceptMap& map)
{
    QList<std::tuple<QString, QString, bool>> edges;
    for (const ConceptEdge& edge : map.edges)
        edges.append({edge.from, edge.to, edge.cross});
    return edges;
}

} // namespace

TEST(LocalConceptMap, TopicsAndDetailsAroundTheCentre)
{
    const LocalTextAnalyzer analyzer =
        analyzerOf({{{{"cell", "photosynthesis", "chlorophyll"},
                      {"photosynthesis", "chlorophyll"},
                      {"respiration"},
                      {"genetics"},
                      {"cell"}}},
                    {"cell", "photosynthesis", "respiration", "genetics", "chlorophyll"}});
    const StudyMaterial material = buildLocalConceptMap(analyzer);
    ASSERT_TRUE(material.map.has_value());
    const ConceptMap& map = *material.map;
    EXPECT_EQ(labels(map), (QStringList{"Cell", "Photosynthesis", "Respiration", "Genetics", "Chlorophyll"}));
    QStringList ids;
    QList<int> levels;
    for (const ConceptNode& node : map.nodes) {
        ids.append(node.id);
        levels.append(node.level);
    }
    EXPECT_EQ(ids, (QStringList{"n0", "n1", "n2", "n3", "n4"}));
    EXPECT_EQ(levels, (QList<int>{0, 1, 1, 1, 2}));
    EXPECT_EQ(edgesOf(map),
              (QList<std::tuple<QString, QString, bool>>{
                  {"n0", "n1", false}, {"n0", "n2", false}, {"n0", "n3", false}, {"n1", "n4", false}}));
    // The first topic straight above the centre; its one detail further out the same way.
    EXPECT_EQ(map.nodes[0].x, 0);
    EXPECT_EQ(map.nodes[0].y, 0);
    EXPECT_NEAR(map.nodes[1].x, 0, 1e-9);
    EXPECT_DOUBLE_EQ(map.nodes[1].y, -300);
    EXPECT_NEAR(map.nodes[4].x, 0, 1e-9);
    EXPECT_DOUBLE_EQ(std::hypot(map.nodes[4].x, map.nodes[4].y), 560);
    EXPECT_LT(map.nodes[4].y, 0);
    // References: the node's own sentences that hold its term, in text order.
    ASSERT_EQ(map.nodes[1].refs.size(), 2);
    EXPECT_EQ(map.nodes[1].refs[0].t, analyzer.sentences[0].text);
    EXPECT_EQ(map.nodes[1].refs[1].t, analyzer.sentences[1].text);
    EXPECT_EQ(material.keywords, (QStringList{"cell", "photosynthesis", "respiration", "genetics", "chlorophyll"}));
    EXPECT_TRUE(material.sections.isEmpty());
}

TEST(LocalConceptMap, UsedStemsAndLonelyTermsMakeNoNode)
{
    // 'cell' after the topic 'cell membrane' has no stem left; 'island wolf' shares no sentence
    // with a topic, so it is left out and 'island' is still free for a later detail. The segment
    // is named by the centre, so every topic comes from the key terms.
    const LocalTextAnalyzer analyzer =
        analyzerOf({{{{"biology", "cell membrane", "cell", "island"},
                      {"biology", "cell membrane", "cell"},
                      {"biology", "ecology"},
                      {"biology", "genetics"},
                      {"biology", "island wolf"}}},
                    {"biology", "cell membrane", "ecology", "genetics", "cell", "island wolf", "island"}});
    const ConceptMap map = *buildLocalConceptMap(analyzer).map;
    EXPECT_EQ(labels(map), (QStringList{"Biology", "Cell membrane", "Ecology", "Genetics", "Island"}));
    EXPECT_EQ(map.nodes.last().level, 2);
    EXPECT_EQ(std::get<0>(edgesOf(map).last()), QStringLiteral("n1"));
}

TEST(LocalConceptMap, ACentreNamedByItsOnlySegmentStandsAlone)
{
    const LocalTextAnalyzer analyzer = analyzerOf({{{{"mitosis"}, {"mitosis"}}}, {"mitosis"}});
    const StudyMaterial material = buildLocalConceptMap(analyzer);
    ASSERT_EQ(material.map->nodes.size(), 1);
    EXPECT_EQ(material.map->nodes[0].label, QStringLiteral("Mitosis"));
    EXPECT_TRUE(material.map->edges.isEmpty());
    EXPECT_EQ(material.map->nodes[0].refs.size(), 2);
}

TEST(LocalConceptMap, SegmentTitlesGiveUpToSixTopicsAndTheMapStopsAtEighteenNodes)
{
    // Seven sources, one segment each, named by its own topic (a pair of words, which outweighs
    // the details); three details per topic.
    HandMadeText text;
    text.keyTerms.append(QStringLiteral("centre"));
    for (int t = 0; t < 7; ++t) {
        const QString topic = QStringLiteral("topic%1 area").arg(t);
        QStringList keys{QStringLiteral("centre"), topic};
        for (int d = 0; d < 3; ++d) {
            keys.append(QStringLiteral("detail%1x%2").arg(t).arg(d));
            text.keyTerms.append(keys.last());
        }
        text.sources.append({keys, keys});
    }
    text.keyTerms = text.keyTerms.mid(0, kMaxKeyTerms);
    const ConceptMap map = *buildLocalConceptMap(analyzerOf(text)).map;
    ASSERT_EQ(map.nodes.size(), kMaxLocalMapNodes);
    QList<int> perLevel(3, 0);
    for (const ConceptNode& node : map.nodes)
        ++perLevel[node.level];
    EXPECT_EQ(perLevel, (QList<int>{1, 6, 11}));
    EXPECT_EQ(map.nodes[6].label, QStringLiteral("Topic5 area"));
    // Details share no sentence across topics: no cross links.
    for (const ConceptEdge& edge : map.edges)
        EXPECT_FALSE(edge.cross);
}

TEST(LocalConceptMap, AtMostFourDetailsPerTopicAndThreeCrossLinksFoundInOrder)
{
    // Every sentence holds every term: the three topics from key terms fill up with four details
    // each in turn, and the first pairs across topics give the cross links.
    QStringList keys{"centre", "alpha", "beta", "gamma"};
    for (int d = 0; d < 13; ++d)
        keys.append(QStringLiteral("detail%1").arg(d, 2, 10, QLatin1Char('0')));
    const LocalTextAnalyzer analyzer = analyzerOf({{{keys, keys, keys}}, keys.mid(0, kMaxKeyTerms)});
    const ConceptMap map = *buildLocalConceptMap(analyzer).map;
    ASSERT_EQ(map.nodes.size(), 16);
    EXPECT_EQ(map.nodes[4].label, QStringLiteral("Detail00"));
    QList<std::tuple<QString, QString, bool>> cross;
    for (const auto& edge : edgesOf(map))
        if (std::get<2>(edge))
            cross.append(edge);
    EXPECT_EQ(cross,
              (QList<std::tuple<QString, QString, bool>>{{"n4", "n8", true}, {"n4", "n9", true}, {"n4", "n10", true}}));
    int toFirstTopic = 0;
    for (const ConceptEdge& edge : map.edges)
        toFirstTopic += edge.from == QLatin1String("n1") ? 1 : 0;
    EXPECT_EQ(toFirstTopic, kMaxLocalTopicDetails);
}
