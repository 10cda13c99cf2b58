/*
 * Runs SharedNotebookRepository on a real SQLite database in both directions. Pulled changes enter
 * through applyPulledChanges. Local edits gather in shared_outbox and leave through
 * buildOutgoingBatch, followed by removeSentOutbox with the batch's maxSeq. Both directions share
 * the applying flag in shared_sync_flag, which has to be 0 again after success, failure or a kill,
 * or later local edits would not be queued. The last two tests work as a pair of processes: one
 * applies pages until it is killed, the other reopens the folder and checks what is left.
 */
#include "app/core/tests/database_fixture.h"
#include "app/sync/shared_notebook_repository.h"
#include "app/sync/tests/kill_helper.h"

#include <QFile>

#include <cstdio>

namespace brivane::testing {
namespace {

SharedJson json(const std::string& text)
{
    return parseSharedJson(text);
}

// The page id in the change is separate from the one inside the payload, so a test can make the
// two disagree. The member id "other" travels in the change as well, and a pulled comment is later
// expected to carry it.
SharedChange upsert(const char* entity, const QString& id, std::optional<QString> pageId, const std::string& payload)
{
    SharedChange change{QLatin1String(entity), id, std::move(pageId)};
    change.payload = json(payload);
    change.memberId = QStringLiteral("other");
    return change;
}

// The fourth field of the aggregate, true, marks the change as a deletion. It carries no payload,
// and a notebook's deletion has no page either, hence the default.
SharedChange deletion(const char* entity, const QString& id, std::optional<QString> pageId = std::nullopt)
{
    SharedChange change{QLatin1String(entity), id, std::move(pageId), true};
    return change;
}

// Width and asset are spliced in as raw JSON. An asset therefore needs its own quotes, as in
// R"("aM")", while the default is the literal null, and a width such as 1e400 can be written
// although no double holds it. The notebookId is "elsewhere" on purpose: a page must land in the
// notebook being synced, whatever its payload says.
std::string pagePayload(const QString& id, const std::string& width = "595", const std::string& asset = "null")
{
    return R"({"id":")" + id.toStdString() + R"(","notebookId":"elsewhere","pageIndex":3,"background":"grid",)" +
        R"("backgroundAssetId":)" + asset + R"(,"backgroundPageNumber":null,"width":)" + width + R"(,"height":842})";
}

// The page here is the payload's own pageId and may differ from the one given to upsert. Points
// travel as Base64 text, while the strokes table holds a blob.
std::string strokePayload(const QString& id, const QString& page, const std::string& width = "2.5")
{
    return R"({"id":")" + id.toStdString() + R"(","pageId":")" + page.toStdString() +
        R"(","zIndex":4,"tool":"pen","colorArgb":255,"baseWidth":)" + width +
        R"(,"points":"AQID","penType":"fountain","lineStyle":"solid"})";
}

std::string textPayload(const QString& id, const QString& page)
{
    return R"({"id":")" + id.toStdString() + R"(","pageId":")" + page.toStdString() +
        R"(","x":10,"y":20,"width":200,"body":"hello","font":"sans","fontSize":14,"colorArgb":1,"bold":true})";
}

std::string imagePayload(const QString& id, const QString& page, const QString& asset)
{
    return R"({"id":")" + id.toStdString() + R"(","pageId":")" + page.toStdString() + R"(","assetId":")" +
        asset.toStdString() + R"(","x":1,"y":2,"width":30,"height":40,"zIndex":1})";
}

