/*
 * Runs PlannerSyncClient against a local HTTP server and checks both what it sends and what it
 * makes of the answers. Getters supplies the credentials and counts how often they are asked for.
 * Results and failures are flattened into strings by changesText and outcomeOf, so one comparison
 * covers a whole page or a whole exception. The cases run from calls that must send nothing,
 * through answers and pushes, to servers that do not respond.
 */
#include "app/core/http_reply.h"
#include "app/sync/planner_sync_client.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;

namespace {

using FakeRequest = brivane::testing::HttpRequest;

// The settings' callbacks capture `this`, so a Getters must outlive the clients made from it and
// must not be moved. They read `session` when called, so a test can change it after building a
// client.
struct Getters {
    std::optional<QString> session = QStringLiteral("sess-41");
    int sessionAsked = 0;
    int tokenAsked = 0;

    PlannerClientSettings settingsFor(const QString& base)
    {
        PlannerClientSettings settings;
        settings.baseUrl = base;
        settings.token = [this]() -> QCoro::Task<QString> {
            ++tokenAsked;
            co_return QStringLiteral("install:9f2e");
        };
        settings.session = [this]() -> QCoro::Task<std::optional<QString>> {
            ++sessionAsked;
            co_return session;
        };
        return settings;
    }
};

HttpResponse json(int status, const QByteArray& body)
{
    return HttpResponse{status, {{"Content-Type", "application/json; charset=utf-8"}}, body, false};
}

// What a call ended with: "ok", the exception's text, or the error's type.
QString outcomeOf(const std::function<void()>& call)
{
    // The planner exception is caught by its own handler because its text carries the failure and
    // its detail; the general handler yields only a type name. Anything not derived from
    // std::exception passes through.
    try {
        call();
    } catch (const PlannerSyncException& error) {
        return error.text();
    } catch (const std::exception& error) {
        return errorTypeName(error);
    }
    return QStringLiteral("ok");
}

// Flags print as 1 or 0, and an absent payload as "none", so a missing payload can be told from an
// empty object, which prints as {}. A page without changes is just "rev 2 more 0".
QString changesText(const PlannerChangesPage& page)
{
    QStringList parts{QStringLiteral("rev %1 more %2").arg(page.rev).arg(page.more)};
    for (const PlannerChange& c : page.changes)
        parts.append(QStringLiteral("%1/%2 deleted %3 mine %4 payload %5")
                         .arg(c.entity, c.id)
                         .arg(c.deleted)
                         .arg(c.mine)
                         .arg(c.payload ? QString::fromStdString(c.payload->dump()) : QStringLiteral("none")));
    return parts.join(QStringLiteral(" | "));
}

} // namespace

