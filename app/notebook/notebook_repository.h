#pragma once

// The notebook library's data access over the AppDatabase: the queries that several features
// share. The page list and the summaries are watched queries (a first result, then one after
// every write that touches a table they read); deletePage renumbers the later pages and touches
// the notebook in one transaction.
//
//   auto pages = repository.watchNotebookPages(notebookId);     // Stream<std::vector<NotebookPage>>
//   bool deleted = co_await repository.deletePage(pageId);     // false for a missing or last page
//   co_await repository.moveNotebookToFolder(notebookId, std::nullopt); // to the top level

#include "app/core/app_database_provider.h"
#include "app/notebook/notebook_page.h"
#include "platform/async/stream.h"
#include "platform/providers/family.h"
#include "platform/providers/stream_provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

// One notebook of the library list, with the ids of its tags.
struct NotebookSummary {
    QString id;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> folderId;
    QStringList tagIds;           // in the order the joined rows arrive
    std::optional<QString> cover; // a cover preset's name (lilac, ocean, ...); any other text is no cover
    std::optional<QString> coverAssetId;

    bool operator==(const NotebookSummary& other) const = default;
};

// One notebook of the library list: its summary and, beside each tag id, that tag's name.
struct NotebookListEntry : NotebookSummary {
    QStringList tagNames; // tagNames[i] names tagIds[i]; empty when the names were not asked for

    bool operator==(const NotebookListEntry&) const = default;
};

struct NotebookRow;

// The summary of a notebooks row, without tags.
NotebookSummary notebookSummaryOf(const NotebookRow& row);

enum class WithTagNames : bool { no, yes };

// The one query of notebooks with their tags, behind the summaries and the library's list: newest
// first (updated_at, then created_at descending, then id ascending); with an id, only that
// notebook. Re-runs on writes to notebooks and notebook_tags. With tag names, the tags come by
// name (case-insensitively), then id, and writes to tags re-run it too (a renamed tag changes the
// names); without, the tag ids come in the order the joined rows arrive and no names.
Stream<std::vector<NotebookListEntry>> watchNotebooksWithTags(AppDatabase& database, WithTagNames names,
                                                              std::optional<QString> notebookId = std::nullopt);

class NotebookRepository {
public:
    using IdGenerator = std::function<QString()>;
    using Clock = std::function<QDateTime()>;

    // New UUIDs (version 4) and the system's local time unless given.
    explicit NotebookRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids = {}, Clock clock = {});

    AppDatabase& database() const { return *database_; }
    const IdGenerator& ids() const { return ids_; }
    const Clock& clock() const { return clock_; }

    // The pages of a notebook by page index (no tie-break); re-runs on every write to pages.
    Stream<std::vector<NotebookPage>> watchNotebookPages(QString notebookId) const;
    // Newest first: updated_at, then created_at descending, then id ascending. With an id, only
    // that notebook. Re-runs on writes to notebooks and notebook_tags.
    Stream<std::vector<NotebookSummary>> watchNotebookSummaries(std::optional<QString> notebookId = std::nullopt) const;
    // The summary of one notebook, or none while it does not exist.
    Stream<std::optional<NotebookSummary>> watchNotebookSummary(QString notebookId) const;

    // Deletes the page, shifts the later pages of its notebook down by one and touches the
    // notebook, all in one transaction. False (nothing written) for a page that does not exist
    // and for the only page of a notebook.
    QCoro::Task<bool> deletePage(QString pageId) const;
    // Sets updated_at to now (the system clock); answers the rows changed (0 for no notebook).
    QCoro::Task<qint64> touchNotebook(QString notebookId) const;

    // The record operations of the library's notebook menu. None of them fails for a notebook
    // that no longer exists; they then change nothing.
    // Stores the title as given (callers trim it) and sets updated_at to now (the repository's
    // clock), so the notebook comes first in the recent order.
    QCoro::Task<> renameNotebook(QString id, QString title) const;
    // None: the top level. updated_at stays, so the recent order does not change.
    QCoro::Task<> moveNotebookToFolder(QString id, std::optional<QString> folderId) const;
    // Writes both columns, so choosing a preset (by its name) clears the photo and choosing a
    // photo (an asset id, with no preset) clears the preset; none for both shows the first page.
    // updated_at stays.
    QCoro::Task<> setNotebookCover(QString id, std::optional<QString> cover, std::optional<QString> coverAssetId) const;
    // Its pages with their content, its versions and its tag links go with it. Files it used stay
    // until the asset store's clean-up runs.
    QCoro::Task<> deleteNotebookRow(QString id) const;

private:
    std::shared_ptr<AppDatabase> database_;
    IdGenerator ids_;
    Clock clock_;
};

inline const Provider<std::shared_ptr<NotebookRepository>> notebookRepositoryProvider{
    [](Ref& ref) { return std::make_shared<NotebookRepository>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "notebookRepository"};

inline const Family<StreamProvider<std::vector<NotebookPage>>, QString> notebookPagesProvider{
    [](Ref& ref, const QString& notebookId) {
        return ref.watch(notebookRepositoryProvider)->watchNotebookPages(notebookId);
    },
    KeepAlive::no, "notebookPages"};

inline const Family<StreamProvider<std::optional<NotebookSummary>>, QString> notebookSummaryProvider{
    [](Ref& ref, const QString& notebookId) {
        return ref.watch(notebookRepositoryProvider)->watchNotebookSummary(notebookId);
    },
    KeepAlive::no, "notebookSummary"};

} // namespace brivane
