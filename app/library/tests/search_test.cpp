/*
 * Follows a search from the typed text to the opened hit, in three layers. Plain functions come
 * first: typed text becomes a quoted full-text expression, and a snippet with \x02 and \x03 around
 * its matches becomes runs, which are then turned into markup or measured lines. The repository
 * tests then insert rows into a database and check kinds, order, limits and the lock. The screen
 * tests replace the repository with one that holds every answer back, and fire timers by hand, so
 * the order of keys, answers and change notices is decided by the test and not by the clock. Hits
 * are shown by a list that is checked through mouse, keyboard and accessibility alike.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/handwriting/handwriting_search_views.h"
#include "app/library/search_repository.h"
#include "app/library/search_screen.h"
#include "app/library/tests/library_fixture.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>

#include <cmath>

namespace brivane::testing {
namespace {

using std::chrono::milliseconds;

// Anything that is not a letter or digit separates words, so "l'amico" gives two terms. The quotes
// turn AND, OR and NOT into plain words, and the star after the closing quote makes each term a
// prefix. A lone "a" is too little to search, yet "a b" passes with two one-letter terms: the
// minimum applies to the typed text as a whole, not to each word.
TEST(BuildFtsQuery, EveryWordBecomesAQuotedPrefixTermAndOperatorsLoseTheirMeaning)
{
    const struct {
        const char* typed;
        // No value means there is nothing to search for, which callers must tell apart from an
        // expression that finds nothing.
        std::optional<QString> expected;
    } cases[] = {
        {"", std::nullopt},
        {"a", std::nullopt},
        {"  ?! ", std::nullopt},
        {"ab", QStringLiteral("\"ab\"*")},
        {"a b", QStringLiteral("\"a\"* \"b\"*")},
        {"l'amico", QStringLiteral("\"l\"* \"amico\"*")},
        {"x AND (y*) -\"z\" OR NOT", QStringLiteral("\"x\"* \"AND\"* \"y\"* \"z\"* \"OR\"* \"NOT\"*")},
        {"città 42", QStringLiteral("\"città\"* \"42\"*")},
        {"Привет мир", QStringLiteral("\"Привет\"* \"мир\"*")},
    };
    // The typed texts are plain char literals with accented and Cyrillic letters, so they are
    // decoded as UTF-8 before the call.
    for (const auto& c : cases)
        EXPECT_EQ(buildFtsQuery(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

// Four limits are checked: the number of terms, the length of one term, repeated words, and the
// length of text looked at. Repeats are compared without case and the first spelling stays, so
// "Luna luna LUNA sole" gives "Luna" and "sole".
TEST(BuildFtsQuery, HeavyInputIsBoundedBeforeItReachesTheIndex)
{
    QStringList oneLetterWords;
    // The letters run from a to z and start over, so the first ten words differ from each other.
    // With a single repeated letter the removal of duplicates would leave one term and the limit
    // on terms would not be reached.
    for (int i = 0; i < 5000; ++i)
        oneLetterWords << QString(QChar(u'a' + i % 26));
    // One word far above the term limit: it is cut to kMaxSearchTermLength characters and still
    // searched as a prefix, not refused.
    const QString longWord(100'000, u'x');
    const struct {
        QString typed;
        QString expected;
    } cases[] = {
        {oneLetterWords.join(u' '),
         QStringLiteral("\"a\"* \"b\"* \"c\"* \"d\"* \"e\"* \"f\"* \"g\"* \"h\"* \"i\"* \"j\"*")},
        {longWord, QLatin1Char('"') + QString(kMaxSearchTermLength, u'x') + QStringLiteral("\"*")},
        {QStringLiteral("Luna luna LUNA sole"), QStringLiteral("\"Luna\"* \"sole\"*")},
        {QString(kMaxSearchTextLength, u' ') + QStringLiteral("late"), QString()},
    };
    // In the last case the word "late" stands behind kMaxSearchTextLength spaces. The text is cut
    // before its words are taken, so only spaces are left and no expression results.
    for (const auto& c : cases) {
        const std::optional<QString> expression = buildFtsQuery(c.typed);
        // A missing expression is compared as an empty string here, which lets the table hold
        // plain strings. The typed text is shortened in the message because one case is 100,000
        // characters long.
        EXPECT_EQ(expression.value_or(QString()), c.expected) << c.typed.left(40).toStdString();
        if (expression) {
            // Each term carries two quotes, so the quotes count the terms: the ten letters a to j
            // give 20.
            EXPECT_LE(expression->count(u'"'), 2 * kMaxSearchTerms);
        }
    }
}

TEST(FtsRebuildStatements, OnlyTheGivenTablesInTheFixedOrder)
{
    // A set has no order of its own, so the order of the statements has to come from the function.
    // "notes" is no full-text table and must drop out without a statement.
    const QSet<QString> tables{QStringLiteral("ink_text_fts"), QStringLiteral("notes"),
                               QStringLiteral("transcript_fts")};
    EXPECT_EQ(ftsRebuildStatements(tables),
              (QStringList{QStringLiteral("INSERT INTO transcript_fts(transcript_fts) VALUES ('rebuild')"),
                           QStringLiteral("INSERT INTO ink_text_fts(ink_text_fts) VALUES ('rebuild')")}));
    EXPECT_TRUE(ftsRebuildStatements({}).isEmpty());
}

TEST(SearchLocation, TheQueryIsEncodedAsAQueryComponent)
{
    // Without a query the location carries no "q" at all, not an empty one.
    EXPECT_EQ(searchLocation({}), QStringLiteral("/search"));
    EXPECT_EQ(searchLocation(QStringLiteral("luna")), QStringLiteral("/search?q=luna"));
    // Left as they are, "&" would start another parameter and "#" would end the query, so part of
    // the typed text would be lost. The space becomes %20 and not a plus sign.
    EXPECT_EQ(searchLocation(QStringLiteral("a&b c?#")), QStringLiteral("/search?q=a%26b%20c%3F%23"));
}

TEST(SnippetRuns, MarkersSplitTheTextAndAnOpenRunLastsToTheEnd)
{
    // The literal is split after \x02 because a hex escape in C++ takes in all hex digits that
    // follow: "\x02abc" would be read as one character. The same split is needed before "de",
    // while the space after \x03 ends that escape by itself.
    const QString snippet = QStringLiteral("x\x02"
                                           "abc\x03 y \x02"
                                           "de");
    EXPECT_EQ(snippetRuns(snippet),
              (QList<SnippetRun>{{QStringLiteral("x"), false},
                                 {QStringLiteral("abc"), true},
                                 {QStringLiteral(" y "), false},
                                 {QStringLiteral("de"), true}}));
    // Line breaks and tabs in the source text shrink with the spaces around them to one space, so
    // a passage flows as a single paragraph.
    EXPECT_EQ(snippetRuns(QStringLiteral("one \n\t two")), (QList<SnippetRun>{{QStringLiteral("one two"), false}}));
}

TEST(SnippetMarkup, TypedMarkupIsShownAsText)
{
    // The text holds tags both outside and inside a match. Both have to be escaped, since the
    // result is shown as rich text and the span around the match is the one real tag in it.
    const QString markup = snippetMarkup(snippetRuns(QStringLiteral("<b>x</b> \x02<i>\x03")), Qt::red);
    EXPECT_THAT(markup.toStdString(), ::testing::HasSubstr("&lt;b&gt;x&lt;/b&gt;"));
    EXPECT_THAT(markup.toStdString(), ::testing::HasSubstr("&lt;i&gt;</span>"));
    EXPECT_THAT(markup.toStdString(), ::testing::HasSubstr("font-weight:700"));
    // A second span would mean that the unmatched run was styled too.
    EXPECT_EQ(markup.count(QStringLiteral("<span")), 1);
}

TEST(SnippetRuns, ALoneEndMarkerStaysAndMatchesTakeTheTextColour)
{
    // An end marker with no start before it is kept as an ordinary character and opens no run, so
    // the text stays in one piece.
    EXPECT_EQ(snippetRuns(QStringLiteral("x\x03y")), (QList<SnippetRun>{{QStringLiteral("x\x03y"), false}}));
    EXPECT_EQ(snippetRuns(QStringLiteral("\x02"
                                         "b")),
              (QList<SnippetRun>{{QStringLiteral("b"), true}}));
    // The optional last colour is the text colour of the matches; the one before it is their
    // background. Here too the literal is split, because "b" is a hex digit.
    const QString markup = snippetMarkup(snippetRuns(QStringLiteral("\x02"
                                                                    "b\x03")),
                                         Qt::red, QColor(0x11, 0x22, 0x33));
    EXPECT_THAT(markup.toStdString(), ::testing::HasSubstr("color:#112233;"));
}

TEST(SearchSnippetText, ShowsTheTextWithoutItsMarksInAtMostThreeLines)
{
    QFont font;
    font.setPixelSize(14);
    // The expected heights are derived from the font's own line spacing, so the test does not
    // depend on which font the machine has.
    const double step = QFontMetricsF(font).lineSpacing();
    SearchSnippetText snippet;
    const QString words = QStringLiteral("word ").repeated(200).trimmed();
    struct Case {
        QString snippet;
        QString shown;
        int lines;
    };
    // The three cases cover one line, a passage far too long, and nothing at all. 200 words would
    // fill many lines at 300 pixels, so a count of 3 shows the limit at work, while text() still
    // returns the whole passage.
    const Case cases[] = {
        {QStringLiteral("a \x02"
                        "match\x03 b"),
         QStringLiteral("a match b"), 1},
        {QStringLiteral("\x02") + words + QStringLiteral("\x03"), words, 3}, // cut after three lines
        {QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        // One widget is used for all cases, so each call has to replace the text and any line
        // breaks worked out for the case before.
        snippet.setSnippet(snippetRuns(c.snippet), font, Qt::black, Qt::yellow, Qt::black);
        EXPECT_EQ(snippet.text(), c.shown);
        EXPECT_EQ(snippet.lineCount(300), c.lines) << c.shown.left(20).toStdString();
        // The height is rounded up once for the whole passage and not per line. With a line step
        // of 16.4, three lines take 49.2 and so 50 pixels, where rounding each line would give 51.
        EXPECT_EQ(snippet.heightForWidth(300), int(std::ceil(c.lines * step)));
    }
    // Narrower, the short passage wraps onto more lines, still no more than three.
    snippet.setSnippet(snippetRuns(QStringLiteral("one two three four five six")), font, Qt::black, Qt::yellow,
                       Qt::black);
    // The same text is asked for at two widths without being set again, so the line count must
    // follow the width passed in and not an earlier answer.
    EXPECT_EQ(snippet.lineCount(1000), 1);
    EXPECT_GT(snippet.lineCount(60), 1);
    EXPECT_LE(snippet.lineCount(60), 3);
}

TEST(SearchSnippetText, LinesBreakAfterWordsThatFitAndCutWordsWiderThanALine)
{
    QFont font;
    font.setPixelSize(14);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    const QFontMetricsF regular(font);
    // Matches are drawn bold and bold letters are mostly wider, so a line measured in the regular
    // weight alone could run past the edge.
    const QFontMetricsF heavy(bold);
    SearchSnippetText snippet;
    struct Case {
        QString snippet;
        int width;
    };
    const Case cases[] = {
        {QStringLiteral("the quick brown fox jumps over the lazy dog and keeps running far away"), 120},
        {QStringLiteral("a \x02matched\x03 word in bold \x02wider\x03 than the plain ones around it"), 90},
        {QStringLiteral("Sehr geehrte Damen und Herren, übermäßig lange Zusammensetzungen"), 100},
        {QStringLiteral("incomprehensibilities"), 50}, // one word wider than the line
        {QStringLiteral("x y z"), 1},
    };
    for (const Case& c : cases) {
        const QList<SnippetRun> runs = snippetRuns(c.snippet);
        snippet.setSnippet(runs, font, Qt::black, Qt::yellow, Qt::black);
        const QStringList lines = snippet.shownLines(c.width);
        // The count and the lines must come from the same breaking, or the height kept for a
        // passage would not suit what is drawn in it. The loop below also relies on it.
        ASSERT_EQ(lines.size(), snippet.lineCount(c.width));
        // Lines keep the space they end with, so joining them with nothing between gives the text
        // back. It is compared as a beginning because a long passage stops after its third line.
        EXPECT_TRUE(snippet.text().startsWith(lines.join(QString()))) << "the lines are the text in order";
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i];
            // Drawn as it will be, matches in bold: no line is wider than the width, unless it is
            // one character (nothing narrower can be shown).
            double drawn = 0;
            // Offset of this line in the whole text, found by adding up the lines before it. With
            // lines of 10 and 12 characters ahead of it, the third line starts at 22.
            const qsizetype from = lines.mid(0, i).join(QString()).size();
            qsizetype at = 0;
            for (const SnippetRun& run : runs) {
                for (const QChar ch : run.text) {
                    // The space at the end of a line may hang over the edge, so the trimmed length
                    // is measured. Counting from the start of the line is right as long as a line
                    // does not begin with a space.
                    if (at >= from && at < from + line.trimmed().size())
                        drawn += (run.highlighted ? heavy : regular).horizontalAdvance(ch);
                    // Counts every character of every run, also those outside the line, so that it
                    // stays an offset into the same text as "from".
                    ++at;
                }
            }
            // Half a pixel of slack covers the difference between adding up single letters and
            // measuring them together. The exception for one character is what makes the case with
            // a width of 1 pass.
            EXPECT_TRUE(drawn <= c.width + 0.5 || line.trimmed().size() == 1)
                << line.toStdString() << " " << drawn << " > " << c.width;
            // A line ends at a space unless its word alone is wider than the whole line.
            if (i + 1 < lines.size() && !line.endsWith(u' ')) {
                // A line that ends without a space was cut inside a word. Joined with the rest of
                // that word, up to the next space, it must be too wide; otherwise the word could
                // have been kept whole.
                EXPECT_GT(regular.horizontalAdvance(line + lines[i + 1].section(u' ', 0, 0)), c.width)
                    << line.toStdString();
            }
        }
    }
    // Every word that fits on a line of its own is kept whole.
    snippet.setSnippet(snippetRuns(QStringLiteral("alpha beta gamma delta")), font, Qt::black, Qt::yellow, Qt::black);
    // The width is that of "gamma " with one pixel added for the fraction lost in the conversion
    // to int. Each word then fits alone but no two fit together, and "delta" would be a fourth
    // line, which is why it is not among the expected ones.
    for (const QString& line : snippet.shownLines(int(regular.horizontalAdvance(QStringLiteral("gamma ")) + 1)))
        EXPECT_TRUE(
            QStringList({QStringLiteral("alpha "), QStringLiteral("beta "), QStringLiteral("gamma ")}).contains(line))
            << line.toStdString();
}

TEST(SearchHitRows, ALectureWithoutATimeShowsZeroAndPagesCountFromOne)
{
    // The window gets its texts and theme before a list is created under it, since the lists are
    // built with no texts or theme of their own passed in.
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    ProviderContainer container;
    // Pages are stored from zero and shown from one: 0 becomes "p. 1" and 4 becomes "p. 5". A
    // lecture hit without a position still shows a time, as it opens at the start.
    const std::pair<SearchHit, const char*> cases[] = {
        {SearchHit{SearchHitKind::lecture, QStringLiteral("r"), QStringLiteral("T"), {}, std::nullopt, std::nullopt},
         "0:00"},
        {SearchHit{SearchHitKind::pdf, QStringLiteral("n"), QStringLiteral("T"), {}, std::nullopt, 0}, "p. 1"},
        {SearchHit{SearchHitKind::handwriting, QStringLiteral("n"), QStringLiteral("T"), {}, std::nullopt, 4}, "p. 5"},
    };
    for (const auto& [hit, trailing] : cases) {
        const SearchResultsList list(container, {hit}, &window);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.hits()->row(0).trailingText(), QString::fromUtf8(trailing));
    }
}

class SearchRepositoryTest : public LibraryDatabaseTest {
protected:
    // Recordings, segments, pages and texts are written straight into their content tables. A
    // search finds them only if the full-text tables have followed these writes, so the tests
    // cover that link as well.
    void addRecording(const QString& id, const QString& title)
    {
        exec(QStringLiteral("INSERT INTO recordings (id, title, created_at, status) VALUES (?, ?, 0, 'saved')"),
             {id, title});
    }
    void addSegment(const QString& recordingId, qint64 startMs, const QString& content)
    {
        exec(QStringLiteral(
                 "INSERT INTO transcript_segments (recording_id, start_ms, end_ms, content) VALUES (?, ?, ?, ?)"),
             {recordingId, startMs, startMs + 1000, content});
    }
    // The index counts from zero and comes back unchanged as the page of a hit.
    void addPage(const QString& id, const QString& notebookId, int index)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, ?, ?, 'blank')"),
             {id, notebookId, index});
    }
    void addTextBox(const QString& id, const QString& pageId, const QString& body)
    {
        exec(QStringLiteral("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) "
                            "VALUES (?, ?, 0, 0, 100, ?, 'sans', 12, 0)"),
             {id, pageId, body});
    }
    void addInkText(const QString& pageId, const QString& body)
    {
        exec(QStringLiteral("INSERT INTO ink_page_texts (page_id, body, signature) VALUES (?, ?, 'it|1')"),
             {pageId, body});
    }
    // Each call builds a new repository without a lock, so lectures are included, and waits for
    // the answer. Tests that need the lock or change notices make their own repository and keep
    // it.
    QList<SearchHit> search(const char* text)
    {
        SearchRepository repository(db);
        return await(repository.searchEverything(QString::fromUtf8(text)));
    }
};

TEST_F(SearchRepositoryTest, EachKindGivesItsThirtyBestHitsLecturesFirst)
{
    addRecording(QStringLiteral("r1"), QStringLiteral("Astronomy"));
    // Forty matching segments are more than the thirty a kind may return. Each starts one second
    // after the last, so the start time tells later which segment a hit came from.
    for (int i = 0; i < 40; ++i) {
        // The first ten say the word three times: bm25 ranks them first.
        const QString content = i < 10 ? QStringLiteral("luna luna luna e stelle")
                                       : QStringLiteral("la luna, il sole, i pianeti, "
                                                        "le comete e molto altro ancora");
        addSegment(QStringLiteral("r1"), i * 1000, content);
    }
    addNotebook(QStringLiteral("n1"), QStringLiteral("Sky"));
    addPage(QStringLiteral("p0"), QStringLiteral("n1"), 0);
    addTextBox(QStringLiteral("t1"), QStringLiteral("p0"), QStringLiteral("la Luna piena"));

    // The search is for the beginning of a word, and in lower case, while the text box has "Luna"
    // with a capital.
    const QList<SearchHit> hits = search("lun");
    // Thirty lectures and one text box. The limit counts per kind; a limit on the whole answer
    // would let the lectures push the typed text out.
    ASSERT_EQ(hits.size(), 31);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(hits[i].kind, SearchHitKind::lecture);
        EXPECT_EQ(hits[i].ownerId, QStringLiteral("r1"));
        EXPECT_EQ(hits[i].title, QStringLiteral("Astronomy"));
        EXPECT_FALSE(hits[i].page);
    }
    // Segments 0 to 9 start below 10,000 ms, so this proves that the ten best matches made it into
    // the thirty and stand first. Their order among themselves is left open.
    for (int i = 0; i < 10; ++i)
        EXPECT_LT(hits[i].at->count(), 10000) << i;
    // The whole word is marked although only its first three letters were typed.
    EXPECT_TRUE(hits[0].snippet.contains(QStringLiteral("\x02luna\x03")));
    EXPECT_EQ(hits[30].kind, SearchHitKind::typedText);
    // A first page is a present value of 0, not a missing page; code that treats zero as "no page"
    // would break this.
    EXPECT_EQ(hits[30].page, 0);
    EXPECT_FALSE(hits[30].at);
}

TEST_F(SearchRepositoryTest, TypedAndHandwrittenMatchesOnOnePageAreTwoHitsAndAccentsAreIgnored)
{
    addNotebook(QStringLiteral("n1"), QStringLiteral("Travel"));
    addPage(QStringLiteral("p0"), QStringLiteral("n1"), 0);
    addPage(QStringLiteral("p1"), QStringLiteral("n1"), 1);
    // The text box has the word without its accent and the handwriting has it with one, so one
    // search must match in both directions. The row on page 0 holds no match and shows that hits
    // are not given out for the whole notebook.
    addTextBox(QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("una citta di mare"));
    addInkText(QStringLiteral("p1"), QStringLiteral("la città vecchia"));
    addInkText(QStringLiteral("p0"), QStringLiteral("nothing here"));

    const QList<SearchHit> hits = search("città");
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].kind, SearchHitKind::typedText);
    EXPECT_EQ(hits[1].kind, SearchHitKind::handwriting);
    for (const SearchHit& hit : hits) {
        EXPECT_EQ(hit.ownerId, QStringLiteral("n1"));
        EXPECT_EQ(hit.title, QStringLiteral("Travel"));
        EXPECT_EQ(hit.page, 1);
    }
    EXPECT_TRUE(search("x").isEmpty());
    EXPECT_TRUE(search("\"city\" OR").isEmpty()); // no error from FTS syntax either
}

TEST_F(SearchRepositoryTest, TheLockHidesLecturesFromEachSearchItIsOnFor)
{
    addRecording(QStringLiteral("r1"), QStringLiteral("Orbits"));
    addSegment(QStringLiteral("r1"), 5000, QStringLiteral("the moon and its orbit"));
    addNotebook(QStringLiteral("n1"), QStringLiteral("Sky"));
    addPage(QStringLiteral("p0"), QStringLiteral("n1"), 3);
    addTextBox(QStringLiteral("t1"), QStringLiteral("p0"), QStringLiteral("moon phases"));
    addInkText(QStringLiteral("p0"), QStringLiteral("a moon sketch"));
    exec(QStringLiteral("INSERT INTO study_docs (id, title, kind, engine, sources, content, created_at, updated_at) "
                        "VALUES ('d1', 'Moon outline', 'outline', 'onDevice', '[]', '{}', 0, 0)"));
    bool locked = true;
    // The repository asks the function anew for each search, so changing the variable is enough
    // for the next one. The variable is captured by reference and declared first, so it outlives
    // the repository.
    SearchRepository repository(db, [&locked] { return locked; });

    // Locked: the other kinds keep their places and their own rows, lectures are left out.
    const QList<SearchHit> hidden = await(repository.searchEverything(QStringLiteral("moon")));
    ASSERT_EQ(hidden.size(), 3);
    // The full hit is compared, so a field filled from the wrong column would show as well: owner
    // and title come from the notebook, the page from page_index 3, and the time stays empty.
    EXPECT_EQ(hidden[0],
              (SearchHit{SearchHitKind::typedText, QStringLiteral("n1"), QStringLiteral("Sky"),
                         QStringLiteral("\x02moon\x03 phases"), std::nullopt, 3}));
    EXPECT_EQ(hidden[1].kind, SearchHitKind::handwriting);
    EXPECT_EQ(hidden[1].page, 3);
    EXPECT_EQ(hidden[2].kind, SearchHitKind::studySheet);
    EXPECT_EQ(hidden[2].ownerId, QStringLiteral("d1"));

    // Unlocked, the very next search shows them first again.
    locked = false;
    const QList<SearchHit> shown = await(repository.searchEverything(QStringLiteral("moon")));
    ASSERT_EQ(shown.size(), 4);
    // A lecture hit carries the start of its segment, 5000 ms, and no page.
    EXPECT_EQ(shown[0],
              (SearchHit{SearchHitKind::lecture, QStringLiteral("r1"), QStringLiteral("Orbits"),
                         QStringLiteral("the \x02moon\x03 and its orbit"), milliseconds(5000), std::nullopt}));
    // The rest must equal the locked answer hit for hit: the lock takes lectures out and changes
    // neither the order nor the content of the other kinds.
    EXPECT_EQ(QList<SearchHit>(shown.begin() + 1, shown.end()), hidden);
}

TEST(TitleMatchesSearch, EveryTermBeginsAWordOfTheTitleWhateverItsCaseAndAccents)
{
    const struct {
        const char* title;
        const char* typed;
        bool matches;
    } cases[] = {
        {"Outline: respiration", "Outline", true},
        {"Outline: respiration", "outl", true},
        {"Outline: respiration", "resp outline", true},
        {"Outline: respiration", "line", false}, // inside a word, as the full-text prefix terms
        {"Outline: respiration", "outline krebs", false},
        {"Riassunto: città", "CITTA", true},
        {"Quiz: photosynthesis", "q", false}, // too short to search, as everywhere else
        {"", "outline", false},
    };
    // The cases hold title matching to the rules of the full-text search: all terms are required,
    // in any order, each at the start of a word. "line" therefore does not match "Outline", and a
    // single letter is refused just as buildFtsQuery refuses it.
    for (const auto& c : cases)
        EXPECT_EQ(titleMatchesSearch(QString::fromUtf8(c.title), QString::fromUtf8(c.typed)), c.matches)
            << c.title << " / " << c.typed;
}

TEST_F(SearchRepositoryTest, StudySheetsAreFoundByTitleNewestFirstAfterThePages)
{
    // The creation time is the same for all sheets, so the order can come from the update time
    // alone.
    const auto addSheet = [&](const QString& id, const QString& title, qint64 updated) {
        exec(QStringLiteral("INSERT INTO study_docs (id, title, kind, engine, sources, content, created_at, "
                            "updated_at) VALUES (?, ?, 'outline', 'onDevice', '[]', '{}', 0, ?)"),
             {id, title, updated});
    };
    // The sheet updated last, at 300, has no "outline" in its title and must not appear. Of the
    // other two, 200 comes before 100, whatever the order they were inserted in.
    addSheet(QStringLiteral("d-old"), QStringLiteral("Outline: respiration"), 100);
    addSheet(QStringLiteral("d-new"), QStringLiteral("Outline: mitosis"), 200);
    addSheet(QStringLiteral("d-map"), QStringLiteral("Map: respiration"), 300);
    addNotebook(QStringLiteral("n1"), QStringLiteral("Biology"));
    addPage(QStringLiteral("p0"), QStringLiteral("n1"), 0);
    addTextBox(QStringLiteral("t1"), QStringLiteral("p0"), QStringLiteral("an outline of the cell"));

    const QList<SearchHit> hits = search("Outline");
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].kind, SearchHitKind::typedText);
    // A sheet is found by its title, so it has no passage, no time and no page.
    EXPECT_EQ(hits[1],
              (SearchHit{SearchHitKind::studySheet, QStringLiteral("d-new"), QStringLiteral("Outline: mitosis"),
                         QString(), std::nullopt, std::nullopt}));
    EXPECT_EQ(hits[2].ownerId, QStringLiteral("d-old"));
    // Both words have to be in the same title. "d-old" has both; "d-new", "d-map" and the text box
    // each lack one.
    EXPECT_EQ(search("respiration outline").size(), 1);
}

// Answers each search only when the test lets it go, so that the order of answers is the test's.
class GatedSearch : public SearchRepository {
public:
    // The base class gets no database. That works because the two methods overridden here do not
    // touch it; any other method called on this object would.
    GatedSearch()
        : SearchRepository(nullptr)
    {
    }
    // The gate is a plain pointer without a parent. The fixture deletes the gates when the test
    // ends, after the searches waiting on them have finished.
    struct Call {
        QString text;
        QTimer* gate;
    };
    // The call is noted before the first wait, so a test can count searches as soon as the screen
    // has asked. The hit is put together after the gate fires, so a suffix set between the
    // question and the answer still shows up in the title.
    QCoro::Task<QList<SearchHit>> searchEverything(QString text) const override
    {
        auto* gate = new QTimer;
        gate->start(std::chrono::hours(1)); // never due: the test fires it
        calls->push_back(Call{text, gate});
        co_await gate;
        SearchHit hit;
        hit.kind = SearchHitKind::typedText;
        hit.ownerId = QStringLiteral("n1");
        hit.title = text + *suffix;
        hit.snippet = text;
        hit.page = 0;
        co_return QList<SearchHit>{hit};
    }
    // Calls are numbered from 0 in the order they were asked, and may be answered in any order.
    void answer(int call) const { fireTimer(*(*calls)[call].gate); }
    // Keeps the callback for the test to call by hand. The subscription handed back is empty and
    // not tied to it, so ending it does not clear the callback.
    StreamSubscription listenForChanges(std::function<void()> told) const override
    {
        *changed = std::move(told);
        return {};
    }

    // The overridden methods are const, so what they write is held behind shared pointers.
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
    std::shared_ptr<QString> suffix = std::make_shared<QString>();
    std::shared_ptr<std::function<void()>> changed = std::make_shared<std::function<void()>>();
};

class SearchScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        // The screen has to go first: it refers to the container, which lives until the fixture is
        // destroyed. The gates are deleted last, once the events have let every waiting search
        // end, since a search must not be left waiting on a deleted timer.
        delete screen;
        // A search still waiting ends now, and finds the screen gone.
        for (const GatedSearch::Call& call : *gated->calls)
            fireTimer(*call.gate);
        drainEvents();
        for (const GatedSearch::Call& call : *gated->calls)
            delete call.gate;
    }
    // Can be called again in one test, but only after the previous screen is deleted, because the
    // container that screen uses is replaced here.
    void showScreen(const QString& query, std::vector<Override> extra = {})
    {
        extra.push_back(searchRepositoryProvider.overrideWithValue(std::shared_ptr<SearchRepository>(gated)));
        // Opened hits are collected in order instead of leading to another screen, so tests can
        // check what was opened and how often.
        extra.push_back(openSearchHitProvider.overrideWithValue(
            SearchHitOpener([this](QWidget*, const SearchHit& hit) { opened.append(hit); })));
        container = std::make_unique<ProviderContainer>(std::move(extra));
        screen = new SearchScreen(*container, query, {});
        screen->setParent(&window);
        screen->setGeometry(window.rect());
        screen->show();
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        // While the start state is shown the cast gives null and the list of titles stays empty,
        // so waiting for titles also waits for the change of body.
        if (auto* list = qobject_cast<SearchResultsList*>(screen->body()))
            for (int i = 0; i < list->count(); ++i)
                titles.append(list->hits()->row(i).hit().title);
        return titles;
    }

    QWidget window;
    std::shared_ptr<GatedSearch> gated = std::make_shared<GatedSearch>();
    std::unique_ptr<ProviderContainer> container;
    SearchScreen* screen = nullptr;
    QList<SearchHit> opened;
};

TEST_F(SearchScreenTest, QuickKeysRunOneSearchAfterTheLastAndReturnRunsAtOnce)
{
    showScreen({});
    // The field may get the focus at once or only after some events, depending on when the window
    // becomes active.
    ASSERT_TRUE(screen->field()->hasFocus() || spinUntil([this] { return screen->field()->hasFocus(); }));
    EXPECT_TRUE(qobject_cast<SearchEmptyState*>(screen->body()));
    QTest::keyClicks(screen->field(), QStringLiteral("lunar"));
    EXPECT_TRUE(gated->calls->empty());
    EXPECT_TRUE(screen->debounceTimer().isActive());
    EXPECT_EQ(screen->debounceTimer().interval(), 250);
    // Each key starts the same 250 ms timer again, so five keys leave one search to run. Firing
    // the timer by hand keeps the test independent of real time.
    ASSERT_TRUE(fireTimer(screen->debounceTimer()));
    ASSERT_EQ(gated->calls->size(), 1u);
    EXPECT_EQ((*gated->calls)[0].text, QStringLiteral("lunar"));

    QTest::keyClick(screen->field(), Qt::Key_Return);
    // Return searches even though the text has not changed since the last search, and leaves no
    // timer behind that would run it a third time.
    ASSERT_EQ(gated->calls->size(), 2u);
    EXPECT_EQ((*gated->calls)[1].text, QStringLiteral("lunar"));
    EXPECT_FALSE(screen->debounceTimer().isActive());
}

TEST_F(SearchScreenTest, AStaleAnswerArrivingLateIsDropped)
{
    showScreen({});
    QTest::keyClicks(screen->field(), QStringLiteral("lu"));
    ASSERT_TRUE(fireTimer(screen->debounceTimer()));
    QTest::keyClicks(screen->field(), QStringLiteral("na"));
    ASSERT_TRUE(fireTimer(screen->debounceTimer()));
    ASSERT_EQ(gated->calls->size(), 2u);

    // Call 0 asked for "lu" and call 1 for "luna". The newer is answered first, so the older
    // answer arrives when its result is out of date; if it were shown, the titles would go back to
    // "lu".
    gated->answer(1);
    ASSERT_TRUE(spinUntil([this] { return shownTitles() == QStringList{QStringLiteral("luna")}; }));
    gated->answer(0);
    drainEvents();
    EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("luna")});
    EXPECT_EQ(screen->lastQuery(), QStringLiteral("luna"));

    // Clearing shows the start state at once and drops the pending answer.
    QTest::keyClicks(screen->field(), QStringLiteral("r"));
    ASSERT_TRUE(fireTimer(screen->debounceTimer()));
    // This key leaves two things open at the moment of clearing: the search for "lunar", which is
    // unanswered, and a running timer for "lunars". Clearing has to stop both.
    QTest::keyClicks(screen->field(), QStringLiteral("s"));
    screen->clearButton()->click();
    EXPECT_FALSE(screen->debounceTimer().isActive());
    EXPECT_TRUE(screen->field()->text().isEmpty());
    EXPECT_FALSE(screen->results());
    gated->answer(2);
    drainEvents();
    EXPECT_FALSE(screen->results());
    EXPECT_TRUE(qobject_cast<SearchEmptyState*>(screen->body()));
}

TEST_F(SearchScreenTest, TheRouteQueryFillsTheFieldUnfocusedAndShowsItsHits)
{
    showScreen(QStringLiteral("  luna "));
    EXPECT_EQ(screen->field()->text(), QStringLiteral("  luna "));
    // A query from the route is searched without the typing delay: the call is there before any
    // timer is fired. Spaces at the ends are left out of the search but stay in the field.
    ASSERT_EQ(gated->calls->size(), 1u);
    EXPECT_EQ((*gated->calls)[0].text, QStringLiteral("luna"));
    gated->answer(0);
    ASSERT_TRUE(spinUntil([this] { return !shownTitles().isEmpty(); }));
    EXPECT_FALSE(screen->field()->hasFocus());
}

TEST_F(SearchScreenTest, NoHitsShowTheQueryAndTheHintOrTheFooter)
{
    showScreen(QStringLiteral("x"));
    EXPECT_TRUE(gated->calls->empty()); // one letter is not searched
    auto* start = qobject_cast<SearchEmptyState*>(screen->body());
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->hintLabel());
    EXPECT_EQ(start->hintLabel()->text(), appTextsOf(screen).librarySearchEmptyHint());
    // The pointer is not reset, so another screen has to follow before the end of the test;
    // otherwise TearDown would delete this one a second time.
    delete screen;

    QLabel* footer = nullptr;
    showScreen(QStringLiteral("x"),
               {searchFooterBuilderProvider.overrideWithValue(
                   std::optional<SearchFooterBuilder>([&footer](QWidget* parent, ProviderContainer&) -> QWidget* {
                       footer = new QLabel(QStringLiteral("footer"), parent);
                       // The parent passed in owns the footer. The test keeps the pointer just to
                       // check that the footer ended up inside the start state, in the place of
                       // the hint.
                       return footer;
                   }))});
    start = qobject_cast<SearchEmptyState*>(screen->body());
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->hintLabel());
    ASSERT_TRUE(footer);
    EXPECT_TRUE(start->isAncestorOf(footer));
}

TEST_F(SearchScreenTest, TilesShowTheTimeOrThePageAndOpenTheHit)
{
    showScreen({});
    const QList<SearchHit> hits = {
        {SearchHitKind::lecture, QStringLiteral("r1"), QStringLiteral("Lecture"),
         QStringLiteral("a \x02"
                        "b\x03"),
         milliseconds(75500), std::nullopt},
        {SearchHitKind::handwriting, QStringLiteral("n1"), QStringLiteral("Notes"), QStringLiteral("c"), std::nullopt,
         0},
        {SearchHitKind::pdf, QStringLiteral("n2"), QStringLiteral("Book"), QStringLiteral("d"), std::nullopt, 4},
        {SearchHitKind::studySheet, QStringLiteral("d1"), QStringLiteral("Outline: respiration"), QString(),
         std::nullopt, std::nullopt},
    };
    // The list lives on the stack although the screen is its parent. That works because it goes
    // out of scope, and leaves the screen's children, before TearDown deletes the screen.
    SearchResultsList list(*container, hits, screen);
    SearchHitList* shown = list.hits();
    ASSERT_EQ(list.count(), 4);
    // Four hits make three sections: handwriting and PDF hits share the notebooks heading, which
    // therefore counts 2.
    ASSERT_EQ(list.headings().size(), 3);
    const AppLocalizations& texts = appTextsOf(screen);
    EXPECT_EQ(list.headings()[0], texts.librarySearchLecturesHeader(1));
    EXPECT_EQ(list.headings()[1], texts.librarySearchNotebooksHeader(2));
    EXPECT_EQ(list.headings()[2], texts.librarySearchStudySheetsHeader(1));
    // 75,500 ms are rounded to the nearest second, 76, and shown as 1:16; cutting off the fraction
    // would give 1:15.
    EXPECT_EQ(shown->row(0).trailingText(), QStringLiteral("1:16"));
    EXPECT_EQ(shown->row(1).trailingText(), texts.librarySearchPageShort(1));
    EXPECT_EQ(shown->row(2).trailingText(), texts.librarySearchPageShort(5));
    EXPECT_EQ(shown->row(3).trailingText(), QString()) << "a sheet has no page";
    EXPECT_FALSE(shown->row(3).showsSnippet());

    // A click anywhere on the hit opens it, on its snippet as on its other lines.
    list.resize(screen->size());
    list.show();
    // An empty rectangle would still have a centre to click on, so it is refused first. The list
    // is sized and shown before the clicks for the same reason: the parts need their final place.
    const auto click = [shown](const QRect& part) {
        ASSERT_FALSE(part.isEmpty());
        QTest::mouseClick(shown, Qt::LeftButton, {}, part.center());
    };
    click(shown->snippetRect(1));
    click(shown->titleRect(2));
    click(shown->trailingRect(0));
    click(shown->snippetRect(0));
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0], hits[1]);
    EXPECT_EQ(opened[1], hits[2]);
    EXPECT_EQ(opened[2], hits[0]);
    EXPECT_EQ(opened[3], hits[0]);
    click(shown->hitRect(3));
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(opened[4], hits[3]);
}

TEST_F(SearchScreenTest, HitsTakeTheKeyboardFocusInOrderAndOpenOnEnterOrSpace)
{
    showScreen({});
    const QList<SearchHit> hits = {
        {SearchHitKind::typedText, QStringLiteral("n1"), QStringLiteral("Physics"), QStringLiteral("a \x02moon\x03"),
         std::nullopt, 2},
        {SearchHitKind::pdf, QStringLiteral("n2"), QStringLiteral("Atlas of the night sky, second edition"),
         QStringLiteral("the \x02moon\x03 at dusk"), std::nullopt, 7},
        {SearchHitKind::studySheet, QStringLiteral("d1"), QStringLiteral("Moon phases"), QString(), std::nullopt,
         std::nullopt},
    };
    // Created on the heap and owned by the screen, which deletes it in TearDown.
    auto* list = new SearchResultsList(*container, hits, screen);
    list->resize(screen->size());
    list->show();
    SearchHitList* shown = list->hits();
    ASSERT_EQ(list->count(), 3);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(shown);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->childCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reader->child(i)->text(QAccessible::Name), hits[i].title) << "a screen reader names each hit";
    // Tab walks the hits in their order, across the section between them.
    window.activateWindow();
    // A widget reports the focus only while its window is active, so the checks below would fail
    // at random without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    shown->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(shown->hasFocus());
    EXPECT_EQ(shown->currentHit(), 0);
    // The list is one widget that moves a current hit inside itself, so after Tab it still has the
    // focus and only the index changes. The step from 0 to 1 stays in the notebooks section and
    // the next one enters the study sheets.
    QTest::keyClick(shown, Qt::Key_Tab);
    EXPECT_TRUE(shown->hasFocus());
    EXPECT_EQ(shown->currentHit(), 1);
    QTest::keyClick(shown, Qt::Key_Tab);
    EXPECT_EQ(shown->currentHit(), 2);
    EXPECT_TRUE(reader->child(1)->text(QAccessible::Description).contains(QStringLiteral("the moon at dusk")));

    // The index serves twice: it is the hit to open and the number of hits opened before it, hence
    // the expected size of index + 1.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Return, 0}, {Qt::Key_Enter, 1}, {Qt::Key_Space, 2}};
    for (const auto& [key, index] : keys) {
        shown->setCurrentHit(index);
        QTest::keyClick(shown, key);
        ASSERT_EQ(opened.size(), qsizetype(index + 1)) << key;
        EXPECT_EQ(opened.last(), hits[index]);
    }
    shown->setCurrentHit(0);
    QTest::keyClick(shown, Qt::Key_A);
    EXPECT_EQ(opened.size(), 3) << "other keys do not open a hit";
}

// Three hits in two sections, the list shown in the screen's place and the window active.
class SearchHitListTest : public SearchScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it shows the window that the screen and the list are
        // placed in.
        SearchScreenTest::SetUp();
        showScreen({});
        list = new SearchResultsList(*container, hits, screen);
        list->resize(screen->size());
        list->show();
        after = new QToolButton(screen);
        // Gives Tab a place to go after the list. The focus policy is set so that the button can
        // take the focus in every way the tests use, by Tab and by call.
        after->setFocusPolicy(Qt::StrongFocus);
        after->show();
        QWidget::setTabOrder(list->hits(), after);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Three hits in two sections: the lecture alone, then typed text and PDF together, so moving
    // from hit 0 to 1 crosses a heading.
    const QList<SearchHit> hits = {
        {SearchHitKind::lecture, QStringLiteral("r1"), QStringLiteral("Orbits"), QStringLiteral("the \x02moon\x03"),
         milliseconds(1000), std::nullopt},
        {SearchHitKind::typedText, QStringLiteral("n1"), QStringLiteral("Physics"), QStringLiteral("a \x02moon\x03"),
         std::nullopt, 2},
        {SearchHitKind::pdf, QStringLiteral("n2"), QStringLiteral("Atlas"), QStringLiteral("full \x02moon\x03"),
         std::nullopt, 7},
    };
    SearchResultsList* list = nullptr;
    QToolButton* after = nullptr;
};

TEST_F(SearchHitListTest, TabAndTheArrowsMoveBetweenHitsAndTabLeavesAfterTheLast)
{
    SearchHitList* shown = list->hits();
    struct Case {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;     // the focused hit after the key
        bool stays; // whether the list keeps the focus
    };
    // Tab and the arrows differ at the ends. Tab on the last hit and Shift+Tab on the first hand
    // the focus on to another widget, while Down and Up there stay on the hit, so the arrows do
    // not lead out of the list.
    const Case cases[] = {
        {0, Qt::Key_Tab, Qt::NoModifier, 1, true},         {1, Qt::Key_Tab, Qt::NoModifier, 2, true},
        {2, Qt::Key_Tab, Qt::NoModifier, 2, false},        {2, Qt::Key_Backtab, Qt::ShiftModifier, 1, true},
        {0, Qt::Key_Backtab, Qt::ShiftModifier, 0, false}, {0, Qt::Key_Down, Qt::NoModifier, 1, true},
        {2, Qt::Key_Up, Qt::NoModifier, 1, true},          {0, Qt::Key_Up, Qt::NoModifier, 0, true},
        {2, Qt::Key_Down, Qt::NoModifier, 2, true},
    };
    for (const Case& c : cases) {
        // The case before may have moved the focus away, so it is taken back each time. The
        // current hit is set after that, because gaining the focus can itself choose a hit.
        shown->setFocus(Qt::OtherFocusReason);
        shown->setCurrentHit(c.from);
        ASSERT_TRUE(shown->hasFocus());
        QTest::keyClick(shown, c.key, c.modifiers);
        EXPECT_EQ(shown->currentHit(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(shown->hasFocus(), c.stays) << c.from << " " << c.key;
    }
    EXPECT_TRUE(opened.isEmpty()) << "moving the focus opens nothing";

    // Tab into the list starts at the first hit, Shift+Tab back into it at the last.
    shown->setCurrentHit(1);
    after->setFocus(Qt::OtherFocusReason);
    // Hit 1 was current before; entering by Tab must forget it and start at the first. The reason
    // passed to setFocus is what tells the list how it was entered.
    shown->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(shown->currentHit(), 0);
    after->setFocus(Qt::OtherFocusReason);
    // Here a real key press on the button is used, so this also depends on the tab order set up in
    // the fixture, with the list directly before the button.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(shown->hasFocus());
    EXPECT_EQ(shown->currentHit(), 2);
}

TEST_F(SearchHitListTest, AClickOpensTheHitItWasPressedAndLetGoOn)
{
    SearchHitList* shown = list->hits();
    const QPoint first = shown->hitRect(0).center();
    const QPoint second = shown->hitRect(1).center();
    QTest::mouseMove(shown, second);
    EXPECT_EQ(shown->hoveredHit(), 1);
    EXPECT_EQ(shown->cursor().shape(), Qt::PointingHandCursor);

    // Pressed on one hit and let go on another: neither opens, as with a button.
    QTest::mousePress(shown, Qt::LeftButton, {}, first);
    EXPECT_EQ(shown->pressedHit(), 0);
    EXPECT_EQ(shown->currentHit(), 0) << "the pressed hit takes the focus";
    // Built by hand to say exactly what a drag is: no button changes during the move, but the left
    // one is still held down.
    QMouseEvent away(QEvent::MouseMove, QPointF(second), shown->mapToGlobal(QPointF(second)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown, &away);
    EXPECT_EQ(shown->pressedHit(), -1) << "off the hit it no longer looks pressed";
    QTest::mouseRelease(shown, Qt::LeftButton, {}, second);
    EXPECT_TRUE(opened.isEmpty());

    // A heading opens nothing; a click on a hit opens that hit.
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(shown->width() / 2, 2));
    // The click was 2 pixels below the top edge, where the first section's heading is. It also
    // must not be taken as the end of the press that was given up before.
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(shown, Qt::LeftButton, {}, second);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], hits[1]);
}

TEST_F(SearchHitListTest, AScreenReaderSeesAListOfButtonsThatFollowTheFocusAndOpen)
{
    SearchHitList* shown = list->hits();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(shown);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::List);
    ASSERT_EQ(reader->childCount(), 3);
    shown->setFocus(Qt::OtherFocusReason);
    shown->setCurrentHit(1);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* hit = reader->child(i);
        ASSERT_TRUE(hit && hit->isValid());
        EXPECT_EQ(hit->role(), QAccessible::Button);
        EXPECT_EQ(hit->text(QAccessible::Name), hits[i].title);
        EXPECT_EQ(hit->parent(), reader);
        EXPECT_EQ(reader->indexOfChild(hit), i);
        // Accessible rectangles are in screen coordinates and hitRect in those of the list, so the
        // corner is mapped and the size kept.
        EXPECT_EQ(hit->rect(), QRect(shown->mapToGlobal(shown->hitRect(i).topLeft()), shown->hitRect(i).size()));
        EXPECT_TRUE(hit->state().focusable);
        EXPECT_EQ(hit->state().focused, i == 1) << i;
        const QPoint centre = hit->rect().center();
        // Finding a hit by its position must give the very object that child() gives, since a
        // screen reader uses both ways.
        EXPECT_EQ(reader->childAt(centre.x(), centre.y()), hit);
    }
    EXPECT_EQ(reader->focusChild(), reader->child(1));
    EXPECT_TRUE(reader->child(0)->text(QAccessible::Description).startsWith(QStringLiteral("0:01, ")))
        << "the place, then the passage";

    QAccessibleActionInterface* actions = reader->child(2)->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The action opens hit 2 while the focus is on hit 1: it applies to the button it was called
    // on and not to the current hit.
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], hits[2]);
    reader->child(0)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(shown->currentHit(), 0);
}

TEST_F(SearchScreenTest, TheFocusedHitIsScrolledIntoViewButAPressedOneStays)
{
    showScreen({});
    QList<SearchHit> many;
    for (int i = 0; i < 30; ++i)
        many.append({SearchHitKind::typedText, QStringLiteral("n%1").arg(i), QStringLiteral("Notes %1").arg(i),
                     QStringLiteral("\x02moon\x03"), std::nullopt, i});
    SearchResultsList list(*container, many, screen);
    list.resize(400, 300);
    list.show();
    drainEvents();
    SearchHitList* shown = list.hits();
    // The list is taller than the 300 pixels it is shown in, so there is something to scroll;
    // without that the checks below would pass with no scrolling at all.
    ASSERT_GT(shown->height(), 300);
    auto* scroll = list.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Last, first and middle, so the view has to scroll both down and up.
    for (const int index : {29, 0, 15}) {
        shown->setCurrentHit(index);
        // The visible part is mapped into the list's coordinates, the ones hitRect uses. After
        // scrolling, its top left corner is no longer at 0, 0.
        const QRect seen(shown->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
        EXPECT_TRUE(seen.contains(shown->hitRect(index))) << index;
    }

    // A press leaves the list where it is: the hit under the pointer is the one it is let go on.
    shown->setCurrentHit(0);
    const int top = scroll->verticalScrollBar()->value();
    // A point 3 pixels above the lower edge of the view, where a row is likely to be cut off. The
    // two checks below make sure that it is, and that it is not the hit already current.
    const QPoint edge = shown->mapFrom(scroll->viewport(), QPoint(200, scroll->viewport()->height() - 3));
    const int partial = shown->hitAt(edge);
    ASSERT_GT(partial, 0);
    ASSERT_FALSE(QRect(shown->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size())
                     .contains(shown->hitRect(partial)))
        << "the hit is only partly in view";
    QTest::mouseClick(shown, Qt::LeftButton, {}, edge);
    // If the press scrolled the row into view, another hit could lie under the pointer at the
    // release, and the click would open nothing or the wrong one.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), top);
    EXPECT_EQ(shown->currentHit(), partial);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], many[partial]);
}

TEST_F(SearchScreenTest, ALongTitleIsCutToItsLineAndAPassageTakesTheHeightOfItsLines)
{
    showScreen({});
    const QString title = QStringLiteral("Lecture notes on celestial mechanics ").repeated(6).trimmed();
    const QList<SearchHit> hits = {
        {SearchHitKind::typedText, QStringLiteral("n1"), title, QStringLiteral("orbit \x02moon\x03 ").repeated(40),
         std::nullopt, 0},
        {SearchHitKind::typedText, QStringLiteral("n2"), QStringLiteral("Short"), QStringLiteral("\x02moon\x03"),
         std::nullopt, 1},
    };
    SearchResultsList list(*container, hits, screen);
    list.resize(screen->size());
    list.show();
    const SearchHitList* shown = list.hits();
    const SearchHitRow& wide = shown->row(0);
    const SearchHitRow& one = shown->row(1);
    const int width = shown->width();
    EXPECT_TRUE(wide.shownTitle(width).endsWith(QStringLiteral("…"))) << wide.shownTitle(width).toStdString();
    EXPECT_LT(wide.shownTitle(width).size(), title.size());
    EXPECT_EQ(one.shownTitle(width), QStringLiteral("Short"));
    // Three lines of passage make the row taller than one line does, by the two lines between.
    const int column = shown->snippetRect(0).width();
    EXPECT_EQ(wide.snippet().lineCount(column), 3);
    EXPECT_EQ(one.snippet().lineCount(shown->snippetRect(1).width()), 1);
    // Both rows have one title line and the same surroundings, so these cancel out in the
    // difference and the height of the passages is all that remains.
    EXPECT_EQ(shown->hitRect(0).height() - shown->hitRect(1).height(),
              wide.snippet().heightForWidth(column) - one.snippet().heightForWidth(shown->snippetRect(1).width()));
    EXPECT_EQ(shown->hitRect(0).height(), wide.heightForWidth(width));
    EXPECT_TRUE(shown->hitRect(0).contains(shown->snippetRect(0)));
    EXPECT_TRUE(shown->titleRect(0).right() < shown->trailingRect(0).left()) << "the place keeps its own room";
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // The counter sees the events of the widget through a filter, so the widget needs no change.
    // Counting starts here; earlier paints are not included.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, which is still painted as usual.
        return false;
    }
};

TEST_F(SearchScreenTest, AnAnswerIsShownLaidOutAtOnceAndPaintedOnce)
{
    showScreen(QStringLiteral("luna"));
    drainEvents(); // the start state is on screen
    // This pointer is used again after the answer has replaced the body, so the test relies on the
    // old body being hidden at first and not deleted before events run.
    QWidget* start = screen->body();
    ASSERT_TRUE(qobject_cast<SearchEmptyState*>(start));
    gated->answer(0);

    // Before the event loop runs again: the start state is out of sight and the hits are in
    // their final place, so the next frame is the first and only one to paint them.
    auto* list = qobject_cast<SearchResultsList*>(screen->body());
    ASSERT_TRUE(list);
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->geometry().bottom(), screen->rect().bottom());
    EXPECT_EQ(list->width(), screen->width());
    ASSERT_EQ(list->count(), 1);
    SearchHitList* hits = list->hits();
    EXPECT_TRUE(hits->isVisible());
    EXPECT_EQ(hits->width(), hits->parentWidget()->width());
    EXPECT_EQ(hits->height(), hits->heightForWidth(hits->width()));
    EXPECT_EQ(hits->hitRect(0).bottom(), hits->rect().bottom());
    const QRect placed = hits->geometry();
    // Installed after the answer and before the events run, so it counts just the frames that show
    // the hits. A second paint would mean that the layout was still moving, which the unchanged
    // geometry checks as well.
    PaintCounter counter(hits);
    drainEvents();
    EXPECT_EQ(hits->geometry(), placed);
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(SearchScreenTest, ShownHitsFollowWritesToTheSearchedTexts)
{
    showScreen(QStringLiteral("luna"));
    ASSERT_EQ(gated->calls->size(), 1u);
    ASSERT_TRUE(*gated->changed);
    gated->answer(0);
    ASSERT_TRUE(spinUntil([this] { return shownTitles() == QStringList{QStringLiteral("luna")}; }));

    // A page indexed meanwhile: the query runs again once the writes are quiet.
    (*gated->changed)();
    (*gated->changed)();
    // Two notices in a row share the one timer, so a burst of writes leads to a single new search.
    ASSERT_TRUE(screen->debounceTimer().isActive());
    ASSERT_TRUE(fireTimer(screen->debounceTimer()));
    ASSERT_EQ(gated->calls->size(), 2u);
    EXPECT_EQ((*gated->calls)[1].text, QStringLiteral("luna"));
    *gated->suffix = QStringLiteral(" (new)");
    // The suffix was changed after the search was asked but before this answer, so the hits now
    // differ from those on screen.
    gated->answer(1);
    ASSERT_TRUE(spinUntil([this] { return shownTitles() == QStringList{QStringLiteral("luna (new)")}; }));

    // The same hits again leave the list as it is.
    QWidget* shown = screen->body();
    (*gated->changed)();
    ASSERT_TRUE(fireTimer(screen->debounceTimer()));
    gated->answer(2);
    drainEvents();
    // The same widget, not merely an equal one: replacing it would throw away the current hit and
    // the scroll position although nothing had changed.
    EXPECT_EQ(screen->body(), shown);

    // Hidden, the screen waits to be shown again; with no query shown there is nothing to redo.
    screen->hide();
    (*gated->changed)();
    EXPECT_FALSE(screen->debounceTimer().isActive());
    screen->show();
    // The notice that came while the screen was hidden was remembered, and showing the screen
    // starts the timer for it. That makes the fourth search; it is left unanswered and is ended by
    // TearDown.
    ASSERT_TRUE(fireTimer(screen->debounceTimer()));
    EXPECT_EQ(gated->calls->size(), 4u);
    screen->clearButton()->click();
    (*gated->changed)();
    EXPECT_FALSE(screen->debounceTimer().isActive());
}

TEST_F(SearchRepositoryTest, ChangesAreToldForTheSearchedTablesOnly)
{
    addNotebook(QStringLiteral("n1"), QStringLiteral("Notes"));
    addPage(QStringLiteral("p1"), QStringLiteral("n1"), 0);
    SearchRepository repository(db);
    int told = 0;
    // The subscription is kept in a variable so that it lasts for the whole test. The counter is
    // declared before it and so outlives it.
    StreamSubscription listening = repository.listenForChanges([&told] { ++told; });
    drainEvents();
    // Notices from the set-up writes may arrive late. They are let through first and the count is
    // then reset, so the numbers below belong to the writes that follow.
    told = 0;
    // The changed table is named beside the statement, and the notice goes by that name; without
    // it the write would not be announced as a change to this table.
    exec(QStringLiteral("INSERT INTO ink_page_texts (page_id, body, signature) VALUES ('p1', 'luna', 'it|1')"), {},
         {{QStringLiteral("ink_page_texts"), UpdateKind::insert}});
    ASSERT_TRUE(spinUntil([&told] { return told == 1; }));
    exec(QStringLiteral("INSERT INTO study_docs (id, title, kind, engine, sources, content, created_at, updated_at) "
                        "VALUES ('d1', 'Outline', 'outline', 'onDevice', '[]', '{}', 0, 0)"),
         {}, {{QStringLiteral("study_docs"), UpdateKind::insert}});
    ASSERT_TRUE(spinUntil([&told] { return told == 2; })) << "a sheet's title is searched too";
    addTag(QStringLiteral("t1"), QStringLiteral("Label"));
    // The tag's notice gets time to arrive before the count is read, or an unwanted one could slip
    // in after the check.
    drainEvents();
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace brivane::testing