// Adds a repository on the fixture's database and folder, with a clock that stands still at
// 1,700,000,000 seconds so that stored times can be compared exactly.
class SharedRepositoryTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because db is handed to the repository right after it.
        DatabaseTest::SetUp();
        repository = std::make_unique<SharedNotebookRepository>(
            db, [this] { return folder.path(); }, [] { return QDateTime::fromSecsSinceEpoch(1'700'000'000); });
    }

    // Notebook M, not shared, with one of each row; notebook N, shared, with page "pn".
    void addTwoNotebooks()
    {
        // Rows go in parents first: assets and notebooks, then pages, then what lies on the pages.
        exec(QStringLiteral("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES "
                            "('aM', 'image', 'assets/aM.png', 1, 0), ('aN', 'image', 'assets/aN.png', 1, 0)"));
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('M', 'Mine', 5, 6), "
                            "('N', 'Shared', 7, 8)"));
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id) VALUES "
                            "('pm', 'M', 0, 'ruled', 'aM'), ('pn', 'N', 0, 'ruled', NULL)"));
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES "
                            "('sm', 'pm', 0, 'pen', 0, 1.0, x'0102')"));
        exec(QStringLiteral("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) "
                            "VALUES ('tm', 'pm', 1, 2, 3, 'mine', 'f', 12, 0)"));
        exec(QStringLiteral("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) VALUES "
                            "('im', 'pm', 'aM', 1, 2, 3, 4, 0)"));
        exec(QStringLiteral("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, "
                            "created_at, seen) VALUES ('cm', 'M', 'pm', 'me', 'Me', 'note', 9, 1)"));
        // The link makes N a shared notebook. It comes after N's own rows, and the tests count on
        // an outbox that is still empty here: one stroke added afterwards must give a count of
        // exactly 1.
        exec(QStringLiteral("INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES "
                            "('N', 'me', 'tok', 'editor', 'Ada')"));
        // N knows aN but not aM, although both are in the assets table. That lets a test name an
        // asset that exists locally and still expect it to be refused for N.
        exec(QStringLiteral("INSERT INTO shared_assets (notebook_id, asset_id) VALUES ('N', 'aN')"));
    }

    // Every row of notebook M, in a fixed order.
    std::vector<SqlRows> notebookM()
    {
        // SELECT * compares whole rows, so even a changed updated_at counts as touching M. The
        // last two queries find sm and pm by id alone, whichever page or notebook they name by
        // then, so a row that was moved is compared too.
        const char* queries[] = {
            "SELECT * FROM notebooks WHERE id = 'M'",
            "SELECT * FROM pages WHERE notebook_id = 'M' ORDER BY id",
            "SELECT * FROM strokes WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = 'M') ORDER BY id",
            "SELECT * FROM page_texts WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = 'M') ORDER BY id",
            "SELECT * FROM page_images WHERE page_id IN (SELECT id FROM pages WHERE notebook_id = 'M') ORDER BY id",
            "SELECT * FROM shared_comments WHERE notebook_id = 'M' ORDER BY id",
            "SELECT * FROM strokes WHERE id = 'sm'",
            "SELECT * FROM pages WHERE id = 'pm'",
        };
        std::vector<SqlRows> rows;
        for (const char* sql : queries)
            rows.push_back(query(QString::fromLatin1(sql)));
        return rows;
    }

    // The target is N for whatever the changes name. The result is the set of what was touched,
    // which is empty if a local edit kept its row.
    QSet<QString> apply(const QList<SharedChange>& changes, const QString& title = {})
    {
        return await(repository->applyPulledChanges(QStringLiteral("N"), changes, title));
    }

    std::unique_ptr<SharedNotebookRepository> repository;
};

