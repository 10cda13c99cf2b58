/*
 * The tests follow text from source pieces to marked tokens: repeated page lines are found and
 * dropped, page lines reflowed, sentences split, joined or cut, and words sorted by stop word list
 * and stem. Some fill the sources of a LocalTextAnalyzer and run splitIntoSentences over them,
 * while the others call a single step with a table of inputs and results. The language code passed
 * to a step picks the word list or the endings, so the same word can give different results. Many
 * expected values are exact limits, and a changed limit shows up as a changed count.
 */
#include "app/ai/local/text_preparation.h"

#include <gtest/gtest.h>

using namespace brivane;
using namespace std::chrono_literals;

namespace {

// A segment has a time and no page, while page() below gives a number and no time. Splitting
// treats the two differently, so a test chooses the behaviour by choosing the helper.
SourceTextPiece segment(const QString& text, std::chrono::milliseconds at)
{
    return SourceTextPiece{text, at, std::nullopt, std::nullopt, {}};
}

SourceTextPiece page(const QString& text, int number)
{
    return SourceTextPiece{text, std::nullopt, number, std::nullopt, {}};
}

QStringList sentenceTexts(const QList<SourceText>& sources)
{
    LocalTextAnalyzer analyzer;
    // The sources must be in place before the split, which reads them and fills the sentences of
    // the same analyzer.
    analyzer.sources = sources;
    splitIntoSentences(analyzer);
    QStringList texts;
    // A range loop over a Qt list that is not const may detach it, which copies the list when its
    // data is shared; the const view avoids that.
    for (const AnalyzedSentence& sentence : std::as_const(analyzer.sentences))
        texts.append(sentence.text);
    return texts;
}

// The words are numbered from zero and carry no punctuation: a count of 3 gives "word0 word1
// word2". Any clause mark in a test text is therefore one the test put there itself.
QString numberedWords(int count, const QString& stem = QStringLiteral("word"))
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(stem + QString::number(i));
    return words.join(QLatin1Char(' '));
}

QStringList tokenTexts(const AnalyzedSentence& sentence)
{
    QStringList texts;
    for (const TextToken& token : sentence.tokens)
        texts.append(token.text);
    return texts;
}

} // namespace

TEST(LocalTextPreparation, ShortSentencesJoinTheNextOneUnlessTheyComeFromAPage)
{
    LocalTextAnalyzer analyzer;
    analyzer.sources = {
        SourceText{QStringLiteral("Lecture"),
                   {segment(QStringLiteral("Ok. So today we start with the cell membrane."), 65s),
                    segment(QStringLiteral("It holds lipids and proteins together. Thanks."), 80s)}},
        SourceText{QStringLiteral("Slides"),
                   {page(QStringLiteral("See below.\n\nThe membrane holds lipids and proteins together."), 4)}},
    };
    splitIntoSentences(analyzer);
    // One sentence from the first segment after joining, two from the second and two from the
    // page. Without the joining "Ok." would be a sixth.
    ASSERT_EQ(analyzer.sentences.size(), 5);
    const AnalyzedSentence& joined = analyzer.sentences[0];
    EXPECT_EQ(joined.text, QStringLiteral("Ok. So today we start with the cell membrane."));
    EXPECT_EQ(joined.at, std::chrono::milliseconds(65s));
    // The joined "Ok" counts as a word: 1 + 8 = 9.
    EXPECT_EQ(joined.wordCount, 9);
    EXPECT_EQ(tokenTexts(joined).first(), QStringLiteral("Ok"));
    // The last short sentence of a source has nothing to join and stays as it is.
    EXPECT_EQ(analyzer.sentences[2].text, QStringLiteral("Thanks."));
    EXPECT_EQ(analyzer.sentences[2].at, std::chrono::milliseconds(80s));
    // A page's short sentence stands alone.
    EXPECT_EQ(analyzer.sentences[3].text, QStringLiteral("See below."));
    EXPECT_EQ(analyzer.sentences[3].page, 4);
    // The source is a position in the list, counted from zero, so the slides are 1.
    EXPECT_EQ(analyzer.sentences[3].source, 1);
    // The index runs on through all sources and does not start again with each, so it equals the
    // position in the list.
    for (qsizetype i = 0; i < analyzer.sentences.size(); ++i)
        EXPECT_EQ(analyzer.sentences[i].index, i);
}

