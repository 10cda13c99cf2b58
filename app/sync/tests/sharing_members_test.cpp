/*
 * Covers sharing from the server's answers down to the tables. Free functions turn JSON into
 * members and history, SharedNotebookClient sends its requests to a local FakeHttpServer that
 * records them, and the repository joins, forgets, blocks and comments on a SQLite database. The
 * fixture looks up the reply and the session anew for each request, so a test changes the server's
 * behaviour by assigning to them between calls.
 */
#include "app/core/tests/database_fixture.h"
#include "app/sync/shared_notebook_repository.h"
#include "app/sync/sharing_members.h"
#include "platform/testing/fake_http_server.h"

#include <QTimeZone>

namespace brivane::testing {
namespace {

HttpResponse jsonReply(const std::string& body, int status = 200)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body), false};
}

SharedJson parsed(const char* text)
{
    return SharedJson::parse(text);
}

// The link member is what tests pass to the client, with token "tok". The row written by
// addSharedNotebook has the token "owner-token" instead, so a test can tell which link was kept.
class SharingServerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The handler reads reply when a request arrives, so it can be set or replaced after
        // SetUp. Without one the server answers with an empty object.
        server.handler = [this](const HttpRequest& request) { return reply ? reply(request) : jsonReply("{}"); };
        SharedClientSettings settings;
        settings.baseUrl = server.origin(QStringLiteral("127.0.0.1"));
        settings.accountToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:abc"); };
        settings.session = [this]() -> QCoro::Task<std::optional<QString>> {
            // A copy: g++ 12 moves a member named in co_return, which emptied it after one request.
            std::optional<QString> current = session;
            co_return current;
        };
        settings.requestLimit = std::chrono::milliseconds(4000);
        client = std::make_shared<SharedNotebookClient>(settings);
        repository = std::make_shared<SharedNotebookRepository>(
            db, [this] { return folder.path(); }, [] { return QDateTime::fromSecsSinceEpoch(1'700'000'000); });
        link.notebookId = QStringLiteral("N");
        link.memberId = QStringLiteral("me");
        link.token = QStringLiteral("tok");
        link.role = SharedRole::owner;
        link.myName = QStringLiteral("Ada");
    }

    // A null lastError is stored as SQL NULL, meaning the link had no error.
    void addSharedNotebook(const char* id = "N", const char* lastError = nullptr)
    {
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES (?, 'Shared', 0, 0)"),
             {QString::fromLatin1(id)});
        exec(QStringLiteral("INSERT INTO shared_links (notebook_id, member_id, token, role, my_name, rev, last_error) "
                            "VALUES (?, 'me', 'owner-token', 'owner', 'Ada', 7, ?)"),
             {QString::fromLatin1(id), lastError ? SqlValue(QString::fromLatin1(lastError)) : SqlValue()});
    }

    FakeHttpServer server;
    std::function<HttpResponse(const HttpRequest&)> reply;
    std::optional<QString> session = QStringLiteral("sess-1");
    std::shared_ptr<SharedNotebookClient> client;
    std::shared_ptr<SharedNotebookRepository> repository;
    SharedLink link;
};

TEST(SharedAnswers, MembersCountOnlyRealTruthsAndUnknownRolesAreViewers)
{
    // The text "true" and the number 1 do not count as true, and "admin" or a missing role gives
    // the viewer, the role with the least rights. The bare 7 is skipped, so four entries give
    // three members.
    const QList<SharedMember> members = sharedMembersFromJson(parsed(R"({"members":[
        {"id":"a","name":"Ada","role":"owner","you":true,"online":true},
        {"id":"b","name":"Bo","role":"admin","you":"true","online":1},
        7,
        {"id":"c","name":"Cy"}]})"));
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[0], (SharedMember{"a", "Ada", SharedRole::owner, true, true}));
    EXPECT_EQ(members[1], (SharedMember{"b", "Bo", SharedRole::viewer, false, false}));
    EXPECT_EQ(members[2], (SharedMember{"c", "Cy", SharedRole::viewer, false, false}));

    // Unlike an entry that is no object, an object without a text for id or name spoils the whole
    // answer, as does a "members" that is absent or not an array.
    for (const char* bad :
         {R"({})", R"({"members":{}})", R"({"members":[{"id":"a"}]})", R"({"members":[{"name":"x","id":3}]})"})
        EXPECT_THROW(sharedMembersFromJson(parsed(bad)), SharedAnswerError) << bad;
}

