/*
 * Cuts each source into topic runs and builds summaries and outlines from whole sentences of those
 * runs. Segmentation looks for dips in the similarity between neighbouring sentences, names each
 * run by a term, and hands index ranges to the builders, which filter them to rankable sentences
 * and pick the best without near repeats. The sentence vectors, scores, term keys and key terms
 * must already be in the analyser, because everything here only reads them. The chosen sentences
 * are passed around as pointers into the analyser's list, which must stay unchanged meanwhile.
 */
#include "app/ai/local/local_summary.h"

#include "app/base/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace brivane {

namespace {

constexpr qsizetype kSingleSegmentBelow = 10;
constexpr qsizetype kGapWindow = 4;
constexpr double kMinimumDepth = 0.05;
constexpr qsizetype kMinimumGap = 6;
constexpr qsizetype kLargeSegment = 7;
constexpr int kMaxOutlinePoints = 4;

void addInto(TermVector& sum, const TermVector& vector)
{
    for (auto it = vector.constBegin(); it != vector.constEnd(); ++it)
        sum[it.key()] += it.value();
}

TermVector windowSum(std::span<const AnalyzedSentence> sentences, qsizetype from, qsizetype to)
{
    TermVector sum;
    for (qsizetype i = from; i < to; ++i)
        addInto(sum, sentences[std::size_t(i)].vector);
    return sum;
}

// Halves away from zero, for non-negative whole numbers: round(numerator / denominator).
qsizetype roundedQuotient(qsizetype numerator, qsizetype denominator)
{
    // Integer arithmetic only: 350 over 100 gives (700 + 100) / 200 = 4, so 3.5 goes up. The
    // denominator must not be zero.
    return (2 * numerator + denominator) / (2 * denominator);
}

} // namespace

// Scores each gap between two sentences by how far similarity dips there, then cuts at the deepest
// dips that leave every run long enough. The ranges join without holes and cover [0, n); a source
// of fewer than ten sentences comes back whole.
QList<SentenceRange> segmentSourceTopics(std::span<const AnalyzedSentence> sentences)
{
    const auto n = qsizetype(sentences.size());
    if (n < kSingleSegmentBelow)
        return {{0, n}};

    // sim[j] and depth[j] for the gap j between sentences j - 1 and j; index 0 unused.
    std::vector<double> sim(std::size_t(n), 0.0);
    // Up to four sentences on either side are compared, fewer at the ends: with n = 12, gap 2 sets
    // sentences 0 and 1 against 2 to 5.
    for (qsizetype j = 1; j < n; ++j)
        sim[std::size_t(j)] = cosineSimilarity(windowSum(sentences, std::max<qsizetype>(j - kGapWindow, 0), j),
                                               windowSum(sentences, j, std::min(j + kGapWindow, n)));
    std::vector<double> depth(std::size_t(n), 0.0);
    // From each gap the walk climbs left and right for as long as similarity does not fall, and
    // the depth adds both climbs. Similarities 0.6, 0.2, 0.5 give the middle gap 0.4 + 0.3 = 0.7.
    // Equal neighbours do not end the climb, so a flat valley still reaches its rims.
    for (qsizetype j = 1; j < n; ++j) {
        double left = sim[std::size_t(j)];
        for (qsizetype g = j - 1; g >= 1 && sim[std::size_t(g)] >= left; --g)
            left = sim[std::size_t(g)];
        double right = sim[std::size_t(j)];
        for (qsizetype g = j + 1; g <= n - 1 && sim[std::size_t(g)] >= right; ++g)
            right = sim[std::size_t(g)];
        depth[std::size_t(j)] = (left - sim[std::size_t(j)]) + (right - sim[std::size_t(j)]);
    }

    // At least nine gaps exist here because shorter sources have already returned, so the
    // divisions hold.
    const double gaps = double(n - 1);
    double mean = 0;
    for (qsizetype j = 1; j < n; ++j)
        mean += depth[std::size_t(j)];
    mean /= gaps;
    double squares = 0;
    for (qsizetype j = 1; j < n; ++j)
        squares += (depth[std::size_t(j)] - mean) * (depth[std::size_t(j)] - mean);
    const double deviation = std::sqrt(squares / gaps);

    std::vector<qsizetype> candidates;
    // A gap must stand out from the source's own average and also pass a fixed floor. If all
    // depths are equal the deviation is zero, none exceeds the mean, and the source stays whole.
    for (qsizetype j = 1; j < n; ++j)
        if (depth[std::size_t(j)] > mean + deviation / 3 && depth[std::size_t(j)] > kMinimumDepth)
            candidates.push_back(j);
    // Deepest first; equal depths in text order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](qsizetype a, qsizetype b) { return depth[std::size_t(a)] > depth[std::size_t(b)]; });

    // The minimum run grows with the source: n = 100 gives runs of at least 12 and up to 8
    // segments, so 7 cuts. n = 10 gives 10 / 6 = 1 segment and no cut; n = 12 allows one cut,
    // possible only at 6.
    const qsizetype minimumGap = std::max(n / 8, kMinimumGap);
    const qsizetype allowed = std::min<qsizetype>(std::max<qsizetype>(n / minimumGap, 1), kMaxSourceSegments) - 1;
    std::vector<qsizetype> boundaries;
    for (const qsizetype j : candidates) {
        if (qsizetype(boundaries.size()) >= allowed)
            break;
        // Keeps the first and last runs from being shorter than the minimum; the next test does
        // the same for runs between two cuts.
        if (j < minimumGap || n - j < minimumGap)
            continue;
        if (std::any_of(boundaries.begin(), boundaries.end(),
                        [&](qsizetype chosen) { return std::abs(j - chosen) < minimumGap; }))
            continue;
        boundaries.push_back(j);
    }
    // The cuts were taken by depth, but the ranges below need them in text order.
    std::sort(boundaries.begin(), boundaries.end());

    QList<SentenceRange> ranges;
    qsizetype start = 0;
    for (const qsizetype boundary : boundaries) {
        ranges.append({start, boundary});
        start = boundary;
    }
    ranges.append({start, n});
    return ranges;
}