TEST(LocalTextPreparation, RunningLinesAreDroppedOnlyFromThreePagesOn)
{
    const QStringList bodies{QStringLiteral("Cells divide by mitosis."),
                             QStringLiteral("Each daughter cell gets a copy."),
                             QStringLiteral("Chromosomes line up first."), QStringLiteral("Spindle fibres pull them.")};
    // Each page takes its own body line, so the count may not go above the four bodies. The footer
    // differs from page to page in its number.
    const auto pages = [&](int count) {
        QList<SourceTextPiece> pieces;
        for (int p = 1; p <= count; ++p)
            pieces.append(page(bodies[p - 1] + QStringLiteral("\nPage %1 of 12").arg(p), p));
        return pieces;
    };
    for (const int count : {2, 3, 4}) {
        const QSet<QString> repeated = findRepeatedPageLines(pages(count));
        // The footers are equal only after their numbers have become "#", so the set holds keys
        // and not the lines as printed. Two pages are too few to call a line repeated, even though
        // it is on both.
        EXPECT_EQ(repeated, count >= 3 ? QSet<QString>{QStringLiteral("page # of #")} : QSet<QString>{}) << count;
        const QStringList texts = sentenceTexts({SourceText{QStringLiteral("PDF"), pages(count)}});
        // Below three pages each footer survives as text of its own, one for each page; from three
        // on none is left.
        EXPECT_EQ(texts.filter(QStringLiteral("of 12")).size(), count >= 3 ? 0 : count) << count;
    }
    // Of twelve pages, a running line is on four at least; a line on three is not one.
    QList<SourceTextPiece> twelve;
    // "Draft copy" is on pages 1 to 4, twice on each, and "Figure notes" on pages 5 to 7. The
    // other five are empty and bring the number of pages to twelve.
    for (int p = 1; p <= 12; ++p)
        twelve.append(page(p <= 4       ? QStringLiteral("Draft copy\nDraft copy")
                               : p <= 7 ? QStringLiteral("Figure notes")
                                        : QString(),
                           p));
    EXPECT_EQ(findRepeatedPageLines(twelve), QSet<QString>{QStringLiteral("draft copy")});
    // The key drops the link, folds case, turns each run of blanks into one and each number into a
    // single "#", so 12 and 300 look the same.
    EXPECT_EQ(pageLineKey(QStringLiteral("  See www.example.org   Page 12\tof 300 ")),
              QStringLiteral("see page # of #"));
}

