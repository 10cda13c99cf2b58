// Version snapshots over a real database: the exact snapshot text (compact, keys in column
// order, "images" only when the pages hold photos), its hash and gzip, the asset links, no new
// version for unchanged content, the newest 20 kept (also when they share one second), and a
// failing write that leaves nothing behind. Plus the gzip codec on its own.

#include "app/core/tests/database_fixture.h"
#include "app/library/gzip_codec.h"
#include "app/library/notebook_versions.h"
#include "app/notebook/ink_points.h"
#include "platform/sql/sql_error.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace brivane {
namespace {

using testing::await;

// Runs a NotebookVersionService against the database of DatabaseTest and checks each result
// through plain SQL or a fresh payload. SetUp inserts two notebooks and builds the service with a
// clock and an id source that the tests share with it, so a test can move time or repeat an id
// while the service runs. The helpers insert pages, assets, photos and strokes, then snapshot()
// asks for a version and storedText() or assetLinks() reads back what was written. Later tests
// restore, delete, watch and preview those versions. The gzip tests need no database and call the
// codec directly.
class NotebookVersionsTest : public testing::DatabaseTest {
protected:
    // The base SetUp has to come first, because the inserts and the service below both use the
    // database. Notebook 'n1' receives the pages in these tests, while 'empty' stays without any.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec(
            QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Physics', 0, 0)"));
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('empty', 'E', 0, 0)"));
        // The lambdas capture copies of the shared pointers, not the fixture. They still point at
        // the same values, so a test that changes *clock or *nextId changes what the service gets
        // on its next call.
        auto time = clock;
        auto counter = nextId;
        // The counter is raised before it is formatted and padded to two digits, so the first id
        // is "v01" and the twenty-first "v21". The padding makes text order equal creation order,
        // which versionIds() relies on; it would break from "v100" on.
        service = std::make_shared<NotebookVersionService>(
            db, [time] { return *time; },
            [counter] { return QStringLiteral("v%1").arg(++*counter, 2, 10, QChar(u'0')); });
    }

    // Without an assetId the column ends up null, which the snapshot text shows as
    // "backgroundAssetId":null. A given asset must already have been added with addAsset().
    void addPage(const QString& id, int index, const QString& background = QStringLiteral("ruled"),
                 const SqlValue& assetId = {})
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id) "
                            "VALUES (?, 'n1', ?, ?, ?)"),
             {id, index, background, assetId});
    }
    void addAsset(const QString& id)
    {
        exec(QStringLiteral(
                 "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES (?, 'image', ?, 1, 0)"),
             {id, QStringLiteral("assets/") + id});
    }
    // The position and size are fixed to binary fractions such as 10.5 and 75.25, which have an
    // exact double value, so the expected JSON can be compared byte for byte.
    void addImage(const QString& id, const QString& page, const QString& asset)
    {
        exec(QStringLiteral("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) "
                            "VALUES (?, ?, ?, 10.5, 20, 100, 75.25, 3)"),
             {id, page, asset});
    }
    // The points are two raw bytes that do not decode as ink. That is enough for snapshots and
    // restores, which carry the blob along as base64: 01 02 becomes "AQI=". A test that needs
    // readable strokes has to insert its own.
    void addInkStroke(const QString& id, const QString& page)
    {
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                            "VALUES (?, ?, 0, 'pen', 4278190080, 1.5, x'0102')"),
             {id, page});
    }
    // Empty when the service saw no reason to write a version. A database error comes out as an
    // exception instead, so the two outcomes can be told apart.
    std::optional<NotebookVersionSummary> snapshot(const QString& notebookId = QStringLiteral("n1"))
    {
        return await(service->snapshotNotebook(notebookId));
    }
    QStringList versionIds()
    {
        const SqlRows rows = query(QStringLiteral("SELECT id FROM notebook_versions ORDER BY id"));
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i)
            ids.append(rows.at(i, 0).toText());
        return ids;
    }
    // Ordering by rowid gives the order in which the links were inserted, so callers can check
    // that order as well as the set of assets.
    QStringList assetLinks(const QString& versionId)
    {
        const SqlRows rows =
            query(QStringLiteral("SELECT asset_id FROM notebook_version_assets WHERE version_id = ? ORDER BY rowid"),
                  {versionId});
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i)
            ids.append(rows.at(i, 0).toText());
        return ids;
    }
    QByteArray storedText(const QString& versionId)
    {
        return gzipDecompress(
            scalar(QStringLiteral("SELECT data FROM notebook_versions WHERE id = ?"), {versionId}).toBytes());
    }

    // A whole number of seconds, because created_at is stored in seconds and is compared with this
    // value.
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    // Holds the last number handed out. Setting it back to 0 makes the next id "v01" again, which
    // one test uses to force a clash.
    std::shared_ptr<int> nextId = std::make_shared<int>(0);
    std::shared_ptr<NotebookVersionService> service;
};