TEST(SharedAnswers, HistoryReadsMillisecondsAndKeepsTheServersOrder)
{
    // Numbers with a fraction are accepted and cut, not rounded: a count of 2.9 becomes 2.
    const QList<SharedHistoryEntry> entries = sharedHistoryFromJson(parsed(R"({"items":[
        {"name":"Ada","pageId":"p1","kind":"page","at":1767225600000,"count":4},
        "skip",
        {"kind":"title","at":1767225600000.7,"count":2.9}]})"));
    ASSERT_EQ(entries.size(), 2);
    // 1767225600000 ms is midnight UTC on 1 January 2026. QDateTime compares the moment and not
    // the zone, so local time is checked on its own.
    EXPECT_EQ(entries[0].at, QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(entries[0].at.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(entries[0].count, 4);
    EXPECT_EQ(entries[0].pageId, QStringLiteral("p1"));
    // Missing keys give empty optionals, not empty texts.
    EXPECT_FALSE(entries[1].name);
    EXPECT_FALSE(entries[1].pageId);
    EXPECT_EQ(entries[1].count, 2);
    // An entry without a time is an error, whereas one that is no object was skipped above.
    EXPECT_THROW(sharedHistoryFromJson(parsed(R"({"items":[{"kind":"page","count":1}]})")), SharedAnswerError);
}

TEST_F(SharingServerTest, AJoinAnswerWithAnUnsafeIdIsTheServersFault)
{
    const std::string longId(65, 'a');
    // These are raw JSON values: two texts that are no valid ids and one number. The long one has
    // 65 characters.
    const std::string ids[] = {R"("../x")", '"' + longId + '"', "42"};
    for (const std::string& id : ids) {
        // The reply refers to the loop's id, so it may only be used within this round; it is
        // replaced after the loop.
        reply = [&](const HttpRequest&) {
            return jsonReply(R"({"id":)" + id + R"(,"title":"T","memberId":"m1","token":"t","role":"editor"})");
        };
        try {
            await(client->joinSharedNotebook(QStringLiteral("ABCD-EFGH"), QStringLiteral("Bo")));
            ADD_FAILURE() << id;
        } catch (const SharingException& error) {
            // A text with a bad form is reported as the server's failure. The number 42 already
            // fails when the answer is read, which throws the other type.
            EXPECT_EQ(error.failure(), SharingFailure::server) << id;
        } catch (const SharedAnswerError&) {
            EXPECT_EQ(id, "42"); // not a text at all
        }
    }
    reply = [](const HttpRequest&) {
        return jsonReply(R"({"id":"N1","title":"T","memberId":"../m","token":"t","role":"editor"})");
    };
    // The notebook id is fine this time, so the exception comes from the member id.
    EXPECT_THROW(await(client->joinSharedNotebook(QStringLiteral("C"), QStringLiteral("Bo"))), SharingException);
}

TEST_F(SharingServerTest, MemberEndpointsSendTheMembersAuthorisation)
{
    reply = [](const HttpRequest& request) {
        // Creating an invite needs a code and an expiry in the answer; the other calls do without
        // any content.
        if (request.path().endsWith("/invites") && request.method == "POST")
            return jsonReply(R"({"code":"ABCD-EFGH","expiresAt":1767225600000})");
        return jsonReply("{}");
    };
    await(setSharedMemberRole(*client, link, QStringLiteral("m2"), SharedRole::viewer));
    await(removeSharedMember(*client, link, QStringLiteral("m2")));
    const SharedInvite invite = await(createSharedInvite(*client, link, SharedRole::editor));
    await(cancelSharedInvites(*client, link));
    await(deleteSharedNotebook(*client, link));
    EXPECT_EQ(invite.code, QStringLiteral("ABCD-EFGH"));
    EXPECT_EQ(invite.expiresAt.toMSecsSinceEpoch(), 1767225600000);

    // In the order of the calls above. Creating and cancelling invites share a path and differ in
    // the method.
    const QList<QPair<QByteArray, QString>> expected = {{"PATCH", "/v1/shared/N/members/m2"},
                                                        {"DELETE", "/v1/shared/N/members/m2"},
                                                        {"POST", "/v1/shared/N/invites"},
                                                        {"DELETE", "/v1/shared/N/invites"},
                                                        {"DELETE", "/v1/shared/N"}};
    // An assertion, because the loop indexes both lists.
    ASSERT_EQ(server.requests.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(server.requests[i].method, expected[i].first);
        EXPECT_EQ(server.requests[i].path(), expected[i].second);
        // The token is sent together with the notebook id from the link: member, N, tok.
        EXPECT_EQ(server.requests[i].header("authorization"), "Bearer member:N:tok");
    }
    EXPECT_EQ(server.requests[0].body, R"({"role":"viewer"})");
    EXPECT_EQ(server.requests[2].body, R"({"role":"editor"})");
    // The id becomes part of the path, where a slash would name a different resource.
    EXPECT_THROW(await(removeSharedMember(*client, link, QStringLiteral("a/b"))), std::invalid_argument);
}

// An absent comment id and empty details are left out, not sent as null or "". The bodies are
// compared as text, so the order of the keys matters too.
TEST_F(SharingServerTest, AReportSendsOnlyTheKeysItHasInOrder)
{
    await(reportSharedContent(*client, link, QStringLiteral("spam"), QStringLiteral("m2"), std::nullopt, QString()));
    await(reportSharedContent(*client, link, QStringLiteral("other"), QStringLiteral("m2"), QStringLiteral("c1"),
                              QStringLiteral("rude")));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].path(), QStringLiteral("/v1/shared/N/reports"));
    EXPECT_EQ(server.requests[0].body, R"({"reason":"spam","memberId":"m2"})");
    EXPECT_EQ(server.requests[1].body, R"({"reason":"other","memberId":"m2","commentId":"c1","details":"rude"})");
}