TEST(LocalTextPreparation, PageLinesAreReflowedIntoParagraphs)
{
    // A line break turns into a space while the sentence is still open. It stays a break after end
    // punctuation, at a blank line and before a bullet or a numbered heading. The heading cases
    // have a capital after the number, "3.5 million" does not, and the long numbered line shows
    // that a capital alone is not enough. Every result ends with a line break.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"hyphenated word", QStringLiteral("photo-\nsynthesis is the process"),
         QStringLiteral("photosynthesis is the process\n")},
        {"continued line", QStringLiteral("Plants need\nlight and water."),
         QStringLiteral("Plants need light and water.\n")},
        {"line after end punctuation", QStringLiteral("Plants need light.\nAnimals eat plants."),
         QStringLiteral("Plants need light.\nAnimals eat plants.\n")},
        {"bullet after an open line", QStringLiteral("Plants need\n• first item\n2) second item"),
         QStringLiteral("Plants need\n• first item\n2) second item\n")},
        {"blank line", QStringLiteral("One idea\n   \nAnother idea"), QStringLiteral("One idea\nAnother idea\n")},
        {"running line", QStringLiteral("Plants need\nPage 3 of 12\nlight"), QStringLiteral("Plants need light\n")},
        {"numbered heading between sentences",
         QStringLiteral(
             "so the rate drops.\n4.4 Factors that affect respiration\nThe rate of respiration\ndepends on heat."),
         QStringLiteral(
             "so the rate drops.\n4.4 Factors that affect respiration\nThe rate of respiration depends on heat.\n")},
        {"numbered heading after an open line", QStringLiteral("see the table\n2.1. Glycolysis\nGlucose is split"),
         QStringLiteral("see the table\n2.1. Glycolysis\nGlucose is split\n")},
        {"decimal at the start of a line", QStringLiteral("Each year\n3.5 million people\nmove."),
         QStringLiteral("Each year 3.5 million people move.\n")},
        {"long numbered line is text",
         QStringLiteral("see\n1.2 The first of these steps takes place in the cytoplasm of every "
                        "living cell\nand"),
         QStringLiteral("see 1.2 The first of these steps takes place in the cytoplasm of every living cell and\n")},
    };
    // The set holds line keys, so "Page 3 of 12" matches "page # of #". It goes before the lines
    // are joined, which lets "Plants need" and "light" meet across it.
    for (const auto& c : cases)
        EXPECT_EQ(reflowPageText(c.text, {QStringLiteral("page # of #")}), c.expected) << c.name;
}

TEST(LocalTextPreparation, LongSentencesAreCutIntoClausesAndWindows)
{
    const QString clause15 = numberedWords(15, QStringLiteral("alpha"));
    // Clauses are packed together while they stay within 28 words: five clauses of 5 make 25, a
    // sixth would make 30, so the seven give 25 and 10. Two clauses of 15 make 30 and stay apart.
    // Text that clause marks cannot divide is cut into windows of 30, but 31 words still pass
    // whole. In the last case the five words are not left alone: 55 words give 30 and 25.
    const struct {
        const char* name;
        QString text;
        QList<int> wordCounts;
    } cases[] = {
        {"30 words", numberedWords(30), {30}},
        {"31 words without clause marks", numberedWords(31), {31}},
        {"100 words without punctuation", numberedWords(100), {30, 30, 30, 10}},
        {"three clauses of 15",
         clause15 + QStringLiteral(", ") + clause15 + QStringLiteral("; ") + clause15,
         {15, 15, 15}},
        {"clauses packed up to 28 words",
         numberedWords(5) + QStringLiteral(", ") + numberedWords(5) + QStringLiteral(", ") + numberedWords(5) +
             QStringLiteral(", ") + numberedWords(5) + QStringLiteral(", ") + numberedWords(5) + QStringLiteral(", ") +
             numberedWords(5) + QStringLiteral(", ") + numberedWords(5),
         {25, 10}},
        {"short clause then a long one", numberedWords(5) + QStringLiteral(", ") + numberedWords(50), {30, 25}},
    };
    for (const auto& c : cases) {
        QList<int> counts;
        for (const QString& piece : splitLongSentence(c.text))
            counts.append(countWords(piece));
        // Comparing the lists checks the number of pieces, their order and their sizes together.
        EXPECT_EQ(counts, c.wordCounts) << c.name;
    }
    // The input has two blanks between words, and the window comes back with one, so a window is
    // not a plain slice of the text.
    const QStringList windows = splitLongSentence(numberedWords(100).replace(QLatin1Char(' '), QStringLiteral("  ")));
    EXPECT_EQ(windows.first(), numberedWords(30));
}

