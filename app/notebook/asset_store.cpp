#include "app/notebook/asset_store.h"

#include "app/core/atomic_file_copy.h"
#include "app/core/row_defaults.h"
#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace brivane {

QString imageAssetExtension(const QString& fileNameOrPath)
{
    static const QStringList known{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
                                   QStringLiteral("gif"),  QStringLiteral("bmp")};
    const qsizetype dot = fileNameOrPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("img");
    const QString extension = fileNameOrPath.mid(dot + 1).toLower();
    return known.contains(extension) ? extension : QStringLiteral("img");
}

std::optional<QString> resolveAssetFile(const QString& dataRoot, const QString& relativePath)
{
    // Only one plain name inside "assets": the database, the preferences and anything else in
    // the data folder are never an asset, whatever a row says.
    static const QString prefix = QStringLiteral("assets/");
    if (dataRoot.isEmpty() || !relativePath.startsWith(prefix))
        return std::nullopt;
    const QString name = relativePath.mid(prefix.size());
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return std::nullopt;
    const QString folder = dataRoot + QStringLiteral("/assets");
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir()))
        return std::nullopt; // the folder itself must be ours, not a link to elsewhere
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (info.isSymLink())
        return std::nullopt;
    if (info.exists() && !info.isFile())
        return std::nullopt; // a folder, socket or device is never an asset
    return path;             // a missing file still resolves: its row may be cleaned up
}

AssetStore::AssetStore(std::shared_ptr<AppDatabase> database, QString assetRoot, IdGenerator ids, Clock clock)
    : database_(std::move(database))
    , root_(std::move(assetRoot))
    , ids_(orRandomIds(std::move(ids)))
    , clock_(orSystemClock(std::move(clock)))
{
}

QCoro::Task<StoredAsset> AssetStore::storeAsset(QString sourcePath, AssetKind kind,
                                                std::optional<QString> fileName) const
{
    const QString id = ids_();
    const QString extension =
        kind == AssetKind::pdf ? QStringLiteral("pdf") : imageAssetExtension(fileName.value_or(sourcePath));
    const QString relativePath = QStringLiteral("assets/") + id + QLatin1Char('.') + extension;
    const QString target = root_ + QLatin1Char('/') + relativePath;

    QFuture<FileCopyResult> copying = QtConcurrent::run(copyFileAtomically, sourcePath, target);
    const FileCopyResult copied = co_await copying;
    if (!copied.ok)
        throw std::runtime_error(copied.error.toStdString());

    AssetRow row{id, enumName(assetKindNames, kind), relativePath, fileName, copied.size, clock_()};
    try {
        auto insert = insertRow(*database_, row);
        co_await insert;
    } catch (...) {
        QFile::remove(target);
        throw;
    }
    co_return StoredAsset{id};
}

QCoro::Task<std::optional<QString>> AssetStore::resolveAssetPath(QString assetId) const
{
    const QString sql = QStringLiteral("SELECT relative_path FROM assets WHERE id = ?");
    SqlArgs args{assetId};
    auto select = database_->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    if (rows.size() == 0)
        co_return std::nullopt;
    const QString relativePath = rows.at(0, 0).toText();
    co_return resolveAssetFile(root_, relativePath);
}

QCoro::Task<int> AssetStore::purgeUnusedAssets() const
{
    // An asset is in use while a page, a cover, a stored version or a page photo names it. An
    // import stores its assets before the pages that use them: one stored in the last minutes
    // may be waiting for its pages, so it stays for a later clean-up.
    static const QString unused =
        QStringLiteral("id NOT IN (SELECT background_asset_id FROM pages WHERE background_asset_id IS NOT NULL) "
                       "AND id NOT IN (SELECT cover_asset_id FROM notebooks WHERE cover_asset_id IS NOT NULL) "
                       "AND id NOT IN (SELECT asset_id FROM notebook_version_assets) "
                       "AND id NOT IN (SELECT asset_id FROM page_images) AND created_at < ?");
    constexpr qint64 kImportGraceSeconds = 10 * 60;
    const qint64 storedBefore = clock_().toSecsSinceEpoch() - kImportGraceSeconds; // stored in seconds
    SqlArgs selectArgs{storedBefore};
    auto select = database_->customSelect(QStringLiteral("SELECT id, relative_path FROM assets WHERE ") + unused,
                                          std::move(selectArgs));
    const SqlRows rows = co_await select;
    if (rows.size() == 0)
        co_return 0;

    // Files are compared by where they resolve: a file still named by any row that stays is
    // kept, even when another row naming it goes. The rows that stay are read after the
    // candidates, so a row added meanwhile keeps its file too.
    auto selectAll = database_->customSelect(QStringLiteral("SELECT id, relative_path FROM assets"), {});
    const SqlRows all = co_await selectAll;
    QStringList ids;
    for (int i = 0; i < rows.size(); ++i)
        ids << rows.at(i, 0).toText();
    const QSet<QString> going(ids.begin(), ids.end());
    QSet<QString> stillNamed;
    for (int i = 0; i < all.size(); ++i) {
        if (going.contains(all.at(i, 0).toText()))
            continue;
        if (const std::optional<QString> kept = resolveAssetFile(root_, all.at(i, 1).toText()))
            stillNamed.insert(QDir::cleanPath(*kept));
    }
    QSet<QString> deleted;
    for (int i = 0; i < rows.size(); ++i) {
        // A row naming something that is not one of our files loses its row; the thing it
        // names is left alone, and the other rows go on.
        const std::optional<QString> path = resolveAssetFile(root_, rows.at(i, 1).toText());
        if (!path)
            continue;
        const QString file = QDir::cleanPath(*path);
        if (stillNamed.contains(file) || deleted.contains(file))
            continue;
        deleted.insert(file);
        if (QFileInfo(file).isFile() && !QFile::remove(file))
            ids.removeOne(rows.at(i, 0).toText()); // its row stays, so a later clean-up tries again
    }
    if (ids.isEmpty())
        co_return 0;

    // The rows go in one transaction, each only while still unused: a page that took one of
    // these assets meanwhile keeps its background instead of losing it to ON DELETE SET NULL.
    constexpr int kIdsPerStatement = 500;
    auto remove = database_->transaction([ids, storedBefore](SqlTransaction& tx) -> QCoro::Task<> {
        for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
            const QStringList chunk = ids.mid(start, kIdsPerStatement);
            QStringList marks;
            SqlArgs args;
            for (const QString& id : chunk) {
                marks << QStringLiteral("?");
                args.push_back(id);
            }
            args.push_back(storedBefore);
            const QString sql =
                QStringLiteral("DELETE FROM assets WHERE id IN (%1) AND ").arg(marks.join(u',')) + unused;
            auto write = tx.customStatement(sql, args, {{QStringLiteral("assets"), UpdateKind::delete_}});
            co_await write;
        }
    });
    co_await remove;
    co_return int(ids.size());
}

} // namespace brivane
