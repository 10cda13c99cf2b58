/*
 * Runs SharedNotebookPuller with a real client and repository, against a test database and a
 * FakeHttpServer. A cycle first pushes the outbox and then, unless the push answer shows that
 * nobody else wrote, pulls pages starting at the rev stored in the link. Tests steer it through
 * the pulls queue, pushAnswer and lastRev, call sync, and then inspect the recorded requests, the
 * tables, the link row and the announced page changes. Failures that stem from a status are stored
 * in the link, whereas malformed answers are thrown out of sync.
 */
#include "app/base/error_reporting.h"
#include "app/core/tests/database_fixture.h"
#include "app/sync/shared_notebook_puller.h"
#include "platform/testing/fake_http_server.h"

#include <QMutex>

namespace brivane::testing {
namespace {

using FakeRequest = brivane::testing::HttpRequest;

// The member token goes into the link row and the install token comes from accountToken; the last
// test searches the log for both texts.
const QByteArray kMemberToken = "secret-member-token-4711";
const QByteArray kInstallToken = "install:secret-install-id";

HttpResponse jsonReply(const std::string& body, int status = 200)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body), false};
}

// Builds one complete stroke item for page pn. The payload repeats the outer id and page id
// because a row that disagrees with its change is refused. The member decides the rest: "me" is
// the local member, whose own items are not applied again.
std::string strokeItem(const std::string& id, const std::string& member)
{
    return R"({"entity":"stroke","id":")" + id + R"(","pageId":"pn","memberId":")" + member + R"(","payload":{"id":")" +
        id +
        R"(","pageId":"pn","zIndex":1,"tool":"pen","colorArgb":1,"baseWidth":2,"points":"AQ==","penType":"fountain","lineStyle":"solid"}})";
}

