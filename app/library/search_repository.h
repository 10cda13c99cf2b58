#pragma once

// Full-text search over lecture transcripts, typed text boxes, the text layer of PDF pages and
// recognised handwriting, and over the titles of the study sheets. The four full-text tables
// follow their content tables by triggers; this runs one ranked query on each, one after the
// other in one visit to the database worker, and turns the rows into hits.
//
//   auto search = container.read(searchRepositoryProvider);
//   QList<SearchHit> hits = co_await search->searchEverything(QStringLiteral("luna"));

#include "app/core/app_database_provider.h"
#include "platform/async/stream.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brivane {

class SqlRows;

// Where a hit comes from; never stored.
enum class SearchHitKind { lecture, typedText, pdf, handwriting, studySheet };

// "SearchHitKind." followed by the member name.
QString searchHitKindText(SearchHitKind kind);

struct SearchHit {
    SearchHitKind kind = SearchHitKind::lecture;
    QString ownerId; // recording id for lectures, study doc id for sheets, notebook id for the page kinds
    QString title;
    QString snippet;                             // matched runs between \x02 and \x03, "…" where the passage was cut
    std::optional<std::chrono::milliseconds> at; // lectures only: start of the segment
    std::optional<int> page;                     // page kinds only: the 0-based page_index

    bool operator==(const SearchHit&) const = default;
};

// The match expression for what the user typed: every run of letters and digits as a quoted
// prefix term, joined by spaces (FTS5's implicit AND). None when the runs together hold fewer
// than two characters. Quotes, operators and punctuation never reach the expression. The cost
// of a query grows with its terms and one database worker serves every write too, so only the
// first `kMaxSearchTextLength` characters are read, a run repeated (in any case) counts once,
// a run is cut at `kMaxSearchTermLength` and at most `kMaxSearchTerms` terms are kept.
inline constexpr qsizetype kMaxSearchTextLength = 512;
inline constexpr qsizetype kMaxSearchTermLength = 64;
inline constexpr qsizetype kMaxSearchTerms = 10;
std::optional<QString> buildFtsQuery(const QString& text);

// Whether every term of what the user typed (the runs buildFtsQuery keeps) begins a word of the
// title, ignoring case and accents as the full-text tables do. False when buildFtsQuery gives
// nothing.
bool titleMatchesSearch(const QString& title, const QString& text);

// "INSERT INTO t(t) VALUES ('rebuild')" for each full-text table in `tables`, in the fixed
// order transcript_fts, page_text_fts, pdf_text_fts, ink_text_fts.
QStringList ftsRebuildStatements(const QSet<QString>& tables);

class SearchRepository {
public:
    static constexpr int kHitsPerKind = 30;

    // While `lecturesHidden` answers true (the lecture screens are locked), no lecture is
    // searched: neither its title nor its transcript shows.
    explicit SearchRepository(std::shared_ptr<AppDatabase> database, std::function<bool()> lecturesHidden = {});

    // Lecture hits, then typed text, PDF and handwriting hits, each at most 30, best first, then
    // at most 30 study sheets whose title matches, newest first. Empty when buildFtsQuery gives
    // nothing.
    virtual ~SearchRepository() = default;
    virtual QCoro::Task<QList<SearchHit>> searchEverything(QString text) const;

    // Calls `changed` after every write that may change what a search finds (the searched
    // texts, and the titles and page numbers the hits show), until the subscription ends.
    virtual StreamSubscription listenForChanges(std::function<void()> changed) const;

    // The shared query of the page kinds over one full-text table and its content table, run
    // on its own (searchEverything runs the same text for each kind in its one visit).
    QCoro::Task<SqlRows> searchPageTexts(QString ftsTable, QString contentTable, QString expression) const;

private:
    std::shared_ptr<AppDatabase> database_;
    std::function<bool()> lecturesHidden_;
};

inline const Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider{
    [](Ref& ref) { return std::make_shared<SearchRepository>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "searchRepository"};

} // namespace brivane
