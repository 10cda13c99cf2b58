#pragma once

// Version snapshots of a notebook: a compressed JSON copy of all its pages with their strokes,
// text boxes, photos and stroke-to-audio links, kept in notebook_versions with the SHA-256 of
// the copy and one notebook_version_assets row per asset it needs (which keeps those assets
// alive in the asset clean-up). A snapshot equal to the newest one is not written again, and a
// notebook keeps its 20 newest versions.
//
//   auto versions = container.read(notebookVersionServiceProvider);
//   std::optional<NotebookVersionSummary> made = co_await versions->snapshotNotebook(notebookId);

#include "app/core/app_database_provider.h"
#include "app/notebook/ink_values.h"
#include "app/notebook/notebook_page.h"
#include "platform/async/stream.h"
#include "platform/providers/family.h"
#include "platform/providers/future_provider.h"
#include "platform/providers/provider.h"
#include "platform/providers/stream_provider.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

class SqlExecutor;
class SqlTransaction;

inline constexpr int kKeptNotebookVersions = 20;

// A stored version without its hash and data, as the versions list shows it.
struct NotebookVersionSummary {
    QString id;
    QDateTime createdAt;
    qint64 pageCount = 0;
    qint64 strokeCount = 0;

    bool operator==(const NotebookVersionSummary&) const = default;
};

// What a snapshot holds: the assets its pages and photos use (page backgrounds first, in page
// order, then photos, each once), the snapshot text as UTF-8 and its counts.
struct SnapshotPayload {
    QStringList assetIds;
    QByteArray text;
    qint64 pageCount = 0;
    qint64 strokeCount = 0;
};

// The first page (lowest page index) of a version as its snapshot holds it, what its card shows:
// two versions with the same counts still differ in their pages.
struct NotebookVersionFirstPage {
    NotebookPage page;
    std::vector<StrokePtr> strokes; // ascending z order
    std::vector<TextBoxPtr> textBoxes;
    std::vector<ImagePtr> images;
};

// Decodes the stored data (gzip of the snapshot text) and keeps its first page's rows; none when
// it holds no page. Strokes whose points do not decode are left out; anything else damaged throws.
std::optional<NotebookVersionFirstPage> firstPageOfSnapshot(const QByteArray& data);

// Reads the notebook's content and encodes it: {"v":1,"pages":[...],"strokes":[...],
// "texts":[...],"audio":[...]} and "images" only when the pages hold photos, each row as its
// row JSON in column order (bytes as Base64), written without spaces. Reads only.
QCoro::Task<SnapshotPayload> collectSnapshotPayload(SqlExecutor& db, QString notebookId);

// The lower-case hexadecimal SHA-256 of the bytes.
QString snapshotHash(const QByteArray& text);

class NotebookVersionService {
public:
    using Clock = std::function<QDateTime()>;
    using IdGenerator = std::function<QString()>;

    // The system clock and new random UUIDs unless given.
    explicit NotebookVersionService(std::shared_ptr<AppDatabase> database, Clock clock = {}, IdGenerator ids = {});

    // In one transaction: writes a version of the notebook unless it has no pages or its
    // content hash equals the newest version's, then keeps the newest 20. The summary of the
    // new version, or none when nothing was written. Any failure rolls everything back.
    QCoro::Task<std::optional<NotebookVersionSummary>> snapshotNotebook(QString notebookId) const;
    // The same steps inside a transaction the caller runs (a restore snapshots first).
    QCoro::Task<std::optional<NotebookVersionSummary>> snapshotNotebookIn(SqlTransaction& tx, QString notebookId) const;

    // In one transaction: snapshots the current content (so that the restore can be undone from
    // the same list), then replaces the notebook's pages and their content with the version's
    // rows. Background assets, photos and audio links whose asset or recording no longer exists
    // are left out. Damaged data fails the whole transaction and nothing changes.
    QCoro::Task<> restoreNotebookVersion(QString versionId) const;
    // The version's first page, decoded on a worker; none when the version is gone or holds no
    // page. Damaged data throws.
    QCoro::Task<std::optional<NotebookVersionFirstPage>> loadFirstPage(QString versionId) const;
    // Deletes the version (its asset links go with it).
    QCoro::Task<> deleteNotebookVersion(QString versionId) const;
    // The notebook's versions, newest first, again after every change of notebook_versions.
    Stream<std::vector<NotebookVersionSummary>> watchNotebookVersions(QString notebookId) const;

private:
    std::shared_ptr<AppDatabase> database_;
    Clock clock_;
    IdGenerator ids_;
};

inline const Provider<std::shared_ptr<NotebookVersionService>> notebookVersionServiceProvider{
    [](Ref& ref) { return std::make_shared<NotebookVersionService>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "notebookVersionService"};

// The versions list of one notebook, newest first.
inline const Family<StreamProvider<std::vector<NotebookVersionSummary>>, QString> watchNotebookVersionsProvider{
    [](Ref& ref, const QString& notebookId) {
        return ref.watch(notebookVersionServiceProvider)->watchNotebookVersions(notebookId);
    },
    KeepAlive::no, "watchNotebookVersions"};

// The first page of one version; a version never changes, so its id is the whole key.
inline const Family<FutureProvider<std::optional<NotebookVersionFirstPage>>, QString> notebookVersionFirstPageProvider{
    [](Ref ref, QString versionId) -> QCoro::Task<std::optional<NotebookVersionFirstPage>> {
        const std::shared_ptr<NotebookVersionService> service = ref.watch(notebookVersionServiceProvider);
        auto loading = service->loadFirstPage(versionId);
        co_return co_await loading;
    },
    KeepAlive::no, "notebookVersionFirstPage"};

} // namespace brivane
