#pragma once

// The database side of shared notebooks: the links, the outbox of local changes, the pulled
// changes applied to pages, strokes, text boxes, images and comments, and the asset files that
// came from the server. It keeps no state of its own besides the database.
//
// Pulled changes are written while shared_sync_flag says "applying", so the sharing triggers do
// not echo them back into the outbox; the flag is set and cleared inside the same transaction
// as the writes, so no local edit ever lands in between, and a crash leaves neither the flag nor
// half a page (the connection's set-up clears the flag at every open).
//
//   QSet<QString> touched = co_await repository.applyPulledChanges(id, page.items, page.title);

#include "app/base/app_clock.h"
#include "app/core/app_database.h"
#include "app/sync/shared_change.h"
#include "app/sync/sharing_types.h"
#include "platform/async/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// One visit to the outbox: at most kSharedBatchSize rows of one notebook.
struct SharedOutgoingBatch {
    QSet<QString> assetIds;
    QList<SharedChange> ops;
    qint64 maxSeq = 0; // 0: nothing was read
};

struct SharedAssetUpload {
    QByteArray bytes;
    QByteArray contentType;
};

inline constexpr int kSharedBatchSize = 400;

// One shared_comments row as the screens read it.
struct SharedComment {
    QString id;
    QString pageId;
    QString memberId;
    QString author;
    QString body;
    QDateTime createdAt;
    bool seen = true;

    bool operator==(const SharedComment&) const = default;
};

class SharedNotebookRepository {
public:
    SharedNotebookRepository(std::shared_ptr<AppDatabase> database, std::function<QString()> dataDirectory,
                             AppClock clock);

    QCoro::Task<std::optional<SharedLink>> findSharedLink(QString notebookId) const;
    QCoro::Task<QList<SharedLink>> listSharedLinks() const;
    QCoro::Task<> saveSharedLink(SharedLink link) const;
    // Every link, again after each change of shared_links.
    Stream<QList<SharedLink>> watchSharedLinks() const;
    // A new owner's link and one outbox upsert of everything in the notebook, in one
    // transaction: a link is never left without the upload that brings its pages to the others.
    QCoro::Task<> saveSharedLinkAndQueueFullUpload(SharedLink link) const;
    // A joined notebook's link. A live link of that notebook (its last error neither "removed"
    // nor "notFound") is kept, so that an owner who types their own invite code keeps the owner
    // token; only a gone link is replaced. The local notebook is created when it has no link
    // (a copy kept after leaving stays and is refilled). Gives the link now stored.
    QCoro::Task<SharedLink> saveJoinedLink(SharedLink link, QString title) const;
    // In one transaction: the notebook's links, outbox and known assets. Its pages, comments and
    // blocked members stay; without a link nothing more is queued for it.
    QCoro::Task<> forgetSharedNotebook(QString notebookId) const;

    // The notebook's comments of members not blocked here, oldest first; again after each change
    // of shared_comments or shared_blocked.
    Stream<QList<SharedComment>> watchSharedComments(QString notebookId) const;
    // Page id -> page number (the first page is 1), in page order.
    Stream<QHash<QString, int>> watchPageNumbers(QString notebookId) const;
    // Unseen comments of members not blocked here.
    Stream<int> unreadCommentCount(QString notebookId) const;
    // The comment (seen: it is the student's own) and its outbox upsert in one transaction;
    // gives its new id.
    QCoro::Task<QString> postSharedComment(SharedLink link, QString pageId, QString text) const;
    QCoro::Task<> deleteSharedComment(QString notebookId, QString commentId) const;
    QCoro::Task<> markCommentsSeen(QString notebookId, QStringList commentIds) const;
    // For this device only; there is no unblocking.
    QCoro::Task<> blockSharedMember(QString notebookId, QString memberId) const;

    // One UPDATE: the role and rev when given; last_sync_at = now only without an error;
    // last_error = the error (none clears it).
    QCoro::Task<> recordSyncResult(QString notebookId, std::optional<QString> error = std::nullopt,
                                   std::optional<SharedRole> role = std::nullopt,
                                   std::optional<qint64> rev = std::nullopt) const;
    // Whether a row changed.
    QCoro::Task<bool> renameOnSharedLinks(QString name) const;

    // The number of outbox rows of every notebook, again after each change of the table.
    Stream<int> watchOutboxCount() const;
    QCoro::Task<QStringList> notebooksWithPendingChanges() const;
    // entity + "/" + entity_id of the notebook's outbox rows.
    QCoro::Task<QSet<QString>> pendingOutboxKeys(QString notebookId) const;
    // The oldest rows of the notebook as ops, their payloads read from the rows as they are now;
    // a row whose entity is gone gives no op but counts for maxSeq.
    QCoro::Task<SharedOutgoingBatch> buildOutgoingBatch(QString notebookId) const;
    QCoro::Task<> removeSentOutbox(QString notebookId, qint64 maxSeq) const;
    // Every entity of the notebook as an upsert: title, pages, text boxes, strokes, images.
    QCoro::Task<> queueFullUpload(QString notebookId) const;

    // Applies what other members changed, in one transaction: pages first, then the rest in the
    // order received. A change of an entity that waits in the outbox is skipped (the local edit
    // wins until it is sent); a change that names a row of another notebook, or breaks the limits
    // of incoming rows, is skipped silently. Gives the page ids the changes named.
    QCoro::Task<QSet<QString>> applyPulledChanges(QString notebookId, QList<SharedChange> changes, QString title) const;
    // The local notebook of a joined shared notebook, outside the outbox.
    QCoro::Task<> createLocalSharedNotebook(QString id, QString title) const;

    QCoro::Task<bool> isSharedAssetKnown(QString notebookId, QString assetId) const;
    QCoro::Task<> markSharedAssetKnown(QString notebookId, QString assetId) const;
    // An assets row exists (the file is not looked at).
    QCoro::Task<bool> isAssetStored(QString assetId) const;
    // Writes "assets/<id>.<ext>" through "<name>.part", flushed to disk and renamed, then its
    // assets row; std::invalid_argument for an id that could leave the folder.
    QCoro::Task<> storeDownloadedAsset(QString assetId, QByteArray bytes, QString contentType) const;
    // The stored file with its type; none without a row, outside the assets folder or missing.
    QCoro::Task<std::optional<SharedAssetUpload>> readAssetForUpload(QString assetId) const;

    const std::shared_ptr<AppDatabase>& database() const { return database_; }

private:
    std::shared_ptr<AppDatabase> database_;
    std::function<QString()> dataDirectory_;
    AppClock clock_;
};

} // namespace brivane
