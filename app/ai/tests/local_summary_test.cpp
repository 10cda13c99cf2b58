#include "app/ai/local/local_summary.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brivane;

namespace {

// A sentence of one topic: the topic's shared stem and a stem of its own, so sentences of one
// topic resemble each other (cosine 0.36) without being near-duplicates.
AnalyzedSentence topicSentence(const QString& topic, int own, int words = 8, double score = 0.1)
{
    AnalyzedSentence sentence;
    sentence.text = QStringLiteral("%1 sentence %2").arg(topic).arg(own);
    sentence.wordCount = words;
    sentence.vector = TermVector{{topic, 0.6}, {QStringLiteral("own%1").arg(own), 0.8}};
    sentence.score = score;
    return sentence;
}

// Appends the sentences as one more source, numbering them as the analyser does.
void addSource(LocalTextAnalyzer& analyzer, QList<AnalyzedSentence> sentences)
{
    const int source = analyzer.sentences.isEmpty() ? 0 : analyzer.sentences.last().source + 1;
    for (AnalyzedSentence& sentence : sentences) {
        sentence.source = source;
        sentence.index = int(analyzer.sentences.size());
        sentence.at = std::chrono::seconds(sentence.index);
        analyzer.sentences.append(std::move(sentence));
    }
}

QList<AnalyzedSentence> topicRun(const QString& topic, int count, int firstOwn, int words = 8)
{
    QList<AnalyzedSentence> run;
    for (int i = 0; i < count; ++i)
        run.append(topicSentence(topic, firstOwn + i, words, 0.1 + 0.001 * i));
    return run;
}

QList<SentenceRange> rangesOf(const QList<AnalyzedSentence>& sentences)
{
    return segmentSourceTopics(std::span<const AnalyzedSentence>(sentences.constData(), sentences.size()));
}

} // namespace

TEST(LocalSummary, SegmentsFollowTopicChangesWithAMinimumGap)
{
    const auto twoTopics = [](int first, int second) { return topicRun("a", first, 0) + topicRun("b", second, 100); };
    EXPECT_EQ(rangesOf(twoTopics(5, 4)), (QList<SentenceRange>{{0, 9}}));
    EXPECT_EQ(rangesOf(twoTopics(6, 5)), (QList<SentenceRange>{{0, 11}}));
    EXPECT_EQ(rangesOf(twoTopics(6, 6)), (QList<SentenceRange>{{0, 6}, {6, 12}}));
    // Twelve sentences can only be cut after the sixth, wherever their topic changes.
    for (const int first : {2, 4, 5, 7, 8, 10}) {
        const QList<SentenceRange> ranges = rangesOf(twoTopics(first, 12 - first));
        EXPECT_LE(ranges.size(), 2) << first;
        EXPECT_TRUE(ranges.size() == 1 || ranges[0].end == 6) << first;
    }
    EXPECT_EQ(rangesOf(twoTopics(15, 6)), (QList<SentenceRange>{{0, 15}, {15, 21}}));

    // 100 sentences changing topic every 5: at most 8 ranges, boundaries 12 or more apart.
    QList<AnalyzedSentence> hundred;
    for (int t = 0; t < 20; ++t)
        hundred.append(topicRun(QStringLiteral("t%1").arg(t), 5, t * 10));
    const QList<SentenceRange> ranges = rangesOf(hundred);
    EXPECT_GT(ranges.size(), 1);
    EXPECT_LE(ranges.size(), kMaxSourceSegments);
    qsizetype covered = 0;
    for (const SentenceRange& range : ranges) {
        EXPECT_EQ(range.start, covered);
        EXPECT_GE(range.end - range.start, 12);
        covered = range.end;
    }
    EXPECT_EQ(covered, 100);
}

