/*
 * Runs the account client against a fake HTTP server on the loopback address and checks the
 * requests that go out, the results that come back and the session record left in the preferences.
 * In the fixture tests a test sets `server.handler`, awaits a client call and then looks at
 * `server.requests` or the stored record. Requests pile up over a whole test, so counts and
 * `last()` depend on the order of the calls. The tests without the fixture cover the device list
 * parser, and the provider that gives a disabled client or the real one depending on whether a
 * server address is set.
 */
#include "app/account/account_client.h"
#include "app/account/account_providers.h"
#include "app/account/server_base.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;
using brivane::testing::spinUntil;
using Json = nlohmann::ordered_json;
// What the fake server received; the platform's HttpRequest is what a client sends.
using ServedRequest = brivane::testing::HttpRequest;

namespace {

// The helpers below seed and read the record under the client's own key, so both sides see the
// same preference entry.
const QString kSessionKey = QString::fromLatin1(kAccountSessionKey);

// With `hold` the server keeps the reply back until `releaseHeld()`, which lets a test act while a
// request is still under way.
HttpResponse json(int status, const char* body, bool hold = false)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, body, hold};
}

// One signed-in account with this device and another one.
const char* const kAccountReply =
    R"({"session":"s-1","account":{"email":"ana@example.org","google":false,"password":true},)"
    R"("devices":[{"id":"d1","platform":"linux","addedAt":1,"seenAt":1700000000000,"current":true},)"
    R"({"id":"d2","platform":"macos","addedAt":2,"seenAt":1700000001000,"name":"Office"}]})";

// GoogleTest builds a new fixture for each test, so each one starts with its own empty preferences
// file, no session and no recorded requests.
class AccountClientTest : public ::testing::Test {
protected:
    AccountClientTest()
    {
        // The constructor body runs after every member is initialised, so the server already
        // exists and can be asked for its origin.
        transport->baseUrl = server.origin(QStringLiteral("127.0.0.1"));
        transport->tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:abc"); };
        // The fixed "linux" and "Desk" come back as `platform` and `deviceName` in the bodies the
        // tests compare. The plain codec keeps the stored record readable as JSON, so tests can
        // write one by hand and parse what the client saved.
        client = std::make_shared<AccountClient>(
            transport, preferences, std::make_shared<PlainSessionRecordCodec>(), QStringLiteral("linux"),
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("Desk"); },
            [] { return QStringLiteral("it"); });
    }

    void storeRecord(const QString& text) { await(preferences->writePreference(kSessionKey, text)); }
    std::optional<QString> storedRecord() { return await(preferences->readPreference(kSessionKey)); }
    // Signs in by writing the record directly, without a request, so request counts still start at
    // zero. The stored device list is empty on purpose: a state with devices can then only have
    // come from a server reply.
    void signIn()
    {
        storeRecord(
            QStringLiteral(R"({"session":"s-1","account":{"email":"ana@example.org"},"devices":[],"checked":5})"));
    }
    // Counts over the whole test so far. The path must match exactly, so "/v1/account" doesn't
    // count "/v1/account/logout".
    int requestsTo(const QString& method, const QString& path) const
    {
        int count = 0;
        for (const ServedRequest& request : server.requests)
            count += request.method == method.toLatin1() && request.path() == path ? 1 : 0;
        return count;
    }

    // The order of these members matters: the path is made from `dir` and the store from the path.
    // Destruction runs the other way, so the directory is removed last, after the client and the
    // store are let go.
    QTemporaryDir dir;
    QString preferencesPath = dir.filePath(QStringLiteral("preferences.json"));
    std::shared_ptr<PreferenceStore> preferences =
        std::make_shared<PreferenceStore>(std::make_shared<JsonFilePreferences>(preferencesPath));
    FakeHttpServer server;
    std::shared_ptr<ServerTransport> transport = std::make_shared<ServerTransport>();
    std::shared_ptr<AccountClient> client;
};