// One batch mixes changes to refuse with changes to take. A refused change must be skipped without
// an exception and without holding back its neighbours.
TEST_F(SharedRepositoryTest, RowsNamingAnotherNotebookLeaveItUntouchedAndTheRestLands)
{
    addTwoNotebooks();
    const std::vector<SqlRows> before = notebookM();
    const QString pm = QStringLiteral("pm"), pn = QStringLiteral("pn");
    // One character more than the 64 that fill a round limit; an id of this length must not be
    // stored.
    const QString long65(65, QLatin1Char('x'));

    // The cases differ in where the fault sits. For "s-wide" it is the change's page id, for
    // "s-shifted" the payload names p-new while the change names pn, and for "i-unknown" the asset
    // is not one of N's. Sizes are tried at the edge: a page width of 20000 is taken and 20000.5
    // is not, and 1e400 is beyond the range of a double.
    QList<SharedChange> changes = {
        // Aimed at M's page and rows.
        upsert("stroke", "s-on-m", pm, strokePayload("s-on-m", pm)),
        upsert("text", "t-on-m", pm, textPayload("t-on-m", pm)),
        upsert("image", "i-on-m", pm, imagePayload("i-on-m", pm, "aN")),
        upsert("page", pm, pm, pagePayload(pm)),
        upsert("comment", "cm", pn, R"({"body":"taken","author":"X","createdAt":1})"),
        upsert("stroke", "sm", pn, strokePayload("sm", pn)), // M's stroke id moved onto N's page
        upsert("text", "tm", pn, textPayload("tm", pn)),
        upsert("image", "im", pn, imagePayload("im", pn, "aN")),
        deletion("page", pm, pm),
        deletion("stroke", "sm", pm),
        deletion("text", "tm", pm),
        deletion("image", "im", pm),
        deletion("comment", "cm", pm),
        deletion("notebook", "M"),
        // Ids and sizes that no row may take.
        upsert("stroke", "a/b", pn, strokePayload("a/b", pn)),
        upsert("stroke", "..", pn, strokePayload("..", pn)),
        upsert("stroke", long65, pn, strokePayload(long65, pn)),
        upsert("stroke", "s-wide", QStringLiteral("../pn"), strokePayload("s-wide", pn)),
        upsert("page", "p-wide", QStringLiteral("p-wide"), pagePayload("p-wide", "20000.5")),
        upsert("page", "p-inf", QStringLiteral("p-inf"), pagePayload("p-inf", "1e400")),
        upsert("stroke", "s-inf", pn, strokePayload("s-inf", pn, "1e400")),
        upsert("stroke", "s-shifted", pn, strokePayload("s-shifted", QStringLiteral("p-new"))),
        upsert("image", "i-unknown", pn, imagePayload("i-unknown", pn, "aM")),
        upsert("text", "t-broken", pn, R"({"id":"t-broken"})"),
        // What N may take; the stroke comes before its page and still lands.
        upsert("stroke", "s-new", QStringLiteral("p-new"), strokePayload("s-new", QStringLiteral("p-new"))),
        upsert("page", "p-new", QStringLiteral("p-new"), pagePayload("p-new", "20000", R"("aM")")),
        upsert("stroke", "s1", pn, strokePayload("s1", pn, "1000")),
        upsert("text", "t1", pn, textPayload("t1", pn)),
        upsert("image", "i1", pn, imagePayload("i1", pn, "aN")),
        upsert("comment", "c1", pn, R"({"body":"hi","author":"Bea","createdAt":"soon"})"),
    };
    apply(changes);

    // Compared as a whole, so a deletion, a move or an overwrite in M would each show up here.
    EXPECT_EQ(notebookM(), before);
    EXPECT_EQ(count("strokes"), 3); // sm, s-new, s1
    EXPECT_EQ(count("strokes", "id IN ('s-new', 's1')"), 2);
    EXPECT_EQ(count("page_texts", "id = 't1'"), 1);
    EXPECT_EQ(count("page_images", "id = 'i1'"), 1);
    // pm, pn and p-new; p-wide and p-inf were refused.
    EXPECT_EQ(count("pages"), 3);
    // The payload said "elsewhere", so the notebook id came from the call.
    EXPECT_EQ(scalar("SELECT notebook_id FROM pages WHERE id = 'p-new'").toText(), "N");
    // The background is kept only for an asset the notebook knows.
    EXPECT_TRUE(scalar("SELECT background_asset_id FROM pages WHERE id = 'p-new'").isNull());
    EXPECT_EQ(scalar("SELECT width FROM pages WHERE id = 'p-new'").toReal(), 20000);
    const SqlRows comment = query("SELECT notebook_id, page_id, member_id, author, body, created_at, seen "
                                  "FROM shared_comments WHERE id = 'c1'");
    // Stops the test if the comment is missing, since the checks below read row 0.
    ASSERT_EQ(comment.size(), 1);
    EXPECT_EQ(comment.at(0, 0).toText(), "N");
    // The author's member id is taken from the change; the payload has none.
    EXPECT_EQ(comment.at(0, 2).toText(), "other");
    EXPECT_EQ(comment.at(0, 5).toInteger(), 0); // a createdAt that is no integer is the epoch
    // A comment pulled from someone else starts unread.
    EXPECT_EQ(comment.at(0, 6).toInteger(), 0);
    // Nothing that was applied comes back as a local change.
    EXPECT_EQ(count("shared_outbox"), 0);
    // Left at 1, the flag would keep the user's next edits out of the outbox.
    EXPECT_EQ(scalar("SELECT applying FROM shared_sync_flag WHERE id = 1").toInteger(), 0);
}

