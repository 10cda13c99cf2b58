/*
 * Turns typed text into an FTS5 match expression, runs it over transcripts and page texts, and
 * matches study sheet titles in memory. searchTokens feeds both buildFtsQuery and
 * titleMatchesSearch, so the two ways of matching use the same terms and give up on the same
 * input. searchEverything sends its selects together and reads the results back by position, so
 * the order of pushing and the order of reading must agree. Columns are read by position too,
 * which ties each SELECT list to the code that fills the hits.
 */
#include "app/library/search_repository.h"

#include "platform/sql/sql_database.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSet>

namespace brivane {

namespace {

// bm25 gives better matches smaller values, so the ascending order puts the best first and LIMIT
// drops the weakest. The snippet is cut from column 0 and holds at most 14 tokens.
constexpr char kLectureSql[] =
    "SELECT r.id AS owner, r.title AS title, s.start_ms AS at_ms, "
    "snippet(transcript_fts, 0, char(2), char(3), '…', 14) AS snip FROM transcript_fts "
    "JOIN transcript_segments s ON s.rowid = transcript_fts.rowid JOIN recordings r ON r.id = s.recording_id "
    "WHERE transcript_fts MATCH ? ORDER BY bm25(transcript_fts) LIMIT ?";

// Table names cannot be bound as parameters, so they are spliced into the text and have to be
// fixed names such as those in kPageKinds. What the user typed arrives only through the bound
// MATCH parameter.
QString pageTextsSql(const QString& fts, const QString& content)
{
    return QStringLiteral("SELECT n.id AS owner, n.title AS title, p.page_index AS page, ") +
        QStringLiteral("snippet(") + fts + QStringLiteral(", 0, char(2), char(3), '…', 14) AS snip") +
        QStringLiteral(" FROM ") + fts + QStringLiteral(" JOIN ") + content + QStringLiteral(" t ON t.rowid = ") + fts +
        QStringLiteral(".rowid JOIN pages p ON p.id = t.page_id JOIN notebooks n ON n.id = p.notebook_id WHERE ") +
        fts + QStringLiteral(" MATCH ? ORDER BY bm25(") + fts + QStringLiteral(") LIMIT ?");
}

// Everything is taken by value, so the database and the strings stay alive in the coroutine frame
// while the query is awaited.
QCoro::Task<SqlRows> selectHits(std::shared_ptr<AppDatabase> database, QString sql, QString expression)
{
    SqlArgs args{expression, SearchRepository::kHitsPerKind};
    auto task = database->customSelect(std::move(sql), std::move(args));
    co_return co_await task;
}

// The page kinds in the order their hits are listed.
struct PageKind {
    const char* fts;
    const char* content;
    SearchHitKind hitKind;
};
constexpr PageKind kPageKinds[] = {
    {"page_text_fts", "page_texts", SearchHitKind::typedText},
    {"pdf_text_fts", "pdf_page_texts", SearchHitKind::pdf},
    {"ink_text_fts", "ink_page_texts", SearchHitKind::handwriting},
};

// Rows of pageTextsSql: owner, title, page, snip.
void appendPageHits(QList<SearchHit>& hits, SearchHitKind kind, const SqlRows& rows)
{
    hits.reserve(hits.size() + rows.size());
    for (const SqlRow row : rows) {
        SearchHit hit;
        hit.kind = kind;
        hit.ownerId = row.value(0).toText();
        hit.title = row.value(1).toText();
        hit.page = int(row.value(2).toInteger());
        hit.snippet = row.value(3).toText();
        hits.append(std::move(hit));
    }
}

} // namespace

QString searchHitKindText(SearchHitKind kind)
{
    switch (kind) {
    case SearchHitKind::lecture:
        return QStringLiteral("SearchHitKind.lecture");
    case SearchHitKind::typedText:
        return QStringLiteral("SearchHitKind.typedText");
    case SearchHitKind::pdf:
        return QStringLiteral("SearchHitKind.pdf");
    case SearchHitKind::handwriting:
        return QStringLiteral("SearchHitKind.handwriting");
    case SearchHitKind::studySheet:
        return QStringLiteral("SearchHitKind.studySheet");
    }
    // Reached only by a value outside the enum. Without a default case, the compiler can warn when
    // a new member is not handled above.
    return {};
}

namespace {

// Compiled at the first call and shared afterwards. Punctuation and spaces separate runs: "C++ 11"
// gives "C" and "11".
const QRegularExpression& tokenPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[\\p{L}\\p{N}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The runs of letters and digits a search uses, each once; none when together they hold fewer
// than two characters.
std::optional<QStringList> searchTokens(const QString& text)
{
    QStringList tokens;
    QSet<QString> seen;
    qsizetype joinedLength = 0;
    const QString bounded = text.left(kMaxSearchTextLength);
    for (auto it = tokenPattern().globalMatch(bounded); it.hasNext() && tokens.size() < kMaxSearchTerms;) {
        // The cut comes before the duplicate test, so two long runs that agree in their first 64
        // characters count as one. "Luna, luna 3" keeps "Luna" and "3", in the spelling met first.
        const QString token = it.next().captured(0).left(kMaxSearchTermLength);
        if (seen.contains(token.toCaseFolded()))
            continue;
        seen.insert(token.toCaseFolded());
        joinedLength += token.size();
        tokens.append(token);
    }
    // The length is summed over the distinct runs: "a b" reaches 2 and passes, while "a" and "a a"
    // both stay at 1 and give none.
    if (joinedLength < 2)
        return std::nullopt;
    return tokens;
}

// Case and accents folded away, as the tables' unicode61 tokenizer with remove_diacritics does.
QString foldedForSearch(const QString& text)
{
    QString folded;
    // Decomposition turns "é" into "e" followed by a combining accent, which is a nonspacing mark
    // and is left out.
    for (const QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    return folded.toCaseFolded();
}

} // namespace

bool titleMatchesSearch(const QString& title, const QString& text)
{
    const std::optional<QStringList> tokens = searchTokens(text);
    if (!tokens)
        return false;
    QStringList words;
    for (auto it = tokenPattern().globalMatch(foldedForSearch(title)); it.hasNext();)
        words.append(it.next().captured(0));
    // Title and terms are folded the same way, so "celu" finds "Células" through the word
    // "celulas". Terms may match in any order, and two may match the same word, but a single term
    // without a match rejects the title.
    for (const QString& token : *tokens) {
        const QString term = foldedForSearch(token);
        if (std::none_of(words.begin(), words.end(), [&](const QString& word) { return word.startsWith(term); }))
            return false;
    }
    return true;
}

std::optional<QString> buildFtsQuery(const QString& text)
{
    const std::optional<QStringList> tokens = searchTokens(text);
    if (!tokens)
        return std::nullopt;
    QStringList terms;
    // A token holds only letters and digits, so it cannot close its own quotes, and a typed OR is
    // searched as a word instead of acting as an operator. "Luna 3" becomes "Luna"* "3"*.
    for (const QString& token : *tokens)
        terms.append(QLatin1Char('"') + token + QStringLiteral("\"*"));
    return terms.join(QLatin1Char(' '));
}

QStringList ftsRebuildStatements(const QSet<QString>& tables)
{
    static const char* const kTables[] = {"transcript_fts", "page_text_fts", "pdf_text_fts", "ink_text_fts"};
    QStringList statements;
    for (const char* table : kTables) {
        const QString name = QString::fromLatin1(table);
        // FTS5 takes commands through a hidden column that has the table's own name, hence the
        // name twice. Names in `tables` outside the fixed list are ignored.
        if (tables.contains(name))
            statements.append(QStringLiteral("INSERT INTO ") + name + QLatin1Char('(') + name +
                              QStringLiteral(") VALUES ('rebuild')"));
    }
    return statements;
}

SearchRepository::SearchRepository(std::shared_ptr<AppDatabase> database, std::function<bool()> lecturesHidden)
    : database_(std::move(database))
    , lecturesHidden_(std::move(lecturesHidden))
{
}

QCoro::Task<SqlRows> SearchRepository::searchPageTexts(QString ftsTable, QString contentTable, QString expression) const
{
    // This is no coroutine itself: the task returned holds its own pointer to the database, so it
    // does not depend on the repository staying alive.
    return selectHits(database_, pageTextsSql(ftsTable, contentTable), std::move(expression));
}

QCoro::Task<QList<SearchHit>> SearchRepository::searchEverything(QString text) const
{
    const std::optional<QString> expression = buildFtsQuery(text);
    if (!expression)
        co_return QList<SearchHit>();

    // Asked at each search: a lock that comes on hides lectures from the next search at once.
    const bool lectures = !lecturesHidden_ || !lecturesHidden_();
    // One visit to the worker, the queries one after the other in it, so that the UI thread
    // waits once, not once per kind.
    const SqlArgs args{*expression, kHitsPerKind};
    std::vector<SqlSelect> selects;
    // The answer is kept in `lectures` and used again when reading. Asking anew after the wait
    // could give a different answer and shift every result by one place.
    if (lectures)
        selects.push_back({QString::fromUtf8(kLectureSql), args});
    for (const PageKind& kind : kPageKinds)
        selects.push_back({pageTextsSql(QString::fromLatin1(kind.fts), QString::fromLatin1(kind.content)), args});
    // Titles are few and short: read them all and match here, where case and accents fold as
    // in the full-text tables.
    selects.push_back({QStringLiteral("SELECT id, title FROM study_docs ORDER BY updated_at DESC, id"), SqlArgs{}});
    auto reading = database_->customSelects(std::move(selects));
    const std::vector<SqlRows> results = co_await reading;

    QList<SearchHit> hits;
    // Walks the results in the order the selects were pushed. With lectures, 0 is the transcripts,
    // 1 to 3 the page kinds and 4 the sheet titles; without them, the page kinds start at 0 and
    // the titles are at 3.
    std::size_t next = 0;
    if (lectures) {
        for (const SqlRow row : results[next]) {
            SearchHit hit;
            hit.kind = SearchHitKind::lecture;
            hit.ownerId = row.value(0).toText();
            hit.title = row.value(1).toText();
            hit.at = std::chrono::milliseconds(row.value(2).toInteger());
            hit.snippet = row.value(3).toText();
            hits.append(std::move(hit));
        }
        ++next;
    }
    for (const PageKind& kind : kPageKinds)
        appendPageHits(hits, kind.hitKind, results[next++]);

    // Counted here and not by a LIMIT in the query, which would cut the list to the newest 30
    // titles before any of them had been matched.
    int sheetHits = 0;
    for (const SqlRow row : results[next]) {
        if (sheetHits == kHitsPerKind)
            break;
        const QString title = row.value(1).toText();
        if (!titleMatchesSearch(title, text))
            continue;
        SearchHit hit;
        hit.kind = SearchHitKind::studySheet;
        hit.ownerId = row.value(0).toText();
        hit.title = title;
        hits.append(std::move(hit));
        ++sheetHits;
    }
    co_return hits;
}

StreamSubscription SearchRepository::listenForChanges(std::function<void()> changed) const
{
    // Without a database there is nothing to follow, and the caller gets an empty subscription.
    if (!database_)
        return {};
    return database_->tableUpdates().listen([changed = std::move(changed)](const TableUpdates& updates) {
        // Built once and shared by all listeners. It names the content tables the queries read,
        // not the full-text ones; a table newly joined in a query belongs here too, or writes to
        // it would not call `changed`.
        static const std::set<QString> searched{QStringLiteral("transcript_segments"), QStringLiteral("recordings"),
                                                QStringLiteral("page_texts"),          QStringLiteral("pdf_page_texts"),
                                                QStringLiteral("ink_page_texts"),      QStringLiteral("pages"),
                                                QStringLiteral("notebooks"),           QStringLiteral("study_docs")};
        if (touchesAnyTable(updates, searched))
            changed();
    });
}

} // namespace brivane