TEST(PlannerSyncClient, WithoutServerOrSessionNothingIsSent)
{
    FakeHttpServer server;
    Getters getters;
    PlannerSyncClient unconfigured(getters.settingsFor(QString()));
    EXPECT_FALSE(unconfigured.isConfigured());
    EXPECT_EQ(outcomeOf([&] { await(unconfigured.pullPlannerChanges(0)); }),
              QStringLiteral("PlannerSyncException(PlannerSyncFailure.offline config)"));
    EXPECT_EQ(outcomeOf([&] { await(unconfigured.deletePlannerServerCopy()); }),
              QStringLiteral("PlannerSyncException(PlannerSyncFailure.offline config)"));
    // A count of zero shows that the configuration is checked before any credential is requested.
    EXPECT_EQ(getters.sessionAsked, 0);

    getters.session.reset();
    PlannerSyncClient signedOut(getters.settingsFor(server.origin(QStringLiteral("127.0.0.1"))));
    EXPECT_EQ(outcomeOf([&] { await(signedOut.pushPlannerChanges({})); }),
              QStringLiteral("PlannerSyncException(PlannerSyncFailure.signedOut )"));
    // The session is asked for once and the token not at all: a missing session ends the call
    // before the token is fetched.
    EXPECT_EQ(getters.sessionAsked, 1);
    EXPECT_EQ(getters.tokenAsked, 0);
    // Lets pending network events run first; otherwise a request sent by mistake might not have
    // reached the server when the list is checked.
    brivane::testing::drainEvents();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(PlannerSyncClient, AnswersBecomePagesOrFailures)
{
    FakeHttpServer server;
    FakeHttpServer elsewhere;
    HttpResponse answer;
    // The handler captures `answer` by reference, so each assignment in the loop below sets the
    // next reply.
    server.handler = [&](const FakeRequest&) { return answer; };
    Getters getters;
    PlannerSyncClient client(getters.settingsFor(server.origin(QStringLiteral("127.0.0.1"))));

    // The redirect points to a second server, so following it would leave a request there, which
    // the check after the loop would find.
    HttpResponse moved = json(301, "{}");
    moved.headers.append(
        {"Location", elsewhere.origin(QStringLiteral("127.0.0.1")).toLatin1() + "/v1/planner/changes"});
    // `expected` is page text when the call succeeds and failure text otherwise. In the first case
    // three of the seven items survive: t1, t2 with a textual "mine" read as 0 and its list
    // payload as none, and e1 with both absent. A revision of 5.0 fails although it equals a whole
    // number, and the 503 fails although its body is a valid page. In the last case the byte C3
    // opens a two-byte sequence that 28 cannot continue.
    const struct {
        const char* name;
        HttpResponse response;
        QString expected;
    } cases[] = {
        {"a page keeps server order, skips what does not qualify, and reads mine and payload strictly",
         json(200, R"({"rev":7,"more":true,"items":[
             {"entity":"task","id":"t1","deleted":false,"mine":true,"payload":{"title":"A"}},
             {"entity":"task","id":"t2","deleted":false,"mine":"true","payload":[1,2]},
             {"entity":"event","id":"e1","deleted":true},
             3, {"entity":"task","id":null,"deleted":false}, {"entity":"task","id":"t3","deleted":"no"},
             {"id":"t4","deleted":false}]})"),
         R"(rev 7 more 1 | task/t1 deleted 0 mine 1 payload {"title":"A"} | task/t2 deleted 0 mine 0 payload none)"
         R"( | event/e1 deleted 1 mine 0 payload none)"},
        {"more counts only as true", json(200, R"({"rev":2,"more":"yes","items":[]})"), "rev 2 more 0"},
        {"a revision with a fraction", json(200, R"({"rev":5.0,"items":[]})"),
         "PlannerSyncException(PlannerSyncFailure.rejected pull)"},
        {"no items", json(200, R"({"rev":5,"items":{}})"), "PlannerSyncException(PlannerSyncFailure.rejected pull)"},
        {"a redirect is not followed", moved, "PlannerSyncException(PlannerSyncFailure.rejected 301)"},
        {"signed out on the server", json(401, "{}"), "PlannerSyncException(PlannerSyncFailure.signedOut )"},
        {"a server failure", json(503, R"({"rev":1,"items":[]})"),
         "PlannerSyncException(PlannerSyncFailure.rejected 503)"},
        {"200 with an empty body", json(200, ""), "PlannerSyncException(PlannerSyncFailure.rejected 200)"},
        {"200 with a list", json(200, "[]"), "PlannerSyncException(PlannerSyncFailure.rejected 200)"},
        {"200 with no JSON", json(200, "rev=1"), "PlannerSyncException(PlannerSyncFailure.rejected 200)"},
        {"a body that is not UTF-8", json(200, "{\"rev\":1,\"items\":[],\"x\":\"\xC3\x28\"}"), "ReplyEncodingError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.response;
        QString page;
        const QString outcome = outcomeOf([&] { page = changesText(await(client.pullPlannerChanges(41))); });
        // A failed call leaves `page` empty, so the outcome is compared instead and a mismatch
        // shows the actual failure.
        EXPECT_EQ(outcome == u"ok" ? page : outcome, c.expected);
    }
    EXPECT_TRUE(elsewhere.requests.isEmpty());
    EXPECT_EQ(server.requests.first().method, "GET");
    EXPECT_EQ(server.requests.first().target, "/v1/planner/changes?since=41");
}