// A null in a pulled page has to clear the column. Treating it as "not given" would leave a
// removed background in place on this device.
TEST_F(SharedRepositoryTest, ABackgroundAnotherMemberRemovedIsRemovedHere)
{
    addTwoNotebooks();
    exec(QStringLiteral("UPDATE pages SET background_asset_id = 'aN', background_page_number = 2 WHERE id = 'pn'"));
    // The update above was recorded as a local change of a shared notebook. While that row waits,
    // the local page wins and the pulled one would be passed over, so it has to go before the
    // change is applied.
    exec(QStringLiteral("DELETE FROM shared_outbox")); // sent long ago
    const QString pn = QStringLiteral("pn");
    apply({upsert("page", pn, pn, pagePayload(pn))});
    EXPECT_TRUE(scalar("SELECT background_asset_id FROM pages WHERE id = 'pn'").isNull());
    EXPECT_TRUE(scalar("SELECT background_page_number FROM pages WHERE id = 'pn'").isNull());
    // "ruled" became "grid", which shows that the page really was applied and not merely stripped
    // of its background.
    EXPECT_EQ(scalar("SELECT background FROM pages WHERE id = 'pn'").toText(), "grid");
}

// A waiting outbox row protects the one entity it names, until it is sent. Titles follow the same
// rule with the entity "notebook".
TEST_F(SharedRepositoryTest, UnsentLocalChangesWinAndTitlesFollowTheServer)
{
    addTwoNotebooks();
    addStroke(QStringLiteral("mine"), QStringLiteral("pn")); // a local edit, waiting in the outbox
    ASSERT_EQ(count("shared_outbox"), 1);

    // The pulled stroke has width 9 and the local one 1.0. The title equals the stored one, so
    // nothing in this call has an effect and the touched set stays empty.
    const QSet<QString> touched = apply(
        {upsert("stroke", "mine", QStringLiteral("pn"), strokePayload("mine", "pn", "9"))}, QStringLiteral("Shared"));
    EXPECT_TRUE(touched.isEmpty());
    EXPECT_EQ(scalar("SELECT base_width FROM strokes WHERE id = 'mine'").toReal(), 1.0);

    // The stroke still waiting in the outbox does not protect the title, because no row for the
    // entity "notebook" waits there yet.
    apply({}, QStringLiteral("Renamed"));
    EXPECT_EQ(scalar("SELECT title FROM notebooks WHERE id = 'N'").toText(), "Renamed");
    // Stands for a local rename that has not been sent. From here on the server's title must be
    // ignored.
    exec(
        "INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES ('N', 'notebook', 'N', NULL, 'upsert')");
    apply({}, QStringLiteral("Server's"));
    EXPECT_EQ(scalar("SELECT title FROM notebooks WHERE id = 'N'").toText(), "Renamed");
    // The stroke and the row inserted by hand make 2. A third would mean that "Renamed", which
    // came from the server, was about to be sent back to it.
    EXPECT_EQ(count("shared_outbox"), 2); // the applied title added nothing
}

// A change that breaks a rule is skipped, but an error from the database itself must undo the
// whole batch and reach the caller.
TEST_F(SharedRepositoryTest, AFailureInsideApplyingRollsEverythingBackWithTheFlagCleared)
{
    addTwoNotebooks();
    // The stroke passes the repository's own checks, and the trigger then makes SQLite refuse the
    // insert, so the failure strikes in the middle of the transaction.
    exec(
        "CREATE TRIGGER refuse_boom BEFORE INSERT ON strokes WHEN new.id = 'boom' BEGIN SELECT RAISE(ABORT, 'boom'); END");
    const QList<SharedChange> changes = {upsert("page", "p2", QStringLiteral("p2"), pagePayload("p2")),
                                         upsert("stroke", "boom", QStringLiteral("p2"), strokePayload("boom", "p2"))};
    EXPECT_THROW(apply(changes), SqlException);
    // The page was valid, yet it must go too; otherwise half a batch would remain.
    EXPECT_EQ(count("pages", "id = 'p2'"), 0);
    EXPECT_EQ(scalar("SELECT applying FROM shared_sync_flag WHERE id = 1").toInteger(), 0);
    // Local edits afterwards reach the outbox again.
    addStroke(QStringLiteral("after"), QStringLiteral("pn"));
    EXPECT_EQ(count("shared_outbox", "entity_id = 'after'"), 1);
}

