/*
 * Cuts source pieces into ordered sentences with word tokens, then settles one language for the
 * whole text and marks and stems its content words. analyzeSourceTexts drives this on one
 * LocalTextAnalyzer that the steps fill in turn, so their order matters: short sentences are
 * joined before tokens are marked, and the language is known before marking. Pieces with a page
 * number take a longer path, where running lines are dropped and page lines become paragraphs. The
 * vectors and rankings declared in term_ranking.h come last.
 */
#include "app/ai/local/text_preparation.h"

#include "app/ai/local/term_ranking.h"
#include "app/base/text_helpers.h"

#include <QRegularExpression>

#include <algorithm>

namespace brivane {

namespace {

// Makes \d and \s go by Unicode properties and not by ASCII alone, so a no-break space separates
// words and digits of other scripts count as digits.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// Each pattern is compiled once per thread: the object compiles itself lazily on first match,
// so one object used by two workers at once is not safe.

// Web links and e-mail-like words. Every alternative runs to the end of its run of non-space
// characters, and an e-mail-like run ("\S+@\S+\.\S+") matches from the run's first character
// whenever it matches at all; so that alternative is written anchored at the start of a run,
// looking for the first "@" after it without giving characters back. It matches exactly what
// the plain form matches, without the plain form's trial of every split of a long run (50,000
// "@" signs take it minutes).
const QRegularExpression& linkPattern()
{
    static thread_local const QRegularExpression pattern(
        QStringLiteral(R"((https?://\S+|www\.\S+|(?<!\S)\S[^\s@]*+@\S\S*?\.\S+))"),
        kUnicode | QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Apostrophes and hyphens end a token, so "well-known" gives two tokens, while countWords sees one
// word there.
const QRegularExpression& tokenPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"([\p{L}\p{N}_]+)"), kUnicode);
    return pattern;
}

const QRegularExpression& letterPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"(\p{L})"), kUnicode);
    return pattern;
}

const QRegularExpression& numericTokenPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"(^[\p{N}_]+$)"), kUnicode);
    return pattern;
}

// The look-behind keeps the mark with its sentence, and the white space it requires leaves "3.5"
// whole.
const QRegularExpression& sentenceBreakPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"((?<=[.!?…])\s+)"), kUnicode);
    return pattern;
}

// White space must follow the mark, so "1,000" and "10:30" are not cut.
const QRegularExpression& clauseBreakPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"((?<=[,;:])\s+)"), kUnicode);
    return pattern;
}

// The white space after the marker is required: "3. Water" starts an item, "3.5 million" does not.
const QRegularExpression& listItemLinePattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"(^([•▪◦\-–*]|\d+[.)])\s)"), kUnicode);
    return pattern;
}

// A numbered section heading of a document: "4.4 Factors that affect respiration". The number
// has two levels at least and a capital follows it, so that a line that begins with a decimal
// ("3.5 million people") is not taken for one.
const QRegularExpression& sectionHeadingPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"(^\d+(\.\d+)+\.?\s+\p{Lu})"), kUnicode);
    return pattern;
}

// Counted with countWords, so the section number is one of the twelve.
constexpr int kSectionHeadingMaximumWords = 12;

const QRegularExpression& lineEndPunctuationPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"([.!?…:;]$)"), kUnicode);
    return pattern;
}

const QRegularExpression& lineBreakPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"(\r?\n)"), kUnicode);
    return pattern;
}

const QRegularExpression& whiteSpaceRunPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"(\s+)"), kUnicode);
    return pattern;
}

const QRegularExpression& digitRunPattern()
{
    static thread_local const QRegularExpression pattern(QStringLiteral(R"(\d+)"), kUnicode);
    return pattern;
}