TEST_F(AccountClientTest, MapsServerFailures)
{
    signIn();
    // The two bare 400 rows get the same reply but expect different outcomes: for a reset request
    // it means a bad address, for a rename just unavailable. An error status the client doesn't
    // know also ends as unavailable.
    const struct {
        const char* name;
        HttpResponse reply;
        std::function<QCoro::Task<AccountOutcome>(AccountClient&)> call;
        // A failure, or `std::nullopt` when the call succeeded.
        AccountOutcome expected;
    } cases[] = {
        {"rate limit", json(429, R"({"error":{"status":"RATE_LIMIT"}})"),
         [](AccountClient& c) { return c.registerAccount(QStringLiteral("a@b.c"), QStringLiteral("pw")); },
         AccountFailure::tooManyAttempts},
        {"bad code", json(403, R"({"error":{"status":"BAD_CODE"}})"),
         [](AccountClient& c) { return c.confirmAccountEmail(QStringLiteral("123")); }, AccountFailure::badCode},
        {"400 without status", json(400, "{}"),
         [](AccountClient& c) { return c.requestPasswordReset(QStringLiteral("a@b.c")); },
         AccountFailure::invalidEmail},
        {"400 to a rename", json(400, "{}"),
         [](AccountClient& c) { return c.renameDevice(QStringLiteral("d1"), QStringLiteral("Desk")); },
         AccountFailure::unavailable},
        {"unknown status text", json(500, R"({"error":{"status":"NEW_THING"}})"),
         [](AccountClient& c) { return c.resendVerificationEmail(QStringLiteral("a@b.c")); },
         AccountFailure::unavailable},
        {"success", json(200, "{}"), [](AccountClient& c) { return c.changeAccountEmail(QStringLiteral("new@b.c")); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        // The handler holds the row by reference, which works because `await` finishes the call
        // before the loop moves on.
        server.handler = [&](const ServedRequest&) { return c.reply; };
        EXPECT_EQ(await(c.call(*client)), c.expected) << c.name;
    }
}

TEST_F(AccountClientTest, EndpointBodiesTrimEmailAndCodeAndLeaveOutAbsentKeys)
{
    server.handler = [](const ServedRequest&) { return json(200, "{}"); };
    // The e-mail and the code lose their surrounding whitespace, so " 42 " is sent as "42". The
    // password keeps its spaces, as they may be part of it.
    await(client->resetPassword(QStringLiteral(" ana@example.org\n"), QStringLiteral(" 42 "), QStringLiteral(" pw ")));
    // With no device to replace, the body must have no `replace` key at all, not one holding null.
    await(client->verifyEmailCode(QStringLiteral("ana@example.org "), QStringLiteral("7 "), QStringLiteral("pw"),
                                  std::nullopt));
    // An assertion that stops the test, because the lines below index both requests.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].path(), u"/v1/account/password/reset");
    EXPECT_EQ(server.requests[0].body, R"({"email":"ana@example.org","code":"42","password":" pw "})");
    EXPECT_EQ(server.requests[1].path(), u"/v1/account/verify");
    // Compared as text, so the order of the keys is checked along with their values.
    EXPECT_EQ(server.requests[1].body,
              R"({"email":"ana@example.org","code":"7","platform":"linux","password":"pw","deviceName":"Desk"})");
    // Nobody is signed in here, so there is no session to send.
    EXPECT_FALSE(server.requests[1].has("x-brivane-session"));
}

TEST_F(AccountClientTest, SignInStoresTheRecordAndALoginWithoutSessionStoresNothing)
{
    // A 200 reply is not enough to sign in: without a `session` the call fails as unavailable and
    // nothing is written.
    server.handler = [](const ServedRequest&) { return json(200, R"({"account":{"email":"ana@example.org"}})"); };
    EXPECT_EQ(await(client->signInWithEmail(QStringLiteral("ana@example.org"), QStringLiteral("pw"), std::nullopt)),
              SignInResult::failedWith(AccountFailure::unavailable));
    EXPECT_EQ(storedRecord(), std::nullopt);

    server.handler = [](const ServedRequest&) { return json(200, kAccountReply); };
    EXPECT_EQ(await(client->signInWithEmail(QStringLiteral("ana@example.org"), QStringLiteral("pw"), std::nullopt)),
              SignInResult::success());
    // `Json` is the ordered variant, so the loop below sees the keys in the order in which they
    // were stored.
    const Json record = Json::parse(storedRecord().value().toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"session", "account", "devices", "checked"}));
    EXPECT_EQ(record["session"], "s-1");
    EXPECT_EQ(await(client->currentSessionId()), QStringLiteral("s-1"));
    const AccountState state = await(client->readAccountState());
    ASSERT_TRUE(state.signedIn);
    // The two flags are `google` and `password` from the reply's account object.
    EXPECT_EQ(state.user, (AccountUser{QStringLiteral("ana@example.org"), false, true}));
    ASSERT_EQ(state.devices.size(), 2);
    EXPECT_TRUE(state.devices[0].current);
    EXPECT_EQ(state.devices[1].name, QStringLiteral("Office"));
}