TEST_F(NotebookVersionsTest, TheSnapshotTextIsCompactJsonWithKeysInColumnOrderAndImagesOnlyWhenPresent)
{
    addPage(QStringLiteral("p1"), 0);
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    // The colour 4280361249 is 0xFF212121, which is above the signed 32-bit range, so it must come
    // through as a positive number. The curly quotes check text outside ASCII.
    exec(QStringLiteral("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb, bold) "
                        "VALUES ('t1', 'p1', 10.25, 40, 200, 'Newton “F = ma”', 'nunito', 18, 4280361249, 1)"));
    exec(QStringLiteral("INSERT INTO recordings (id, title, created_at, status) VALUES ('r1', 'Lecture', 0, 'done')"));
    exec(QStringLiteral("INSERT INTO stroke_audio (stroke_id, recording_id, at_ms) VALUES ('s1', 'r1', 1500)"));

    // The size is not set by addPage(), so 595.0 and 842.0 are defaults. Real values keep a
    // decimal part even when whole, while integers such as pageIndex have none; a change in number
    // formatting would change the hash of unchanged content.
    const QByteArray page = R"({"id":"p1","notebookId":"n1","pageIndex":0,"background":"ruled",)"
                            R"("backgroundAssetId":null,"backgroundPageNumber":null,"width":595.0,"height":842.0})";
    const QByteArray stroke = R"({"id":"s1","pageId":"p1","zIndex":0,"tool":"pen","colorArgb":4278190080,)"
                              R"("baseWidth":1.5,"points":"AQI=","penType":"fountain","lineStyle":"solid"})";
    const QByteArray text = R"({"id":"t1","pageId":"p1","x":10.25,"y":40.0,"width":200.0,"body":")" +
        QStringLiteral("Newton “F = ma”").toUtf8() +
        R"(","font":"nunito","fontSize":18.0,"colorArgb":4280361249,"bold":true})";
    const QByteArray audio = R"({"strokeId":"s1","recordingId":"r1","atMs":1500})";
    const QByteArray withoutImages = R"({"v":1,"pages":[)" + page + R"(],"strokes":[)" + stroke + R"(],"texts":[)" +
        text + R"(],"audio":[)" + audio + "]}";

    // The payload is collected without the service, so no version row is written and the same
    // notebook can be collected again below.
    const SnapshotPayload payload = await(collectSnapshotPayload(*db, QStringLiteral("n1")));
    EXPECT_EQ(payload.text, withoutImages);
    EXPECT_EQ(payload.pageCount, 1);
    EXPECT_EQ(payload.strokeCount, 1);
    EXPECT_TRUE(payload.assetIds.isEmpty());

    addAsset(QStringLiteral("photo"));
    addImage(QStringLiteral("i1"), QStringLiteral("p1"), QStringLiteral("photo"));
    const QByteArray image = R"({"id":"i1","pageId":"p1","assetId":"photo","x":10.5,"y":20.0,"width":100.0,)"
                             R"("height":75.25,"zIndex":3})";
    // Cuts off the closing brace and appends the new key before closing again. Since "images"
    // comes last and is left out when empty, the text of a notebook without photos is exactly what
    // it would be if the key did not exist.
    const QByteArray withImages = withoutImages.left(withoutImages.size() - 1) + R"(,"images":[)" + image + "]}";
    const SnapshotPayload later = await(collectSnapshotPayload(*db, QStringLiteral("n1")));
    EXPECT_EQ(later.text, withImages);
    EXPECT_NE(snapshotHash(later.text), snapshotHash(payload.text));
    EXPECT_EQ(later.assetIds, QStringList{QStringLiteral("photo")});
}

