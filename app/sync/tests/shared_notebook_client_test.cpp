/*
 * Drives SharedNotebookClient against a FakeHttpServer on the local host and checks both what a
 * request carries and how its answer becomes a value or an exception. Each client is built from
 * settingsFor; a handler on the server picks the answer, and server.requests keeps what arrived in
 * order. Statuses, connection trouble, missing configuration and a body that is JSON but no object
 * surface as SharingException with one SharingFailure. Unreadable or incomplete answers and
 * unusable ids throw other types, so callers can tell the two groups apart.
 */
#include "app/core/http_reply.h"
#include "app/sync/shared_notebook_client.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;

namespace {

using FakeRequest = brivane::testing::HttpRequest;

const QString kInstallToken = QStringLiteral("install:7d1c");

SharedClientSettings settingsFor(const QString& base, std::optional<QString> session = std::nullopt)
{
    SharedClientSettings settings;
    settings.baseUrl = base;
    settings.accountToken = []() -> QCoro::Task<QString> { co_return kInstallToken; };
    // The coroutine reads session from the lambda object, not from a copy in its own frame, so the
    // lambda stored in settings has to live until the task has finished.
    settings.session = [session]() -> QCoro::Task<std::optional<QString>> { co_return session; };
    return settings;
}

// Only the notebook id varies. Together with the token it makes up the member authorisation, so
// nb1 gives "Bearer member:nb1:tok-9"; the member id does not appear in it.
SharedLink linkFor(const QString& notebookId)
{
    SharedLink link;
    link.notebookId = notebookId;
    link.memberId = QStringLiteral("m1");
    link.token = QStringLiteral("tok-9");
    link.role = SharedRole::editor;
    link.myName = QStringLiteral("Ada");
    return link;
}

// Runs the call and hands back the failure it threw. Exceptions of other types pass through and
// fail the test. When nothing is thrown, ADD_FAILURE marks the test as failed, so the server value
// returned at the end cannot pass for a real result even where server is expected.
SharingFailure failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SharingException& error) {
        return error.failure();
    }
    ADD_FAILURE() << "no SharingException";
    return SharingFailure::server;
}

HttpResponse json(int status, const QByteArray& body)
{
    // The last member is false to send the answer at once; true holds it back, as the stalled
    // server below does.
    return HttpResponse{status, {{"Content-Type", "application/json; charset=utf-8"}}, body, false};
}

} // namespace

TEST(SharedNotebookClient, MapsEveryStatusOutside2xxToOneFailureAndFollowsNoRedirect)
{
    FakeHttpServer server;
    // This is the redirect target. Its request list stays empty unless the client follows the 301.
    FakeHttpServer elsewhere;
    int status = 200;
    // status is captured by reference, so each loop below changes the next answer without
    // replacing the handler.
    server.handler = [&](const FakeRequest&) {
        HttpResponse response = json(status, "{}");
        if (status == 301)
            response.headers.append({"Location", elsewhere.origin(QStringLiteral("127.0.0.1")).toLatin1() + "/v1/x"});
        return response;
    };
    SharedNotebookClient client(settingsFor(server.origin(QStringLiteral("127.0.0.1"))));

    for (const int ok : {200, 204, 299}) {
        status = ok;
        EXPECT_EQ(await(client.sendSharedRequest("GET", QStringLiteral("/v1/x"))).status, ok);
    }
    // Five statuses have a failure of their own: 401, 403, 404, 413 and 429. The others listed,
    // from 300, the first value past the accepted range, to 503, fall back to server.
    const std::pair<int, SharingFailure> failures[] = {
        {300, SharingFailure::server},   {301, SharingFailure::server},    {400, SharingFailure::server},
        {401, SharingFailure::removed},  {403, SharingFailure::forbidden}, {404, SharingFailure::notFound},
        {413, SharingFailure::tooLarge}, {429, SharingFailure::rateLimit}, {500, SharingFailure::server},
        {503, SharingFailure::server},
    };
    for (const auto& [code, failure] : failures) {
        status = code;
        EXPECT_EQ(failureOf([&] { await(client.sendSharedRequest("GET", QStringLiteral("/v1/x"))); }), failure) << code;
    }
    EXPECT_TRUE(elsewhere.requests.isEmpty()); // the 301 was not followed
}