// Shows the two steps of replacing a device. The first call sends the Google code and gets a 409
// with the retry token "r-9"; the second names device "d2" and sends that token instead of the
// code, to a different path.
TEST_F(AccountClientTest, AGoogleDeviceLimitKeepsTheRetryTokenForTheReplaceCall)
{
    server.handler = [](const ServedRequest&) {
        return json(409,
                    R"({"error":{"status":"DEVICE_LIMIT","retry":"r-9","devices":[)"
                    R"({"id":"d2","platform":"macos","addedAt":2,"seenAt":3}]}})");
    };
    const GoogleAuthCode code{QStringLiteral("c"), QStringLiteral("v"), QStringLiteral("http://127.0.0.1:5/cb")};
    const SignInResult limit = await(client->signInWithGoogle(code, std::nullopt));
    EXPECT_EQ(limit.kind, SignInResult::Kind::deviceLimit);
    ASSERT_EQ(limit.devices.size(), 1);
    EXPECT_EQ(server.requests.last().path(), u"/v1/account/google/desktop");
    EXPECT_EQ(
        server.requests.last().body,
        R"({"code":"c","verifier":"v","redirectUri":"http://127.0.0.1:5/cb","platform":"linux","deviceName":"Desk"})");

    server.handler = [](const ServedRequest&) { return json(200, kAccountReply); };
    // The caller passes the same code again, yet the body below has no code, verifier or redirect
    // address: the client swaps in the token it kept from the 409.
    EXPECT_EQ(await(client->signInWithGoogle(code, QStringLiteral("d2"))), SignInResult::success());
    EXPECT_EQ(server.requests.last().path(), u"/v1/account/google");
    EXPECT_EQ(server.requests.last().body, R"({"retry":"r-9","platform":"linux","deviceName":"Desk","replace":"d2"})");

    // A successful sign-in used up the token: a new replace call sends the code again.
    await(client->signInWithGoogle(code, QStringLiteral("d2")));
    EXPECT_EQ(server.requests.last().path(), u"/v1/account/google/desktop");
}

TEST_F(AccountClientTest, AConflictWithoutDevicesStillAnswersDeviceLimit)
{
    // The 409 alone decides the result. With no device list in the body the caller still gets
    // `deviceLimit`, with an empty list, and must be able to cope with that.
    server.handler = [](const ServedRequest&) { return json(409, "{}"); };
    EXPECT_EQ(await(client->signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw"), std::nullopt)),
              SignInResult::deviceLimit({}));
}

// The watchers share one client, so the second must join the refresh that the first one started
// instead of sending its own.
TEST_F(AccountClientTest, TwoWatchersCauseOneRefresh)
{
    signIn();
    server.handler = [](const ServedRequest& request) {
        // The refresh names this device, whose reply lists the devices again: with the same two the
        // last state doesn't depend on which reply the client handles last.
        return request.path() == u"/v1/account" ? json(200, kAccountReply)
                                                : json(200,
                                                       R"({"devices":[{"id":"d1","platform":"linux",)"
                                                       R"("addedAt":1,"seenAt":1700000000000,"current":true,)"
                                                       R"("name":"Desk"},{"id":"d2","platform":"macos",)"
                                                       R"("addedAt":2,"seenAt":1700000001000,"name":"Office"}]})");
    };
    QList<AccountState> first, second;
    auto a = client->watchAccountState().listen([&](const AccountState& s) { first.append(s); });
    auto b = client->watchAccountState().listen([&](const AccountState& s) { second.append(s); });
    // Listening only starts the work, so events are run until the device has been named and both
    // watchers have seen at least three states.
    ASSERT_TRUE(spinUntil([&] {
        return requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/account/devices/name")) == 1 &&
            second.size() >= 3 && first.size() >= 3;
    }));
    // Handles whatever is still queued, so that a second GET on its way would show up in the count
    // below.
    brivane::testing::drainEvents();
    EXPECT_EQ(requestsTo(QStringLiteral("GET"), QStringLiteral("/v1/account")), 1);
    EXPECT_TRUE(first.first().signedIn); // the stored state comes first, without a request
    // No devices is the seeded record; two devices, as in the second watcher's last state, come
    // from the server.
    EXPECT_EQ(first.first().devices.size(), 0);
    EXPECT_EQ(second.last().devices.size(), 2);
    EXPECT_TRUE(server.requests.last().has("x-brivane-session"));
}

TEST_F(AccountClientTest, RefreshSignsOutOnlyOn401)
{
    signIn();
    // A server error says nothing about the session, so the user stays signed in. The record is
    // compared as whole text, which means that not even `checked` may change.
    server.handler = [](const ServedRequest&) { return json(500, "{}"); };
    const std::optional<QString> before = storedRecord();
    await(client->refreshAccount());
    EXPECT_EQ(storedRecord(), before);

    QList<AccountState> states;
    // Listens before the 401 is handled, so the change to signed out reaches this list.
    auto watching = client->watchAccountState().listen([&](const AccountState& s) { states.append(s); });
    server.handler = [](const ServedRequest&) { return json(401, "{}"); };
    await(client->refreshAccount());
    // The 401 removes the record itself, so a later start finds no session either.
    EXPECT_EQ(storedRecord(), std::nullopt);
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last(), AccountState::signedOut());
}

TEST_F(AccountClientTest, NamesTheCurrentDeviceOnceAfterARefresh)
{
    signIn();
    // The naming reply lists one device and the refresh reply two, so the single device checked
    // below shows that the naming reply became the stored state.
    server.handler = [](const ServedRequest& request) {
        if (request.path() == u"/v1/account/devices/name")
            return json(
                200,
                R"({"devices":[{"id":"d1","platform":"linux","addedAt":1,"seenAt":2,"current":true,"name":"Desk"}]})");
        return json(200, kAccountReply);
    };
    // In the refresh reply the current device "d1" has no name. That makes the client send the
    // name from its getter, "Desk", within the same refresh.
    await(client->refreshAccount());
    const AccountState named = await(client->readAccountState());
    ASSERT_EQ(named.devices.size(), 1);
    EXPECT_EQ(named.devices[0].name, QStringLiteral("Desk"));
    // The handler still describes "d1" without a name, so nothing in the server's answer would
    // hold back a second naming request; the count must stay at one all the same.
    await(client->refreshAccount());
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/account/devices/name")), 1);
    // Points into `server.requests`, which is fine only as long as no further request is added
    // before the last use.
    const ServedRequest* naming = nullptr;
    for (const ServedRequest& request : server.requests)
        if (request.path() == u"/v1/account/devices/name")
            naming = &request;
    ASSERT_TRUE(naming);
    EXPECT_EQ(naming->body, R"({"id":"d1","name":"Desk"})");
}

TEST_F(AccountClientTest, AReplyToARequestSentBeforeSignOutDoesNotSignBackIn)
{
    signIn();
    server.handler = [](const ServedRequest& request) {
        // Only the refresh is held; the logout has to be answered while that reply is still
        // waiting.
        if (request.path() == u"/v1/account")
            return json(200, kAccountReply, /*hold=*/true);
        return json(200, "{}");
    };
    QList<AccountState> states;
    auto watching = client->watchAccountState().listen([&](const AccountState& s) { states.append(s); });
    // The refresh must have reached the server before the sign-out starts, otherwise there would
    // be no late reply to test.
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));

    await(client->signOutAccount());
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/account/logout")), 1);
    // The late reply carries a full account with session "s-1". Storing it would sign the user
    // back in.
    server.releaseHeld();
    // The refresh ends once its reply is in; give it every chance to store.
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 0; }));
    brivane::testing::drainEvents(20);
    await(client->refreshAccount()); // signed out: sends nothing

    EXPECT_EQ(storedRecord(), std::nullopt);
    EXPECT_EQ(await(client->readAccountState()), AccountState::signedOut());
    EXPECT_EQ(states.last(), AccountState::signedOut());
    // The late reply also lists the current device without a name, which in a signed-in client
    // leads to a naming request. None may follow here.
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/account/devices/name")), 0);
    // The one GET is the held one; the refresh after the sign-out added none.
    EXPECT_EQ(requestsTo(QStringLiteral("GET"), QStringLiteral("/v1/account")), 1);
}

