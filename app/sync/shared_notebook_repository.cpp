/*
 * Keeps the local side of shared notebooks in SQLite: links, the outbox of unsent changes, assets
 * known to the server, comments and blocked members. Outgoing, buildOutgoingBatch turns outbox
 * rows into ops with the current contents, and removeSentOutbox deletes them after the push.
 * Incoming, applyPulledChanges loads an ApplyState, judges the changes in applyChange and writes
 * the accepted ones in one transaction. Work that spans several tables runs as a task handed to
 * database_->transaction. Writing pulled data sets shared_sync_flag first, so that it is not
 * queued for sending again.
 */
#include "app/sync/shared_notebook_repository.h"

#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "app/notebook/asset_store.h"
#include "platform/sql/sql_batch_pipeline.h"
#include "platform/sql/sql_error.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

namespace brivane {

namespace {

// At most 500 ids go into one query: 1,200 ids make three, of 500, 500 and 200. SQLite limits the
// parameters of a statement, so a long list must not be bound whole.
constexpr qsizetype kIdsPerQuery = 500;
// Changes per batch: the worker writes one batch while the next is read from its JSON.
constexpr qsizetype kApplyChunk = 100;

// The flag is one row for all notebooks, so it has to be set and cleared within the same
// transaction. Committed as 1, it would go on hiding local edits of every notebook from the
// outbox.
const QString kSetApplying = QStringLiteral("UPDATE shared_sync_flag SET applying = 1 WHERE id = 1");
const QString kClearApplying = QStringLiteral("UPDATE shared_sync_flag SET applying = 0 WHERE id = 1");

// Names the table and the kind of write that go with a raw statement. It has to match the SQL
// beside it, since the text itself is not checked against it here.
TableUpdates updatesOf(const char* table, UpdateKind kind)
{
    return {TableUpdate{QLatin1String(table), kind}};
}

// 3 gives "?,?,?" and 0 gives an empty text. Two characters per id is one more than needed, so the
// text is allocated once.
QString placeholders(qsizetype count)
{
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return text;
}

// `sql` holds "%1" where the placeholders of one chunk of ids go; `leading` binds first.
QCoro::Task<QList<SqlRows>> selectByIds(SqlExecutor& executor, QString sql, QStringList ids, SqlArgs leading = {})
{
    // Holds one entry per chunk, so callers walk two levels, and the rows come in no promised
    // order. With no ids there is no query and the list stays empty.
    QList<SqlRows> results;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerQuery) {
        const QStringList chunk = ids.mid(start, kIdsPerQuery);
        // Copied for each chunk, because args is moved into the query.
        SqlArgs args = leading;
        for (const QString& id : chunk)
            args.push_back(SqlValue(id));
        auto select = executor.customSelect(sql.arg(placeholders(chunk.size())), std::move(args));
        results.append(co_await select);
    }
    co_return results;
}

SharedLink linkFromRow(const SharedLinkRow& row)
{
    SharedLink link;
    link.notebookId = row.notebookId;
    link.memberId = row.memberId;
    link.token = row.token;
    link.role = parseSharedRole(row.role);
    link.myName = row.myName;
    link.rev = row.rev;
    link.lastSyncAt = row.lastSyncAt;
    link.lastError = row.lastError;
    return link;
}

// The mirror of linkFromRow: a field added to SharedLink has to go into both, or it is lost
// between saving and loading.
SharedLinkRow rowFromLink(const SharedLink& link)
{
    SharedLinkRow row;
    row.notebookId = link.notebookId;
    row.memberId = link.memberId;
    row.token = link.token;
    row.role = sharedRoleName(link.role);
    row.myName = link.myName;
    row.rev = link.rev;
    row.lastSyncAt = link.lastSyncAt;
    row.lastError = link.lastError;
    return row;
}

// Gives texts such as "page/p1". The entity is part of the key because the rows live in separate
// tables, where the same id may occur twice. The outbox set, the payload map and the title check
// all have to build their keys here to match.
QString outboxKey(const QString& entity, const QString& id)
{
    return entity + QLatin1Char('/') + id;
}

// Several outbox rows of one entity collapse into one key, since only the fact that something
// waits matters. Any executor will do, so that applying can read the keys inside its own
// transaction.
QCoro::Task<QSet<QString>> readOutboxKeys(SqlExecutor& executor, QString notebookId)
{
    SqlArgs args{SqlValue(notebookId)};
    auto select = executor.customSelect(
        QStringLiteral("SELECT entity, entity_id FROM shared_outbox WHERE notebook_id = ?"), std::move(args));
    const SqlRows rows = co_await select;
    QSet<QString> keys;
    for (const SqlRow row : rows)
        keys.insert(outboxKey(row.value(0).toText(), row.value(1).toText()));
    co_return keys;
}

// The creation time goes out in milliseconds, while the column is read as seconds: 1700000000 in
// the row is 1700000000000 here. The page is not in the payload; it travels in the op's pageId.
SharedJson commentPayload(const QString& body, const QString& author, const QDateTime& createdAt)
{
    SharedJson payload = SharedJson::object();
    payload["body"] = body.toStdString();
    payload["author"] = author.toStdString();
    payload["createdAt"] = createdAt.toMSecsSinceEpoch();
    return payload;
}

// What the database holds about the rows a set of pulled changes names, read once up front so
// that applying is one batch of writes. Applying keeps it current: a page written or deleted
// earlier in the same pull counts for the changes after it.
struct ApplyState {
    QString notebookId;
    QHash<QString, QString> pageNotebook; // page id -> its notebook
    QHash<QString, QString> strokePage;   // existing ids -> their page
    QHash<QString, QString> textPage;
    QHash<QString, QString> imagePage;
    QHash<QString, QString> commentNotebook;
    QSet<QString> knownAssets;