// While a joined notebook is being created, its rows must not be queued as local changes. That
// suppression must not spread to an edit the user makes in another notebook at the same moment.
TEST_F(SharedRepositoryTest, ALocalEditDuringTheCreationOfAJoinedNotebookStillReachesTheOutbox)
{
    addTwoNotebooks();
    // Deliberately not awaited yet, so that the next statement is issued with the creation
    // unfinished.
    auto creating = repository->createLocalSharedNotebook(QStringLiteral("J"), QStringLiteral("Joined"));
    // Sent while the creation is under way: it waits for the creation's transaction.
    auto edit = db->customStatement(
        QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES "
                       "('during', 'pn', 0, 'pen', 0, 1.0, x'01')"),
        {}, {TableUpdate{QStringLiteral("strokes"), UpdateKind::insert}});
    await(std::move(creating));
    await(std::move(edit));
    EXPECT_EQ(scalar("SELECT title FROM notebooks WHERE id = 'J'").toText(), "Joined");
    // The stroke belongs to the shared notebook N. Had it run with the flag still set, it would be
    // stored here but never sent.
    EXPECT_EQ(count("shared_outbox", "entity_id = 'during'"), 1);
    EXPECT_EQ(scalar("SELECT applying FROM shared_sync_flag WHERE id = 1").toInteger(), 0);

    // J exists already, so the second creation fails. The flag has to be cleared on that path as
    // well.
    EXPECT_ANY_THROW(await(repository->createLocalSharedNotebook(QStringLiteral("J"), QStringLiteral("Again"))));
    EXPECT_EQ(scalar("SELECT applying FROM shared_sync_flag WHERE id = 1").toInteger(), 0);
}

