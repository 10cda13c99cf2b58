/*
 * Keeps a notebook's history as gzipped JSON snapshots of its rows, and restores, previews, lists
 * and deletes them. Taking a snapshot collects the rows into one text, hashes it, and stores a
 * version only when the notebook has pages and the hash differs from the newest version's;
 * versions beyond the limit are then pruned. Restoring runs in one transaction: it snapshots the
 * present state, decodes the stored rows and only then replaces the notebook's pages. The preview
 * decodes the same format on a worker thread and keeps just the first page.
 */
#include "app/library/notebook_versions.h"

#include "app/core/row_defaults.h"
#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "app/library/gzip_codec.h"
#include "app/notebook/page_queries.h"

#include <algorithm>
#include <stdexcept>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCryptographicHash>
#include <QSet>
#include <QStringDecoder>

namespace brivane {

namespace {

// Ties are broken so that the same content always gives the same bytes (the hash compares
// bytes) and so that, among versions of the same second, the one written last counts as newest.
constexpr char kPagesSql[] = "SELECT * FROM pages WHERE notebook_id = ? ORDER BY page_index ASC, id ASC";
// Strokes, texts and images know their page but not their notebook, so they are found through the
// notebook's pages.
constexpr char kStrokesSql[] =
    "SELECT * FROM strokes WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = ?) ORDER BY id ASC";
constexpr char kTextsSql[] =
    "SELECT * FROM page_texts WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = ?) ORDER BY id ASC";
constexpr char kImagesSql[] =
    "SELECT * FROM page_images WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = ?) ORDER BY id ASC";
// Audio links know only their stroke, which takes one step more: from stroke to page to notebook.
constexpr char kAudioSql[] =
    "SELECT * FROM stroke_audio WHERE stroke_id IN (SELECT s.id FROM strokes s JOIN pages p ON p.id = s.page_id "
    "WHERE p.notebook_id = ?) ORDER BY stroke_id ASC";
constexpr char kNewestHashSql[] =
    "SELECT hash FROM notebook_versions WHERE notebook_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1";
constexpr char kVersionIdsSql[] =
    "SELECT id FROM notebook_versions WHERE notebook_id = ? ORDER BY created_at DESC, rowid DESC";

// A plain function, so that callers co_await a named task and no temporary lives across it.
QCoro::Task<SqlRows> selectForNotebook(SqlExecutor& db, const char* sql, const QString& notebookId)
{
    // Binds a single id to the one placeholder of the statement. restoreIn relies on this too and
    // passes a version id where the parameter says notebook.
    return db.customSelect(QString::fromLatin1(sql), SqlArgs{notebookId});
}

template <class Row>
RowJson rowListJson(const std::vector<Row>& rows)
{
    RowJson list = RowJson::array();
    for (const Row& row : rows)
        list.push_back(row.toJson(rowJsonSerializer()));
    return list;
}

// Lists each asset once, in order of first use, page backgrounds before images. Backgrounds A, B,
// A and images B, C give A, B, C. The caller writes one link row per entry, so a repeated id would
// link the same version and asset twice.
QStringList assetIdsOf(const std::vector<PageRow>& pages, const std::vector<PageImageRow>& images)
{
    QStringList ids;
    QSet<QString> seen;
    const auto add = [&](const QString& id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    for (const PageRow& page : pages)
        if (page.backgroundAssetId)
            add(*page.backgroundAssetId);
    for (const PageImageRow& image : images)
        add(image.assetId);
    return ids;
}

// Date-times are stored in whole seconds; the summary carries what the row holds.
QDateTime storedInstant(const QDateTime& time)
{
    // Integer division drops the milliseconds: 1700000000987 becomes 1700000000000. Without it, a
    // fresh summary would differ from the same version read back from the table.
    return QDateTime::fromMSecsSinceEpoch(time.toMSecsSinceEpoch() / 1000 * 1000);
}

// Expects at least one id, which its caller ensures by pruning only when there are too many
// versions. Three ids give "id IN (?, ?, ?)", with the values bound in the same order.
QCoro::Task<> deleteVersions(SqlExecutor& db, QStringList ids)
{
    QStringList marks;
    SqlArgs args;
    for (const QString& id : ids) {
        marks.append(QStringLiteral("?"));
        args.emplace_back(id);
    }
    const QString where = QStringLiteral("id IN (%1)").arg(marks.join(QStringLiteral(", ")));
    auto task = db.deleteWhere(NotebookVersionRow::table(), where, std::move(args));
    co_await task;
}

// The snapshot steps; the clock and the id source are copies, so nothing here depends on the
// service that started the transaction.
QCoro::Task<std::optional<NotebookVersionSummary>> snapshotIn(SqlTransaction& tx, QString notebookId,
                                                              NotebookVersionService::Clock clock,
                                                              NotebookVersionService::IdGenerator ids)
{
    auto collecting = collectSnapshotPayload(tx, notebookId);
    const SnapshotPayload payload = co_await collecting;
    // A notebook without pages gives no version, so an emptied notebook cannot push useful
    // versions out of the limit.
    if (payload.pageCount == 0)
        co_return std::nullopt;
    const QString hash = snapshotHash(payload.text);

    // Only the newest version is compared. Content that goes from A to B and back to A is
    // therefore stored three times, while saving A twice in a row stores it once.
    auto newestTask = selectForNotebook(tx, kNewestHashSql, notebookId);
    const SqlRows newest = co_await newestTask;
    if (!newest.isEmpty() && newest.at(0, 0).toText() == hash)
        co_return std::nullopt;

    NotebookVersionRow version;
    version.id = ids();
    version.notebookId = notebookId;
    // Truncated here once, so the row and the summary returned below carry the same instant.
    version.createdAt = storedInstant(clock());
    version.pageCount = payload.pageCount;
    version.strokeCount = payload.strokeCount;
    version.hash = hash;
    // The hash belongs to the plain text, not to these compressed bytes, so comparing versions
    // does not depend on how gzip packs them.
    version.data = gzipCompress(payload.text);
    auto inserting = insertRow(tx, version);
    co_await inserting;

    // Records which assets this version refers to. The links carry the version's id, so they
    // follow its insert.
    if (!payload.assetIds.isEmpty()) {
        std::vector<NotebookVersionAssetRow> links;
        for (const QString& assetId : payload.assetIds)
            links.push_back(NotebookVersionAssetRow{version.id, assetId});
        auto linking = tx.batch([links](SqlBatch& batch) {
            for (const NotebookVersionAssetRow& link : links)
                batchInsert(batch, link);
        });
        co_await linking;
    }

    // Read after the insert, so the new version counts towards the limit.
    auto versionsTask = selectForNotebook(tx, kVersionIdsSql, notebookId);
    const SqlRows versions = co_await versionsTask;
    if (versions.size() > kKeptNotebookVersions) {
        QStringList older;
        // The ids come newest first, so those from the limit onwards are the oldest. Were the
        // limit 3, five versions would lose indexes 3 and 4.
        for (int i = kKeptNotebookVersions; i < versions.size(); ++i)
            older.append(versions.at(i, 0).toText());
        auto pruning = deleteVersions(tx, older);
        co_await pruning;
    }

    std::optional<NotebookVersionSummary> made =
        NotebookVersionSummary{version.id, version.createdAt, version.pageCount, version.strokeCount};
    co_return made;
}

constexpr char kVersionDataSql[] = "SELECT notebook_id, data FROM notebook_versions WHERE id = ?";
constexpr char kSummariesSql[] =
    "SELECT id, created_at, page_count, stroke_count FROM notebook_versions WHERE notebook_id = ? "
    "ORDER BY created_at DESC, rowid DESC";

// Tells a missing version or a snapshot of the wrong shape apart from other runtime errors.
class SnapshotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QCoro::Task<SqlRows> selectAll(SqlExecutor& db, const char* sql)
{
    return db.customSelect(QString::fromLatin1(sql), SqlArgs{});
}

// Reads the first column only. A set, because snapshotRows looks up an id for many rows.
QSet<QString> idSet(const SqlRows& rows)
{
    QSet<QString> ids;
    for (const SqlRow row : rows)
        ids.insert(row.value(0).toText());
    return ids;
}

// Gunzips and parses the stored data; anything but a JSON object of valid UTF-8 is refused.
RowJson decodeSnapshot(const QByteArray& data)
{
    const QByteArray bytes = gzipDecompress(data);
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would keep it
    // and wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The string itself is not needed, but converting to it is what runs the decoder, and hasError
    // tells nothing before that.
    const QString text = utf8(bytes);
    Q_UNUSED(text)
    if (utf8.hasError())
        throw SnapshotError("notebook version: the snapshot is not UTF-8");
    RowJson snapshot = RowJson::parse(bytes.toStdString());
    if (!snapshot.is_object())
        throw SnapshotError("notebook version: the snapshot is not a JSON object");
    return snapshot;
}

// Returns a reference into the snapshot, which must therefore outlive the result. A missing key, a
// value that is no array and an entry that is no object are all refused, so callers can hand each
// item straight to a row decoder.
const RowJson& requiredList(const RowJson& snapshot, const char* key)
{
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || !it->is_array())
        throw SnapshotError(std::string("notebook version: the snapshot has no list \"") + key + "\"");
    for (const RowJson& item : *it)
        if (!item.is_object())
            throw SnapshotError(std::string("notebook version: \"") + key + "\" holds a non-object");
    return *it;
}

// Every row decoded before anything is written, so that damaged data fails before the delete.
struct SnapshotRows {
    std::vector<PageRow> pages;
    std::vector<StrokeRow> strokes;
    std::vector<PageTextRow> texts;
    std::vector<StrokeAudioRow> audio;
    std::vector<PageImageRow> images;
};

// Turns the JSON into rows and adapts them to what the database holds now. A page that lost its
// background asset stays, without background; an image whose asset is gone is dropped, as is an
// audio link without its recording, while the stroke it belonged to is kept.
SnapshotRows snapshotRows(const RowJson& snapshot, const QSet<QString>& assetIds, const QSet<QString>& recordingIds)
{
    SnapshotRows rows;
    for (const RowJson& item : requiredList(snapshot, "pages")) {
        PageRow page = pageRowFromJson(item);
        if (page.backgroundAssetId && !assetIds.contains(*page.backgroundAssetId))
            page.backgroundAssetId = std::nullopt; // the asset was purged since
        rows.pages.push_back(std::move(page));
    }
    for (const RowJson& item : requiredList(snapshot, "strokes"))
        rows.strokes.push_back(strokeRowFromJson(item));
    for (const RowJson& item : requiredList(snapshot, "texts"))
        rows.texts.push_back(pageTextRowFromJson(item));
    for (const RowJson& item : requiredList(snapshot, "audio")) {
        StrokeAudioRow link = strokeAudioRowFromJson(item);
        if (recordingIds.contains(link.recordingId))
            rows.audio.push_back(std::move(link));
    }
    // An absent list means no images, since collectSnapshotPayload leaves the key out when there
    // are none. A list that is present is checked like the others.
    if (snapshot.contains("images"))
        for (const RowJson& item : requiredList(snapshot, "images")) {
            PageImageRow image = pageImageRowFromJson(item);
            if (assetIds.contains(image.assetId))
                rows.images.push_back(std::move(image));
        }
    return rows;
}

QCoro::Task<> restoreSnapshotRows(SqlExecutor& db, SnapshotRows rows)
{
    // Rows go in after the rows they refer to: pages first, then strokes, texts and images, with
    // audio links after their strokes.
    auto inserting = db.batch([rows = std::move(rows)](SqlBatch& batch) {
        for (const PageRow& row : rows.pages)
            batchInsert(batch, row);
        for (const StrokeRow& row : rows.strokes)
            batchInsert(batch, row);
        for (const PageTextRow& row : rows.texts)
            batchInsert(batch, row);
        for (const StrokeAudioRow& row : rows.audio)
            batchInsert(batch, row);
        for (const PageImageRow& row : rows.images)
            batchInsert(batch, row);
    });
    co_await inserting;
}

// Replaces a notebook's content with a stored version inside the caller's transaction. The order
// matters: read the version, snapshot the present, decode, delete, insert, and finally touch the
// notebook.
QCoro::Task<> restoreIn(SqlTransaction& tx, QString versionId, NotebookVersionService::Clock clock,
                        NotebookVersionService::IdGenerator ids)
{
    // Read first and keep the data: the snapshot below may prune this very row when it is the
    // oldest of the kept versions.
    auto reading = selectForNotebook(tx, kVersionDataSql, versionId);
    const SqlRows version = co_await reading;
    if (version.size() != 1)
        throw SnapshotError("notebook version: no such version");
    const QString notebookId = version.at(0, 0).toText();
    const QByteArray data = version.at(0, 1).toBytes();

    // Makes the restore itself reversible. No version is added when the present content equals the
    // newest version or the notebook has no pages; the restore goes on either way, so the result
    // is ignored.
    auto snapshotting = snapshotIn(tx, notebookId, clock, ids);
    co_await snapshotting;

    const RowJson snapshot = decodeSnapshot(data);
    // Read in the same transaction as the inserts, so the ids checked against are the ones present
    // when the rows are written.
    auto assetsTask = selectAll(tx, "SELECT id FROM assets");
    const SqlRows assets = co_await assetsTask;
    auto recordingsTask = selectAll(tx, "SELECT id FROM recordings");
    const SqlRows recordings = co_await recordingsTask;
    SnapshotRows rows = snapshotRows(snapshot, idSet(assets), idSet(recordings));

    auto deleting = tx.deleteWhere(PageRow::table(), QStringLiteral("notebook_id = ?"), SqlArgs{notebookId});
    co_await deleting;
    auto restoring = restoreSnapshotRows(tx, std::move(rows));
    co_await restoring;
    // Marks the notebook as changed now; the time comes from the clock, not from the restored
    // version.
    ColumnValues touched;
    touched.emplace_back("updated_at", SqlValue(storedInstant(clock())));
    auto touching = tx.update(NotebookRow::table(), std::move(touched), QStringLiteral("id = ?"), SqlArgs{notebookId});
    co_await touching;
}
} // namespace

// Builds what a preview needs without touching the database, which lets loadFirstPage run it on a
// worker. None when the snapshot holds no pages; damaged data throws.
std::optional<NotebookVersionFirstPage> firstPageOfSnapshot(const QByteArray& data)
{
    const RowJson snapshot = decodeSnapshot(data);
    std::optional<PageRow> first;
    for (const RowJson& item : requiredList(snapshot, "pages")) {
        PageRow page = pageRowFromJson(item);
        // Searches for the smallest index instead of trusting the list's order or a start at 0:
        // indexes 4, 2, 7 give the page with 2. On a tie the earlier entry stays.
        if (!first || page.pageIndex < first->pageIndex)
            first = std::move(page);
    }
    if (!first)
        return std::nullopt;
    NotebookVersionFirstPage shown;
    shown.page = pageFromRow(*first);
    std::optional<StrokeAudioRow> noAudio; // a preview plays nothing
    for (const RowJson& item : requiredList(snapshot, "strokes")) {
        const StrokeRow row = strokeRowFromJson(item);
        if (row.pageId == first->id)
            if (std::optional<InkStroke> stroke = loadStrokeRow(row, noAudio))
                shown.strokes.push_back(std::make_shared<const InkStroke>(std::move(*stroke)));
    }
    // The snapshot lists strokes by id, but they are painted by z-index. The stable sort leaves
    // strokes of equal z-index in id order, so the preview looks the same each time.
    std::stable_sort(shown.strokes.begin(), shown.strokes.end(),
                     [](const StrokePtr& a, const StrokePtr& b) { return a->zIndex < b->zIndex; });
    for (const RowJson& item : requiredList(snapshot, "texts")) {
        const PageTextRow row = pageTextRowFromJson(item);
        if (row.pageId == first->id)
            shown.textBoxes.push_back(std::make_shared<const PageTextBox>(textBoxFromRow(row)));
    }
    if (snapshot.contains("images"))
        for (const RowJson& item : requiredList(snapshot, "images")) {
            const PageImageRow row = pageImageRowFromJson(item);
            if (row.pageId == first->id)
                shown.images.push_back(std::make_shared<const PageImageElement>(imageFromRow(row)));
        }
    return shown;
}

// Reads all the rows of a notebook into one JSON text with counts and asset ids. The reads are
// separate statements, so the snapshot is consistent only if the executor is a transaction, as it
// is when snapshotIn calls it.
QCoro::Task<SnapshotPayload> collectSnapshotPayload(SqlExecutor& db, QString notebookId)
{
    auto pagesTask = selectForNotebook(db, kPagesSql, notebookId);
    const SqlRows pageRows = co_await pagesTask;
    const std::vector<PageRow> pages = readRows<PageRow>(pageRows);

    std::vector<StrokeRow> strokes;
    std::vector<PageTextRow> texts;
    std::vector<PageImageRow> images;
    std::vector<StrokeAudioRow> audio;
    if (!pages.empty()) { // without pages there is nothing else to read
        auto strokesTask = selectForNotebook(db, kStrokesSql, notebookId);
        const SqlRows strokeRows = co_await strokesTask;
        strokes = readRows<StrokeRow>(strokeRows);
        auto textsTask = selectForNotebook(db, kTextsSql, notebookId);
        const SqlRows textRows = co_await textsTask;
        texts = readRows<PageTextRow>(textRows);
        auto imagesTask = selectForNotebook(db, kImagesSql, notebookId);
        const SqlRows imageRows = co_await imagesTask;
        images = readRows<PageImageRow>(imageRows);
        auto audioTask = selectForNotebook(db, kAudioSql, notebookId);
        const SqlRows audioRows = co_await audioTask;
        audio = readRows<StrokeAudioRow>(audioRows);
    }

    RowJson snapshot = RowJson::object();
    snapshot["v"] = 1;
    snapshot["pages"] = rowListJson(pages);
    snapshot["strokes"] = rowListJson(strokes);
    snapshot["texts"] = rowListJson(texts);
    snapshot["audio"] = rowListJson(audio);
    // Written only when there are images; both readers test for the key before asking for the
    // list.
    if (!images.empty())
        snapshot["images"] = rowListJson(images);

    SnapshotPayload payload;
    payload.assetIds = assetIdsOf(pages, images);
    // These exact bytes are hashed and then compressed, so a change to the keys or their content
    // makes the next snapshot count as different.
    payload.text = QByteArray::fromStdString(snapshot.dump());
    payload.pageCount = qint64(pages.size());
    payload.strokeCount = qint64(strokes.size());
    co_return payload;
}

// Gives 64 lowercase hex digits. The form must stay the same, since new hashes are compared as
// text with stored ones.
QString snapshotHash(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

NotebookVersionService::NotebookVersionService(std::shared_ptr<AppDatabase> database, Clock clock, IdGenerator ids)
    : database_(std::move(database))
    , clock_(orSystemClock(std::move(clock)))
    , ids_(orRandomIds(std::move(ids)))
{
}

QCoro::Task<std::optional<NotebookVersionSummary>> NotebookVersionService::snapshotNotebook(QString notebookId) const
{
    // The local pointer keeps the database alive until the transaction ends, even if the service
    // is destroyed meanwhile. The lambda captures copies for the same reason and does not use the
    // service.
    auto database = database_;
    const Clock clock = clock_;
    const IdGenerator ids = ids_;
    auto task = database->transaction(
        [clock, ids, notebookId](SqlTransaction& tx) { return snapshotIn(tx, notebookId, clock, ids); });
    co_return co_await task;
}

QCoro::Task<std::optional<NotebookVersionSummary>> NotebookVersionService::snapshotNotebookIn(SqlTransaction& tx,
                                                                                              QString notebookId) const
{
    // Joins a transaction the caller already has open, so the version is committed or rolled back
    // together with the caller's own changes. The clock and id source are copied during the call.
    return snapshotIn(tx, std::move(notebookId), clock_, ids_);
}

QCoro::Task<> NotebookVersionService::restoreNotebookVersion(QString versionId) const
{
    auto database = database_;
    const Clock clock = clock_;
    const IdGenerator ids = ids_;
    auto task = database->transaction(
        [clock, ids, versionId](SqlTransaction& tx) { return restoreIn(tx, versionId, clock, ids); });
    co_await task;
}

// None means either that the version does not exist or that its snapshot has no pages; a snapshot
// that cannot be decoded throws.
QCoro::Task<std::optional<NotebookVersionFirstPage>> NotebookVersionService::loadFirstPage(QString versionId) const
{
    auto database = database_;
    auto reading =
        database->customSelect(QStringLiteral("SELECT data FROM notebook_versions WHERE id = ?"), SqlArgs{versionId});
    const SqlRows rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    // Gunzipping and parsing a whole notebook is too slow for the interface thread. The failure
    // comes back as it was thrown, not wrapped by the future.
    using Outcome = std::pair<std::optional<NotebookVersionFirstPage>, std::exception_ptr>;
    // The bytes are taken out of the result before the worker starts, so it needs neither the rows
    // nor the database.
    QFuture<Outcome> decoding = QtConcurrent::run([data = rows.at(0, 0).toBytes()]() -> Outcome {
        try {
            return {firstPageOfSnapshot(data), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    // The result is awaited first and the error rethrown here, so the caller meets it in its own
    // co_await.
    Outcome outcome = co_await decoding;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    co_return std::move(outcome.first);
}

// An unknown id matches no row and changes nothing. After the newest version is deleted, the next
// snapshot is compared with the one before it.
QCoro::Task<> NotebookVersionService::deleteNotebookVersion(QString versionId) const
{
    auto database = database_;
    auto task = database->deleteWhere(NotebookVersionRow::table(), QStringLiteral("id = ?"), SqlArgs{versionId});
    co_await task;
}

Stream<std::vector<NotebookVersionSummary>> NotebookVersionService::watchNotebookVersions(QString notebookId) const
{
    // Lists the versions newest first and leaves out the data column, so no snapshot is loaded for
    // the list. The column numbers follow the order in kSummariesSql, and created_at is read as
    // whole seconds.
    return database_->watch<std::vector<NotebookVersionSummary>>(
        QString::fromLatin1(kSummariesSql), SqlArgs{notebookId}, {QStringLiteral("notebook_versions")},
        [](const SqlRows& rows) {
            std::vector<NotebookVersionSummary> versions;
            for (const SqlRow row : rows)
                versions.push_back(NotebookVersionSummary{row.value(0).toText(),
                                                          QDateTime::fromSecsSinceEpoch(row.value(1).toInteger()),
                                                          row.value(2).toInteger(), row.value(3).toInteger()});
            return versions;
        });
}

} // namespace brivane