TEST_F(NotebookVersionsTest, AFirstSnapshotStoresItsHashItsGzippedTextAndOneLinkPerAsset)
{
    for (const char* asset : {"sheet", "photo"})
        addAsset(QString::fromLatin1(asset));
    addPage(QStringLiteral("p1"), 0, QStringLiteral("pdf"), QStringLiteral("sheet"));
    addPage(QStringLiteral("p2"), 1);
    addInkStroke(QStringLiteral("s2"), QStringLiteral("p2"));
    // Inserted after s2 on purpose, so that neither insertion order nor page order happens to give
    // the id order checked below.
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    // The PDF page's own asset again as a photo on it, then another photo: two links in all.
    addImage(QStringLiteral("i1"), QStringLiteral("p1"), QStringLiteral("sheet"));
    addImage(QStringLiteral("i2"), QStringLiteral("p2"), QStringLiteral("photo"));

    const auto made = snapshot();
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, (NotebookVersionSummary{QStringLiteral("v01"), *clock, 2, 2}));

    const SqlRows rows = query(QStringLiteral(
        "SELECT notebook_id, created_at, page_count, stroke_count, hash FROM notebook_versions WHERE id = 'v01'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0, 0).toText(), QStringLiteral("n1"));
    EXPECT_EQ(rows.at(0, 1).toInteger(), 1'700'000'000);
    EXPECT_EQ(rows.at(0, 2).toInteger(), 2);
    EXPECT_EQ(rows.at(0, 3).toInteger(), 2);
    const QByteArray text = storedText(QStringLiteral("v01"));
    // Nothing changed since the snapshot, so collecting again must give the bytes that were
    // zipped.
    EXPECT_EQ(text, await(collectSnapshotPayload(*db, QStringLiteral("n1"))).text);
    const QString hash = rows.at(0, 4).toText();
    // The hash covers the uncompressed text, not the gzip blob, so it depends on the content
    // alone. SHA-256 has 32 bytes, hence 64 hex digits, in lower case.
    EXPECT_EQ(hash, QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(hash.size(), 64);
    EXPECT_EQ(hash, hash.toLower());
    // Strokes by id, whatever the page order.
    EXPECT_LT(text.indexOf(R"("id":"s1")"), text.indexOf(R"("id":"s2")"));
    // "sheet" is both p1's background and a photo on it but is linked once. It comes before
    // "photo" although it sorts after it, so the links follow the order of collection and not the
    // alphabet.
    EXPECT_EQ(assetLinks(QStringLiteral("v01")), (QStringList{QStringLiteral("sheet"), QStringLiteral("photo")}));
}

TEST_F(NotebookVersionsTest, UnchangedContentWritesNoVersionAndAChangeDoes)
{
    addPage(QStringLiteral("p1"), 0);
    ASSERT_TRUE(snapshot());
    EXPECT_FALSE(snapshot()) << "nothing changed";

    // An edit undone before the next snapshot leaves the same bytes.
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    exec(QStringLiteral("DELETE FROM strokes WHERE id = 's1'"));
    EXPECT_FALSE(snapshot());

    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    const auto second = snapshot();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->strokeCount, 1);
    // Back to the first content: it differs from the newest version, so it is written.
    exec(QStringLiteral("DELETE FROM strokes WHERE id = 's1'"));
    EXPECT_TRUE(snapshot());
    // The two skipped snapshots used up no id. If the id were taken before the comparison, the
    // second version would be "v04" here.
    EXPECT_EQ(versionIds(), (QStringList{QStringLiteral("v01"), QStringLiteral("v02"), QStringLiteral("v03")}));
}

TEST_F(NotebookVersionsTest, ANotebookWithoutPagesNeverGetsAVersion)
{
    // A notebook with no pages and an id that matches no notebook are treated alike: no version
    // and no exception.
    EXPECT_FALSE(snapshot(QStringLiteral("empty")));
    EXPECT_FALSE(snapshot(QStringLiteral("no-such-notebook")));
    EXPECT_EQ(count(QStringLiteral("notebook_versions")), 0);
}

TEST_F(NotebookVersionsTest, TheTwentyFirstVersionRemovesTheOldestWithItsAssetLinks)
{
    // Apart in time, and all within one second (the newest is then the one written last).
    for (const int stepSeconds : {60, 0}) {
        SCOPED_TRACE(stepSeconds);
        // Clears the previous round. The pages must go too, since "p1" is inserted again; assets
        // stay, which is why their ids carry the step.
        exec(QStringLiteral("DELETE FROM notebook_versions"));
        exec(QStringLiteral("DELETE FROM pages"));
        *nextId = 0;
        addAsset(QStringLiteral("sheet-%1").arg(stepSeconds));
        addPage(QStringLiteral("p1"), 0, QStringLiteral("pdf"), QStringLiteral("sheet-%1").arg(stepSeconds));
        for (int i = 1; i <= 21; ++i) {
            // A new page number each time makes the text differ from the newest version. Without
            // it the snapshot would be skipped and the count would never reach 21.
            exec(QStringLiteral("UPDATE pages SET background_page_number = ? WHERE id = 'p1'"), {i});
            *clock = clock->addSecs(stepSeconds);
            ASSERT_TRUE(snapshot()) << i;
        }
        const QStringList ids = versionIds();
        ASSERT_EQ(ids.size(), 20);
        // With a step of 0 the 21 versions share one created_at, so time alone cannot tell which
        // is the oldest. The order of writing has to decide, and v01 must still be the one that
        // goes.
        EXPECT_EQ(ids.front(), QStringLiteral("v02"));
        EXPECT_EQ(ids.back(), QStringLiteral("v21"));
        // Each version links the one sheet, so 21 links were written and 20 remain. More would
        // mean that pruning left links of a removed version behind.
        EXPECT_EQ(count(QStringLiteral("notebook_version_assets")), 20);
        EXPECT_TRUE(assetLinks(QStringLiteral("v01")).isEmpty());
        // The newest is the one the next unchanged snapshot compares with.
        EXPECT_FALSE(snapshot());
    }
}

TEST_F(NotebookVersionsTest, AFailedWriteLeavesNoPartOfTheVersion)
{
    addAsset(QStringLiteral("photo"));
    addPage(QStringLiteral("p1"), 0);
    ASSERT_TRUE(snapshot());
    // The same id again: the insert fails after the payload was read.
    *nextId = 0;
    // The photo makes the content differ from v01. With the same content the snapshot would return
    // early and never reach the failing insert.
    addImage(QStringLiteral("i1"), QStringLiteral("p1"), QStringLiteral("photo"));
    EXPECT_THROW(snapshot(), SqlException);
    EXPECT_EQ(versionIds(), QStringList{QStringLiteral("v01")});
    // v01 was made before the photo existed, so a link found here could only come from the failed
    // attempt under the same id.
    EXPECT_TRUE(assetLinks(QStringLiteral("v01")).isEmpty());
    // The database is usable afterwards and the next id goes through.
    EXPECT_TRUE(snapshot());
    // The failed attempt had moved the counter to 1, so this one gets "v02" and carries the
    // photo's link.
    EXPECT_EQ(assetLinks(QStringLiteral("v02")), QStringList{QStringLiteral("photo")});
}

// What a restore must bring back: the snapshot text of the notebook's current content.
QByteArray currentText(SqlExecutor& db)
{
    // Reads the tables directly and writes no version, so calling it between steps does not
    // disturb the version list under test.
    return await(collectSnapshotPayload(db, QStringLiteral("n1"))).text;
}

TEST_F(NotebookVersionsTest, RestoringTheNewestOfAnUnchangedNotebookAddsNoVersion)
{
    addPage(QStringLiteral("p1"), 0);
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    ASSERT_TRUE(snapshot());
    const QByteArray before = currentText(*db);
    // A restore first takes a snapshot of the current content. Here that equals v01, so the usual
    // check for unchanged content skips it.
    await(service->restoreNotebookVersion(QStringLiteral("v01")));
    EXPECT_EQ(versionIds(), QStringList{QStringLiteral("v01")});
    EXPECT_EQ(currentText(*db), before);
    // SetUp inserted the notebook with updated_at 0. The restore stamps it with the service's
    // clock even though the content stayed the same.
    EXPECT_EQ(scalar(QStringLiteral("SELECT updated_at FROM notebooks WHERE id = 'n1'")).toInteger(), 1'700'000'000);
}

TEST_F(NotebookVersionsTest, RestoringOlderThenTheVersionTheRestoreMadeComesBackToTheStart)
{
    addPage(QStringLiteral("p1"), 0);
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    ASSERT_TRUE(snapshot()); // v01: one stroke
    const QByteArray older = currentText(*db);
    addInkStroke(QStringLiteral("s2"), QStringLiteral("p1"));
    exec(QStringLiteral("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) "
                        "VALUES ('t1', 'p1', 0, 0, 10, 'later', 'sans', 12, 0)"));
    const QByteArray start = currentText(*db);

    // Two things happen in order: the current content is saved as v02, then v01's content replaces
    // it. That makes a restore reversible, as the second half shows.
    await(service->restoreNotebookVersion(QStringLiteral("v01")));
    EXPECT_EQ(currentText(*db), older);
    EXPECT_EQ(versionIds(), (QStringList{QStringLiteral("v01"), QStringLiteral("v02")}));
    EXPECT_EQ(storedText(QStringLiteral("v02")), start);
    // The full-text index must follow a restore, or a search would find a text box that is no
    // longer on the page. Restoring v02 below has to bring the entry back.
    EXPECT_EQ(count(QStringLiteral("page_text_fts"), QStringLiteral("page_text_fts MATCH 'later'")), 0);

    await(service->restoreNotebookVersion(QStringLiteral("v02")));
    EXPECT_EQ(currentText(*db), start);
    EXPECT_EQ(count(QStringLiteral("page_text_fts"), QStringLiteral("page_text_fts MATCH 'later'")), 1);
}

TEST_F(NotebookVersionsTest, DamagedDataChangesNothingAndAddsNoVersion)
{
    addPage(QStringLiteral("p1"), 0);
    ASSERT_TRUE(snapshot());
    // Makes the current content differ from v01. If the restore took its snapshot before checking
    // the stored data, a v02 would appear and the check in the loop would catch it.
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    const QByteArray start = currentText(*db);
    // Each entry fails at another point: not gzip at all, bytes that are not valid UTF-8, an array
    // where an object is needed, no "strokes" key, and a stroke that is a number instead of an
    // object.
    const QByteArray cases[] = {
        QByteArray("plain bytes"),
        gzipCompress(QByteArray("{\"pages\":[],\"strokes\":[],\"texts\":[],\"audio\":[],\"x\":\"\xff\xfe\"}")),
        gzipCompress(QByteArray("[1, 2]")),
        gzipCompress(QByteArray("{\"v\":1,\"pages\":[],\"texts\":[],\"audio\":[]}")),
        gzipCompress(QByteArray("{\"v\":1,\"pages\":[],\"strokes\":[1],\"texts\":[],\"audio\":[]}")),
    };
    for (const QByteArray& data : cases) {
        // The cases hold binary data, so the trace shows them in hex.
        SCOPED_TRACE(data.toHex().toStdString());
        exec(QStringLiteral("UPDATE notebook_versions SET data = ? WHERE id = 'v01'"), {data});
        EXPECT_ANY_THROW(await(service->restoreNotebookVersion(QStringLiteral("v01"))));
        EXPECT_EQ(versionIds(), QStringList{QStringLiteral("v01")});
        EXPECT_EQ(currentText(*db), start);
    }
    // An unknown version id is an error for a restore, unlike loadFirstPage(), which returns empty
    // for it.
    EXPECT_ANY_THROW(await(service->restoreNotebookVersion(QStringLiteral("nope"))));
}

TEST_F(NotebookVersionsTest, VanishedAssetsAndRecordingsAreLeftOut)
{
    addAsset(QStringLiteral("sheet"));
    addAsset(QStringLiteral("photo"));
    exec(QStringLiteral("INSERT INTO recordings (id, title, created_at, status) VALUES ('r1', 'L', 0, 'saved')"));
    addPage(QStringLiteral("p1"), 0, QStringLiteral("pdf"), QStringLiteral("sheet"));
    addImage(QStringLiteral("i1"), QStringLiteral("p1"), QStringLiteral("photo"));
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    exec(QStringLiteral("INSERT INTO stroke_audio (stroke_id, recording_id, at_ms) VALUES ('s1', 'r1', 500)"));
    ASSERT_TRUE(snapshot());
    // Purged since: the version's links are gone first, as the clean-up removes them.
    exec(QStringLiteral("DELETE FROM pages"));
    exec(QStringLiteral("DELETE FROM notebook_version_assets"));
    exec(QStringLiteral("DELETE FROM assets"));
    exec(QStringLiteral("DELETE FROM recordings"));

    // The notebook has no pages at this point, so the restore has nothing of its own to save first
    // and only brings v01 back.
    await(service->restoreNotebookVersion(QStringLiteral("v01")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT background FROM pages WHERE id = 'p1'")).toText(), QStringLiteral("pdf"));
    // A missing background asset costs the page only its reference: the page and its background
    // kind stay. A photo without its asset has nothing left to show, so its row is dropped, and an
    // audio link goes without taking the stroke along.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT background_asset_id FROM pages WHERE id = 'p1'")).isNull());
    EXPECT_EQ(count(QStringLiteral("page_images")), 0);
    EXPECT_EQ(count(QStringLiteral("stroke_audio")), 0);
    EXPECT_EQ(count(QStringLiteral("strokes")), 1);
}

TEST_F(NotebookVersionsTest, TheOldestOfTwentyRestoresAlthoughItsSnapshotPrunesIt)
{
    addPage(QStringLiteral("p1"), 0);
    for (int i = 1; i <= 20; ++i) {
        exec(QStringLiteral("UPDATE pages SET background_page_number = ? WHERE id = 'p1'"), {i});
        *clock = clock->addSecs(60);
        ASSERT_TRUE(snapshot()) << i;
    }
    // Differs from v20, so the restore below must write its own snapshot, v21. That is one too
    // many and prunes v01, the very version being restored.
    exec(QStringLiteral("UPDATE pages SET background_page_number = 99 WHERE id = 'p1'"));
    *clock = clock->addSecs(60);
    await(service->restoreNotebookVersion(QStringLiteral("v01")));
    // Page number 1 is v01's content. It can only be here if the restore had read v01's data
    // before its snapshot removed the row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT background_page_number FROM pages")).toInteger(), 1);
    const QStringList ids = versionIds();
    ASSERT_EQ(ids.size(), 20);
    EXPECT_FALSE(ids.contains(QStringLiteral("v01")));
    EXPECT_TRUE(ids.contains(QStringLiteral("v21")));
}

TEST_F(NotebookVersionsTest, TheWatchedListIsNewestFirstAndFollowsADelete)
{
    addPage(QStringLiteral("p1"), 0);
    ASSERT_TRUE(snapshot());
    addInkStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    *clock = clock->addSecs(60);
    ASSERT_TRUE(snapshot());
    // Declared before the subscription so that it is destroyed after it; the callback writes into
    // it by reference.
    std::vector<std::vector<NotebookVersionSummary>> seen;
    auto subscription =
        service->watchNotebookVersions(QStringLiteral("n1"))
            .listen([&seen](const std::vector<NotebookVersionSummary>& versions) { seen.push_back(versions); });
    // The first list arrives asynchronously. The assertion stops the test on a timeout, since
    // back() on an empty vector is undefined.
    ASSERT_TRUE(testing::spinUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.back().size(), 2u);
    EXPECT_EQ(seen.back()[0].id, QStringLiteral("v02"));
    EXPECT_EQ(seen.back()[0].strokeCount, 1);
    EXPECT_EQ(seen.back()[1].createdAt, QDateTime::fromSecsSinceEpoch(1'700'000'000));
    await(service->deleteNotebookVersion(QStringLiteral("v02")));
    // Looks at the latest list only, because the number of lists delivered in between does not
    // matter.
    ASSERT_TRUE(testing::spinUntil([&] { return seen.back().size() == 1; }));
    EXPECT_EQ(seen.back()[0].id, QStringLiteral("v01"));
}

TEST(GzipCodecTest, RoundTripsAndWritesAStandardHeader)
{
    // Random bytes hardly compress, which covers output about as large as the input. The fixed
    // seed gives the same bytes on each run.
    QByteArray noise(300 * 1024, '\0');
    QRandomGenerator random(7);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    const QByteArray samples[] = {QByteArray(), QByteArray("{\"v\":1}"), QByteArray(2 * 1024 * 1024, 'a'), noise};
    for (const QByteArray& sample : samples) {
        // The smallest possible size is above 18 bytes: a 10-byte header and an 8-byte trailer
        // with checksum and length, plus the deflate data. This holds for the empty sample too.
        const QByteArray packed = gzipCompress(sample);
        // ID1 ID2, deflate, no flags, no time, default level, Unix.
        ASSERT_GE(packed.size(), 18);
        EXPECT_EQ(packed.left(10), QByteArray::fromHex("1f8b0800000000000003"));
        EXPECT_EQ(gzipDecompress(packed), sample) << sample.size();
        EXPECT_EQ(gzipCompress(sample), packed) << "the same bytes compress the same way";
    }
    // Deflate reaches at most about 1032 to 1, so 2 MiB of one letter needs roughly 2 KB. The
    // bound of 10 KB leaves room but fails if the data is merely stored.
    EXPECT_LT(gzipCompress(QByteArray(2 * 1024 * 1024, 'a')).size(), 10 * 1024);
}

TEST(GzipCodecTest, RefusesDamagedData)
{
    const QByteArray packed = gzipCompress(QByteArray("a snapshot text that is long enough to compress"));
    QByteArray badChecksum = packed;
    // The last eight bytes are the CRC-32 and then the length, so size - 6 is the third checksum
    // byte. XOR with a non-zero value is certain to change it.
    badChecksum[badChecksum.size() - 6] = char(badChecksum[badChecksum.size() - 6] ^ 0x5a);
    // Besides empty and foreign input, this covers a trailer cut inside the length field and one
    // byte too many after a complete stream, which must not be ignored.
    const QByteArray cases[] = {QByteArray(), QByteArray("{\"v\":1}"), packed.left(packed.size() - 3), badChecksum,
                                packed + QByteArray("x")};
    for (const QByteArray& data : cases)
        EXPECT_THROW(gzipDecompress(data), GzipError) << data.toHex().toStdString();
}

TEST_F(NotebookVersionsTest, TheFirstPageComesWithItsOwnStrokesInZOrderAndItsTextBoxes)
{
    // Inserted out of order: the lowest page index is the first page, whatever the row order.
    addPage(QStringLiteral("p2"), 1);
    addPage(QStringLiteral("p1"), 0, QStringLiteral("grid"));
    const QByteArray points = encodeInkPoints(std::vector<InkPoint>{{10, 10, 0.5, 0}, {40, 30, 0.5, 8}});
    // addInkStroke() fixes z-index 0 and undecodable points; this test needs to choose both.
    const auto addStroke = [&](const QString& id, const QString& page, int z, const QByteArray& blob) {
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                            "VALUES (?, ?, ?, 'pen', 4278190080, 1.5, ?)"),
             {id, page, z, blob});
    };
    // The ids sort the opposite way to the z-indexes 5 and 1. As the snapshot lists strokes by id,
    // the loader has to sort them itself to give b-bottom first.
    addStroke(QStringLiteral("a-top"), QStringLiteral("p1"), 5, points);
    addStroke(QStringLiteral("b-bottom"), QStringLiteral("p1"), 1, points);
    addStroke(QStringLiteral("c-other"), QStringLiteral("p2"), 0, points);
    addStroke(QStringLiteral("d-broken"), QStringLiteral("p1"), 2, QByteArray("\x01\x02"));
    exec(QStringLiteral("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) "
                        "VALUES ('t1', 'p1', 20, 40, 200, 'Mitosis', 'sans', 14, 4278190080), "
                        "('t2', 'p2', 20, 40, 200, 'Meiosis', 'sans', 14, 4278190080)"));
    const std::optional<NotebookVersionSummary> made = snapshot();
    ASSERT_TRUE(made);

    const std::optional<NotebookVersionFirstPage> first = await(service->loadFirstPage(made->id));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->page.id, QStringLiteral("p1"));
    EXPECT_EQ(first->page.background, PageBackground::grid);
    QStringList strokes;
    for (const StrokePtr& stroke : first->strokes)
        strokes.append(stroke->id);
    EXPECT_EQ(strokes, (QStringList{QStringLiteral("b-bottom"), QStringLiteral("a-top")}))
        << "the other page's stroke and the one whose points do not decode stay out";
    ASSERT_EQ(first->textBoxes.size(), 1u);
    EXPECT_EQ(first->textBoxes[0]->body, QStringLiteral("Mitosis"));

    // A version that does not exist gives an empty result, while damaged data in an existing one
    // throws. A valid snapshot with no pages is also just empty.
    EXPECT_FALSE(await(service->loadFirstPage(QStringLiteral("gone"))).has_value());
    exec(QStringLiteral("UPDATE notebook_versions SET data = ? WHERE id = ?"), {QByteArray("plain bytes"), made->id});
    EXPECT_ANY_THROW(await(service->loadFirstPage(made->id)));
    EXPECT_FALSE(
        firstPageOfSnapshot(gzipCompress(QByteArray(R"({"v":1,"pages":[],"strokes":[],"texts":[],"audio":[]})")))
            .has_value());
}

TEST(GzipCodecTest, RefusesDataThatUnpacksPastTheLimit)
{
    // A few KB that claim megabytes: refused once the limit is passed, whatever the rest says.
    const QByteArray bomb = gzipCompress(QByteArray(4 * 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 16 * 1024);
    // The limit is inclusive: 4194304 bytes fit a limit of 4194304 but not one of 4194303.
    const struct {
        qsizetype limit;
        bool fits;
    } cases[] = {{0, false}, {1, false}, {64 * 1024, false}, {4 * 1024 * 1024 - 1, false}, {4 * 1024 * 1024, true}};
    for (const auto& c : cases) {
        if (c.fits) {
            EXPECT_EQ(gzipDecompress(bomb, c.limit).size(), 4 * 1024 * 1024) << c.limit;
            continue;
        }
        try {
            gzipDecompress(bomb, c.limit);
            ADD_FAILURE() << "unpacked past " << c.limit;
        } catch (const GzipError& error) {
            // Damaged data throws the same type, so the message is checked to be sure that the
            // limit was the cause.
            EXPECT_NE(std::string(error.what()).find("more than"), std::string::npos) << error.what();
        }
    }
    // Empty output fits even a limit of 0, so 0 is a real limit and does not mean unlimited.
    EXPECT_EQ(gzipDecompress(gzipCompress(QByteArray()), 0), QByteArray());
}

} // namespace
} // namespace brivane