// These limits are in words as countWords counts them, not in the letter words of wordCount. A
// sentence up to the long limit is never cut; the soft, minimum and maximum limits steer how
// clauses are gathered into chunks.
constexpr int kLongSentenceWords = 30;
constexpr int kChunkSoftWords = 28;
constexpr int kChunkMinimumWords = 12;
constexpr int kChunkMaximumWords = 45;
constexpr int kWindowWords = 30;
// The same limit as in isRankable: a sentence joined until it passes this count is also rankable,
// so the two should change together.
constexpr int kShortSentenceWords = 3;
// In characters of the key, not of the line: "Page 12" gives "page #", exactly six, and counts; a
// bare "12" gives "#" and does not.
constexpr qsizetype kRepeatedLineMinimum = 6;

int countLetterWords(const QList<TextToken>& tokens)
{
    int words = 0;
    for (const TextToken& token : tokens)
        if (token.text.size() >= 2 && token.text.contains(letterPattern()))
            ++words;
    return words;
}

// The sentence of two texts joined with one space: the token pattern never matches white
// space, so its tokens are the tokens of the two, and a run of short pieces is joined in
// linear time.
AnalyzedSentence joinSentences(const AnalyzedSentence& pending, const AnalyzedSentence& current)
{
    // Term frequencies are not carried over, nor is the index; both are filled in after joining.
    // The source, time and page are those of the earlier text.
    AnalyzedSentence joined;
    joined.text = pending.text + QLatin1Char(' ') + current.text;
    joined.source = pending.source;
    joined.at = pending.at;
    joined.page = pending.page;
    joined.tokens = pending.tokens;
    joined.tokens.append(current.tokens);
    joined.wordCount = pending.wordCount + current.wordCount;
    return joined;
}

// Carries a sentence of three words or fewer into the one after it, repeatedly if need be: pieces
// of 2 and 1 words stay pending at 3, and a next piece of 2 makes 5 and goes out. The list holds
// one source, so nothing is joined across sources.
QList<AnalyzedSentence> joinShortSentences(QList<AnalyzedSentence> sentences)
{
    QList<AnalyzedSentence> output;
    std::optional<AnalyzedSentence> pending;
    for (AnalyzedSentence& next : sentences) {
        AnalyzedSentence sentence = pending ? joinSentences(*pending, next) : std::move(next);
        pending.reset();
        // A sentence with a page goes out however short it is, so a heading or list item kept
        // apart by reflowPageText is not merged into the text after it.
        if (sentence.wordCount > kShortSentenceWords || sentence.page)
            output.append(std::move(sentence));
        else
            pending = std::move(sentence);
    }
    // Nothing follows to join with, so the last short sentence is kept as it is and not lost.
    if (pending)
        output.append(std::move(*pending));
    return output;
}

QStringList wordsOf(const QString& text)
{
    return text.split(whiteSpaceRunPattern(), Qt::SkipEmptyParts);
}

} // namespace

// Null when the key is unknown. The pointer leads into the terms list, so it holds only while that
// list is not changed.
const TermCandidate* LocalTextAnalyzer::findTerm(const QString& key) const
{
    const auto found = termIndex.constFind(key);
    return found == termIndex.constEnd() ? nullptr : &terms[*found];
}

int countWords(const QString& text)
{
    return int(wordsOf(text).size());
}

QString replaceLinks(const QString& text, const QString& replacement)
{
    QString out = text;
    out.replace(linkPattern(), replacement);
    return out;
}

// Makes lines that differ only in case, numbers, links or spacing equal: "Chapter 3  Page 41" and
// "chapter 3 page 42" both become "chapter # page #".
QString pageLineKey(const QString& line)
{
    QString key = replaceLinks(line.toLower(), QString());
    key.replace(digitRunPattern(), QStringLiteral("#"));
    key.replace(whiteSpaceRunPattern(), QStringLiteral(" "));
    return key.trimmed();
}