// Gives the term that best stands for the run, or nullopt when no term qualifies. The value is the
// number of sentences of the run that hold the term, raised for two-stem terms and key terms and
// lowered for terms spread over the rest of the text.
std::optional<TermCandidate> pickSegmentTitleTerm(const LocalTextAnalyzer& analyzer, const TopicSegment& segment,
                                                  qsizetype segmentCount)
{
    QStringList keys; // in the order first met in the segment
    QHash<QString, int> holding;
    // The keys of a sentence are distinct, so this counts sentences, not occurrences.
    for (qsizetype i = segment.begin; i < segment.end; ++i)
        for (const QString& key : analyzer.sentences[i].termKeys)
            if (holding[key]++ == 0)
                keys.append(key);

    QSet<QString> keyTermKeys;
    for (const TermCandidate& term : analyzer.keyTerms)
        keyTermKeys.insert(term.key);

    const qsizetype size = segment.end - segment.begin;
    const TermCandidate* best = nullptr;
    double bestValue = 0;
    for (const QString& key : std::as_const(keys)) {
        const int c = holding.value(key);
        // In a longer run, a term of one sentence says nothing about the run.
        if (c < 2 && size >= kLargeSegment)
            continue;
        const TermCandidate* term = analyzer.findTerm(key);
        if (!term)
            continue;
        // With several segments, a two-stem key term in 4 sentences here and 9 occurrences overall
        // gets 4 * sqrt(4 / 9) * 1.6 * 1.5 = 6.4. With a single segment there is nothing to
        // contrast with, so the spread is left out.
        const double spread = segmentCount < 2 ? 1.0 : std::sqrt(double(c) / double(term->count));
        const double phrase = term->stems.size() == 2 ? 1.6 : 1.0;
        const double keyFactor = keyTermKeys.contains(key) ? 1.5 : 1.0;
        const double value = double(c) * spread * phrase * keyFactor;
        // A strict comparison, so that equal values go to the term met first in the segment.
        if (value > bestValue) {
            best = term;
            bestValue = value;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

QList<TopicSegment> buildTopicSegments(const LocalTextAnalyzer& analyzer)
{
    QList<TopicSegment> segments;
    const qsizetype total = analyzer.sentences.size();
    // Sources are told apart by a change between neighbours, so the sentences of one source must
    // lie together in the analyser's list. The ranges from the segmentation count from the
    // source's first sentence and are shifted by begin.
    for (qsizetype begin = 0; begin < total;) {
        qsizetype end = begin;
        while (end < total && analyzer.sentences[end].source == analyzer.sentences[begin].source)
            ++end;
        const std::span<const AnalyzedSentence> source(analyzer.sentences.constData() + begin,
                                                       std::size_t(end - begin));
        for (const SentenceRange& range : segmentSourceTopics(source))
            segments.append(TopicSegment{begin + range.start, begin + range.end, std::nullopt, std::nullopt});
        begin = end;
    }
    QSet<QString> usedTitles;
    // Titles wait until all segments exist because the title choice needs their number. When two
    // segments pick the same display text only the earlier gets the title; the later one keeps its
    // titleTerm but has no title.
    for (TopicSegment& segment : segments) {
        segment.titleTerm = pickSegmentTitleTerm(analyzer, segment, segments.size());
        if (segment.titleTerm && !usedTitles.contains(segment.titleTerm->display)) {
            usedTitles.insert(segment.titleTerm->display);
            segment.title = capitalizeFirst(segment.titleTerm->display);
        }
    }
    return segments;
}

double adjustedSentenceScore(const AnalyzedSentence& sentence, double exponent)
{
    if (exponent == 0)
        return sentence.score;
    // Two keyword hits in 12 words give 3 * 12 / 18 = 2, which doubles the score at exponent 1 and
    // halves it at -1. The lower clamp keeps very short sentences away from zero, where a negative
    // power would blow up.
    const double density = std::clamp(double(sentence.keywordHits + 1) * double(sentence.wordCount) / 18.0, 0.4, 2.5);
    return sentence.score * std::pow(density, exponent);
}

// With candidates and k of at least 1 the result is never empty, since the best sentence has
// nothing to be compared with. buildLocalSummary relies on this when it reads the first chosen
// sentence.
SentenceRefs selectSentences(const SentenceRefs& candidates, qsizetype k, double exponent)
{
    // Scored once each; equal scores keep the candidates' order.
    std::vector<std::pair<double, const AnalyzedSentence*>> keyed;
    keyed.reserve(std::size_t(candidates.size()));
    for (const AnalyzedSentence* sentence : candidates)
        keyed.emplace_back(adjustedSentenceScore(*sentence, exponent), sentence);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    // The exponent also moves the tolerance for similar sentences: 0.35 at -1, 0.5 at 0 and 0.65
    // at 1.
    const double threshold = 0.5 + 0.15 * exponent;
    SentenceRefs chosen;
    for (const auto& [score, sentence] : keyed) {
        if (chosen.size() >= k)
            break;
        const bool repeats = std::any_of(chosen.begin(), chosen.end(), [&](const AnalyzedSentence* held) {
            return cosineSimilarity(sentence->vector, held->vector) > threshold;
        });
        if (!repeats)
            chosen.append(sentence);
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const AnalyzedSentence* a, const AnalyzedSentence* b) { return a->index < b->index; });
    return chosen;
}

// The length is a percentage with a floor of three sentences, or all of them if there are fewer:
// 40 at 20 percent gives 8, 5 gives 3 and 2 gives 2.
qsizetype summaryTargetCount(qsizetype n, int length)
{
    return std::max(std::min<qsizetype>(n, 3), roundedQuotient(n * length, 100));
}

QStringList localKeywords(const LocalTextAnalyzer& analyzer)
{
    QStringList keywords;
    for (qsizetype i = 0; i < analyzer.keyTerms.size() && i < kMaxLocalKeywords; ++i)
        keywords.append(analyzer.keyTerms[i].display);
    return keywords;
}

SourceRef sentenceSourceRef(const AnalyzedSentence& sentence)
{
    return SourceRef{sentence.text, sentence.source, sentence.at, sentence.page};
}

SentenceRefs rankableSentences(const LocalTextAnalyzer& analyzer, const TopicSegment& segment)
{
    SentenceRefs rankable;
    for (qsizetype i = segment.begin; i < segment.end; ++i)
        if (isRankable(analyzer.sentences[i]))
            rankable.append(&analyzer.sentences[i]);
    return rankable;
}

namespace {

QList<SourceRef> pointsOf(const SentenceRefs& sentences)
{
    QList<SourceRef> points;
    for (const AnalyzedSentence* sentence : sentences)
        points.append(sentenceSourceRef(*sentence));
    return points;
}

} // namespace

StudyMaterial buildLocalSummary(const LocalTextAnalyzer& analyzer, SummaryOptions options)
{
    options = clampSummaryOptions(options);
    const double exponent = double(options.depth - 50) / 50.0;
    const QList<TopicSegment> segments = buildTopicSegments(analyzer);

    StudyMaterial material;
    material.keywords = localKeywords(analyzer);
    for (qsizetype first = 0; first < segments.size();) {
        const int source = analyzer.sentences[segments[first].begin].source;
        qsizetype last = first;
        QList<SentenceRefs> perSegment;
        qsizetype rankableInSource = 0;
        // Gathers all segments of one source first, because the target is set per source and then
        // shared out.
        while (last < segments.size() && analyzer.sentences[segments[last].begin].source == source) {
            perSegment.append(rankableSentences(analyzer, segments[last]));
            rankableInSource += perSegment.back().size();
            ++last;
        }
        first = last;
        if (rankableInSource == 0)
            continue;
        // With 40 rankable sentences and a target of 8, segments of 25 and 15 get 5 and 3. Every
        // segment with a rankable sentence gets at least one, so the sum can exceed the target.
        const qsizetype target = summaryTargetCount(rankableInSource, options.length);
        for (const SentenceRefs& rankable : std::as_const(perSegment)) {
            if (rankable.isEmpty())
                continue;
            // The source's share spread over its segments by their rankable sentences.
            const qsizetype k = std::max<qsizetype>(1, roundedQuotient(target * rankable.size(), rankableInSource));
            const SentenceRefs chosen = selectSentences(rankable, k, exponent);
            StudySection section;
            section.s = source;
            // The section points to its first chosen sentence, not to the start of the segment as
            // in the outline.
            section.at = chosen.first()->at;
            section.p = chosen.first()->page;
            section.points = pointsOf(chosen);
            material.sections.append(std::move(section));
        }
    }
    return material;
}

StudyMaterial buildLocalOutline(const LocalTextAnalyzer& analyzer)
{
    StudyMaterial material;
    material.keywords = localKeywords(analyzer);
    for (const TopicSegment& segment : buildTopicSegments(analyzer)) {
        const SentenceRefs rankable = rankableSentences(analyzer, segment);
        if (rankable.isEmpty())
            continue;
        // One point for every five rankable sentences, rounded up: 5 give 1, 11 give 3, and 16 or
        // more stay at 4.
        const qsizetype k = std::clamp<qsizetype>((rankable.size() + 4) / 5, 1, kMaxOutlinePoints);
        const AnalyzedSentence& opening = analyzer.sentences[segment.begin];
        StudySection section;
        section.title = segment.title;
        section.s = opening.source;
        section.at = opening.at;
        section.p = opening.page;
        section.points = pointsOf(selectSentences(rankable, k, 0));
        material.sections.append(std::move(section));
    }
    return material;
}

} // namespace brivane