TEST_F(AccountClientTest, SealedAndMalformedRecords)
{
    // This text isn't JSON. It reads as signed out and is also removed from the store, unlike the
    // array further down.
    storeRecord(QStringLiteral("vault1:x"));
    EXPECT_EQ(await(client->readAccountState()), AccountState::signedOut());
    EXPECT_EQ(storedRecord(), std::nullopt);

    // Not an object: signed out, but left in place.
    auto other = std::make_shared<AccountClient>(transport, preferences, std::make_shared<PlainSessionRecordCodec>(),
                                                 QStringLiteral("linux"), DeviceNameGetter{},
                                                 [] { return QStringLiteral("en"); });
    storeRecord(QStringLiteral("[1]"));
    EXPECT_EQ(await(other->readAccountState()), AccountState::signedOut());
    EXPECT_EQ(storedRecord(), QStringLiteral("[1]"));
}

// A bad entry is dropped by itself and the rest of the list survives. Here "b" has no `seenAt`,
// "c" has text in its place, one `id` is a number and the last entry is no object, which leaves
// "a" and "d".
TEST(AccountDevices, KeepsOnlyWellFormedEntries)
{
    const Json devices = Json::parse(R"([
        {"id":"a","platform":"linux","addedAt":1,"seenAt":1700000000000,"name":"  Desk  ","current":true},
        {"id":"b","platform":"linux","addedAt":1},
        {"id":"c","platform":"linux","addedAt":1,"seenAt":"yesterday"},
        {"id":"d","platform":"macos","addedAt":1,"seenAt":2,"name":"   ","current":"yes"},
        {"id":5,"platform":"linux","addedAt":1,"seenAt":2},
        "e"
    ])");
    const QList<AccountDevice> parsed = parseDeviceList(devices);
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].id, u"a");
    EXPECT_EQ(parsed[0].name, QStringLiteral("Desk"));
    EXPECT_TRUE(parsed[0].current);
    // `seenAt` is in milliseconds since the epoch, so the number comes back unchanged.
    EXPECT_EQ(parsed[0].lastSeen.toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(parsed[1].id, u"d");
    // A name of spaces only is empty after trimming and counts as no name.
    EXPECT_EQ(parsed[1].name, std::nullopt);
    // Only a JSON `true` marks the current device; the text "yes" does not.
    EXPECT_FALSE(parsed[1].current);
    // A value that is no array gives an empty list, not an error.
    EXPECT_TRUE(parseDeviceList(Json::object()).isEmpty());
}