// A batch holds at most 400 outbox rows. The outbox says which rows changed, and their contents
// are read when the batch is built.
TEST_F(SharedRepositoryTest, OutgoingBatchesTakeFourHundredRowsAndReadPayloadsAtSendTime)
{
    addTwoNotebooks();
    // One row more than a batch takes, so the first batch is full and the second holds a single
    // row.
    for (int i = 0; i < 401; ++i)
        addStroke(QStringLiteral("s%1").arg(i), QStringLiteral("pn"));
    SharedOutgoingBatch first = await(repository->buildOutgoingBatch(QStringLiteral("N")));
    ASSERT_EQ(first.ops.size(), 400);
    // OFFSET 399 picks the 400th row. The batch's maxSeq must be that of its own last row: with
    // the table's last one, removing what was sent would also drop s400, which was not.
    EXPECT_EQ(first.maxSeq, scalar("SELECT seq FROM shared_outbox ORDER BY seq LIMIT 1 OFFSET 399").toInteger());
    EXPECT_EQ(first.ops[0].entity, "stroke");
    EXPECT_EQ(first.ops[0].pageId, "pn");
    EXPECT_EQ((*first.ops[0].payload)["points"], "AQ=="); // the blob as Base64
    // Removal goes by sequence number, so rows queued after the batch was built stay for the next
    // one.
    await(repository->removeSentOutbox(QStringLiteral("N"), first.maxSeq));
    const SharedOutgoingBatch second = await(repository->buildOutgoingBatch(QStringLiteral("N")));
    ASSERT_EQ(second.ops.size(), 1);
    // s0 to s399 went with the first batch.
    EXPECT_EQ(second.ops[0].id, "s400");
    await(repository->removeSentOutbox(QStringLiteral("N"), second.maxSeq));
    // With nothing waiting, maxSeq is 0.
    EXPECT_EQ(await(repository->buildOutgoingBatch(QStringLiteral("N"))).maxSeq, 0);

    // A row deleted since gives only its deletion; assets of pages and images are named.
    exec("UPDATE pages SET background_asset_id = 'aN' WHERE id = 'pn'");
    exec("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) VALUES "
         "('i9', 'pn', 'aM', 0, 0, 5, 5, 0)");
    // s5 was uploaded above, so the others have to be told of its deletion.
    exec("DELETE FROM strokes WHERE id = 's5'");
    exec("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at) VALUES "
         "('c9', 'N', 'pn', 'me', 'Ada', 'look', 1700000000)");
    // These outbox rows are written by hand. "gone" has no row in strokes, so at send time there
    // is nothing to read for its upsert.
    exec("INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES "
         "('N', 'comment', 'c9', 'pn', 'upsert'), ('N', 'stroke', 'gone', 'pn', 'upsert')");
    const SharedOutgoingBatch mixed = await(repository->buildOutgoingBatch(QStringLiteral("N")));
    // The page, the image, the deletion of s5 and the comment. The upsert of "gone" gives no
    // operation.
    ASSERT_EQ(mixed.ops.size(), 4);
    EXPECT_EQ(mixed.ops[0].entity, "page");
    EXPECT_EQ(mixed.ops[1].entity, "image");
    EXPECT_TRUE(mixed.ops[2].deleted);
    EXPECT_EQ(mixed.ops[2].id, "s5");
    // The table holds seconds and the wire carries milliseconds: 1700000000 becomes 1700000000000.
    // Comparing the dumped text also fixes the order of the keys.
    EXPECT_EQ(
        sharedChangeToJson(mixed.ops[3]).dump(),
        R"({"entity":"comment","id":"c9","pageId":"pn","op":"upsert","payload":{"body":"look","author":"Ada","createdAt":1700000000000}})");
    // aN comes from the page's background and aM from the image.
    EXPECT_EQ(mixed.assetIds, (QSet<QString>{QStringLiteral("aN"), QStringLiteral("aM")}));
    // maxSeq also covers the row for "gone", which gave no operation. If it did not, that row
    // would never be removed.
    EXPECT_EQ(mixed.maxSeq, scalar("SELECT max(seq) FROM shared_outbox").toInteger());

    await(repository->queueFullUpload(QStringLiteral("N")));
    // The earlier rows are still in the table, so everything above the last batch's maxSeq was
    // queued by the full upload. The notebook must come first and its page next, ahead of what
    // lies on the page.
    const SqlRows full =
        query("SELECT entity, entity_id FROM shared_outbox WHERE seq > ? ORDER BY seq", {mixed.maxSeq});
    ASSERT_GE(full.size(), 3);
    EXPECT_EQ(full.at(0, 0).toText(), "notebook");
    EXPECT_EQ(full.at(1, 0).toText(), "page");
}