TEST(LocalTextPreparation, TokensStopwordsAndContentWords)
{
    AnalyzedSentence sentence =
        tokenizeSentence(QStringLiteral("In 2024 the e-mail of H2O_lab said: ÉTÉ is a Übung, ok?"), 0, {}, {});
    // The content flags depend on the language and are set here, so this has to come before the
    // loop that reads them.
    markContentTokens(sentence, QStringLiteral("en"));
    QStringList content;
    for (const TextToken& token : std::as_const(sentence.tokens))
        if (token.isContent)
            content.append(token.lower);
    // Hyphens and punctuation separate tokens, while digits and the underscore stay inside them:
    // "e-mail" gives two tokens and "H2O_lab" one. The token text keeps its capitals; the lower
    // form also folds accented ones.
    EXPECT_EQ(
        tokenTexts(sentence),
        (QStringList{"In", "2024", "the", "e", "mail", "of", "H2O_lab", "said", "ÉTÉ", "is", "a", "Übung", "ok"}));
    EXPECT_EQ(content, (QStringList{"mail", "h2o_lab", "said", "été", "übung"}));
    // Tokens of at least two characters with a letter.
    EXPECT_EQ(sentence.wordCount, 10);

    // A word without letters and a word of one or two characters count as stop words whatever the
    // lists say. "the" also counts in Italian, while "lezione" counts there but not in English.
    // Capitals do not matter, as the German words show.
    const struct {
        const char* word;
        const char* language;
        bool stopword;
    } words[] = {
        {"2024", "en", true},     {"12_000", "it", true},   {"H2O", "en", false},      {"dna", "en", false},
        {"ab", "de", true},       {"é", "fr", true},        {"the", "it", true},       {"lezione", "it", true},
        {"lezione", "en", false}, {"perché", "it", true},   {"Vorlesung", "de", true}, {"cellule", "fr", false},
        {"Über", "de", true},     {"również", "pl", false}, {"wykład", "pl", true},
    };
    for (const auto& w : words)
        EXPECT_EQ(isStopword(QString::fromUtf8(w.word), QLatin1String(w.language)), w.stopword)
            << w.word << " in " << w.language;
}