TEST_F(SharingServerTest, TheAccountsNotebooksNeedASessionAndSkipEntriesThatAreNotTexts)
{
    session = std::nullopt;
    // Without a session the result is empty and no request is made, which differs from an empty
    // list of notebooks.
    EXPECT_FALSE(await(fetchMySharedNotebooks(*client)));
    EXPECT_TRUE(server.requests.isEmpty());

    session = QStringLiteral("sess-1");
    // Of the five entries, the numeric id, the missing title and the plain text are skipped, which
    // leaves A1 and C3.
    reply = [](const HttpRequest&) {
        return jsonReply(
            R"({"notebooks":[{"id":12,"title":"Num"},{"id":"A1","title":"Maths"},{"id":"B2"},"x",{"id":"C3","title":"Art"}]})");
    };
    const auto list = await(fetchMySharedNotebooks(*client));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (QList<MySharedNotebook>{{"A1", "Maths"}, {"C3", "Art"}}));
    // This call is authorised by the account's token and not by a notebook's member token.
    EXPECT_EQ(server.requests[0].header("authorization"), "Bearer install:abc");

    reply = [](const HttpRequest&) {
        return jsonReply(R"({"id":"A1","title":"Maths","memberId":"m9","token":"t9","role":"owner"})");
    };
    const JoinedSharedNotebook joined = await(joinMySharedNotebook(*client, QStringLiteral("A1")));
    EXPECT_EQ(joined.link.myName, QString()); // no "name" in the answer
    EXPECT_EQ(joined.link.role, SharedRole::owner);
    EXPECT_EQ(server.requests.last().body, R"({"id":"A1"})");
    EXPECT_EQ(server.requests.last().header("x-brivane-session"), "sess-1");

    // false asks for unlinking. The body carries the member id and token of the link.
    await(setOnYourDevices(*client, link, false));
    EXPECT_EQ(server.requests.last().path(), QStringLiteral("/v1/shared/mine/unlink"));
    EXPECT_EQ(server.requests.last().body, R"({"id":"N","memberId":"me","token":"tok"})");
}

// Forgetting ends the sync but keeps the user's copy: notebook, pages, comments and blocked
// members stay.
TEST_F(SharingServerTest, ForgettingRemovesTheLinkOutboxAndAssetsOnly)
{
    addSharedNotebook();
    exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'N', 0, 'ruled')");
    exec("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at) VALUES "
         "('c1', 'N', 'p1', 'm2', 'Bo', 'hi', 1)");
    exec("INSERT INTO shared_blocked (notebook_id, member_id) VALUES ('N', 'm3')");
    exec("INSERT INTO shared_assets (notebook_id, asset_id) VALUES ('N', 'a1')");
    exec("INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES ('N', 'page', 'p1', 'p1', "
         "'upsert')");
    await(repository->forgetSharedNotebook(QStringLiteral("N")));
    EXPECT_EQ(count("shared_links"), 0);
    EXPECT_EQ(count("shared_outbox"), 0);
    EXPECT_EQ(count("shared_assets"), 0);
    EXPECT_EQ(count("pages"), 1);
    EXPECT_EQ(count("shared_comments"), 1);
    EXPECT_EQ(count("shared_blocked"), 1);
    EXPECT_EQ(count("notebooks"), 1);
}

