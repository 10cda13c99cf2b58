#include "app/library/notebook_versions.h"

#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "app/library/gzip_codec.h"

#include <QCryptographicHash>
#include <QSet>
#include <QUuid>

namespace brivane {

namespace {

// Ties are broken so that the same content always gives the same bytes (the hash compares
// bytes) and so that, among versions of the same second, the one written last counts as newest.
constexpr char kPagesSql[] = "SELECT * FROM pages WHERE notebook_id = ? ORDER BY page_index ASC, id ASC";
constexpr char kStrokesSql[] =
    "SELECT * FROM strokes WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = ?) ORDER BY id ASC";
constexpr char kTextsSql[] =
    "SELECT * FROM page_texts WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = ?) ORDER BY id ASC";
constexpr char kImagesSql[] =
    "SELECT * FROM page_images WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = ?) ORDER BY id ASC";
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
    return QDateTime::fromMSecsSinceEpoch(time.toMSecsSinceEpoch() / 1000 * 1000);
}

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
    if (payload.pageCount == 0)
        co_return std::nullopt;
    const QString hash = snapshotHash(payload.text);

    auto newestTask = selectForNotebook(tx, kNewestHashSql, notebookId);
    const SqlRows newest = co_await newestTask;
    if (!newest.isEmpty() && newest.at(0, 0).toText() == hash)
        co_return std::nullopt;

    NotebookVersionRow version;
    version.id = ids();
    version.notebookId = notebookId;
    version.createdAt = storedInstant(clock());
    version.pageCount = payload.pageCount;
    version.strokeCount = payload.strokeCount;
    version.hash = hash;
    version.data = gzipCompress(payload.text);
    auto inserting = insertRow(tx, version);
    co_await inserting;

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

    auto versionsTask = selectForNotebook(tx, kVersionIdsSql, notebookId);
    const SqlRows versions = co_await versionsTask;
    if (versions.size() > kKeptNotebookVersions) {
        QStringList older;
        for (int i = kKeptNotebookVersions; i < versions.size(); ++i)
            older.append(versions.at(i, 0).toText());
        auto pruning = deleteVersions(tx, older);
        co_await pruning;
    }

    std::optional<NotebookVersionSummary> made =
        NotebookVersionSummary{version.id, version.createdAt, version.pageCount, version.strokeCount};
    co_return made;
}

} // namespace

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
    if (!images.empty())
        snapshot["images"] = rowListJson(images);

    SnapshotPayload payload;
    payload.assetIds = assetIdsOf(pages, images);
    payload.text = QByteArray::fromStdString(snapshot.dump());
    payload.pageCount = qint64(pages.size());
    payload.strokeCount = qint64(strokes.size());
    co_return payload;
}

QString snapshotHash(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

NotebookVersionService::NotebookVersionService(std::shared_ptr<AppDatabase> database, Clock clock, IdGenerator ids)
    : database_(std::move(database))
    , clock_(std::move(clock))
    , ids_(std::move(ids))
{
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTime(); };
    if (!ids_)
        ids_ = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

QCoro::Task<std::optional<NotebookVersionSummary>> NotebookVersionService::snapshotNotebook(QString notebookId) const
{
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
    return snapshotIn(tx, std::move(notebookId), clock_, ids_);
}

} // namespace brivane