TEST(LocalTextPreparation, StemsByLanguage)
{
    // A stem is a key that makes forms meet, not a dictionary word: "lezione" and "lezioni" both
    // give "lezion", and "series" gives "sery" by the same change that turns "studies" into
    // "study". Short words such as "ties" keep their ending, and accents are folded, so "komórki"
    // gives "komork".
    const struct {
        const char* word;
        const char* language;
        const char* stem;
    } cases[] = {
        {"studies", "en", "study"},
        {"classes", "en", "class"},
        {"notes", "en", "note"},
        {"glass", "en", "glass"},
        {"series", "en", "sery"},
        {"ties", "en", "ties"},
        {"cells", "en", "cell"},
        {"lezioni", "it", "lezion"},
        {"lezione", "it", "lezion"},
        {"città", "it", "citt"},
        {"cellules", "fr", "cellul"},
        {"células", "es", "celul"},
        {"Lehrerinnen", "de", "lehrerinn"},
        {"Kinder", "de", "kind"},
        {"Haus", "de", "haus"},
        {"comunicări", "ro", "comunicar"},
        {"komórki", "pl", "komork"},
        {"dna", "en", "dna"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stemWord(QString::fromUtf8(c.word), QLatin1String(c.language)), QString::fromUtf8(c.stem))
            << c.word << " in " << c.language;
}

TEST(LocalTextPreparation, LanguageIsTheOneWithMostStopwordHits)
{
    const auto detect = [](const QStringList& words) {
        // The span only points into the list and owns nothing, so the list has to live until the
        // call returns.
        return detectTextLanguage(std::span<const QString>(words.constData(), words.size()));
    };
    // With equal hits the language that scored first in the text wins, so swapping the two words
    // swaps the result. When one word scores for several languages at once, the order of the stop
    // word table decides, and Italian is first there. Without a single hit the answer is English.
    const struct {
        const char* name;
        QStringList words;
        const char* language;
    } cases[] = {
        {"no stopword at all", {"photosynthesis", "chlorophyll"}, "en"},
        {"nothing", {}, "en"},
        {"italian", {"la", "lezione", "di", "oggi", "perché"}, "it"},
        {"german with umlauts", {"die", "übung", "für", "heute"}, "de"},
        {"tie: spanish hit first", {"tiende", "tende"}, "es"},
        {"tie: italian hit first", {"tende", "tiende"}, "it"},
        {"one word of six lists goes to the first of them", {"a"}, "it"},
        {"polish", {"jest", "wykład", "się", "czyli"}, "pl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect(c.words), QLatin1String(c.language)) << c.name;

    // Only the first 4,001 words count.
    QStringList sample(4001, QStringLiteral("the"));
    // If the whole text counted, 5000 German hits would beat 4001 English ones.
    sample.append(QStringList(5000, QStringLiteral("und")));
    EXPECT_EQ(detect(sample), QStringLiteral("en"));
    // The only German word is number 4001 and still counts, while the ten English words after it
    // do not. Together with the sample above this fixes the limit to the exact word.
    QStringList tipping(4000, QStringLiteral("xyz"));
    tipping.append(QStringLiteral("und"));
    tipping.append(QStringList(10, QStringLiteral("the")));
    EXPECT_EQ(detect(tipping), QStringLiteral("de"));
}

TEST(LocalTextPreparation, TheStopwordTablesHoldTheirWordsExactly)
{
    // The table is a list and not a map because its order has a meaning: it settles ties in
    // language detection, and the checks below use positions in it.
    const auto& table = stopwordsByLanguage();
    QStringList codes;
    QList<qsizetype> sizes;
    for (const auto& [code, words] : table) {
        codes.append(code);
        sizes.append(words.size());
        // Look-ups use the lower-case word, so an entry with a capital or a stray blank could
        // never be found.
        for (const QString& word : words)
            EXPECT_EQ(word, word.toLower().trimmed()) << code.toStdString();
    }
    EXPECT_EQ(codes, (QStringList{"it", "en", "es", "fr", "pt", "ro", "pl", "de"}));
    // The sizes count different words, as each list is a set. Adding or removing a word means
    // changing its number here.
    EXPECT_EQ(sizes, (QList<qsizetype>{247, 158, 122, 104, 89, 90, 90, 99}));
    // The first and last word of each list, to catch a cut list.
    const struct {
        qsizetype language;
        const char* first;
        const char* last;
    } ends[] = {{0, "tende", "volte"}, {1, "tends", "basically"}, {2, "tiende", "digamos"}, {3, "tend", "bon"},
                {4, "tende", "tipo"},  {5, "tinde", "voi"},       {6, "daje", "czyli"},     {7, "gilt", "mal"}};
    // The language field is a position in the table, from 0 for Italian to 7 for German.
    for (const auto& e : ends) {
        EXPECT_TRUE(table[e.language].second.contains(QLatin1String(e.first))) << e.first;
        EXPECT_TRUE(table[e.language].second.contains(QLatin1String(e.last))) << e.last;
    }
    // Any run of blanks or tabs separates words, and the second "a" disappears in the set.
    EXPECT_EQ(parseWordList(QStringLiteral("  a b\n a\tc ")), (QSet<QString>{"a", "b", "c"}));
}

TEST(LocalTextPreparation, LinksAndMailAddressesAreRemoved)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"see https://example.org/a?b=1 now", "see   now"},
        {"see HTTP://EXAMPLE.ORG now", "see   now"},
        {"at www.example.org.", "at  "},
        {"mail prof.rossi@scuola.it today", "mail   today"},
        {"a@b is no address", "a@b is no address"},
        {"cost: 5@home.x", "cost:  "},
        {"@@@", "@@@"},
        {"x@@y.z", " "},
        {"wwwx.org", "wwwx.org"},
        {"xhttps://a.b", "x "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceLinks(QString::fromUtf8(c.text), QStringLiteral(" ")), QString::fromUtf8(c.expected))
            << c.text;
}