TEST(AccountProviders, WithoutAServerEveryOperationIsUnavailable)
{
    QTemporaryDir dir;
    auto preferences = std::make_shared<PreferenceStore>(
        std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("preferences.json"))));
    ProviderContainer container(
        {serverBaseUrlProvider.overrideWithValue(QString()), preferenceStoreProvider.overrideWithValue(preferences)});
    const std::shared_ptr<AccountService> client = container.read(accountClientProvider);
    // The provider returns the interface, so the cast is what tells which implementation was
    // chosen.
    ASSERT_TRUE(std::dynamic_pointer_cast<DisabledAccountClient>(client));
    QList<AccountState> states;
    bool ended = false;
    // The disabled client reports signed out and ends the stream while `listen` is still running:
    // the checks right below run no events first.
    auto sub =
        client->watchAccountState().listen([&](const AccountState& s) { states.append(s); }, {}, [&] { ended = true; });
    EXPECT_EQ(states, QList<AccountState>{AccountState::signedOut()});
    EXPECT_TRUE(ended);
    EXPECT_EQ(await(client->signInWithEmail(QStringLiteral("a"), QStringLiteral("b"), std::nullopt)),
              SignInResult::failedWith(AccountFailure::unavailable));
    EXPECT_EQ(await(client->renameDevice(QStringLiteral("d"), QStringLiteral("n"))), AccountFailure::unavailable);
    EXPECT_EQ(await(client->fetchAccountExport()), std::nullopt);
    EXPECT_EQ(await(client->currentSessionId()), std::nullopt);
}

