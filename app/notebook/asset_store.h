#pragma once

// Files students bring into notebooks, kept as a private copy under "assets" in the data
// folder plus one row of the assets table. A path read from a row is trusted only when it names
// one plain file directly in that "assets" folder: anything else (another file of the data
// folder such as the database, "..", an absolute path, a symbolic link, a folder) resolves to
// nothing, so it is never opened or deleted.
//
//   StoredAsset stored = co_await store.storeAsset(pickedPath, AssetKind::image, fileName);
//   std::optional<QString> path = co_await store.resolveAssetPath(stored.id);

#include "app/core/app_database_provider.h"
#include "app/notebook/asset_kind.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

struct StoredAsset {
    QString id;
};

// "jpg", "jpeg", "png", "webp", "heic", "heif", "gif" or "bmp" after the last "." of the name
// (lower-cased), else "img".
QString imageAssetExtension(const QString& fileNameOrPath);

// "<dataRoot>/assets/<name>" for a stored path "assets/<name>" whose name is one plain file
// name, or none when it names anything else or the file there is a symbolic link, a folder or
// anything but a regular file. A missing file still resolves.
std::optional<QString> resolveAssetFile(const QString& dataRoot, const QString& relativePath);

class AssetStore {
public:
    using IdGenerator = std::function<QString()>;
    using Clock = std::function<QDateTime()>;

    // `assetRoot` is the data folder; new UUIDs and the local clock unless given.
    AssetStore(std::shared_ptr<AppDatabase> database, QString assetRoot, IdGenerator ids = {}, Clock clock = {});

    const QString& assetRoot() const { return root_; }

    // Copies (never moves) the file to "assets/<id>.<ext>" and inserts its row. The copy goes
    // through a temporary file that is renamed only when complete; a failed copy leaves no
    // file, and a failed insert deletes the copy before the error passes on.
    QCoro::Task<StoredAsset> storeAsset(QString sourcePath, AssetKind kind,
                                        std::optional<QString> fileName = std::nullopt) const;
    // The file of the asset's row (not checked for existence), or none without a row or when
    // the stored path is not one of our asset files (see `resolveAssetFile`).
    QCoro::Task<std::optional<QString>> resolveAssetPath(QString assetId) const;
    // Removes the assets nothing refers to any more (no page background, notebook cover, stored
    // version or photo on a page): first their files, then their rows; answers how many rows
    // went. A file goes only when no remaining row names it; a row whose path is not one of our
    // asset files goes without anything being touched; a file that cannot be deleted keeps its
    // row, so a later clean-up finds it again, and none of these stops the others. Assets stored in the last ten
    // minutes stay (an import stores them before the pages that use them). Run it after a deletion that can free an
    // asset.
    QCoro::Task<int> purgeUnusedAssets() const;

private:
    std::shared_ptr<AppDatabase> database_;
    QString root_;
    IdGenerator ids_;
    Clock clock_;
};

// The app's asset store over its database and data folder.
inline const Provider<std::shared_ptr<AssetStore>> assetStoreProvider{
    [](Ref& ref) { return std::make_shared<AssetStore>(ref.watch(appDatabaseProvider), appDataDirectory()); },
    KeepAlive::yes, "assetStore"};

} // namespace brivane