    // The test for a parent: the page must exist in the pulled notebook, or have been written
    // earlier in the same pull.
    bool pageInNotebook(const QString& pageId) const
    {
        const auto found = pageNotebook.constFind(pageId);
        return found != pageNotebook.constEnd() && *found == notebookId;
    }
    // The test for a page's own id: a new id will do, one used by another notebook will not,
    // because the upsert would move that page into this notebook.
    bool pageIdUsable(const QString& pageId) const
    {
        const auto found = pageNotebook.constFind(pageId);
        return found == pageNotebook.constEnd() || *found == notebookId;
    }
    // The test for the id of a stroke, text or image: it is free, or its row lies on a page of
    // this notebook. A row whose page is missing from pageNotebook counts as foreign, which is why
    // readApplyState also loads pages that the changes do not name.
    bool childIdUsable(const QHash<QString, QString>& pages, const QString& id) const
    {
        const auto found = pages.constFind(id);
        return found == pages.constEnd() || pageInNotebook(*found);
    }
    void pageDeleted(const QString& pageId)
    {
        // From here on pageInNotebook refuses children of this page, unless a later page change
        // writes the page again.
        pageNotebook.remove(pageId);
        // The rows on it go with it (foreign-key cascade): their ids are free again.
        for (QHash<QString, QString>* children : {&strokePage, &textPage, &imagePage})
            children->removeIf([&](const auto& entry) { return entry.value() == pageId; });
    }
};

// Awaits `task`, keeping its failure in `failure` instead of throwing: queries posted together
// are each awaited before the first failure goes on, since none may outlive the transaction.
template <class T>
QCoro::Task<T> keepingFailure(QCoro::Task<T>& task, std::exception_ptr& failure)
{
    try {
        co_return co_await task;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
        // A default value stands in for the result, so the caller has to look at `failure` before
        // using it.
        co_return T();
    }
}

const QString kPagesByIdSql = QStringLiteral("SELECT id, notebook_id FROM pages WHERE id IN (%1)");

QCoro::Task<ApplyState> readApplyState(SqlExecutor& tx, QString notebookId, QList<SharedChange> changes)
{
    ApplyState state;
    state.notebookId = notebookId;
    // Sets, so that an id changed several times in one pull is asked for once.
    QSet<QString> strokeIds, textIds, imageIds, commentIds, pageIds;
    // Read through a const view: the list is shared with the caller's, and a non-const walk
    // would copy every payload.
    for (const SharedChange& change : std::as_const(changes)) {
        if (change.entity == u"page")
            pageIds.insert(change.id);
        else if (change.entity == u"stroke")
            strokeIds.insert(change.id);
        else if (change.entity == u"text")
            textIds.insert(change.id);
        else if (change.entity == u"image")
            imageIds.insert(change.id);
        else if (change.entity == u"comment")
            commentIds.insert(change.id);
        // The parent page is taken from the change and from the payload, as the two may differ and
        // applyChange checks the one in the payload.
        if (change.pageId)
            pageIds.insert(*change.pageId);
        if (change.payload) {
            if (const auto found = change.payload->find("pageId"); found != change.payload->end() && found->is_string())
                pageIds.insert(QString::fromStdString(found->get<std::string>()));
        }
    }
    // Posted together, so that the worker runs them back to back instead of waiting for this
    // thread between them. The pages that rows already here are on follow, when the changes did
    // not name them.
    QHash<QString, QString>* const childPages[] = {&state.strokePage, &state.textPage, &state.imagePage};
    // In the same order as childPages, because the loop below pairs the two by index.
    QCoro::Task<QList<SqlRows>> children[] = {
        selectByIds(tx, QStringLiteral("SELECT id, page_id FROM strokes WHERE id IN (%1)"), strokeIds.values()),
        selectByIds(tx, QStringLiteral("SELECT id, page_id FROM page_texts WHERE id IN (%1)"), textIds.values()),
        selectByIds(tx, QStringLiteral("SELECT id, page_id FROM page_images WHERE id IN (%1)"), imageIds.values()),
    };
    auto pages = selectByIds(tx, kPagesByIdSql, pageIds.values());
    auto comments = selectByIds(tx, QStringLiteral("SELECT id, notebook_id FROM shared_comments WHERE id IN (%1)"),
                                commentIds.values());
    SqlArgs args{SqlValue(notebookId)};
    auto assets =
        // Known and still stored: a page may name only an asset that has its row.
        tx.customSelect(
            QStringLiteral("SELECT s.asset_id FROM shared_assets AS s JOIN assets AS a ON a.id = s.asset_id "
                           "WHERE s.notebook_id = ?"),
            std::move(args));

    std::exception_ptr failure;
    QSet<QString> unnamedPages;
    for (int i = 0; i < 3; ++i) {
        auto taking = keepingFailure(children[i], failure);
        for (const SqlRows& rows : co_await taking) {
            for (const SqlRow row : rows) {
                const QString pageId = row.value(1).toText();
                childPages[i]->insert(row.value(0).toText(), pageId);
                // Say stroke s1 lies on p1 here and the pull moves it to p2. The change names only
                // p2, so p1 is collected for a second read; without it childIdUsable would refuse
                // s1.
                if (!pageIds.contains(pageId))
                    unnamedPages.insert(pageId);
            }
        }
    }
    auto takingPages = keepingFailure(pages, failure);
    for (const SqlRows& rows : co_await takingPages)
        for (const SqlRow row : rows)
            state.pageNotebook.insert(row.value(0).toText(), row.value(1).toText());
    auto takingComments = keepingFailure(comments, failure);
    for (const SqlRows& rows : co_await takingComments)
        for (const SqlRow row : rows)
            state.commentNotebook.insert(row.value(0).toText(), row.value(1).toText());
    auto takingAssets = keepingFailure(assets, failure);
    for (const SqlRow row : co_await takingAssets)
        state.knownAssets.insert(row.value(0).toText());
    // By now each query posted above has been awaited, so throwing leaves none behind. The second
    // read starts only when all of them went well.
    if (failure)
        std::rethrow_exception(failure);

    auto more = selectByIds(tx, kPagesByIdSql, unnamedPages.values());
    for (const SqlRows& rows : co_await more)
        for (const SqlRow row : rows)
            state.pageNotebook.insert(row.value(0).toText(), row.value(1).toText());
    co_return state;
}

// The caller has to make sure that there is a payload: applyChange turns away a change without one
// unless it is a deletion, and deletions return before a payload is read.
template <class Row>
std::optional<Row> readPayload(const SharedChange& change, Row (*reader)(const RowJson&))
{
    try {
        return reader(*change.payload);
    } catch (const std::exception&) {
        return std::nullopt; // a payload that does not read as the row is skipped
    }
}

// Goes after a condition on the row's id and binds the notebook id second. The deletion then hits
// only a row on a page of that notebook.
const QString kChildInNotebook = QStringLiteral(" AND page_id IN (SELECT id FROM pages WHERE notebook_id = ?)");

// The per-entity rules of incoming changes, added to one batch.
void applyChange(SqlBatch& batch, ApplyState& state, const SharedChange& change)
{
    const QString& n = state.notebookId;
    if (!isValidSharedId(QStringView(change.id)) || (change.pageId && !isValidSharedId(QStringView(*change.pageId))))
        return;
    if (!change.deleted && !change.payload)
        return;

    if (change.entity == u"page") {
        if (change.deleted) {
            if (!state.pageInNotebook(change.id))
                return;
            batch.deleteWhere(PageRow::table(), QStringLiteral("id = ? AND notebook_id = ?"),
                              {SqlValue(change.id), SqlValue(n)});
            // The state follows the batch, not the database: the delete is only queued so far, yet
            // the next changes must be judged as if it had run.
            state.pageDeleted(change.id);
            return;
        }
        std::optional<PageRow> row = readPayload(change, &pageRowFromJson);
        if (!row || !pageChangeAcceptable(change, *row) || !state.pageIdUsable(change.id))
            return;
        // The notebook id inside the payload is not used; the page lands in the notebook being
        // pulled.
        row->notebookId = n;
        // An unknown background costs the page only that reference, while an image with an unknown
        // asset is refused whole further down.
        if (row->backgroundAssetId && !state.knownAssets.contains(*row->backgroundAssetId))
            row->backgroundAssetId = std::nullopt;
        // Through the companion, which names every column: the row leaves out an empty background,
        // and the upsert would keep the one another member removed.
        batchInsert(batch, PagesCompanion::fromRow(*row), InsertMode::upsert);
        // From now on, children that name this page pass pageInNotebook. A new page p9 and a
        // stroke on it can thus come in one pull, as pages are applied first.
        state.pageNotebook.insert(change.id, n);
        return;
    }

    if (change.entity == u"stroke" || change.entity == u"text" || change.entity == u"image") {
        const bool stroke = change.entity == u"stroke";
        const bool text = change.entity == u"text";
        QHash<QString, QString>& pages = stroke ? state.strokePage : text ? state.textPage : state.imagePage;
        const TableDef& table = stroke ? StrokeRow::table() : text ? PageTextRow::table() : PageImageRow::table();
        // Comes before both the deletion and the write, so a row on another notebook's page is
        // neither removed nor taken over by the upsert.
        if (!state.childIdUsable(pages, change.id))
            return;
        if (change.deleted) {
            batch.deleteWhere(table, QStringLiteral("id = ?") + kChildInNotebook, {SqlValue(change.id), SqlValue(n)});
            pages.remove(change.id);
            return;
        }
        QString pageId;
        if (stroke) {
            std::optional<StrokeRow> row = readPayload(change, &strokeRowFromJson);
            // The page is checked in the row as read from the payload, because that value is what
            // the insert writes into page_id.
            if (!row || !strokeChangeAcceptable(change, *row) || !state.pageInNotebook(row->pageId))
                return;
            pageId = row->pageId;
            batchInsert(batch, *row, InsertMode::upsert);
        } else if (text) {
            std::optional<PageTextRow> row = readPayload(change, &pageTextRowFromJson);
            if (!row || !textChangeAcceptable(change, *row) || !state.pageInNotebook(row->pageId))
                return;
            pageId = row->pageId;
            batchInsert(batch, pageTextRowToCompanion(*row), InsertMode::upsert);
        } else {
            std::optional<PageImageRow> row = readPayload(change, &pageImageRowFromJson);
            if (!row || !imageChangeAcceptable(change, *row) || !state.pageInNotebook(row->pageId) ||
                !state.knownAssets.contains(row->assetId))
                return;
            pageId = row->pageId;
            batchInsert(batch, pageImageRowToCompanion(*row), InsertMode::upsert);
        }
        // Replaces the old page when the row moved to another one, so that later changes to the
        // same id in this pull are judged by where it lies now.
        pages.insert(change.id, pageId);
        return;
    }

    if (change.entity == u"comment") {
        const auto owner = state.commentNotebook.constFind(change.id);
        // A comment id that another notebook already uses is left alone, by a deletion as by a
        // write; ON CONFLICT(id) would otherwise move that comment into this notebook.
        const bool elsewhere = owner != state.commentNotebook.constEnd() && *owner != n;
        if (change.deleted) {
            if (elsewhere)
                return;
            batch.customStatement(QStringLiteral("DELETE FROM shared_comments WHERE id = ? AND notebook_id = ?"),
                                  {SqlValue(change.id), SqlValue(n)},
                                  updatesOf("shared_comments", UpdateKind::delete_));
            state.commentNotebook.remove(change.id);
            return;
        }
        if (elsewhere)
            return;
        const SharedJson& payload = *change.payload;
        // A missing or non-text author or body becomes an empty text and does not make the comment
        // unacceptable.
        const auto textOf = [&](const char* key) {
            const auto found = payload.find(key);
            return found != payload.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                                : QString();
        };
        const QDateTime createdAt = QDateTime::fromMSecsSinceEpoch(sharedCommentCreatedAtMs(payload));
        // An update keeps whether the student has seen the comment.
        batch.customStatement(
            QStringLiteral("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, "
                           "created_at, seen) VALUES (?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT(id) DO UPDATE SET "
                           "notebook_id = excluded.notebook_id, page_id = excluded.page_id, member_id = "
                           "excluded.member_id, author = excluded.author, body = excluded.body, created_at = "
                           "excluded.created_at"),
            {SqlValue(change.id), SqlValue(n), SqlValue(change.pageId.value_or(QString())),
             SqlValue(change.memberId.value_or(QString())), SqlValue(textOf("author")), SqlValue(textOf("body")),
             SqlValue(createdAt)},
            {TableUpdate{QStringLiteral("shared_comments"), std::nullopt}});
        state.commentNotebook.insert(change.id, n);
        return;
    }

    // A deletion of the notebook itself and entity names not handled above pass through without
    // effect. The title goes to the notebook being pulled, whatever id the change carries, and an
    // empty title is ignored.
    if (change.entity == u"notebook" && !change.deleted) {
        const auto title = change.payload->find("title");
        if (title == change.payload->end() || !title->is_string() || title->get<std::string>().empty())
            return;
        batch.customStatement(QStringLiteral("UPDATE notebooks SET title = ? WHERE id = ?"),
                              {SqlValue(QString::fromStdString(title->get<std::string>())), SqlValue(n)},
                              updatesOf("notebooks", UpdateKind::update));
    }
}

QCoro::Task<QSet<QString>> applyInTransaction(SqlTransaction& tx, QString notebookId, QList<SharedChange> changes,
                                              QString title)
{
    // The flag and every read posted together: the worker runs them back to back.
    auto setFlag = tx.customStatement(kSetApplying, {}, updatesOf("shared_sync_flag", UpdateKind::update));
    auto readKeys = readOutboxKeys(tx, notebookId);
    auto readState = readApplyState(tx, notebookId, changes);
    std::exception_ptr failure;
    auto flagging = keepingFailure(setFlag, failure);
    co_await flagging;
    auto takingKeys = keepingFailure(readKeys, failure);
    const QSet<QString> keys = co_await takingKeys;
    auto takingState = keepingFailure(readState, failure);
    ApplyState state = co_await takingState;

    QSet<QString> touched;
    // After a failed read the state is incomplete, so nothing is written; the flag is still
    // cleared below.
    if (!failure) {
        try {
            // Pages first, by index: the payloads are large and are never copied.
            QList<qsizetype> ordered;
            // `ordered` holds indexes: changes for a stroke, a page and a text give 1, 0, 2.
            // Within the pages and within the rest the incoming order is kept, so the later of two
            // changes to one entity wins.
            ordered.reserve(changes.size());
            for (qsizetype i = 0; i < changes.size(); ++i)
                if (changes.at(i).entity == u"page")
                    ordered.append(i);
            for (qsizetype i = 0; i < changes.size(); ++i)
                if (changes.at(i).entity != u"page")
                    ordered.append(i);

            // The writes in batches the worker runs while the next is built, standing or falling
            // together.
            auto run = pipelinedBatches(tx, QStringLiteral("shared_page"), ordered.size(), kApplyChunk,
                                        [&](SqlBatch& batch, qsizetype begin, qsizetype end) {
                                            // 250 changes are built as 0 to 100, 100 to 200 and
                                            // 200 to 250, the end excluded. `state` carries over
                                            // from one batch to the next, so they have to be built
                                            // in order.
                                            for (qsizetype at = begin; at < end; ++at) {
                                                const SharedChange& change = changes.at(ordered.at(at));
                                                if (keys.contains(outboxKey(change.entity, change.id)))
                                                    continue; // the local, unsent change of that entity stays
                                                // A page counts as touched even when applyChange
                                                // then skips the change. A change that gives way to
                                                // a local one does not add its page.
                                                if (change.pageId)
                                                    touched.insert(*change.pageId);
                                                try {
                                                    applyChange(batch, state, change);
                                                } catch (const SqlException& error) {
                                                    // A row the table's own check refuses is skipped like any
                                                    // unacceptable one, before anything of it reached the batch.
                                                    if (error.kind() != SqlFailure::invalidData)
                                                        throw;
                                                }
                                            }
                                        });
            co_await run;
            // The title is written after the batches and so wins over a notebook change in the
            // same pull. A local rename still unsent keeps the local title. IS NOT also handles a
            // NULL title and leaves an equal one unwritten.
            if (!title.isEmpty() && !keys.contains(outboxKey(QStringLiteral("notebook"), notebookId))) {
                auto naming =
                    tx.customStatement(QStringLiteral("UPDATE notebooks SET title = ? WHERE id = ? AND title IS NOT ?"),
                                       {SqlValue(title), SqlValue(notebookId), SqlValue(title)},
                                       updatesOf("notebooks", UpdateKind::update));
                co_await naming;
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Cleared on failure too: the rollback undoes it anyway, but a caller that catches the error
    // inside a wider transaction must not be left applying.
    auto clearFlag = tx.customStatement(kClearApplying, {}, updatesOf("shared_sync_flag", UpdateKind::update));
    co_await clearFlag;
    if (failure)
        std::rethrow_exception(failure);
    co_return touched;
}

// Queues the notebook, then pages, texts, strokes and images, and buildOutgoingBatch sends in that
// order by seq. Pages have to come before what lies on them, because applyChange on the receiving
// side refuses a child whose page it does not have. Only ids are stored; the contents are read
// when a batch is built.
QCoro::Task<> queueFullUploadIn(SqlTransaction& tx, QString n)
{
    // ?1 stands in a statement several times but is bound once.
    const QString pagesOfN = QStringLiteral("(SELECT id FROM pages WHERE notebook_id = ?1)");
    const QString insert = QStringLiteral("INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) ");
    const QString statements[] = {
        insert + QStringLiteral("VALUES (?1, 'notebook', ?1, NULL, 'upsert')"),
        insert +
            QStringLiteral("SELECT ?1, 'page', id, id, 'upsert' FROM pages WHERE notebook_id = ?1 ORDER BY page_index"),
        insert + QStringLiteral("SELECT ?1, 'text', id, page_id, 'upsert' FROM page_texts WHERE page_id IN ") +
            pagesOfN,
        insert + QStringLiteral("SELECT ?1, 'stroke', id, page_id, 'upsert' FROM strokes WHERE page_id IN ") +
            pagesOfN + QStringLiteral(" ORDER BY z_index"),
        insert + QStringLiteral("SELECT ?1, 'image', id, page_id, 'upsert' FROM page_images WHERE page_id IN ") +
            pagesOfN,
    };
    for (const QString& sql : statements) {
        SqlArgs args{SqlValue(n)};
        auto run = tx.customStatement(sql, std::move(args), updatesOf("shared_outbox", UpdateKind::insert));
        co_await run;
    }
}

// Set and cleared in the transaction of the insert: a local edit made meanwhile waits for it and
// so never lands while the flag hides it from the outbox.
QCoro::Task<> insertNotebookApplying(SqlTransaction& tx, NotebookRow row)
{
    auto setFlag = tx.customStatement(kSetApplying, {}, updatesOf("shared_sync_flag", UpdateKind::update));
    co_await setFlag;
    std::exception_ptr failure;
    try {
        auto insert = insertRow(tx, row);
        co_await insert;
    } catch (...) {
        // Held back until the flag is cleared, for the same reason as in applyInTransaction.
        failure = std::current_exception();
    }
    auto clearFlag = tx.customStatement(kClearApplying, {}, updatesOf("shared_sync_flag", UpdateKind::update));
    co_await clearFlag;
    if (failure)
        std::rethrow_exception(failure);
}

// Types not listed, JPEG among them, become "jpg". typeForPath reads the type back from this
// ending, so a type added here has to be added there too.
QString extensionForType(const QString& contentType)
{
    if (contentType == u"application/pdf")
        return QStringLiteral("pdf");
    if (contentType == u"image/png")
        return QStringLiteral("png");
    if (contentType == u"image/webp")
        return QStringLiteral("webp");
    if (contentType == u"image/heic")
        return QStringLiteral("heic");
    return QStringLiteral("jpg");
}

// The upload's type comes from the file name alone, in any letter case: "assets/a1.PNG" gives
// "image/png". Any other ending counts as JPEG.
QByteArray typeForPath(const QString& relativePath)
{
    const QString lower = relativePath.toLower();
    if (lower.endsWith(u".pdf"))
        return "application/pdf";
    if (lower.endsWith(u".png"))
        return "image/png";
    if (lower.endsWith(u".webp"))
        return "image/webp";
    if (lower.endsWith(u".heic"))
        return "image/heic";
    return "image/jpeg";
}

// Blocking: the bytes reach the final name only whole and on disk, so a kill leaves at most a
// stray ".part" beside it, never a torn file under an assets row.
void writeFileDurably(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error("cannot create the assets folder");
    // Beside the target, so that the rename stays within one file system and swaps the name in one
    // step.
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + part.toStdString());
    // The order matters: flush hands QFile's buffer to the system, and only then can fsync bring
    // all of it to disk. A short write, as on a full disk, fails the first test and skips the
    // rest.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    // std::rename replaces an existing file on POSIX systems, where QFile::rename would refuse, so
    // a repeated download can overwrite the earlier file.
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// The link and the queue belong in one transaction: a link saved without its queued rows would
// leave the next cycle nothing to send of what the notebook already holds.
QCoro::Task<> saveLinkAndQueueIn(SqlTransaction& tx, SharedLink link)
{
    auto write = insertRow(tx, rowFromLink(link), InsertMode::upsert);
    co_await write;
    auto queue = queueFullUploadIn(tx, link.notebookId);
    co_await queue;
}

// These texts have to match what a sync writes to last_error. A link with another error, or with
// none, still counts as live, and saveJoinedLinkIn keeps it.
bool linkIsGone(const SharedLink& link)
{
    return link.lastError && (*link.lastError == u"removed" || *link.lastError == u"notFound");
}

// The query of findSharedLink on a given executor, so that a transaction can decide by what it
// sees itself and write in the same step.
QCoro::Task<std::optional<SharedLink>> findLinkIn(SqlExecutor& executor, QString notebookId)
{
    SqlArgs args{SqlValue(notebookId)};
    auto select =
        executor.customSelect(QStringLiteral("SELECT * FROM shared_links WHERE notebook_id = ?"), std::move(args));
    const SqlRows rows = co_await select;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return linkFromRow(SharedLinkRow::read(rows[0]));
}

QCoro::Task<SharedLink> saveJoinedLinkIn(SqlTransaction& tx, SharedLink link, NotebookRow notebook)
{
    auto finding = findLinkIn(tx, link.notebookId);
    const std::optional<SharedLink> existing = co_await finding;
    // A live link wins over the new one: its token and rev are kept. Callers therefore have to go
    // on with the link that is returned, not with the one they passed in.
    if (existing && !linkIsGone(*existing))
        co_return *existing;
    if (!existing) {
        SqlArgs args{SqlValue(notebook.id)};
        auto select = tx.customSelect(QStringLiteral("SELECT 1 FROM notebooks WHERE id = ?"), std::move(args));
        // A notebook that is already here keeps its row and title; a missing one is inserted under
        // the flag.
        if ((co_await select).isEmpty()) {
            auto insert = insertNotebookApplying(tx, notebook);
            co_await insert;
        }
    }
    auto write = insertRow(tx, rowFromLink(link), InsertMode::upsert);
    co_await write;
    co_return link;
}

QCoro::Task<> forgetIn(SqlTransaction& tx, QString notebookId)
{
    // Cuts the tie to the server: changes not yet sent are dropped, while the notebook, its pages
    // and its comments stay.
    const std::pair<const char*, const char*> tables[] = {
        {"shared_links", "DELETE FROM shared_links WHERE notebook_id = ?"},
        {"shared_outbox", "DELETE FROM shared_outbox WHERE notebook_id = ?"},
        {"shared_assets", "DELETE FROM shared_assets WHERE notebook_id = ?"}};
    for (const auto& [table, sql] : tables) {
        SqlArgs args{SqlValue(notebookId)};
        auto run = tx.customStatement(QLatin1String(sql), std::move(args), updatesOf(table, UpdateKind::delete_));
        co_await run;
    }
}

// The comment is stored as seen, so a member's own words do not raise the unread count. Its outbox
// row is written in the same transaction; without that, a kill in between would leave a comment
// that is not queued for sending.
QCoro::Task<> postCommentIn(SqlTransaction& tx, SharedCommentRow row)
{
    SqlArgs args{SqlValue(row.id),     SqlValue(row.notebookId), SqlValue(row.pageId),   SqlValue(row.memberId),
                 SqlValue(row.author), SqlValue(row.body),       SqlValue(row.createdAt)};
    auto insert = tx.customStatement(
        QStringLiteral("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at, "
                       "seen) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
        std::move(args), updatesOf("shared_comments", UpdateKind::insert));
    co_await insert;
    SqlArgs outbox{SqlValue(row.notebookId), SqlValue(row.id), SqlValue(row.pageId)};
    auto queue = tx.customStatement(QStringLiteral("INSERT INTO shared_outbox (notebook_id, entity, entity_id, "
                                                   "page_id, op) VALUES (?, 'comment', ?, ?, 'upsert')"),
                                    std::move(outbox), updatesOf("shared_outbox", UpdateKind::insert));
    co_await queue;
}

QCoro::Task<> deleteCommentIn(SqlTransaction& tx, QString notebookId, QString commentId)
{
    SqlArgs args{SqlValue(commentId), SqlValue(notebookId)};
    auto remove = tx.customStatement(QStringLiteral("DELETE FROM shared_comments WHERE id = ? AND notebook_id = ?"),
                                     std::move(args), updatesOf("shared_comments", UpdateKind::delete_));
    co_await remove;
    // Queued even when no row was deleted above. If the comment's own upsert is still waiting,
    // buildOutgoingBatch finds no row for it and skips it, so that only this deletion goes out.
    SqlArgs outbox{SqlValue(notebookId), SqlValue(commentId)};
    auto queue = tx.customStatement(QStringLiteral("INSERT INTO shared_outbox (notebook_id, entity, entity_id, "
                                                   "page_id, op) VALUES (?, 'comment', ?, NULL, 'delete')"),
                                    std::move(outbox), updatesOf("shared_outbox", UpdateKind::insert));
    co_await queue;
}

// The query this is added to has to bind the notebook id as ?1. Comments of blocked members stay
// in the table and are only filtered out. The streams that use it also list shared_blocked, so
// that a new block reaches them.
const QString kUnblockedComments =
    QStringLiteral(" AND member_id NOT IN (SELECT member_id FROM shared_blocked WHERE notebook_id = ?1)");

// One string per distinct text, for columns whose values repeat from row to row: thousands of
// comments name a few pages and members, so they share those strings instead of each holding
// copies of its own.
class RepeatedTexts {
public:
    explicit RepeatedTexts(const SqlRawRows& rows)
        : rows_(rows)
    {
    }
    QString at(int row, int column)
    {
        if (rows_.type(row, column) != SqlValue::Type::text)
            return rows_.toText(row, column);
        const QByteArrayView bytes = rows_.bytes(row, column);
        // The lookup goes by raw bytes, so a repeated text is not decoded again. For 3,000
        // comments by 4 members on 20 pages, 20 page ids, 4 member ids and 4 names are decoded;
        // the copies share that data through QString's implicit sharing.
        auto it = texts_.constFind(bytes);
        if (it == texts_.cend())
            it = texts_.insert(bytes, QString::fromUtf8(bytes));
        return *it;
    }

private:
    const SqlRawRows& rows_; // the keys point into its bytes
    QHash<QByteArrayView, QString> texts_;
};

} // namespace

// The data directory and the clock are functions asked at each use, so a new answer counts from
// the next call on.
SharedNotebookRepository::SharedNotebookRepository(std::shared_ptr<AppDatabase> database,
                                                   std::function<QString()> dataDirectory, AppClock clock)
    : database_(std::move(database))
    , dataDirectory_(std::move(dataDirectory))
    , clock_(std::move(clock))
{
}

QCoro::Task<std::optional<SharedLink>> SharedNotebookRepository::findSharedLink(QString notebookId) const
{
    SqlArgs args{SqlValue(notebookId)};
    auto select =
        database_->customSelect(QStringLiteral("SELECT * FROM shared_links WHERE notebook_id = ?"), std::move(args));
    const SqlRows rows = co_await select;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return linkFromRow(SharedLinkRow::read(rows[0]));
}

QCoro::Task<QList<SharedLink>> SharedNotebookRepository::listSharedLinks() const
{
    auto select = database_->customSelect(QStringLiteral("SELECT * FROM shared_links ORDER BY rowid"));
    const SqlRows rows = co_await select;
    QList<SharedLink> links;
    for (const SharedLinkRow& row : readRows<SharedLinkRow>(rows))
        links.append(linkFromRow(row));
    co_return links;
}

QCoro::Task<> SharedNotebookRepository::saveSharedLink(SharedLink link) const
{
    SharedLinkRow row = rowFromLink(link);
    auto write = insertRow(*database_, std::move(row), InsertMode::upsert);
    co_await write;
}

// A null `error` means success: last_sync_at is set and last_error cleared. With an error,
// last_sync_at keeps the time of the last good sync. A null role or rev leaves its column as it
// is. With only rev 43 given, the statement sets "rev = ?, last_sync_at = ?, last_error = ?".
QCoro::Task<> SharedNotebookRepository::recordSyncResult(QString notebookId, std::optional<QString> error,
                                                         std::optional<SharedRole> role,
                                                         std::optional<qint64> rev) const
{
    // The two lists have to grow in step, since the question marks bind by position; the notebook
    // id goes last, for the WHERE. last_error is set in either case, so the SET part is not empty.
    QStringList sets;
    SqlArgs args;
    if (role) {
        sets << QStringLiteral("role = ?");
        args.push_back(SqlValue(sharedRoleName(*role)));
    }
    if (rev) {
        sets << QStringLiteral("rev = ?");
        args.push_back(SqlValue(*rev));
    }
    if (!error) {
        sets << QStringLiteral("last_sync_at = ?");
        args.push_back(SqlValue(clock_()));
    }
    sets << QStringLiteral("last_error = ?");
    args.push_back(SqlValue(error));
    args.push_back(SqlValue(notebookId));
    auto update =
        database_->customStatement(QStringLiteral("UPDATE shared_links SET ") + sets.join(QStringLiteral(", ")) +
                                       QStringLiteral(" WHERE notebook_id = ?"),
                                   std::move(args), updatesOf("shared_links", UpdateKind::update));
    co_await update;
}

// True when at least one link had another name. IS NOT skips links that already have it and also
// catches NULL. The change is local; the puller's syncMyNameOnServer tells the server on a later
// pull.
QCoro::Task<bool> SharedNotebookRepository::renameOnSharedLinks(QString name) const
{
    SqlArgs args{SqlValue(name), SqlValue(name)};
    auto update =
        database_->customStatement(QStringLiteral("UPDATE shared_links SET my_name = ? WHERE my_name IS NOT ?"),
                                   std::move(args), updatesOf("shared_links", UpdateKind::update));
    const SqlExecResult result = co_await update;
    co_return result.changes > 0;
}

// Counts the waiting rows of all notebooks together.
Stream<int> SharedNotebookRepository::watchOutboxCount() const
{
    return database_->watch<int>(
        QStringLiteral("SELECT count(*) FROM shared_outbox"), {}, {QStringLiteral("shared_outbox")},
        [](const SqlRows& rows) { return rows.isEmpty() ? 0 : int(rows.at(0, 0).toInteger()); });
}

// The notebook with the oldest waiting change comes first: seq 5 for B, 6 for A and 7 for B give
// B, A.
QCoro::Task<QStringList> SharedNotebookRepository::notebooksWithPendingChanges() const
{
    auto select = database_->customSelect(
        QStringLiteral("SELECT notebook_id FROM shared_outbox GROUP BY notebook_id ORDER BY min(seq)"));
    const SqlRows rows = co_await select;
    QStringList ids;
    for (const SqlRow row : rows)
        ids.append(row.value(0).toText());
    co_return ids;
}

QCoro::Task<QSet<QString>> SharedNotebookRepository::pendingOutboxKeys(QString notebookId) const
{
    auto reading = readOutboxKeys(*database_, notebookId);
    co_return co_await reading;
}

// An outbox row names an entity but not its content. The rows of one batch are read in seq order,
// the current contents are loaded table by table, and a second walk builds the ops in the same
// order. A stroke queued at seq 7 and again at 9 carries its present state in both ops.
QCoro::Task<SharedOutgoingBatch> SharedNotebookRepository::buildOutgoingBatch(QString notebookId) const
{
    SqlArgs args{SqlValue(notebookId), SqlValue(kSharedBatchSize)};
    auto select = database_->customSelect(
        QStringLiteral("SELECT * FROM shared_outbox WHERE notebook_id = ? ORDER BY seq LIMIT ?"), std::move(args));
    const std::vector<SharedOutboxRow> entries = readRows<SharedOutboxRow>(co_await select);

    // The current rows, each table read once for the whole batch.
    QHash<QString, QStringList> idsByEntity;
    for (const SharedOutboxRow& entry : entries)
        if (entry.op != u"delete")
            idsByEntity[entry.entity].append(entry.entityId);
    QHash<QString, SharedJson> payloads; // entity/id -> payload
    const std::pair<const char*, const char*> tables[] = {
        {"page", "pages"}, {"stroke", "strokes"}, {"text", "page_texts"}, {"image", "page_images"}};
    for (const auto& [entity, table] : tables) {
        const QStringList ids = idsByEntity.value(QLatin1String(entity));
        if (ids.isEmpty())
            continue;
        const QString sql =
            QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" WHERE id IN (%1)");
        auto rowsTask = selectByIds(*database_, sql, ids);
        for (const SqlRows& rows : co_await rowsTask) {
            for (const SqlRow row : rows) {
                SharedJson json;
                const QString e = QLatin1String(entity);
                if (e == u"page")
                    json = PageRow::read(row).toJson(rowJsonSerializer());
                else if (e == u"stroke")
                    json = StrokeRow::read(row).toJson(rowJsonSerializer());
                else if (e == u"text")
                    json = PageTextRow::read(row).toJson(rowJsonSerializer());
                else
                    json = PageImageRow::read(row).toJson(rowJsonSerializer());
                payloads.insert(outboxKey(e, row.value(u"id").toText()), std::move(json));
            }
        }
    }
    if (const QStringList ids = idsByEntity.value(QStringLiteral("comment")); !ids.isEmpty()) {
        auto rowsTask = selectByIds(*database_, QStringLiteral("SELECT * FROM shared_comments WHERE id IN (%1)"), ids);
        for (const SqlRows& rows : co_await rowsTask) {
            for (const SharedCommentRow& comment : readRows<SharedCommentRow>(rows))
                payloads.insert(outboxKey(QStringLiteral("comment"), comment.id),
                                commentPayload(comment.body, comment.author, comment.createdAt));
        }
    }
    if (const QStringList ids = idsByEntity.value(QStringLiteral("notebook")); !ids.isEmpty()) {
        auto rowsTask =
            selectByIds(*database_, QStringLiteral("SELECT id, title FROM notebooks WHERE id IN (%1)"), ids);
        for (const SqlRows& rows : co_await rowsTask) {
            for (const SqlRow row : rows) {
                SharedJson payload = SharedJson::object();
                payload["title"] = row.value(1).toText().toStdString();
                payloads.insert(outboxKey(QStringLiteral("notebook"), row.value(0).toText()), std::move(payload));
            }
        }
    }

    SharedOutgoingBatch batch;
    for (const SharedOutboxRow& entry : entries) {
        // Moves on before the entry can be skipped. pushOutbox removes rows up to maxSeq even when
        // a batch has no ops; if skipped entries did not count, it would read the same rows again
        // and again.
        batch.maxSeq = entry.seq;
        SharedChange op{entry.entity, entry.entityId, entry.pageId};
        if (entry.op == u"delete") {
            op.deleted = true;
            batch.ops.append(std::move(op));
            continue;
        }
        const auto payload = payloads.constFind(outboxKey(entry.entity, entry.entityId));
        if (payload == payloads.constEnd())
            continue; // gone since: its deletion follows in the outbox
        // The same two keys that pullIntoNotebook reads on the receiving side; another entity with
        // a file would need both places changed.
        const char* assetKey = entry.entity == u"page" ? "backgroundAssetId"
            : entry.entity == u"image"                 ? "assetId"
                                                       : nullptr;
        if (assetKey) {
            if (const auto asset = payload->find(assetKey); asset != payload->end() && asset->is_string())
                batch.assetIds.insert(QString::fromStdString(asset->get<std::string>()));
        }
        op.payload = *payload;
        batch.ops.append(std::move(op));
    }
    co_return batch;
}

// Rows above maxSeq, such as those queued while the push was running, stay for the next batch.
QCoro::Task<> SharedNotebookRepository::removeSentOutbox(QString notebookId, qint64 maxSeq) const
{
    SqlArgs args{SqlValue(notebookId), SqlValue(maxSeq)};
    auto remove =
        database_->customStatement(QStringLiteral("DELETE FROM shared_outbox WHERE notebook_id = ? AND seq <= ?"),
                                   std::move(args), updatesOf("shared_outbox", UpdateKind::delete_));
    co_await remove;
}

QCoro::Task<> SharedNotebookRepository::queueFullUpload(QString notebookId) const
{
    auto body = [notebookId](SqlTransaction& tx) -> QCoro::Task<> { return queueFullUploadIn(tx, notebookId); };
    auto running = database_->transaction(std::move(body));
    co_await running;
}

// One transaction for the whole set: a failure undoes all of it, and the puller, which records the
// new rev only afterwards, asks for the same changes again. Returns the ids of the pages touched.
QCoro::Task<QSet<QString>> SharedNotebookRepository::applyPulledChanges(QString notebookId, QList<SharedChange> changes,
                                                                        QString title) const
{
    // Not a coroutine lambda: the frame of applyInTransaction owns copies of what it needs.
    auto body = [notebookId, changes, title](SqlTransaction& tx) -> QCoro::Task<QSet<QString>> {
        return applyInTransaction(tx, notebookId, changes, title);
    };
    auto running = database_->transaction(std::move(body));
    co_return co_await running;
}

// Inserted under the flag, so the new notebook is not queued as a local change. Both times come
// from one clock reading.
QCoro::Task<> SharedNotebookRepository::createLocalSharedNotebook(QString id, QString title) const
{
    NotebookRow row;
    row.id = id;
    row.title = title;
    row.createdAt = clock_();
    row.updatedAt = row.createdAt;
    auto body = [row](SqlTransaction& tx) -> QCoro::Task<> { return insertNotebookApplying(tx, row); };
    auto running = database_->transaction(std::move(body));
    co_await running;
}

// This is about the server and one notebook, while isAssetStored is about this device. Applying a
// change that names an asset needs both.
QCoro::Task<bool> SharedNotebookRepository::isSharedAssetKnown(QString notebookId, QString assetId) const
{
    SqlArgs args{SqlValue(notebookId), SqlValue(assetId)};
    auto select = database_->customSelect(
        QStringLiteral("SELECT 1 FROM shared_assets WHERE notebook_id = ? AND asset_id = ?"), std::move(args));
    co_return !(co_await select).isEmpty();
}

QCoro::Task<> SharedNotebookRepository::markSharedAssetKnown(QString notebookId, QString assetId) const
{
    SqlArgs args{SqlValue(notebookId), SqlValue(assetId)};
    // Marking an asset twice is no error and changes nothing.
    auto insert = database_->customStatement(
        QStringLiteral("INSERT INTO shared_assets (notebook_id, asset_id) VALUES (?, ?) ON CONFLICT DO NOTHING"),
        std::move(args), updatesOf("shared_assets", UpdateKind::insert));
    co_await insert;
}

QCoro::Task<bool> SharedNotebookRepository::isAssetStored(QString assetId) const
{
    SqlArgs args{SqlValue(assetId)};
    auto select = database_->customSelect(QStringLiteral("SELECT 1 FROM assets WHERE id = ?"), std::move(args));
    co_return !(co_await select).isEmpty();
}

QCoro::Task<> SharedNotebookRepository::storeDownloadedAsset(QString assetId, QByteArray bytes,
                                                             QString contentType) const
{
    // The id becomes part of a file name, so it is checked before the path is built. "a1" with
    // "image/png" gives "assets/a1.png".
    if (!isValidSharedId(QStringView(assetId)))
        throw std::invalid_argument("assetId");
    const QString relativePath = QStringLiteral("assets/") + assetId + QLatin1Char('.') + extensionForType(contentType);
    const QString path = QDir(dataDirectory_()).filePath(relativePath);
    // Writing and fsync block, so they run on a pool thread, and the lambda owns copies of the
    // path and the bytes.
    auto writing = QtConcurrent::run([path, bytes] { writeFileDurably(path, bytes); });
    co_await writing;

    // The row comes after the file is whole. If the write throws, this point is not reached and no
    // row is made for a missing file.
    AssetRow row;
    row.id = assetId;
    row.kind = contentType == u"application/pdf" ? QStringLiteral("pdf") : QStringLiteral("image");
    row.relativePath = relativePath;
    row.byteSize = bytes.size();
    row.createdAt = clock_();
    auto insert = insertRow(*database_, std::move(row), InsertMode::upsert);
    co_await insert;
}

// Nullopt covers a missing row, a path that does not resolve and a file that cannot be opened.
// pushOutbox treats the three alike and sends the ops without the file. An empty file is none of
// them: it gives an upload with empty bytes.
QCoro::Task<std::optional<SharedAssetUpload>> SharedNotebookRepository::readAssetForUpload(QString assetId) const
{
    SqlArgs args{SqlValue(assetId)};
    auto select =
        database_->customSelect(QStringLiteral("SELECT relative_path FROM assets WHERE id = ?"), std::move(args));
    const SqlRows rows = co_await select;
    if (rows.isEmpty())
        co_return std::nullopt;
    const QString relativePath = rows.at(0, 0).toText();
    const std::optional<QString> path = resolveAssetFile(dataDirectory_(), relativePath);
    if (!path)
        co_return std::nullopt;
    const QString file = *path;
    auto reading = QtConcurrent::run([file]() -> std::optional<QByteArray> {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        return in.readAll();
    });
    std::optional<QByteArray> bytes = co_await reading;
    if (!bytes)
        co_return std::nullopt;
    co_return SharedAssetUpload{std::move(*bytes), typeForPath(relativePath)};
}

Stream<QList<SharedLink>> SharedNotebookRepository::watchSharedLinks() const
{
    return database_->watch<QList<SharedLink>>(QStringLiteral("SELECT * FROM shared_links ORDER BY rowid"), {},
                                               {QStringLiteral("shared_links")}, [](const SqlRows& rows) {
                                                   QList<SharedLink> links;
                                                   for (const SharedLinkRow& row : readRows<SharedLinkRow>(rows))
                                                       links.append(linkFromRow(row));
                                                   return links;
                                               });
}

QCoro::Task<> SharedNotebookRepository::saveSharedLinkAndQueueFullUpload(SharedLink link) const
{
    auto body = [link](SqlTransaction& tx) -> QCoro::Task<> { return saveLinkAndQueueIn(tx, link); };
    auto running = database_->transaction(std::move(body));
    co_await running;
}

// The notebook row is prepared in advance but inserted only when saveJoinedLinkIn finds neither a
// link nor a notebook with this id, so the title may go unused.
QCoro::Task<SharedLink> SharedNotebookRepository::saveJoinedLink(SharedLink link, QString title) const
{
    NotebookRow notebook;
    notebook.id = link.notebookId;
    notebook.title = title;
    notebook.createdAt = clock_();
    notebook.updatedAt = notebook.createdAt;
    auto body = [link, notebook](SqlTransaction& tx) -> QCoro::Task<SharedLink> {
        return saveJoinedLinkIn(tx, link, notebook);
    };
    auto running = database_->transaction(std::move(body));
    co_return co_await running;
}

QCoro::Task<> SharedNotebookRepository::forgetSharedNotebook(QString notebookId) const
{
    auto body = [notebookId](SqlTransaction& tx) -> QCoro::Task<> { return forgetIn(tx, notebookId); };
    auto running = database_->transaction(std::move(body));
    co_await running;
}

Stream<QList<SharedComment>> SharedNotebookRepository::watchSharedComments(QString notebookId) const
{
    // Raw rows: a notebook has thousands of comments, and one string per cell built on the worker
    // would keep it from the unread count asked for beside this list; here the strings are built
    // straight into the comments while the worker goes on.
    return database_->watchRaw<QList<SharedComment>>(
        QStringLiteral("SELECT id, page_id, member_id, author, body, created_at, seen FROM shared_comments "
                       "WHERE notebook_id = ?1") +
            kUnblockedComments + QStringLiteral(" ORDER BY created_at, rowid"),
        {SqlValue(notebookId)}, {QStringLiteral("shared_comments"), QStringLiteral("shared_blocked")},
        [](const SqlRawRows& rows) {
            QList<SharedComment> comments;
            comments.reserve(rows.size());
            // In UTC: a local-time value re-reads the time zone for every comment of thousands, and
            // the sheet converts the few it shows.
            RepeatedTexts repeated(rows);
            for (int row = 0; row < rows.size(); ++row) {
                // The column numbers follow the SELECT above. Page, member and author repeat and
                // go through `repeated`; the id and the body are read directly.
                comments.append(SharedComment{rows.toText(row, 0), repeated.at(row, 1), repeated.at(row, 2),
                                              repeated.at(row, 3), rows.toText(row, 4),
                                              QDateTime::fromSecsSinceEpoch(rows.toInteger(row, 5), Qt::UTC),
                                              rows.toInteger(row, 6) != 0});
            }
            return comments;
        });
}

// The numbers count positions and do not repeat page_index: pages at index 0, 2 and 5 become 1, 2
// and 3.
Stream<QHash<QString, int>> SharedNotebookRepository::watchPageNumbers(QString notebookId) const
{
    return database_->watch<QHash<QString, int>>(
        QStringLiteral("SELECT id FROM pages WHERE notebook_id = ? ORDER BY page_index"), {SqlValue(notebookId)},
        {QStringLiteral("pages")}, [](const SqlRows& rows) {
            QHash<QString, int> numbers;
            int number = 0;
            for (const SqlRow row : rows)
                numbers.insert(row.value(0).toText(), ++number);
            return numbers;
        });
}

// Uses the same filter as watchSharedComments, so that the count does not include a comment the
// list leaves out.
Stream<int> SharedNotebookRepository::unreadCommentCount(QString notebookId) const
{
    return database_->watch<int>(
        QStringLiteral("SELECT COUNT(id) FROM shared_comments WHERE notebook_id = ?1 AND seen = 0") +
            kUnblockedComments,
        {SqlValue(notebookId)}, {QStringLiteral("shared_comments"), QStringLiteral("shared_blocked")},
        [](const SqlRows& rows) { return rows.isEmpty() ? 0 : int(rows.at(0, 0).toInteger()); });
}

// The id is made here, so the comment has its final id before the server hears of it. It is
// returned only after the transaction.
QCoro::Task<QString> SharedNotebookRepository::postSharedComment(SharedLink link, QString pageId, QString text) const
{
    SharedCommentRow row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.notebookId = link.notebookId;
    row.pageId = pageId;
    row.memberId = link.memberId;
    row.author = link.myName;
    row.body = text;
    row.createdAt = clock_();
    row.seen = true;
    auto body = [row](SqlTransaction& tx) -> QCoro::Task<> { return postCommentIn(tx, row); };
    auto running = database_->transaction(std::move(body));
    co_await running;
    co_return row.id;
}

QCoro::Task<> SharedNotebookRepository::deleteSharedComment(QString notebookId, QString commentId) const
{
    auto body = [notebookId, commentId](SqlTransaction& tx) -> QCoro::Task<> {
        return deleteCommentIn(tx, notebookId, commentId);
    };
    auto running = database_->transaction(std::move(body));
    co_await running;
}

QCoro::Task<> SharedNotebookRepository::markCommentsSeen(QString notebookId, QStringList commentIds) const
{
    // Each chunk is a statement of its own, outside a shared transaction, so a failure keeps the
    // marks of the chunks before it. "AND seen = 0" leaves rows already seen unwritten. An empty
    // list sends nothing.
    for (qsizetype start = 0; start < commentIds.size(); start += kIdsPerQuery) {
        const QStringList chunk = commentIds.mid(start, kIdsPerQuery);
        SqlArgs args{SqlValue(notebookId)};
        for (const QString& id : chunk)
            args.push_back(SqlValue(id));
        auto update = database_->customStatement(
            QStringLiteral("UPDATE shared_comments SET seen = 1 WHERE notebook_id = ? AND id IN (%1) AND seen = 0")
                .arg(placeholders(chunk.size())),
            std::move(args), updatesOf("shared_comments", UpdateKind::update));
        co_await update;
    }
}

// Acts on this device only: nothing goes into the outbox. The member's comments stay stored and
// drop out of the list and the unread count through kUnblockedComments. Blocking someone twice
// changes nothing.
QCoro::Task<> SharedNotebookRepository::blockSharedMember(QString notebookId, QString memberId) const
{
    SqlArgs args{SqlValue(notebookId), SqlValue(memberId)};
    auto insert = database_->customStatement(
        QStringLiteral("INSERT INTO shared_blocked (notebook_id, member_id) VALUES (?, ?) ON CONFLICT DO NOTHING"),
        std::move(args), updatesOf("shared_blocked", UpdateKind::insert));
    co_await insert;
}

} // namespace brivane
