// The asset store on a real database: names and rows of stored copies, the clean failure of a
// copy or an insert, the refusal of stored paths that are not plain files of the assets folder,
// and the clean-up of assets nothing uses any more.

#include "app/core/tests/database_fixture.h"
#include "app/notebook/asset_store.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace brivane {
namespace {

using testing::await;

// Gives each test a database, a data folder and a store that hands out predictable ids. Rows can
// be put in directly, past the store, so that a test can plant paths storeAsset would not have
// written.
class AssetStoreTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // One level below `folder`, so a test can place files outside the data folder and still
        // reach them with "../".
        root = folder.path() + QStringLiteral("/data");
        QDir().mkpath(root);
        // The counter is raised before use, so the first asset stored in a test is "id-1". The
        // tests rely on this to name the expected file and to provoke an id collision.
        store = std::make_shared<AssetStore>(db, root, [this] { return QStringLiteral("id-%1").arg(++nextId); });
        // The upper-case extension shows up in no stored name: copies end in a lower-case one.
        source = folder.path() + QStringLiteral("/picked.JPG");
        writeFile(source, "photo bytes");
    }
    // Does not create folders, so the parent must exist. A failed ASSERT leaves only this helper,
    // not the test that called it.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // created_at 0 makes the row old, so the purge does not spare it as freshly stored. The path
    // goes in unchecked, and no file is made for it.
    void addAssetRow(const QString& id, const QString& relativePath)
    {
        exec(QStringLiteral(
                 "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES (?, 'image', ?, 1, 0)"),
             {id, relativePath});
    }
    // Empty both for a path the store refuses and for an id without a row.
    std::optional<QString> resolve(const QString& id) { return await(store->resolveAssetPath(id)); }

    QString root;
    QString source;
    int nextId = 0;
    std::shared_ptr<AssetStore> store;
};