TEST_F(SharedRepositoryTest, LinksRecordResultsAndNames)
{
    addTwoNotebooks();
    SharedLink link = *await(repository->findSharedLink(QStringLiteral("N")));
    EXPECT_EQ(link.role, SharedRole::editor);
    EXPECT_FALSE(link.lastSyncAt);

    // No error means success: revision, role and the time of the sync are stored together.
    await(repository->recordSyncResult(QStringLiteral("N"), std::nullopt, SharedRole::viewer, 12));
    link = *await(repository->findSharedLink(QStringLiteral("N")));
    EXPECT_EQ(link.rev, 12);
    EXPECT_EQ(link.role, SharedRole::viewer);
    EXPECT_EQ(link.lastSyncAt, QDateTime::fromSecsSinceEpoch(1'700'000'000));
    // A time the clock never gives, so an update of last_sync_at by the failed sync below would be
    // noticed.
    exec("UPDATE shared_links SET last_sync_at = 5");
    // A failure stores its text and leaves the revision and the last successful time as they were.
    await(repository->recordSyncResult(QStringLiteral("N"), QStringLiteral("offline")));
    link = *await(repository->findSharedLink(QStringLiteral("N")));
    EXPECT_EQ(link.lastError, "offline");
    EXPECT_EQ(link.lastSyncAt, QDateTime::fromSecsSinceEpoch(5));
    EXPECT_EQ(link.rev, 12);

    // The answer tells whether a name changed: Ada to Bea does, Bea to Bea does not.
    EXPECT_TRUE(await(repository->renameOnSharedLinks(QStringLiteral("Bea"))));
    EXPECT_FALSE(await(repository->renameOnSharedLinks(QStringLiteral("Bea"))));
    link.myName = QStringLiteral("Cy");
    // Saving a link that exists replaces its row. The list then holds this one link and not two.
    await(repository->saveSharedLink(link));
    EXPECT_EQ(await(repository->listSharedLinks()), QList<SharedLink>{link});
    // M is a notebook, but it has no link.
    EXPECT_FALSE(await(repository->findSharedLink(QStringLiteral("M"))));
}

// An asset is stored as a file under assets/ plus a row in the assets table, and reading it for
// upload needs both.
TEST_F(SharedRepositoryTest, DownloadedAssetsLandWholeUnderTheirTypeAndReadBackForUpload)
{
    // The GIF is stored as .jpg and comes back as image/jpeg, so the type given at download does
    // not survive as such.
    await(repository->storeDownloadedAsset(QStringLiteral("a1"), "GIF89a", QStringLiteral("image/gif")));
    const QString path = folder.path() + QStringLiteral("/assets/a1.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "GIF89a");
    // The unfinished .part name must not remain next to the finished file.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    // 6 is the length of "GIF89a".
    EXPECT_EQ(query("SELECT kind, relative_path, byte_size FROM assets WHERE id = 'a1'"),
              query("SELECT 'image' AS kind, 'assets/a1.jpg' AS relative_path, 6 AS byte_size"));
    const auto upload = await(repository->readAssetForUpload(QStringLiteral("a1")));
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->contentType, "image/jpeg");
    EXPECT_EQ(upload->bytes, "GIF89a");

    await(repository->storeDownloadedAsset(QStringLiteral("d1"), "%PDF", QStringLiteral("application/pdf")));
    EXPECT_EQ(scalar("SELECT kind FROM assets WHERE id = 'd1'").toText(), "pdf");
    EXPECT_EQ(await(repository->readAssetForUpload(QStringLiteral("d1")))->contentType, "application/pdf");

    // The id becomes part of a file name, and "../x" would lead out of the assets folder.
    EXPECT_THROW(await(repository->storeDownloadedAsset(QStringLiteral("../x"), "x", QStringLiteral("image/png"))),
                 std::invalid_argument);
    // "db" names a file outside assets/, and "missing" a file that was not written. Both give no
    // upload, just like an id without a row.
    exec("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES "
         "('db', 'image', 'varnelode.sqlite', 1, 0), ('missing', 'image', 'assets/missing.png', 1, 0)");
    EXPECT_FALSE(await(repository->readAssetForUpload(QStringLiteral("db"))));
    EXPECT_FALSE(await(repository->readAssetForUpload(QStringLiteral("missing"))));
    EXPECT_FALSE(await(repository->readAssetForUpload(QStringLiteral("none"))));
    // This looks at the row alone and says yes although the file is absent, unlike
    // readAssetForUpload.
    EXPECT_TRUE(await(repository->isAssetStored(QStringLiteral("missing"))));
}

TEST_F(SharedRepositoryTest, OutboxCountFollowsTheTable)
{
    addTwoNotebooks();
    // Declared before the subscription, so it is destroyed after it and the callback has a list to
    // write to for as long as it can be called.
    QList<int> counts;
    auto subscription = repository->watchOutboxCount().listen([&](int n) { counts.append(n); });
    // Listening first delivers the current count, here 0, before any change.
    ASSERT_TRUE(spinUntil([&] { return counts == QList<int>{0}; }));
    // A stroke write as the editor reports it; the trigger's outbox row counts through the rules.
    exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES "
                        "('x', 'pn', 0, 'pen', 0, 1.0, x'01')"),
         {}, {TableUpdate{QStringLiteral("strokes"), UpdateKind::insert}});
    ASSERT_TRUE(spinUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts.last(), 1);
    EXPECT_EQ(await(repository->notebooksWithPendingChanges()), QStringList{QStringLiteral("N")});
    // Keys have the form entity/id.
    EXPECT_EQ(await(repository->pendingOutboxKeys(QStringLiteral("N"))), QSet<QString>{QStringLiteral("stroke/x")});
}

} // namespace
} // namespace brivane::testing

