#include "app/library/search_repository.h"

#include "platform/sql/sql_database.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSet>

namespace brivane {

namespace {

constexpr char kLectureSql[] =
    "SELECT r.id AS owner, r.title AS title, s.start_ms AS at_ms, "
    "snippet(transcript_fts, 0, char(2), char(3), '…', 14) AS snip FROM transcript_fts "
    "JOIN transcript_segments s ON s.rowid = transcript_fts.rowid JOIN recordings r ON r.id = s.recording_id "
    "WHERE transcript_fts MATCH ? ORDER BY bm25(transcript_fts) LIMIT ?";

QString pageTextsSql(const QString& fts, const QString& content)
{
    return QStringLiteral("SELECT n.id AS owner, n.title AS title, p.page_index AS page, ") +
        QStringLiteral("snippet(") + fts + QStringLiteral(", 0, char(2), char(3), '…', 14) AS snip") +
        QStringLiteral(" FROM ") + fts + QStringLiteral(" JOIN ") + content + QStringLiteral(" t ON t.rowid = ") + fts +
        QStringLiteral(".rowid JOIN pages p ON p.id = t.page_id JOIN notebooks n ON n.id = p.notebook_id WHERE ") +
        fts + QStringLiteral(" MATCH ? ORDER BY bm25(") + fts + QStringLiteral(") LIMIT ?");
}

QCoro::Task<SqlRows> selectHits(std::shared_ptr<AppDatabase> database, QString sql, QString expression)
{
    SqlArgs args{expression, SearchRepository::kHitsPerKind};
    auto task = database->customSelect(std::move(sql), std::move(args));
    co_return co_await task;
}

void appendPageHits(QList<SearchHit>& hits, SearchHitKind kind, const SqlRows& rows)
{
    for (const SqlRow row : rows) {
        SearchHit hit;
        hit.kind = kind;
        hit.ownerId = row.value(u"owner").toText();
        hit.title = row.value(u"title").toText();
        hit.snippet = row.value(u"snip").toText();
        hit.page = int(row.value(u"page").toInteger());
        hits.append(hit);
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
    return {};
}

namespace {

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
        const QString token = it.next().captured(0).left(kMaxSearchTermLength);
        if (seen.contains(token.toCaseFolded()))
            continue;
        seen.insert(token.toCaseFolded());
        joinedLength += token.size();
        tokens.append(token);
    }
    if (joinedLength < 2)
        return std::nullopt;
    return tokens;
}

// Case and accents folded away, as the tables' unicode61 tokenizer with remove_diacritics does.
QString foldedForSearch(const QString& text)
{
    QString folded;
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
    return selectHits(database_, pageTextsSql(ftsTable, contentTable), std::move(expression));
}

QCoro::Task<QList<SearchHit>> SearchRepository::searchEverything(QString text) const
{
    const std::optional<QString> expression = buildFtsQuery(text);
    if (!expression)
        co_return QList<SearchHit>();

    QList<SearchHit> hits;
    // Asked at each search: a lock that comes on hides lectures from the next search at once.
    if (!lecturesHidden_ || !lecturesHidden_()) {
        auto lectures = selectHits(database_, QString::fromUtf8(kLectureSql), *expression);
        const SqlRows lectureRows = co_await lectures;
        for (const SqlRow row : lectureRows) {
            SearchHit hit;
            hit.kind = SearchHitKind::lecture;
            hit.ownerId = row.value(u"owner").toText();
            hit.title = row.value(u"title").toText();
            hit.snippet = row.value(u"snip").toText();
            hit.at = std::chrono::milliseconds(row.value(u"at_ms").toInteger());
            hits.append(hit);
        }
    }

    // One after the other: each query holds the database worker for its own run only.
    auto typed = searchPageTexts(QStringLiteral("page_text_fts"), QStringLiteral("page_texts"), *expression);
    const SqlRows typedRows = co_await typed;
    appendPageHits(hits, SearchHitKind::typedText, typedRows);
    auto pdf = searchPageTexts(QStringLiteral("pdf_text_fts"), QStringLiteral("pdf_page_texts"), *expression);
    const SqlRows pdfRows = co_await pdf;
    appendPageHits(hits, SearchHitKind::pdf, pdfRows);
    auto ink = searchPageTexts(QStringLiteral("ink_text_fts"), QStringLiteral("ink_page_texts"), *expression);
    const SqlRows inkRows = co_await ink;
    appendPageHits(hits, SearchHitKind::handwriting, inkRows);

    // Titles are few and short: read them all and match here, where case and accents fold as
    // in the full-text tables.
    auto sheets = database_->customSelect(
        QStringLiteral("SELECT id, title FROM study_docs ORDER BY updated_at DESC, id"), SqlArgs{});
    const SqlRows sheetRows = co_await sheets;
    int sheetHits = 0;
    for (const SqlRow row : sheetRows) {
        if (sheetHits == kHitsPerKind)
            break;
        const QString title = row.value(1).toText();
        if (!titleMatchesSearch(title, text))
            continue;
        SearchHit hit;
        hit.kind = SearchHitKind::studySheet;
        hit.ownerId = row.value(0).toText();
        hit.title = title;
        hits.append(hit);
        ++sheetHits;
    }
    co_return hits;
}

StreamSubscription SearchRepository::listenForChanges(std::function<void()> changed) const
{
    if (!database_)
        return {};
    return database_->tableUpdates().listen([changed = std::move(changed)](const TableUpdates& updates) {
        static const std::set<QString> searched{QStringLiteral("transcript_segments"), QStringLiteral("recordings"),
                                                QStringLiteral("page_texts"),          QStringLiteral("pdf_page_texts"),
                                                QStringLiteral("ink_page_texts"),      QStringLiteral("pages"),
                                                QStringLiteral("notebooks"),           QStringLiteral("study_docs")};
        if (touchesAnyTable(updates, searched))
            changed();
    });
}

} // namespace brivane