TEST(SharedNotebookClient, WithoutServerFailsNotConfiguredBeforeAnyConnection)
{
    FakeHttpServer server;
    SharedNotebookClient client(settingsFor(QString()));
    EXPECT_FALSE(client.isConfigured());
    const SharedLink link = linkFor(QStringLiteral("nb1"));
    // Each call is wrapped in a function so that it starts inside failureOf, where await rethrows
    // what the task threw. The arguments are well formed, which leaves the missing base URL as the
    // cause. Even a push of an empty list has to fail rather than return early.
    const std::vector<std::function<void()>> calls = {
        [&] { await(client.sendSharedRequest("GET", QStringLiteral("/v1/x"))); },
        [&] { await(client.createSharedNotebook(QStringLiteral("Ada"), QStringLiteral("nb1"), QStringLiteral("T"))); },
        [&] { await(client.joinSharedNotebook(QStringLiteral("CODE"), QStringLiteral("Ada"))); },
        [&] { await(client.pullSharedChanges(link, 0, true)); },
        [&] { await(client.pushSharedChanges(link, {})); },
        [&] { await(client.renameSharedMember(link, QStringLiteral("B"))); },
        [&] { await(client.downloadSharedAsset(link, QStringLiteral("a1"))); },
        [&] { await(client.sharedAssetExists(link, QStringLiteral("a1"))); },
        [&] { await(client.uploadSharedAsset(link, QStringLiteral("a1"), "x", "image/png")); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(failureOf(call), SharingFailure::notConfigured);
    brivane::testing::drainEvents();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(SharedNotebookClient, UnreachableOrStalledServerIsOffline)
{
    FakeHttpServer server;
    server.handler = [](const FakeRequest&) { return HttpResponse{200, {}, "{}", true}; };
    SharedClientSettings settings = settingsFor(server.origin(QStringLiteral("127.0.0.1")));
    // The shortened limit ends the wait after 300 ms; the server itself never answers.
    settings.requestLimit = std::chrono::milliseconds(300);
    SharedNotebookClient stalled(settings);
    // The connection was made and the request read; no answer comes.
    EXPECT_EQ(failureOf([&] { await(stalled.sendSharedRequest("GET", QStringLiteral("/v1/x"))); }),
              SharingFailure::offline);
    // Exactly one request shows two things: the client did get through to the server, and it does
    // not send again after running into the limit.
    EXPECT_EQ(server.requests.size(), 1);

    // Starting a server yields a real port, and closing it leaves nothing listening there, so the
    // connection is refused instead of timing out.
    FakeHttpServer closed;
    const QString base = closed.origin(QStringLiteral("127.0.0.1"));
    closed.close();
    SharedNotebookClient refused(settingsFor(base));
    EXPECT_EQ(failureOf([&] { await(refused.sendSharedRequest("GET", QStringLiteral("/v1/x"))); }),
              SharingFailure::offline);
}

TEST(SharedNotebookClient, JsonAnswersAreObjectsOrFail)
{
    FakeHttpServer server;
    QByteArray body;
    server.handler = [&](const FakeRequest&) { return json(200, body); };
    SharedNotebookClient client(settingsFor(server.origin(QStringLiteral("127.0.0.1"))));
    const auto ask = [&] { return await(client.sharedJsonRequest("GET", QStringLiteral("/v1/x"))); };

    // An empty body counts as an empty object, so endpoints that answer with nothing but a status
    // need no special case.
    body = "";
    EXPECT_EQ(ask(), SharedJson::object());
    body = R"({"a":1})";
    EXPECT_EQ(ask()["a"], 1);
    body = R"({"w":1e400,"items":[1]})"; // one number out of range spoils no other value
    EXPECT_TRUE(ask()["w"].get<double>() > 1e308);
    EXPECT_EQ(ask()["items"].size(), 1u);
    // This is valid JSON of the wrong shape, and it is reported as a SharingException, unlike the
    // two broken bodies after it.
    body = "[1,2]";
    EXPECT_EQ(failureOf([&] { ask(); }), SharingFailure::server);
    // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte. Bad encoding has an
    // exception type of its own, apart from text that is merely not JSON.
    body = "{\"a\":\"\xC3\x28\"}";
    EXPECT_THROW(ask(), ReplyEncodingError);
    body = "not json";
    EXPECT_THROW(ask(), SharedAnswerError);
}

TEST(SharedNotebookClient, EndpointsSendTheirMethodPathAuthorisationAndBody)
{
    FakeHttpServer server;
    // The order of the branches matters. The pull and push branches share a path suffix and are
    // told apart by method, and the pull has to come before the general GET branch, or it would
    // receive image data. The rename and the upload fall through to the empty answer at the end.
    server.handler = [](const FakeRequest& request) {
        if (request.path() == "/v1/shared")
            return json(200, R"({"memberId":"m7","token":"t7"})");
        if (request.path() == "/v1/shared/join")
            return json(200, R"({"id":"nb2","title":"Bio","memberId":"m8","token":"t8","role":"admin"})");
        if (request.path().endsWith("/changes") && request.method == "GET")
            return json(200, R"({"rev":12,"items":[]})");
        if (request.path().endsWith("/changes"))
            return json(200, R"({"rev":15})");
        if (request.method == "HEAD")
            return HttpResponse{request.path().endsWith("/gone") ? 404 : 200, {}, "abc", false};
        // The mixed case and the parameter are there for the client to normalise: "image/PNG; q=1"
        // has to come out as "image/png".
        if (request.method == "GET")
            return HttpResponse{200, {{"Content-Type", "image/PNG; q=1"}}, "PNGDATA", false};
        return json(200, "");
    };
    SharedNotebookClient client(settingsFor(server.origin(QStringLiteral("127.0.0.1")), QStringLiteral("session-5")));
    const SharedLink link = linkFor(QStringLiteral("nb1"));
    const QByteArray member = "Bearer member:nb1:tok-9";

    // The answer holds just memberId and token. The client fills in the rest: the role owner, the
    // name passed in and rev 0.
    const SharedLink created =
        await(client.createSharedNotebook(QStringLiteral("Ada"), QStringLiteral("nb1"), QStringLiteral("Maths")));
    EXPECT_EQ(created.memberId, "m7");
    EXPECT_EQ(created.token, "t7");
    EXPECT_EQ(created.role, SharedRole::owner);
    EXPECT_EQ(created.myName, "Ada");
    EXPECT_EQ(created.rev, 0);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].method, "POST");
    // Three kinds of authorisation occur in this test. Creating sends the account token plus the
    // session header, joining sends neither because the code is in the body, and the pull sends
    // the member token without a session.
    EXPECT_EQ(server.requests[0].header("authorization"), "Bearer " + kInstallToken.toUtf8());
    EXPECT_EQ(server.requests[0].header("x-brivane-session"), "session-5");
    EXPECT_EQ(server.requests[0].body, R"({"id":"nb1","title":"Maths","name":"Ada"})");

    const JoinedSharedNotebook joined = await(client.joinSharedNotebook(QStringLiteral("K3Y"), QStringLiteral("Ada")));
    EXPECT_EQ(joined.id, "nb2");
    EXPECT_EQ(joined.title, "Bio");
    EXPECT_EQ(joined.link.notebookId, "nb2");
    EXPECT_EQ(joined.link.role, SharedRole::viewer); // "admin" is no role
    // Requests are picked by position: create is 0, join 1, the two pulls 2 and 3, the push 4 and
    // the rename 5. A call inserted between them shifts all later numbers; the asset checks use
    // last() instead.
    EXPECT_FALSE(server.requests[1].has("authorization"));
    EXPECT_FALSE(server.requests[1].has("x-brivane-session"));
    EXPECT_EQ(server.requests[1].body, R"({"code":"K3Y","name":"Ada"})");

    EXPECT_EQ(await(client.pullSharedChanges(link, 0, true)).rev, 12);
    // A first pull sends since=0 explicitly. live=1 appears only when presence is asked for, and
    // the next pull leaves the parameter out altogether.
    EXPECT_EQ(server.requests[2].target, "/v1/shared/nb1/changes?since=0&live=1");
    EXPECT_EQ(server.requests[2].header("authorization"), member);
    EXPECT_FALSE(server.requests[2].has("x-brivane-session"));
    (void)await(client.pullSharedChanges(link, 41, false));
    EXPECT_EQ(server.requests[3].target, "/v1/shared/nb1/changes?since=41");

    // The fourth initialiser is deleted, so the op is written as a delete and has no payload.
    SharedChange op{QStringLiteral("stroke"), QStringLiteral("s1"), QStringLiteral("p1"), true};
    EXPECT_EQ(await(client.pushSharedChanges(link, {op})), 15);
    EXPECT_EQ(server.requests[4].body, R"({"ops":[{"entity":"stroke","id":"s1","pageId":"p1","op":"delete"}]})");

    await(client.renameSharedMember(link, QStringLiteral("Bea")));
    EXPECT_EQ(server.requests[5].method, "PATCH");
    EXPECT_EQ(server.requests[5].target, "/v1/shared/nb1/me");

    const SharedResponse asset = await(client.downloadSharedAsset(link, QStringLiteral("a_B-9")));
    EXPECT_EQ(asset.body, "PNGDATA");
    EXPECT_EQ(asset.contentType, "image/png");
    EXPECT_TRUE(await(client.sharedAssetExists(link, QStringLiteral("a1"))));
    EXPECT_EQ(server.requests.last().method, "HEAD");
    // A 404 is an ordinary answer to this question and gives false, while the same status makes
    // sendSharedRequest throw notFound.
    EXPECT_FALSE(await(client.sharedAssetExists(link, QStringLiteral("gone"))));

    // The length is given because the data contains a zero byte: read as a C string it would end
    // after four bytes, and the upload could not show that all 8 arrive unchanged.
    await(client.uploadSharedAsset(link, QStringLiteral("a1"), QByteArray("\x89PNG\0raw", 8), "image/png"));
    EXPECT_EQ(server.requests.last().method, "PUT");
    EXPECT_EQ(server.requests.last().target, "/v1/shared/nb1/assets/a1");
    EXPECT_EQ(server.requests.last().header("content-type"), "image/png");
    EXPECT_EQ(server.requests.last().body, QByteArray("\x89PNG\0raw", 8));
    for (const FakeRequest& request : server.requests)
        EXPECT_FALSE(request.has("location"));
}

TEST(SharedNotebookClient, AnswersMissingTheirFieldsAreNoSharingFailure)
{
    FakeHttpServer server;
    // One answer serves three calls and falls short for each. Creating finds no token, the push
    // finds a rev that is text, and the pull finds that same rev and no items. The status is 200,
    // so none of this is a SharingException.
    server.handler = [](const FakeRequest&) { return json(200, R"({"memberId":"m7","rev":"12"})"); };
    SharedNotebookClient client(settingsFor(server.origin(QStringLiteral("127.0.0.1"))));
    const SharedLink link = linkFor(QStringLiteral("nb1"));
    EXPECT_THROW(await(client.createSharedNotebook(QStringLiteral("Ada"), QStringLiteral("nb1"), QStringLiteral("T"))),
                 SharedAnswerError);
    EXPECT_THROW(await(client.pushSharedChanges(link, {})), SharedAnswerError);
    EXPECT_THROW(await(client.pullSharedChanges(link, 0, false)), SharedAnswerError);
}

TEST(SharedNotebookClient, IdsThatCouldChangeAPathNeverLeave)
{
    FakeHttpServer server;
    server.handler = [](const FakeRequest&) { return json(200, "{}"); };
    SharedNotebookClient client(settingsFor(server.origin(QStringLiteral("127.0.0.1"))));
    // The asset id and the notebook id both become path segments, so both are checked. A dot or
    // slash in either throws before anything is sent, which the empty request list confirms.
    EXPECT_THROW(await(client.downloadSharedAsset(linkFor(QStringLiteral("nb1")), QStringLiteral("../db"))),
                 std::invalid_argument);
    EXPECT_THROW(await(client.pullSharedChanges(linkFor(QStringLiteral("a/b")), 0, false)), std::invalid_argument);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(SharingTypes, IdCheckRoleNamesAndFailureText)
{
    EXPECT_TRUE(isValidSharedId(std::optional<QString>(QStringLiteral("a_B-9"))));
    // 64 characters are the longest id accepted; 65 are refused below.
    EXPECT_TRUE(isValidSharedId(std::optional<QString>(QString(64, QLatin1Char('x')))));
    // Length aside, the refused ids hold a slash, a dot, a blank or a letter outside ASCII. The
    // empty id is refused as well.
    for (const QString& bad : {QString(), QString(65, QLatin1Char('x')), QStringLiteral("a/b"), QStringLiteral("a.b"),
                               QStringLiteral(".."), QStringLiteral("a b"), QStringLiteral("é")})
        EXPECT_FALSE(isValidSharedId(std::optional<QString>(bad))) << bad.toStdString();
    EXPECT_FALSE(isValidSharedId(std::optional<QString>()));

    EXPECT_EQ(parseSharedRole(QStringLiteral("owner")), SharedRole::owner);
    EXPECT_EQ(parseSharedRole(QStringLiteral("editor")), SharedRole::editor);
    // Names match by exact case. Whatever is unknown or missing becomes viewer, so a garbled role
    // cannot grant editing.
    EXPECT_EQ(parseSharedRole(QStringLiteral("Editor")), SharedRole::viewer);
    EXPECT_EQ(parseSharedRole(std::nullopt), SharedRole::viewer);

    EXPECT_STREQ(SharingException(SharingFailure::rateLimit).what(), "SharingException(SharingFailure.rateLimit)");
    // Parsing takes the bare name, without the type prefix that what() prints. The puller tests
    // find failures stored in lastError in this same form.
    EXPECT_EQ(sharingFailureFromName(u"tooLarge"), SharingFailure::tooLarge);
    EXPECT_EQ(sharedAuthorization(linkFor(QStringLiteral("nb1"))), "Bearer member:nb1:tok-9");
}