// An existing link may be the owner's, and joining by a code must not swap it for one with fewer
// rights. It is replaced only if its last error says that the membership is over.
TEST_F(SharingServerTest, AJoinKeepsALiveLinkAndReplacesOnlyAGoneOne)
{
    SharedLink joined = link;
    joined.memberId = QStringLiteral("m-new");
    joined.token = QStringLiteral("member-token");
    joined.role = SharedRole::editor;

    addSharedNotebook("N", nullptr);
    // The result is the link in force afterwards, which need not be the one passed in.
    SharedLink kept = await(repository->saveJoinedLink(joined, QStringLiteral("T")));
    EXPECT_EQ(kept.role, SharedRole::owner);
    EXPECT_EQ(scalar("SELECT token FROM shared_links").toText(), QStringLiteral("owner-token"));

    // Being offline is temporary, so the link still counts as live.
    exec("UPDATE shared_links SET last_error = 'offline'");
    kept = await(repository->saveJoinedLink(joined, QStringLiteral("T")));
    EXPECT_EQ(kept.role, SharedRole::owner);

    for (const char* gone : {"removed", "notFound"}) {
        // Each round puts the owner's link back first, because the round before has replaced it.
        exec("UPDATE shared_links SET last_error = ?, token = 'owner-token', role = 'owner'",
             {QString::fromLatin1(gone)});
        kept = await(repository->saveJoinedLink(joined, QStringLiteral("T")));
        EXPECT_EQ(kept.token, QStringLiteral("member-token")) << gone;
        EXPECT_EQ(scalar("SELECT role FROM shared_links").toText(), QStringLiteral("editor")) << gone;
    }

    // A copy kept after leaving: the notebook stays, the link comes back.
    await(repository->forgetSharedNotebook(QStringLiteral("N")));
    // The notebook is still there, so only its link is added and the new title is ignored.
    await(repository->saveJoinedLink(joined, QStringLiteral("Other title")));
    EXPECT_EQ(count("notebooks"), 1);
    EXPECT_EQ(scalar("SELECT title FROM notebooks").toText(), QStringLiteral("Shared"));
    EXPECT_EQ(count("shared_links"), 1);

    SharedLink fresh = joined;
    fresh.notebookId = QStringLiteral("Fresh");
    // No notebook with this id exists, so one is created, and here the title is used.
    await(repository->saveJoinedLink(fresh, QStringLiteral("New one")));
    EXPECT_EQ(scalar("SELECT title FROM notebooks WHERE id = 'Fresh'").toText(), QStringLiteral("New one"));
    EXPECT_EQ(count("shared_outbox"), 0); // nothing of a joined notebook is sent back
}