TEST(PlannerSyncClient, PushSendsOpsInOrderWithTheAccountHeaders)
{
    FakeHttpServer server;
    // Captured by reference, so the end of the test can change the revision without a new server.
    // The DELETE gets an empty object.
    QByteArray pushAnswer = R"({"rev":12})";
    server.handler = [&](const FakeRequest& request) {
        return json(200, request.method == "POST" ? pushAnswer : QByteArray("{}"));
    };
    Getters getters;
    PlannerSyncClient client(getters.settingsFor(server.origin(QStringLiteral("127.0.0.1"))));
    PlannerOp upsert{QStringLiteral("subject"), QStringLiteral("s1"), false,
                     RowJson::parse(R"({"id":"s1","name":"A"})")};
    // A removal has no payload, and its object in the expected body has no "payload" key at all,
    // rather than a null.
    PlannerOp removal{QStringLiteral("task"), QStringLiteral("t1"), true, std::nullopt};
    EXPECT_EQ(await(client.pushPlannerChanges({upsert, removal})), 12);
    await(client.deletePlannerServerCopy());

    // This must stop the test on failure, since the lines below index both requests.
    ASSERT_EQ(server.requests.size(), 2);
    // A reference into the server's list: it is used only before the last push below, which adds a
    // request and may move the elements.
    const FakeRequest& push = server.requests[0];
    EXPECT_EQ(push.method, "POST");
    EXPECT_EQ(push.target, "/v1/planner/changes");
    EXPECT_EQ(push.header("authorization"), "Bearer install:9f2e");
    EXPECT_EQ(push.header("x-brivane-session"), "sess-41");
    EXPECT_EQ(push.header("content-type"), "application/json; charset=utf-8");
    // Compared byte for byte, so the order of the keys counts as well as the order of the
    // operations.
    EXPECT_EQ(push.body,
              R"({"ops":[{"entity":"subject","id":"s1","op":"upsert","payload":{"id":"s1","name":"A"}},)"
              R"({"entity":"task","id":"t1","op":"delete"}]})");
    const FakeRequest& removed = server.requests[1];
    EXPECT_EQ(removed.method, "DELETE");
    EXPECT_EQ(removed.target, "/v1/planner/changes");
    EXPECT_TRUE(removed.body.isEmpty());

    // A fractional revision is refused here too, but with the detail "rev", where a pull reports
    // "pull".
    pushAnswer = R"({"rev":12.5})";
    EXPECT_EQ(outcomeOf([&] { await(client.pushPlannerChanges({removal})); }),
              QStringLiteral("PlannerSyncException(PlannerSyncFailure.rejected rev)"));
}

TEST(PlannerSyncClient, UnreachableOrStalledServerIsOffline)
{
    FakeHttpServer server;
    // The reply's last field is true here and false in json(). Status and body would make a valid
    // page, so only the stall can cause the failure.
    server.handler = [](const FakeRequest&) { return HttpResponse{200, {}, R"({"rev":1,"items":[]})", true}; };
    Getters getters;
    PlannerClientSettings settings = getters.settingsFor(server.origin(QStringLiteral("127.0.0.1")));
    // A short limit, so that the test does not wait out the client's usual one.
    settings.requestLimit = std::chrono::milliseconds(300);
    PlannerSyncClient stalled(settings);
    EXPECT_EQ(outcomeOf([&] { await(stalled.pullPlannerChanges(0)); }),
              QStringLiteral("PlannerSyncException(PlannerSyncFailure.offline )"));

    // Opening a server and closing it yields an address where nothing listens any more. The origin
    // is read before closing, while the server still has its port.
    FakeHttpServer closed;
    const QString base = closed.origin(QStringLiteral("127.0.0.1"));
    closed.close();
    PlannerSyncClient refused(getters.settingsFor(base));
    EXPECT_EQ(outcomeOf([&] { await(refused.pullPlannerChanges(0)); }),
              QStringLiteral("PlannerSyncException(PlannerSyncFailure.offline )"));
}