TEST(AccountProviders, WithoutAServerNoSignInOrResetSucceedsWhateverItIsGiven)
{
    // Built directly, without a transport or a preference store, so there is nothing it could send
    // with or save to.
    DisabledAccountClient client;
    const SignInResult unavailable = SignInResult::failedWith(AccountFailure::unavailable);
    // The rows go from plausible input over padded input to null strings, as the refusal must not
    // depend on what is passed. In the last row `replacing` holds a null string, which differs
    // from the absent value in the first.
    const struct {
        QString email;
        QString code;
        QString password;
        std::optional<QString> replacing;
    } cases[] = {
        {QStringLiteral("ada@example.org"), QStringLiteral("123456"), QStringLiteral("correct horse"), std::nullopt},
        {QStringLiteral("  ada@example.org "), QStringLiteral("000000"), QStringLiteral("x"), QStringLiteral("dev-1")},
        {QString(), QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        const std::string row = c.email.toStdString();
        EXPECT_EQ(await(client.verifyEmailCode(c.email, c.code, c.password, c.replacing)), unavailable) << row;
        EXPECT_EQ(await(client.signInWithEmail(c.email, c.password, c.replacing)), unavailable) << row;
        // The fields of the code are just filled from the row; any values will do.
        EXPECT_EQ(await(client.signInWithGoogle(GoogleAuthCode{c.code, c.password, c.email}, c.replacing)), unavailable)
            << row;
        EXPECT_EQ(await(client.resetPassword(c.email, c.code, c.password)), AccountFailure::unavailable) << row;
    }
    // Nobody got signed in along the way.
    QList<AccountState> states;
    auto sub = client.watchAccountState().listen([&](const AccountState& s) { states.append(s); });
    EXPECT_EQ(states, QList<AccountState>{AccountState::signedOut()});
    EXPECT_EQ(await(client.currentSessionId()), std::nullopt);
}

TEST(AccountProviders, AServerAddressGivesTheRealClientWithTheInstallToken)
{
    QTemporaryDir dir;
    auto preferences = std::make_shared<PreferenceStore>(
        std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("preferences.json"))));
    FakeHttpServer server;
    server.handler = [](const ServedRequest&) { return json(200, kAccountReply); };
    ProviderContainer container({serverBaseUrlProvider.overrideWithValue(server.origin(QStringLiteral("127.0.0.1"))),
                                 preferenceStoreProvider.overrideWithValue(preferences)});
    const std::shared_ptr<AccountService> client = container.read(accountClientProvider);
    ASSERT_TRUE(std::dynamic_pointer_cast<AccountClient>(client));
    EXPECT_EQ(await(client->signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw"), std::nullopt)),
              SignInResult::success());
    // The store started out empty, so the installation id found here was created on the way to the
    // first request. It can only be read after the sign-in.
    const std::optional<QString> id = await(preferences->readPreference(QString::fromLatin1(kInstallationIdKey)));
    ASSERT_TRUE(id);
    // Ties the two together: the bearer token is "install:" followed by the very id that was
    // saved.
    EXPECT_EQ(server.requests.last().header("authorization"), "Bearer install:" + id->toUtf8());
    const Json body = Json::parse(server.requests.last().body.toStdString());
    EXPECT_EQ(body["platform"], "linux");
}

TEST_F(AccountClientTest, PreferencesHoldingTheSessionAreOwnerOnly)
{
    // The record has to be written first, as this is what creates the file whose permissions are
    // read.
    signIn();
    const QFileDevice::Permissions permissions = QFileInfo(preferencesPath).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The result is zero only if none of the six bits is set: mode 0600 passes, while 0640 fails
    // because of `ReadGroup`.
    EXPECT_FALSE(permissions & others);
    EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
    EXPECT_TRUE(permissions & QFileDevice::WriteOwner);
}

} // namespace