// Link and queue belong to one transaction. A link stored without its queue would make the
// notebook look shared while its contents were never sent.
TEST_F(SharingServerTest, SharingSavesTheLinkOnlyWithTheWholeUploadQueued)
{
    addNotebookWithPages();
    addStroke(QStringLiteral("s1"), QStringLiteral("p1"));
    SharedLink owner = link;
    owner.notebookId = QStringLiteral("n1");
    // Refuses the stroke's outbox row, so the upload fails with part of the queue possibly written
    // already.
    exec("CREATE TRIGGER refuse_strokes BEFORE INSERT ON shared_outbox WHEN NEW.entity = 'stroke' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(await(repository->saveSharedLinkAndQueueFullUpload(owner)));
    EXPECT_EQ(count("shared_links"), 0);
    EXPECT_EQ(count("shared_outbox"), 0);

    exec("DROP TRIGGER refuse_strokes");
    await(repository->saveSharedLinkAndQueueFullUpload(owner));
    EXPECT_EQ(count("shared_links"), 1);
    EXPECT_EQ(count("shared_outbox", "entity = 'notebook'"), 1);
    EXPECT_EQ(count("shared_outbox", "entity = 'stroke'"), 1);
    // One row per page, whatever number of pages the fixture made.
    EXPECT_EQ(count("shared_outbox", "entity = 'page'"), count("pages", "notebook_id = 'n1'"));
}

TEST_F(SharingServerTest, BlockingHidesAMembersCommentsNowAndLater)
{
    addSharedNotebook();
    exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'N', 0, 'ruled'), "
         "('p2', 'N', 1, 'ruled')");
    // Reports the write to shared_comments, so that the watching queries run again.
    const auto addComment = [this](const char* id, const char* page, const char* member, int at) {
        exec(QStringLiteral("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, "
                            "created_at, seen) VALUES (?, 'N', ?, ?, 'x', 'b', ?, 0)"),
             {QString::fromLatin1(id), QString::fromLatin1(page), QString::fromLatin1(member), SqlValue(qint64(at))},
             {{QStringLiteral("shared_comments"), UpdateKind::insert}});
    };
    // Inserted out of order, with times 20, 10 and 30, so sorting by time differs from the order
    // of insertion.
    addComment("c2", "p2", "troll", 20);
    addComment("c1", "p1", "troll", 10);
    addComment("c3", "p1", "friend", 30);

    // Both lists are declared before their subscriptions and so outlive them.
    QList<QList<SharedComment>> seen;
    QList<int> unread;
    auto comments =
        repository->watchSharedComments(QStringLiteral("N")).listen([&](const auto& list) { seen.append(list); });
    auto counts = repository->unreadCommentCount(QStringLiteral("N")).listen([&](int n) { unread.append(n); });
    ASSERT_TRUE(spinUntil([&] { return !seen.isEmpty() && !unread.isEmpty(); }));
    ASSERT_EQ(seen.last().size(), 3);
    EXPECT_EQ(seen.last()[0].id, QStringLiteral("c1")); // oldest first
    EXPECT_EQ(unread.last(), 3);
    // Every field, where comments share their page, member or author and where they differ.
    const auto comment = [](const char* id, const char* page, const char* member, int at) {
        return SharedComment{QString::fromLatin1(id),
                             QString::fromLatin1(page),
                             QString::fromLatin1(member),
                             QStringLiteral("x"),
                             QStringLiteral("b"),
                             QDateTime::fromSecsSinceEpoch(at, Qt::UTC),
                             false};
    };
    EXPECT_EQ(seen.last(),
              QList<SharedComment>({comment("c1", "p1", "troll", 10), comment("c2", "p2", "troll", 20),
                                    comment("c3", "p1", "friend", 30)}));

    await(repository->blockSharedMember(QStringLiteral("N"), QStringLiteral("troll")));
    // Blocking the same member twice must be harmless.
    await(repository->blockSharedMember(QStringLiteral("N"), QStringLiteral("troll")));
    ASSERT_TRUE(spinUntil([&] { return seen.last().size() == 1 && unread.last() == 1; }));
    addComment("c4", "p2", "troll", 40);
    // No change is expected, so there is no condition to wait for. Pending work is finished first,
    // or the checks could pass simply by coming too early.
    settleDatabase();
    EXPECT_EQ(seen.last().size(), 1);
    EXPECT_EQ(unread.last(), 1);

    await(repository->markCommentsSeen(QStringLiteral("N"), {QStringLiteral("c3")}));
    // c4 is still unseen, but a blocked member's comments are not counted, so seeing c3 brings the
    // count to 0.
    ASSERT_TRUE(spinUntil([&] { return unread.last() == 0; }));
}

TEST_F(SharingServerTest, PostingAndDeletingACommentQueueItForTheOthers)
{
    addSharedNotebook();
    exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'N', 0, 'ruled')");
    // Member id and author name come from the link, and the repository returns the id it gave the
    // comment.
    const QString id = await(repository->postSharedComment(link, QStringLiteral("p1"), QStringLiteral("Nice")));
    const SqlRows rows = query("SELECT member_id, author, body, seen, page_id FROM shared_comments WHERE id = ?", {id});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0, 0).toText(), QStringLiteral("me"));
    EXPECT_EQ(rows.at(0, 1).toText(), QStringLiteral("Ada"));
    // One's own comment is stored as seen, so it does not count as unread.
    EXPECT_EQ(rows.at(0, 3).toInteger(), 1);
    EXPECT_EQ(count("shared_outbox", "entity = 'comment' AND op = 'upsert' AND page_id = 'p1' AND entity_id = ?", {id}),
              1);

    await(repository->deleteSharedComment(QStringLiteral("N"), id));
    EXPECT_EQ(count("shared_comments"), 0);
    // The deletion is queued without a page id, unlike the upsert before it.
    EXPECT_EQ(count("shared_outbox", "op = 'delete' AND page_id IS NULL AND entity_id = ?", {id}), 1);
}

} // namespace
} // namespace brivane::testing