// Sets up one shared notebook N with the page pn and an editor link at rev 10. Every test starts
// from this state and changes only what it is about.
class SharedPullerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('N', 'Shared', 0, 0)");
        exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('pn', 'N', 0, 'ruled')");
        exec("INSERT INTO shared_links (notebook_id, member_id, token, role, my_name, rev) VALUES "
             "('N', 'me', ?, 'editor', 'Ada', 10)",
             {QString::fromLatin1(kMemberToken)});
        server.handler = [this](const FakeRequest& request) { return answer(request); };
        SharedClientSettings settings;
        settings.baseUrl = server.origin(QStringLiteral("127.0.0.1"));
        settings.accountToken = []() -> QCoro::Task<QString> { co_return QString::fromLatin1(kInstallToken); };
        settings.requestLimit = std::chrono::milliseconds(2000);
        client = std::make_shared<SharedNotebookClient>(settings);
        // The clock is fixed, so a test can compare the recorded sync time exactly.
        repository = std::make_shared<SharedNotebookRepository>(
            db, [this] { return folder.path(); }, [] { return QDateTime::fromSecsSinceEpoch(1'700'000'000); });
        // The lambda reads the member at each call, so a test can still change presence after
        // SetUp.
        puller = std::make_shared<SharedNotebookPuller>(client, repository, [this] { return presence; });
        pageEvents = puller->pageChanges().listen([this](const SharedPageChanges& e) { events.append(e); });
    }

    // The pull answers queued by the test, in order; then an empty page at the last rev.
    HttpResponse answer(const FakeRequest& request)
    {
        if (request.method == "GET" && request.path().endsWith("/changes")) {
            if (!pulls.isEmpty())
                return pulls.takeFirst();
            return jsonReply(R"({"rev":)" + std::to_string(lastRev) + R"(,"role":"editor","items":[]})");
        }
        if (request.method == "POST" && request.path().endsWith("/changes")) {
            // The sizes and bodies are recorded before pushAnswer chooses the new rev from the
            // number of ops, so a test can simulate a server that counts one revision for each op.
            const auto body = SharedJson::parse(request.body.toStdString());
            pushedOps.append(int(body["ops"].size()));
            pushedBodies.append(body);
            return jsonReply(R"({"rev":)" + std::to_string(pushAnswer(int(body["ops"].size()))) + "}");
        }
        if (request.method == "HEAD")
            return HttpResponse{404, {}, {}, false};
        // An asset path ends in the asset id, so this looks inside the path instead of at its end.
        if (request.method == "GET" && request.path().contains("/assets/"))
            return HttpResponse{200, {{"Content-Type", "image/png"}}, "PNG", false};
        return jsonReply("{}");
    }
    QList<FakeRequest> requestsOf(const QByteArray& method, const QString& suffix) const
    {
        // path() leaves out the query, so the suffix /changes matches whatever since value was
        // sent; tests that care about the query read target.
        QList<FakeRequest> found;
        for (const FakeRequest& request : server.requests)
            if (request.method == method && request.path().endsWith(suffix))
                found.append(request);
        return found;
    }
    void sync(bool withPresence = false, bool quiet = false)
    {
        await(puller->syncSharedNotebookNow(QStringLiteral("N"), withPresence, quiet));
    }
    // Reads the row anew each time, so values taken before and after a sync can be compared. The
    // result is dereferenced unchecked, so the link for N has to exist.
    SharedLink link() { return *await(repository->findSharedLink(QStringLiteral("N"))); }

    FakeHttpServer server;
    QList<HttpResponse> pulls;
    // Equal to the rev that SetUp writes into the link, so the default pull answer moves nothing.
    qint64 lastRev = 10;
    std::function<qint64(int)> pushAnswer = [](int) { return 0; };
    QList<int> pushedOps;
    QList<SharedJson> pushedBodies;
    bool presence = false;
    std::shared_ptr<SharedNotebookClient> client;
    std::shared_ptr<SharedNotebookRepository> repository;
    std::shared_ptr<SharedNotebookPuller> puller;
    QList<SharedPageChanges> events;
    // Declared last and therefore destroyed first, before the events list that its callback
    // appends to.
    StreamSubscription pageEvents;
};

TEST_F(SharedPullerTest, AnOutboxOf401GoesAs400And1AndAnExpectedRevisionSkipsThePull)
{
    // The test writes nothing to the outbox itself: adding a stroke to a page of a linked notebook
    // is enough to queue it.
    for (int i = 0; i < 401; ++i)
        addStroke(QStringLiteral("s%1").arg(i), QStringLiteral("pn"));
    qint64 serverRev = 10;
    // Each answer is the old rev plus the ops just sent: 10 + 400 = 410, then 410 + 1 = 411. No
    // revision is left unexplained, so the cycle ends without a pull.
    pushAnswer = [&](int ops) { return serverRev += ops; };
    sync();
    EXPECT_EQ(pushedOps, (QList<int>{400, 1}));
    EXPECT_EQ(count("shared_outbox"), 0);
    EXPECT_EQ(link().rev, 411);
    EXPECT_TRUE(requestsOf("GET", "/changes").isEmpty());
}

TEST_F(SharedPullerTest, ARevisionBeyondWhatWasSentLeavesItToThePull)
{
    const std::pair<int, bool> cases[] = {{3, false}, {5, true}};
    // Inside the loop, pulls is the expected outcome and hides the queue of the same name. That
    // queue stays empty, so a pull gets the default page at lastRev.
    for (const auto& [answerGap, pulls] : cases) {
        server.requests.clear();
        const qint64 before = link().rev;
        for (int i = 0; i < 3; ++i)
            addStroke(QStringLiteral("g%1-%2").arg(answerGap).arg(i), QStringLiteral("pn"));
        // Three ops are sent each time. From rev 10 the answer 13 is fully explained by them; from
        // 13 the answer 18 leaves two revisions made by others, so a pull has to follow. The
        // values are copied because the function is kept beyond this iteration.
        pushAnswer = [before, gap = answerGap](int) { return before + gap; };
        lastRev = before + answerGap;
        sync();
        EXPECT_EQ(requestsOf("GET", "/changes").size(), pulls ? 1 : 0) << answerGap;
        EXPECT_EQ(link().rev, before + answerGap);
    }
}

TEST_F(SharedPullerTest, AViewerSendsOnlyComments)
{
    exec("UPDATE shared_links SET role = 'viewer'");
    addStroke(QStringLiteral("mine"), QStringLiteral("pn"));
    exec("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at) VALUES "
         "('c1', 'N', 'pn', 'me', 'Ada', 'hi', 1)");
    // Unlike the stroke, the comment is queued by hand. The row names it by entity and id and
    // carries no content.
    exec(
        "INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES ('N', 'comment', 'c1', 'pn', 'upsert')");
    pushAnswer = [](int) { return 11; };
    sync();
    ASSERT_EQ(pushedBodies.size(), 1);
    ASSERT_EQ(pushedBodies[0]["ops"].size(), 1u);
    EXPECT_EQ(pushedBodies[0]["ops"][0]["entity"], "comment");
    // The stroke is gone as well, though it was never sent: what a viewer may not push is dropped
    // instead of waiting in the outbox.
    EXPECT_EQ(count("shared_outbox"), 0);
}

TEST_F(SharedPullerTest, RequestsDuringACycleShareOneFollowUpWithTheirFlagsMerged)
{
    presence = true;
    // The held answer keeps the first cycle busy while the other three requests arrive.
    pulls.append(HttpResponse{200, {}, R"({"rev":10,"items":[]})", true});
    // A QCoro task starts running when it is called, so the request goes out before anything
    // awaits it. The wait below makes sure that it has reached the server.
    auto first = puller->syncSharedNotebookNow(QStringLiteral("N"), false, true);
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));
    auto second = puller->syncSharedNotebookNow(QStringLiteral("N"), false, true);
    auto third = puller->syncSharedNotebookNow(QStringLiteral("N"), true, true);
    auto fourth = puller->syncSharedNotebookNow(QStringLiteral("N"), false, false);
    server.releaseHeld();
    await(std::move(first));
    await(std::move(second));
    await(std::move(third));
    await(std::move(fourth));
    const QList<FakeRequest> gets = requestsOf("GET", "/changes");
    // Four calls lead to two pulls: the one under way and a single follow-up. The follow-up asks
    // for presence if one of the waiting calls did, and is quiet only if all of them were.
    ASSERT_EQ(gets.size(), 2);
    // No live=1 here, although the presence callback returns true: the first call did not ask for
    // it.
    EXPECT_EQ(gets[0].target, "/v1/shared/N/changes?since=10");
    EXPECT_EQ(gets[1].target, "/v1/shared/N/changes?since=10&live=1"); // presence from the third
    // Not quiet (the fourth asked for a full cycle): the follow-up recorded its sync time.
    EXPECT_EQ(link().lastSyncAt, QDateTime::fromSecsSinceEpoch(1'700'000'000));
}

TEST_F(SharedPullerTest, PagesFollowEachOtherUntilNoMoreAndAnnounceTheirPagesOnce)
{
    pulls.append(
        jsonReply(R"({"rev":12,"more":true,"role":"editor","you":"Ada","items":[)" + strokeItem("a", "bea") + "]}"));
    pulls.append(jsonReply(R"({"rev":14,"more":true,"role":"editor","items":[)" + strokeItem("b", "bea") + "]}"));
    pulls.append(jsonReply(R"({"rev":15,"more":false,"role":"editor","items":[)" + strokeItem("c", "me") + "]}"));
    sync();
    const QList<FakeRequest> gets = requestsOf("GET", "/changes");
    ASSERT_EQ(gets.size(), 3);
    // Each further request starts at the rev of the page before it: 10, then 12, then 14.
    EXPECT_TRUE(gets[1].target.endsWith("since=12"));
    EXPECT_TRUE(gets[2].target.endsWith("since=14"));
    EXPECT_EQ(count("strokes"), 2); // this member's own stroke is not applied again
    // The rev moves past the member's own stroke too, so that item is not sent again.
    EXPECT_EQ(link().rev, 15);
    // Three pages touched pn, but listeners hear of it once, after the changes have been gathered.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].pageIds, QSet<QString>{QStringLiteral("pn")});
    EXPECT_TRUE(requestsOf("PATCH", "/me").isEmpty()); // "you" is already the local name
}

TEST_F(SharedPullerTest, AFurtherPageThatDoesNotAdvanceEndsThePull)
{
    // more is true, yet rev 10 is where the link already stands. Asking again would return the
    // same page without end, so the pull stops; the second queued answer is left for the second
    // sync.
    pulls.append(jsonReply(R"({"rev":10,"more":true,"items":[]})"));
    pulls.append(jsonReply(R"({"rev":10,"more":true,"items":[]})"));
    sync();
    EXPECT_EQ(requestsOf("GET", "/changes").size(), 1);
    sync();
    EXPECT_EQ(requestsOf("GET", "/changes").size(), 2); // the next cycle asks again, once
}

TEST_F(SharedPullerTest, AnItemWithATextRevisionEndsThePullWithNothingOfItApplied)
{
    pulls.append(
        jsonReply(R"({"rev":13,"items":[)" + strokeItem("a", "bea") + R"(,{"entity":"stroke","id":"b","rev":"12"}]})"));
    // The first item is fine, but the page is read as a whole before anything is stored. Neither
    // the stroke nor the rev is written, and the next cycle would start again from 10.
    EXPECT_THROW(sync(), SharedAnswerError);
    EXPECT_EQ(count("strokes"), 0);
    EXPECT_EQ(link().rev, 10);
    EXPECT_FALSE(link().lastError); // not a failure of the server's statuses: nothing recorded
}

TEST_F(SharedPullerTest, OwnItemsStillFetchTheirAssetsAndFailuresAreRecordedByName)
{
    exec("INSERT INTO shared_assets (notebook_id, asset_id) VALUES ('N', 'known')");
    // The item is the member's own, so its row is skipped, but its asset a7 is still fetched,
    // saved and recorded. The name in "you" differs from the local one, which makes the client
    // send a rename to Ada.
    pulls.append(jsonReply(
        R"({"rev":11,"you":"Old name","items":[{"entity":"image","id":"i1","pageId":"pn","memberId":"me","payload":{"assetId":"a7"}}]})"));
    sync(true);
    EXPECT_EQ(requestsOf("GET", "/assets/a7").size(), 1);
    EXPECT_EQ(count("shared_assets", "asset_id = 'a7'"), 1);
    EXPECT_TRUE(QFile::exists(folder.path() + "/assets/a7.png"));
    ASSERT_EQ(requestsOf("PATCH", "/me").size(), 1);
    EXPECT_EQ(requestsOf("PATCH", "/me")[0].body, R"({"name":"Ada"})");

    // sync returns normally for these statuses and leaves the failure's name in the link. The rev
    // stays at 11, and a link marked as removed is still asked again, so each name replaces the
    // last.
    const std::pair<int, const char*> failures[] = {{401, "removed"}, {404, "notFound"}, {503, "server"}};
    for (const auto& [status, name] : failures) {
        pulls.append(jsonReply("{}", status));
        sync();
        EXPECT_EQ(link().lastError, QString::fromLatin1(name));
        EXPECT_EQ(link().rev, 11);
    }
}

TEST_F(SharedPullerTest, FailingRunsLogNoTokenOrSession)
{
    // A message handler is a plain function pointer and its lambda can capture nothing, so the
    // list and its lock are static. The lock is needed because log messages may come from several
    // threads, and the list is cleared because it outlives a single run.
    static QMutex lock;
    static QStringList messages;
    messages.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        QMutexLocker guard(&lock);
        messages.append(text);
    });
    const LogOnlyErrorReporter reporter;
    for (const int status : {401, 500}) {
        pulls.append(jsonReply("{}", status));
        sync();
    }
    // A rev that is text makes sync throw, which takes the error through the reporter instead of
    // into the link.
    pulls.append(jsonReply(R"({"rev":"x","items":[]})"));
    try {
        sync();
    } catch (...) {
        reporter.reportError(std::current_exception(), QString(), QStringLiteral("sharing"));
    }
    // From here on answers are held, so creating a notebook runs into the 2000 ms limit. That
    // request carries the install token, which brings the second secret into a failing run.
    server.handler = [](const FakeRequest&) { return HttpResponse{200, {}, "{}", true}; };
    try {
        await(client->createSharedNotebook(QStringLiteral("Ada"), QStringLiteral("N2"), QStringLiteral("T")));
    } catch (...) {
        reporter.reportError(std::current_exception(), QString(), QStringLiteral("share"));
    }
    qInstallMessageHandler(previous);
    // Without this the search below would also pass if nothing had been logged.
    ASSERT_FALSE(messages.isEmpty());
    for (const QString& message : std::as_const(messages)) {
        EXPECT_FALSE(message.contains(QString::fromLatin1(kMemberToken))) << message.toStdString();
        EXPECT_FALSE(message.contains(QString::fromLatin1(kInstallToken))) << message.toStdString();
    }
}

} // namespace
} // namespace brivane::testing