QSet<QString> findRepeatedPageLines(const QList<SourceTextPiece>& pieces)
{
    qsizetype pages = 0;
    QHash<QString, int> pagesWithKey;
    for (const SourceTextPiece& piece : pieces) {
        if (!piece.page)
            continue;
        ++pages;
        // A set for each page, so a line that stands twice on one page counts once for it.
        QSet<QString> keys;
        for (const QString& line : piece.text.split(lineBreakPattern())) {
            // Measured on the key: a line of blanks has an empty key and must never count.
            QString key = pageLineKey(line);
            if (key.size() >= kRepeatedLineMinimum)
                keys.insert(std::move(key));
        }
        for (const QString& key : std::as_const(keys))
            ++pagesWithKey[key];
    }
    QSet<QString> repeated;
    if (pages < 3)
        return repeated;
    // The quotient is not rounded: 6 pages need 3 occurrences, while 10 pages give 3.33 and so
    // need 4.
    const double needed = std::max(3.0, double(pages) / 3.0);
    for (auto it = pagesWithKey.constBegin(); it != pagesWithKey.constEnd(); ++it)
        if (double(it.value()) >= needed)
            repeated.insert(it.key());
    return repeated;
}

QString reflowPageText(const QString& text, const QSet<QString>& repeatedLineKeys)
{
    QStringList paragraphs;
    QString paragraph;
    // A heading is a paragraph of its own: the text under it neither runs into it nor it into
    // the text above.
    bool heading = false;
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            paragraphs.append(paragraph);
        paragraph.clear();
        heading = false;
    };
    for (const QString& line : text.split(lineBreakPattern())) {
        const QString t = line.trimmed();
        // The text has had its links turned into spaces, while the repeated keys came from the raw
        // lines. They still agree, because pageLineKey removes links and then evens out the white
        // space. A dropped line does not close the paragraph, so text interrupted by a running
        // line goes on after it.
        if (!repeatedLineKeys.isEmpty() && repeatedLineKeys.contains(pageLineKey(t)))
            continue;
        if (t.isEmpty()) {
            flush();
            continue;
        }
        const bool isHeading = sectionHeadingPattern().match(t).hasMatch() &&
            !lineEndPunctuationPattern().match(t).hasMatch() && countWords(t) <= kSectionHeadingMaximumWords;
        // A line continues the paragraph only if neither is a heading, the line starts no list
        // item and the paragraph has not ended in a closing mark. A comma is no such mark, so the
        // text runs on.
        if (!paragraph.isEmpty() && !heading && !isHeading && !listItemLinePattern().match(t).hasMatch() &&
            !lineEndPunctuationPattern().match(paragraph).hasMatch()) {
            // A word divided at the line end is put together again: "respi-" and "ration" become
            // "respiration".
            if (paragraph.endsWith(QLatin1Char('-'))) {
                paragraph.chop(1);
                paragraph += t;
            } else {
                paragraph += QLatin1Char(' ') + t;
            }
            continue;
        }
        flush();
        paragraph = t;
        heading = isHeading;
    }
    flush();
    QString out;
    for (const QString& written : std::as_const(paragraphs))
        out += written + QLatin1Char('\n');
    return out;
}

// Expects trimmed text. Clauses of 10, 15, 8 and 20 words give chunks of 25 and 28: adding 8 to 25
// would pass 28, and 25 is over the minimum. A sentence of 31 to 45 words without clause breaks
// comes back whole.
QStringList splitLongSentence(const QString& text)
{
    if (countWords(text) <= kLongSentenceWords)
        return {text};

    // Both sides are trimmed and not empty, so a joined text has the words of the two.
    QList<std::pair<QString, int>> chunks;
    QString chunk;
    int chunkWords = 0;
    for (const QString& part : text.split(clauseBreakPattern())) {
        const int partWords = countWords(part);
        // A chunk below the minimum takes the next clause whatever its size, so 10 and 40 words
        // make a chunk of 50, which is later cut into windows of 30 and 20.
        if (!chunk.isEmpty() && chunkWords + partWords > kChunkSoftWords && chunkWords >= kChunkMinimumWords) {
            chunks.append({chunk, chunkWords});
            chunk.clear();
            chunkWords = 0;
        }
        if (chunk.isEmpty()) {
            chunk = part;
            chunkWords = partWords;
        } else {
            chunk += QLatin1Char(' ') + part;
            chunkWords += partWords;
        }
    }
    if (!chunk.isEmpty())
        chunks.append({chunk, chunkWords});

    QStringList result;
    for (const auto& [emitted, words] : std::as_const(chunks)) {
        if (words <= kChunkMaximumWords) {
            result.append(emitted);
            continue;
        }
        const QStringList all = wordsOf(emitted);
        for (qsizetype from = 0; from < all.size(); from += kWindowWords)
            result.append(all.mid(from, kWindowWords).join(QLatin1Char(' ')));
    }
    return result;
}