namespace brivane::testing {
namespace {

// The number of strokes sent along with each page. A page found with any other number was applied
// in part.
constexpr int kKillPageStrokes = 1500;

// The helper half of the kill test: applies page after page into the folder it is given until
// it is killed. Skipped in ordinary runs.
TEST(SharedRepositoryKill, HelperAppliesUntilKilled)
{
    // Set by the test below when it starts this one as a separate process.
    const QString folder = qEnvironmentVariable("BRIVANE_SYNC_KILL_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the helper of KilledInMidApplyLeavesEachPageWholeOrAbsent";
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder)));
    SharedNotebookRepository repository(
        db, [folder] { return folder; }, [] { return QDateTime::currentDateTime(); });
    // The loop has no end of its own. The round number is part of every id, so rounds never
    // overwrite each other's rows.
    for (int round = 0;; ++round) {
        const QString page = QStringLiteral("page%1").arg(round);
        // A page and its strokes go into one call, and so must be stored together or not at all.
        QList<SharedChange> changes{upsert("page", page, page, pagePayload(page))};
        for (int i = 0; i < kKillPageStrokes; ++i) {
            const QString id = QStringLiteral("r%1s%2").arg(round).arg(i);
            changes.append(upsert("stroke", id, page, strokePayload(id, page)));
        }
        std::printf("applying %d\n", round);
        // Output to a pipe is buffered. Without the flush, the line could appear long after its
        // round began or be lost with the process.
        std::fflush(stdout);
        await(repository.applyPulledChanges(QStringLiteral("N"), changes, QString()));
    }
}

// Checks the database after a process died while writing, where no destructor or catch block could
// tidy up.
TEST(SharedRepositoryKill, KilledInMidApplyLeavesEachPageWholeOrAbsent)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("tmp"));
    {
        // The inner scope closes and releases this connection before the helper opens the same
        // database.
        auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
        await(db->customStatement(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES "
                                                 "('N', 'Shared', 0, 0)"),
                                  {}, {}));
        await(db->customStatement(QStringLiteral("INSERT INTO shared_links (notebook_id, member_id, token, role, "
                                                 "my_name) VALUES ('N', 'me', 't', 'editor', 'Ada')"),
                                  {}, {}));
        await(db->close());
    }
    // A fatal failure inside a called function only leaves that function; the macro ends this test
    // as well. The name must match the helper test's suite and name exactly.
    ASSERT_NO_FATAL_FAILURE(killHelperWhileApplying("BRIVANE_SYNC_KILL_FOLDER", folder.path(),
                                                    "SharedRepositoryKill.HelperAppliesUntilKilled"));

    // Opening and reading the database again lets SQLite discard a transaction that was never
    // committed.
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    EXPECT_EQ(await(db->customSelect(QStringLiteral("SELECT applying FROM shared_sync_flag WHERE id = 1")))
                  .at(0, 0)
                  .toInteger(),
              0);
    const SqlRows pages = await(db->customSelect(QStringLiteral(
        "SELECT p.id, (SELECT count(*) FROM strokes WHERE page_id = p.id) FROM pages AS p ORDER BY p.id")));
    // Without finished pages the loop below would check nothing and still pass.
    EXPECT_GE(pages.size(), 2);
    for (const SqlRow row : pages)
        EXPECT_EQ(row.value(1).toInteger(), kKillPageStrokes) << row.value(0).toText().toStdString();
    // Strokes without a page do not show up in the counts per page, so they are looked for
    // separately.
    EXPECT_EQ(await(db->customSelect(
                        QStringLiteral("SELECT count(*) FROM strokes WHERE page_id NOT IN (SELECT id FROM pages)")))
                  .at(0, 0)
                  .toInteger(),
              0);
    // Pulled rows must not turn into local changes, even when the process dies halfway.
    EXPECT_EQ(await(db->customSelect(QStringLiteral("SELECT count(*) FROM shared_outbox"))).at(0, 0).toInteger(), 0);
    await(db->close());
}

} // namespace
} // namespace brivane::testing