TEST(ImageAssetExtension, KnownExtensionsLowerCasedOthersImg)
{
    // Only what follows the last dot of the file name counts: "a.b.WebP" gives "webp", while the
    // dot in "/tmp/dir.png/file" belongs to a folder and gives "img". An extension outside the
    // known set, such as "tiff", also becomes "img".
    const std::vector<std::pair<const char*, const char*>> cases{
        {"Photo.JPG", "jpg"},   {"scan.heic", "heic"}, {"a.b.WebP", "webp"},         {"x.tiff", "img"},
        {"noextension", "img"}, {"ends.", "img"},      {"/tmp/dir.png/file", "img"}, {"p.jpeg", "jpeg"}};
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(imageAssetExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
}

TEST_F(AssetStoreTest, StoresACopyUnderAssetsWithItsRow)
{
    const StoredAsset stored = await(store->storeAsset(source, AssetKind::image, QStringLiteral("Holiday.jpg")));
    EXPECT_EQ(stored.id, QStringLiteral("id-1"));
    // The file is named after the id; the original name survives only in the row.
    const QString copy = root + QStringLiteral("/assets/id-1.jpg");
    EXPECT_TRUE(QFile::exists(copy));
    // The picked file must still be there: storing copies, it does not move.
    EXPECT_TRUE(QFile::exists(source));
    const SqlRows rows = query(QStringLiteral("SELECT kind, relative_path, original_name, byte_size FROM assets"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0, 0).toText(), QStringLiteral("image"));
    EXPECT_EQ(rows.at(0, 1).toText(), QStringLiteral("assets/id-1.jpg"));
    EXPECT_EQ(rows.at(0, 2).toText(), QStringLiteral("Holiday.jpg"));
    // "photo bytes" is 11 bytes long, so the size recorded is that of the real content.
    EXPECT_EQ(rows.at(0, 3), SqlValue(qint64(11)));
    EXPECT_EQ(resolve(stored.id), copy);

    // The source is still picked.JPG, yet the copy ends in ".pdf": for this kind the extension
    // follows the kind, not the file.
    const StoredAsset pdf = await(store->storeAsset(source, AssetKind::pdf));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/assets/") + pdf.id + QStringLiteral(".pdf")));
}

TEST_F(AssetStoreTest, DefaultIdsAreVersion4Uuids)
{
    // Hides the fixture's store on purpose of the test: built without an id function, it has to
    // make its own ids.
    AssetStore store(db, root);
    const StoredAsset stored = await(store.storeAsset(source, AssetKind::image, QStringLiteral("a.jpg")));
    const QUuid id(stored.id);
    EXPECT_EQ(id.version(), QUuid::Random);
    // QUuid also parses braces and upper case, so the round trip is what pins the text form: lower
    // case, without braces.
    EXPECT_EQ(stored.id, id.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/assets/") + stored.id + QStringLiteral(".jpg")));
}

TEST_F(AssetStoreTest, FailedInsertLeavesNoCopy)
{
    addAssetRow(QStringLiteral("id-1"), QStringLiteral("assets/other.jpg")); // the next id collides
    EXPECT_ANY_THROW(await(store->storeAsset(source, AssetKind::image)));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/assets/id-1.jpg")));
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed.
    EXPECT_TRUE(QDir(root + QStringLiteral("/assets")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(AssetStoreTest, FailedCopyLeavesNoFileAndNoRow)
{
    EXPECT_ANY_THROW(await(store->storeAsset(folder.path() + QStringLiteral("/absent.png"), AssetKind::image)));
    // Also holds when the assets folder was not created at all, since listing a missing folder
    // gives nothing.
    EXPECT_TRUE(QDir(root + QStringLiteral("/assets")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
}

TEST_F(AssetStoreTest, ResolvesOnlyPlainFilesOfTheAssetsFolder)
{
    // A folder with an image's name. The call also creates the assets folder that the files and
    // links below need.
    QDir().mkpath(root + QStringLiteral("/assets/folder.jpg"));
    writeFile(root + QStringLiteral("/varnelode.sqlite"), "database");
    const QString outside = folder.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    writeFile(outside + QStringLiteral("/secret.jpg"), "x");
    // The first argument is the target, the second the link. Through this one,
    // "assets/linkdir/secret.jpg" reads like a path inside the assets folder but ends outside it.
    QFile::link(outside, root + QStringLiteral("/assets/linkdir"));
    QFile::link(outside + QStringLiteral("/secret.jpg"), root + QStringLiteral("/assets/link.jpg"));
    writeFile(root + QStringLiteral("/assets/inside.jpg"), "x");
    // Its target is a good asset file, yet the link is refused: being a link is enough, wherever
    // it leads.
    QFile::link(root + QStringLiteral("/assets/inside.jpg"), root + QStringLiteral("/assets/innerlink.jpg"));

    // The flag says whether the path resolves. A missing file still does, so resolving is no proof
    // that the file exists. Paths that would lead to inside.jpg once tidied, such as
    // "./assets/inside.jpg", are refused as written rather than normalised.
    const std::vector<std::pair<const char*, bool>> cases{{"assets/deleted-by-hand.jpg", true},
                                                          {"assets/inside.jpg", true},
                                                          {"assets/innerlink.jpg", false},
                                                          {"varnelode.sqlite", false},
                                                          {"assets", false},
                                                          {"assets/", false},
                                                          {"assets/.", false},
                                                          {"assets/folder.jpg", false},
                                                          {"assets/folder.jpg/../inside.jpg", false},
                                                          {"./assets/inside.jpg", false},
                                                          {"../outside/secret.jpg", false},
                                                          {"assets/../../outside/secret.jpg", false},
                                                          {"/etc/passwd", false},
                                                          {"assets/linkdir/secret.jpg", false},
                                                          {"assets/link.jpg", false},
                                                          {"", false}};
    int n = 0;
    for (const auto& [relative, allowed] : cases) {
        const QString id = QStringLiteral("a%1").arg(++n);
        addAssetRow(id, QString::fromUtf8(relative));
        const auto resolved = resolve(id);
        EXPECT_EQ(resolved.has_value(), allowed) << relative;
        if (allowed) {
            EXPECT_EQ(*resolved, root + QLatin1Char('/') + QString::fromUtf8(relative));
        }
    }
    // An unknown id is an empty answer, not an exception.
    EXPECT_EQ(resolve(QStringLiteral("no-such-row")), std::nullopt);
}

// Every way of being in use keeps an asset, and so does a fresh one; the others lose file and
// row, and a stored path that leads out of the data folder loses only its row.
TEST_F(AssetStoreTest, PurgeRemovesWhatNothingUsesAndKeepsEverythingInUse)
{
    QDir().mkpath(root + QStringLiteral("/assets"));
    writeFile(folder.path() + QStringLiteral("/outside.jpg"), "not ours");
    // The flag says whether the asset must survive; each surviving id tells which kind of
    // reference below holds it.
    const std::vector<std::pair<const char*, bool>> assets{
        {"background", true}, {"cover", true},         {"versioned", true}, {"photo", true},
        {"free", false},      {"free-no-file", false}, {"escaping", false}};
    for (const auto& [id, used] : assets) {
        const QString name = QString::fromLatin1(id);
        if (name == QStringLiteral("escaping")) {
            // Seen from the data folder this is the outside.jpg written above, which has to
            // outlive its row.
            addAssetRow(name, QStringLiteral("../outside.jpg"));
            continue;
        }
        addAssetRow(name, QStringLiteral("assets/") + name + QStringLiteral(".jpg"));
        // This row has no file from the start, and the purge must still remove it.
        if (name != QStringLiteral("free-no-file"))
            writeFile(root + QStringLiteral("/assets/") + name + QStringLiteral(".jpg"), "x");
    }
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at, cover_asset_id) "
                        "VALUES ('n1', 'Physics', 0, 0, 'cover')"));
    // The second page has a NULL background. In SQL, NOT IN over a set containing NULL is never
    // true, so a purge query that let this NULL into such a set would delete nothing.
    exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id) "
                        "VALUES ('p1', 'n1', 0, 'pdf', 'background'), ('p2', 'n1', 1, 'ruled', NULL)"));
    // The data is a single zero byte, so the version's hold on its asset comes only from the
    // notebook_version_assets row that follows.
    exec(QStringLiteral(
        "INSERT INTO notebook_versions (id, notebook_id, created_at, page_count, stroke_count, hash, data) "
        "VALUES ('v1', 'n1', 0, 2, 0, 'h', x'00')"));
    exec(QStringLiteral("INSERT INTO notebook_version_assets (version_id, asset_id) VALUES ('v1', 'versioned')"));
    exec(QStringLiteral("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) "
                        "VALUES ('i1', 'p2', 'photo', 0, 0, 10, 10, 0)"));

    // Stored a moment ago by an import whose pages are still to come.
    exec(QStringLiteral("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) "
                        "VALUES ('just-stored', 'image', 'assets/just-stored.jpg', 1, strftime('%s', 'now'))"));

    // Counts rows, not files: free, free-no-file and escaping go, though only the first has a file
    // to delete.
    EXPECT_EQ(await(store->purgeUnusedAssets()), 3);
    // Nothing refers to this row, so its recent created_at alone keeps it.
    EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("id = 'just-stored'")), 1);
    for (const auto& [id, used] : assets) {
        const QString name = QString::fromLatin1(id);
        EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("id = ?"), {name}), used ? 1 : 0) << id;
        // These two had no file of that name in the assets folder, so there is nothing to compare.
        if (name != QStringLiteral("escaping") && name != QStringLiteral("free-no-file")) {
            EXPECT_EQ(QFile::exists(root + QStringLiteral("/assets/") + name + QStringLiteral(".jpg")), used) << id;
        }
    }
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/outside.jpg")));
    // The page must keep its reference as well, not just the asset its row.
    EXPECT_EQ(count(QStringLiteral("pages"), QStringLiteral("background_asset_id = 'background'")), 1);
    EXPECT_EQ(await(store->purgeUnusedAssets()), 0);
}