// Leaves every token unmarked and without a stem, and the index at 0; markContentTokens and
// splitIntoSentences set these later.
AnalyzedSentence tokenizeSentence(const QString& text, int source, std::optional<std::chrono::milliseconds> at,
                                  std::optional<int> page)
{
    AnalyzedSentence sentence;
    sentence.text = text;
    sentence.source = source;
    sentence.at = at;
    sentence.page = page;
    auto matches = tokenPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QString match = matches.next().captured(0);
        sentence.tokens.append(TextToken{match, match.toLower(), false, QString()});
    }
    sentence.wordCount = countLetterWords(sentence.tokens);
    return sentence;
}

void splitIntoSentences(LocalTextAnalyzer& analyzer)
{
    for (qsizetype j = 0; j < analyzer.sources.size(); ++j) {
        const SourceText& source = analyzer.sources[j];
        // Looked up for each source by itself, so a header repeated in one document does not
        // remove lines from another.
        const QSet<QString> repeated = findRepeatedPageLines(source.pieces);
        QList<AnalyzedSentence> found;
        for (const SourceTextPiece& piece : source.pieces) {
            if (piece.text.isEmpty())
                continue;
            const QString unlinked = replaceLinks(piece.text, QStringLiteral(" "));
            const QString text = piece.page ? reflowPageText(unlinked, repeated) : unlinked.trimmed();
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                for (const QString& part : line.split(sentenceBreakPattern())) {
                    const QString trimmed = part.trimmed();
                    if (trimmed.isEmpty())
                        continue;
                    for (const QString& piece_ : splitLongSentence(trimmed))
                        found.append(tokenizeSentence(piece_, int(j), piece.at, piece.page));
                }
            }
        }
        // The index is the position in the whole list, across sources, and so is given only after
        // joining has settled which sentences remain.
        for (AnalyzedSentence& sentence : joinShortSentences(std::move(found))) {
            sentence.index = int(analyzer.sentences.size());
            analyzer.sentences.append(std::move(sentence));
        }
    }
}

// A word found in several lists counts for each of those languages. With equal counts, the
// language whose first hit came earlier wins; if one word gave both their first hit, that is the
// one earlier in the table.
QString detectTextLanguage(std::span<const QString> lowerWords)
{
    const auto& table = stopwordsByLanguage();
    QList<int> counts(table.size(), 0);
    // When a language got its first count; ties go to the earliest.
    QList<qsizetype> firstHit(table.size(), -1);
    qsizetype hits = 0;
    const std::size_t limit = std::min<std::size_t>(lowerWords.size(), kLanguageSampleTokens);
    for (std::size_t w = 0; w < limit; ++w) {
        // Looked up in folded form, so a list entry can match only if it is written that way too.
        const QString folded = foldDiacritics(lowerWords[w]);
        for (qsizetype l = 0; l < table.size(); ++l) {
            if (!table[l].second.contains(folded))
                continue;
            if (counts[l]++ == 0)
                firstHit[l] = hits;
            ++hits;
        }
    }
    qsizetype best = -1;
    for (qsizetype l = 0; l < table.size(); ++l) {
        if (counts[l] == 0)
            continue;
        if (best < 0 || counts[l] > counts[best] || (counts[l] == counts[best] && firstHit[l] < firstHit[best]))
            best = l;
    }
    return best < 0 ? QStringLiteral("en") : table[best].first;
}

// Words under three characters and tokens of digits and underscores always count as stopwords. The
// English list applies in every language, so English function words in other texts do not become
// terms.
bool isStopword(const QString& word, const QString& language)
{
    const QString folded = foldDiacritics(word);
    if (folded.size() < 3 || numericTokenPattern().match(folded).hasMatch())
        return true;
    for (const auto& [code, words] : stopwordsByLanguage()) {
        if ((code == language || code == QLatin1String("en")) && words.contains(folded))
            return true;
    }
    return false;
}