TEST(LocalSummary, TheSummaryTargetIsSpreadOverTheSegments)
{
    const struct {
        qsizetype n;
        int length;
        qsizetype target;
    } cases[] = {{20, 10, 3}, {2, 10, 2},   {0, 10, 0}, {100, 10, 10}, {25, 10, 3},
                 {45, 5, 3},  {50, 50, 25}, {7, 50, 4}, {35, 10, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(summaryTargetCount(c.n, c.length), c.target) << c.n << " at " << c.length;

    // 20 rankable sentences in segments of 15 and 5 (with a short sentence beside them): a
    // target of 3, asked as 2.25 and 0.75, that is 2 and 1.
    LocalTextAnalyzer analyzer;
    QList<AnalyzedSentence> source = topicRun("a", 15, 0) + topicRun("b", 5, 100);
    source.append(topicSentence("b", 200, 3));
    addSource(analyzer, source);
    const QList<TopicSegment> segments = buildTopicSegments(analyzer);
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[1].begin, 15);
    const StudyMaterial summary = buildLocalSummary(analyzer, SummaryOptions{10, 50});
    ASSERT_EQ(summary.sections.size(), 2);
    EXPECT_EQ(summary.sections[0].points.size(), 2);
    EXPECT_EQ(summary.sections[1].points.size(), 1);
    // The best sentences of each segment, by plain score, in text order, the section at the first.
    EXPECT_EQ(summary.sections[0].points[0].t, QStringLiteral("a sentence 13"));
    EXPECT_EQ(summary.sections[0].points[1].t, QStringLiteral("a sentence 14"));
    EXPECT_EQ(summary.sections[0].at, std::chrono::milliseconds(std::chrono::seconds(13)));
    EXPECT_FALSE(summary.sections[0].title.has_value());
    EXPECT_EQ(summary.sections[1].s, 0);
}

TEST(LocalSummary, SelectionLeavesOutNearDuplicatesByDepth)
{
    AnalyzedSentence best = topicSentence("x", 1, 8, 0.5);
    AnalyzedSentence close = best; // cosine 0.6 with the best: between 0.5 and 0.65
    close.text = QStringLiteral("close");
    close.vector = TermVector{{"x", 0.6}, {"own1", 0.3}, {"other", std::sqrt(0.55)}};
    close.score = 0.4;
    close.index = 1;
    AnalyzedSentence apart = topicSentence("y", 9, 8, 0.1);
    apart.index = 2;
    const SentenceRefs candidates{&best, &close, &apart};
    ASSERT_NEAR(cosineSimilarity(best.vector, close.vector), 0.6, 0.01);
    EXPECT_EQ(selectSentences(candidates, 2, 0), (SentenceRefs{&best, &apart}));
    EXPECT_EQ(selectSentences(candidates, 2, 1), (SentenceRefs{&best, &close}));
    EXPECT_EQ(selectSentences(candidates, 1, 0), (SentenceRefs{&best}));
    EXPECT_EQ(selectSentences({}, 3, 0), SentenceRefs{});

    // Depth weighs sentences by their key terms and length: up for long dense sentences with a
    // positive exponent, down with a negative one; none at all at depth 50.
    AnalyzedSentence dense = best;
    dense.wordCount = 36;
    dense.keywordHits = 2;
    EXPECT_DOUBLE_EQ(adjustedSentenceScore(dense, 0), 0.5);
    EXPECT_DOUBLE_EQ(adjustedSentenceScore(dense, 1), 0.5 * 2.5);
    EXPECT_DOUBLE_EQ(adjustedSentenceScore(dense, -0.8), 0.5 * std::pow(2.5, -0.8));
    AnalyzedSentence plain = best;
    plain.wordCount = 4;
    plain.keywordHits = 0;
    EXPECT_DOUBLE_EQ(adjustedSentenceScore(plain, 1), 0.5 * 0.4);
}

TEST(LocalSummary, OutlineSectionsAskForAFifthOfTheirSentences)
{
    // Three sources, one segment each, of 12, 1 and 25 rankable sentences: 3, 1 and 4 points.
    LocalTextAnalyzer analyzer;
    QList<AnalyzedSentence> lonely{topicSentence("intro", 500, 2), topicSentence("b", 600)};
    addSource(analyzer, topicRun("a", 12, 0));
    addSource(analyzer, lonely);
    QList<AnalyzedSentence> many;
    for (int i = 0; i < 25; ++i)
        many.append(topicSentence(QStringLiteral("c%1").arg(i), 300 + i));
    addSource(analyzer, many);
    const StudyMaterial outline = buildLocalOutline(analyzer);
    ASSERT_EQ(outline.sections.size(), 3);
    EXPECT_EQ(outline.sections[0].points.size(), 3);
    EXPECT_EQ(outline.sections[1].points.size(), 1);
    EXPECT_EQ(outline.sections[2].points.size(), 4);
    // A section starts where its segment starts, short sentence or not.
    EXPECT_EQ(outline.sections[1].s, 1);
    EXPECT_EQ(outline.sections[1].at, std::chrono::milliseconds(std::chrono::seconds(12)));
    EXPECT_EQ(outline.sections[1].points[0].t, QStringLiteral("b sentence 600"));
}

TEST(LocalSummary, SegmentTitlesNameEachTopicOnce)
{
    // Two sources whose segments are both best named by 'cell'; a third whose only term of
    // weight occurs in a single one of its seven sentences.
    LocalTextAnalyzer analyzer;
    analyzer.terms = {TermCandidate{"cell", {"cell"}, 4, "cell"}, TermCandidate{"rare", {"rare"}, 1, "rare"},
                      TermCandidate{"wall", {"wall"}, 1, "wall"}};
    for (qsizetype i = 0; i < analyzer.terms.size(); ++i)
        analyzer.termIndex.insert(analyzer.terms[i].key, i);
    analyzer.keyTerms = {analyzer.terms[0]};
    const auto with = [](QStringList keys) {
        AnalyzedSentence sentence = topicSentence("z", 0);
        sentence.termKeys = std::move(keys);
        return sentence;
    };
    addSource(analyzer, {with({"cell"}), with({"cell", "wall"})});
    addSource(analyzer, {with({"cell"}), with({"cell"})});
    QList<AnalyzedSentence> seven(7, with({}));
    seven[3].termKeys = {"rare"};
    addSource(analyzer, seven);
    const QList<TopicSegment> segments = buildTopicSegments(analyzer);
    ASSERT_EQ(segments.size(), 3);
    ASSERT_TRUE(segments[0].titleTerm && segments[1].titleTerm);
    EXPECT_EQ(segments[0].titleTerm->key, QStringLiteral("cell"));
    EXPECT_EQ(segments[1].titleTerm->key, QStringLiteral("cell"));
    EXPECT_EQ(segments[0].title, QStringLiteral("Cell"));
    EXPECT_FALSE(segments[1].title.has_value());
    EXPECT_FALSE(segments[2].titleTerm.has_value());
    // The same seven sentences as a shorter run of six can be named by it.
    TopicSegment six{segments[2].begin, segments[2].end - 1, std::nullopt, std::nullopt};
    EXPECT_EQ(pickSegmentTitleTerm(analyzer, six, 1)->key, QStringLiteral("rare"));
}