// Rows naming what is not one of our asset files lose their row and nothing else, and never
// keep the clean-up from the good rows: the database, a folder (the assets folder itself or one
// in a file's place), a link, a path that climbs out.
TEST_F(AssetStoreTest, PurgeLeavesWhatBadRowsNameAndGoesOnWithTheOthers)
{
    const QString assets = root + QStringLiteral("/assets");
    // The inner folder makes stuck.jpg a folder that is not empty, standing where a file is
    // expected.
    QDir().mkpath(assets + QStringLiteral("/stuck.jpg/inner"));
    writeFile(root + QStringLiteral("/varnelode.sqlite"), "database");
    writeFile(folder.path() + QStringLiteral("/x"), "outside");
    writeFile(assets + QStringLiteral("/target.jpg"), "kept, a page uses it");
    // The target is in use through another row, so following the link when deleting would cost a
    // page its image.
    QFile::link(assets + QStringLiteral("/target.jpg"), assets + QStringLiteral("/link.jpg"));
    writeFile(assets + QStringLiteral("/free.jpg"), "x");
    // Only the last two name plain files in the assets folder. "free" must lose its file whatever
    // happens with the bad rows, and "used" is held by the notebook cover below.
    const std::vector<std::pair<const char*, const char*>> rows{{"database", "varnelode.sqlite"},
                                                                {"climbs", "../x"},
                                                                {"folder", "assets"},
                                                                {"folder-slash", "assets/"},
                                                                {"stuck", "assets/stuck.jpg"},
                                                                {"link", "assets/link.jpg"},
                                                                {"free", "assets/free.jpg"},
                                                                {"used", "assets/target.jpg"}};
    for (const auto& [id, path] : rows)
        addAssetRow(QString::fromLatin1(id), QString::fromLatin1(path));
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at, cover_asset_id) "
                        "VALUES ('n1', 'Physics', 0, 0, 'used')"));

    // Eight rows less "used" makes 7: a bad row counts as removed even though what it names stays.
    EXPECT_EQ(await(store->purgeUnusedAssets()), int(rows.size()) - 1);
    EXPECT_EQ(count(QStringLiteral("assets")), 1);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/varnelode.sqlite")));
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/x")));
    EXPECT_TRUE(QFileInfo(assets + QStringLiteral("/stuck.jpg/inner")).isDir());
    // Asks about the link itself; QFile::exists would follow it and answer for the target.
    EXPECT_TRUE(QFileInfo(assets + QStringLiteral("/link.jpg")).isSymLink());
    EXPECT_TRUE(QFile::exists(assets + QStringLiteral("/target.jpg")));
    EXPECT_FALSE(QFile::exists(assets + QStringLiteral("/free.jpg")));

    // The folder is still there for the next clean-up, which finds nothing to do.
    EXPECT_EQ(await(store->purgeUnusedAssets()), 0);
}

// Two rows on one file: the file goes only with the last row that names it.
TEST_F(AssetStoreTest, PurgeKeepsAFileAnotherRowStillNames)
{
    QDir().mkpath(root + QStringLiteral("/assets"));
    writeFile(root + QStringLiteral("/assets/shared.jpg"), "x");
    // Neither row owns the file more than the other; they differ only in that the cover below
    // refers to "original".
    addAssetRow(QStringLiteral("copy"), QStringLiteral("assets/shared.jpg"));
    addAssetRow(QStringLiteral("original"), QStringLiteral("assets/shared.jpg"));
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at, cover_asset_id) "
                        "VALUES ('n1', 'Physics', 0, 0, 'original')"));

    // The unused row "copy" goes, but the file stays because "original" still names it.
    EXPECT_EQ(await(store->purgeUnusedAssets()), 1);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/assets/shared.jpg")));

    // Removes the last use of "original", so the next purge takes that row and, with no other row
    // naming it, the file.
    exec(QStringLiteral("DELETE FROM notebooks"));
    EXPECT_EQ(await(store->purgeUnusedAssets()), 1);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/assets/shared.jpg")));
}

} // namespace
} // namespace brivane