namespace {

// Strips only if at least four characters remain, which keeps short words from collapsing into one
// stem.
QString stripSuffix(const QString& word, QLatin1StringView suffix)
{
    if (word.endsWith(suffix) && word.size() - suffix.size() >= 4)
        return word.chopped(suffix.size());
    return word;
}

QString dropFinalVowel(const QString& word)
{
    static const QString vowels = QStringLiteral("aeiouy");
    if (word.size() > 4 && vowels.contains(word.back()))
        return word.chopped(1);
    return word;
}

} // namespace

// Gives a key for grouping word forms, not always a real word: "house" and "houses" both become
// "hous". Words of up to four characters are only folded.
QString stemWord(const QString& word, const QString& language)
{
    const QString w = foldDiacritics(word);
    if (w.size() <= 4)
        return w;
    if (language == QLatin1String("en")) {
        // "theories" becomes "theory", the form the singular keeps.
        if (w.endsWith(QLatin1String("ies")) && w.size() > 5)
            return w.chopped(3) + QLatin1Char('y');
        // A double s is no plural: "class" stays, and "classes" loses its s and then its e to give
        // the same stem.
        const QString plural = w.endsWith(QLatin1String("ss")) ? w : stripSuffix(w, QLatin1String("s"));
        return stripSuffix(plural, QLatin1String("e"));
    }
    if (language == QLatin1String("de")) {
        // The first ending that can be removed wins, so longer ones come first: "hauses" loses
        // "es" and meets "haus". If too little would remain, a shorter ending is still tried.
        for (const char* suffix : {"en", "er", "es", "e", "s"}) {
            const QString stripped = stripSuffix(w, QLatin1String(suffix));
            if (stripped.size() != w.size())
                return stripped;
        }
        return w;
    }
    // The plural s goes before the vowel, so that "libros" and "libro" both end as "libr".
    if (language == QLatin1String("fr") || language == QLatin1String("es") || language == QLatin1String("pt"))
        return dropFinalVowel(stripSuffix(w, QLatin1String("s")));
    return dropFinalVowel(w);
}

// Adds to the frequencies without clearing them, so it must run once for each sentence; a second
// run would double the counts.
void markContentTokens(AnalyzedSentence& sentence, const QString& language)
{
    for (TextToken& token : sentence.tokens) {
        token.isContent = !isStopword(token.lower, language);
        if (!token.isContent)
            continue;
        token.stem = stemWord(token.lower, language);
        ++sentence.termFrequencies[token.stem];
    }
}

QSet<QString> parseWordList(const QString& text)
{
    const QStringList words = wordsOf(text);
    return QSet<QString>(words.begin(), words.end());
}

// Expects a fresh analyzer, since sentences are appended to what is there. Without any sentence it
// stops early and the language keeps its default.
void analyzeSourceTexts(LocalTextAnalyzer& analyzer, const QList<SourceText>& sources)
{
    analyzer.sources = sources;
    splitIntoSentences(analyzer);
    if (analyzer.sentences.isEmpty())
        return;
    // Taken from the start of the sentence list, so with long sources the first ones decide the
    // language used for all.
    QStringList sample;
    for (const AnalyzedSentence& sentence : std::as_const(analyzer.sentences)) {
        for (const TextToken& token : sentence.tokens) {
            if (sample.size() == kLanguageSampleTokens)
                break;
            sample.append(token.lower);
        }
        if (sample.size() == kLanguageSampleTokens)
            break;
    }
    analyzer.language = detectTextLanguage(std::span<const QString>(sample.constData(), sample.size()));
    for (AnalyzedSentence& sentence : analyzer.sentences)
        markContentTokens(sentence, analyzer.language);
    computeSentenceVectors(analyzer);
    rankKeyTerms(analyzer);
    rankSentences(analyzer);
}

} // namespace brivane
