/*
 * Runs the Drive sign-in sources, the Drive backup service and the code exchange and token
 * revocation calls against fakes. Sign-in goes through FakeGoogle, whose code becomes a token. The
 * service hands that token to a real DriveClient, which talks to a FakeHttpServer on the local
 * machine. Tests compare the returned values with what the fakes recorded: sign-ins, revoked
 * tokens, requests and the stored preference. The clock moves only when a test moves it, so token
 * lifetimes are exact.
 */
#include "app/backup/drive/drive_access.h"

#include "app/backup/tests/backup_test_support.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <nlohmann/json.hpp>

using namespace brivane;
using brivane::backup_testing::preferencesIn;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;
using Served = brivane::testing::HttpRequest;
using Json = nlohmann::ordered_json;

namespace {

// The browser sign-in and the server's exchange as the token source sees them.
struct FakeGoogle {
    // Counts refused sign-ins too, and its value numbers the code: the first sign-in gives
    // "code-1" and so "token-code-1".
    int signIns = 0;
    std::optional<QString> lastHint;
    std::optional<QString> lastPrompt;
    QString lastScope;
    bool refuse = false;
    // Seconds, handed out as the lifetime of each exchanged token.
    qint64 lifetime = 3600;
    QStringList revoked;
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());

    // The lambdas capture this, so the FakeGoogle has to stay in place and outlive the source it
    // returns. Tests can change refuse, lifetime and now afterwards, because the lambdas read them
    // at call time.
    std::shared_ptr<LoopbackDriveTokenSource> source()
    {
        return std::make_shared<LoopbackDriveTokenSource>(
            QStringLiteral("scope"),
            [this](QString scope, std::optional<QString> hint,
                   std::optional<QString> prompt) -> QCoro::Task<std::optional<DriveAuthCode>> {
                ++signIns;
                lastScope = scope;
                lastHint = hint;
                lastPrompt = prompt;
                // Checked after the recording above, so a refused sign-in still leaves its hint
                // and prompt for the test to inspect.
                if (refuse)
                    co_return std::nullopt;
                co_return DriveAuthCode{QStringLiteral("code-%1").arg(signIns), QStringLiteral("v"),
                                        QStringLiteral("r")};
            },
            [this](DriveAuthCode code) -> QCoro::Task<std::optional<DriveTokenAnswer>> {
                // The token text carries the code, so an expected "token-code-2" proves that a
                // second sign-in took place and that its code was the one exchanged.
                co_return DriveTokenAnswer{QStringLiteral("token-") + code.code, lifetime};
            },
            [this](QString token) -> QCoro::Task<> {
                revoked.append(token);
                co_return;
            },
            [this] { return now; });
    }
};

TEST(LoopbackDriveTokenSource, ReusesATokenOnlyWhileItHasMoreThanFiveMinutesLeft)
{
    FakeGoogle google;
    // 240 seconds is already below the 300-second margin, so this token is good for the call that
    // fetched it but is not handed out again.
    google.lifetime = 240; // 4 minutes
    auto source = google.source();
    // The arguments are whether the browser may open, an e-mail hint, and whether to pass over the
    // cached token. Without a hint the user gets the account chooser.
    EXPECT_EQ(await(source->getToken(true, std::nullopt, false)), QStringLiteral("token-code-1"));
    EXPECT_EQ(google.lastPrompt, QStringLiteral("select_account"));
    EXPECT_EQ(google.lastScope, QStringLiteral("scope"));
    // A non-interactive call never opens the browser.
    EXPECT_EQ(await(source->getToken(false, std::nullopt, false)), std::nullopt);
    EXPECT_EQ(google.signIns, 1);
    // With a hint there is no prompt value, so the known account is not chosen again.
    EXPECT_EQ(await(source->getToken(true, QStringLiteral("s@example.org"), false)), QStringLiteral("token-code-2"));
    EXPECT_EQ(google.signIns, 2);
    EXPECT_EQ(google.lastHint, QStringLiteral("s@example.org"));
    EXPECT_EQ(google.lastPrompt, std::nullopt);

    FakeGoogle lasting;
    lasting.lifetime = 3600;
    auto kept = lasting.source();
    await(kept->getToken(true, std::nullopt, false));
    // Leaves 301 of the 3600 seconds, one second above the five-minute margin, so the next call
    // still gets the first token without a sign-in.
    lasting.now = lasting.now.addSecs(3600 - 301);
    EXPECT_EQ(await(kept->getToken(false, std::nullopt, false)), QStringLiteral("token-code-1"));
    // A forced refresh passes over the first token although it is still inside its margin.
    EXPECT_EQ(await(kept->getToken(true, std::nullopt, true)), QStringLiteral("token-code-2"));
    lasting.refuse = true;
    // The refused refresh also drops the cached token. The clock has not moved since token-code-2
    // was issued, yet the silent call below finds nothing to reuse.
    EXPECT_EQ(await(kept->getToken(true, std::nullopt, true)), std::nullopt);
    EXPECT_EQ(await(kept->getToken(false, std::nullopt, false)), std::nullopt);
}

// The Google service over a fake Drive, preferences in a map and the fake sign-in.
struct ServiceFixture {
    FakeHttpServer drive;
    FakeGoogle google;
    std::shared_ptr<QMap<QString, QString>> values = std::make_shared<QMap<QString, QString>>();
    std::shared_ptr<LoopbackDriveTokenSource> source = google.source();
    std::shared_ptr<GoogleDriveBackupService> service = std::make_shared<GoogleDriveBackupService>(
        source, preferencesIn(values),
        std::make_shared<DriveClient>(QUrl(drive.origin(QStringLiteral("127.0.0.1"))),
                                      [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; }));
};

TEST(GoogleDriveBackupService, ConnectStoresTheAccountAndReusesAValidToken)
{
    ServiceFixture f;
    f.drive.handler = [](const Served&) {
        return HttpResponse{200, {}, R"({"user":{"emailAddress":"s@example.org"}})", false};
    };
    // DriveAccount with an address means connected; std::nullopt would mean no connection.
    EXPECT_EQ(await(f.service->connect()), DriveAccount{QStringLiteral("s@example.org")});
    EXPECT_EQ(f.values->value(QStringLiteral("backup.drive")), QStringLiteral(R"({"email":"s@example.org"})"));
    EXPECT_EQ(f.drive.requests.first().path(), QStringLiteral("/drive/v3/about"));
    EXPECT_EQ(f.drive.requests.first().header("authorization"), "Bearer token-code-1");
    // The clock stands still, so the first token keeps its full 3600 seconds and the second
    // connect needs no sign-in.
    await(f.service->connect());
    EXPECT_EQ(f.google.signIns, 1);
    EXPECT_EQ(await(f.service->account()), DriveAccount{QStringLiteral("s@example.org")});
}

TEST(GoogleDriveBackupService, ConnectOutcomes)
{
    {
        ServiceFixture f; // the about answer fails: connected without an e-mail
        f.drive.handler = [](const Served&) { return HttpResponse{404, {}, "{}", false}; };
        // An empty e-mail is still an account, unlike std::nullopt, and it is stored as a record
        // so that the connection is remembered.
        EXPECT_EQ(await(f.service->connect()), DriveAccount{QString()});
        EXPECT_EQ(f.values->value(QStringLiteral("backup.drive")), QStringLiteral(R"({"email":""})"));
    }
    {
        ServiceFixture f; // the sign-in is refused: nothing stored, nothing asked of Drive
        f.google.refuse = true;
        EXPECT_EQ(await(f.service->connect()), std::nullopt);
        EXPECT_TRUE(f.values->isEmpty());
        EXPECT_TRUE(f.drive.requests.isEmpty());
    }
    {
        ServiceFixture f; // Drive refuses the token and the fresh sign-in is cancelled
        f.drive.handler = [&](const Served&) {
            // Set inside the handler, so the first sign-in has already succeeded and it is the one
            // after the 401 that gets refused. That ends like a cancelled connect, with no
            // exception.
            f.google.refuse = true;
            return HttpResponse{401, {}, "{}", false};
        };
        EXPECT_EQ(await(f.service->connect()), std::nullopt);
        EXPECT_TRUE(f.values->isEmpty());
    }
    {
        ServiceFixture f; // Drive refuses the fresh token too
        // Here the second sign-in works and Drive still answers 401, so connect throws instead of
        // answering std::nullopt. Callers have to handle both endings.
        f.drive.handler = [](const Served&) { return HttpResponse{401, {}, "{}", false}; };
        try {
            await(f.service->connect());
            ADD_FAILURE() << "connected";
        } catch (const BackupException& e) {
            EXPECT_EQ(e.failure(), BackupFailure::cloudDisconnected);
        }
        EXPECT_TRUE(f.values->isEmpty());
    }
}

TEST(GoogleDriveBackupService, DisconnectRemovesTheAccountAndRevokesOnlyACachedToken)
{
    ServiceFixture f;
    // The record is put in directly, without a sign-in, so the source holds no token. Disconnect
    // then has nothing to revoke and must not open the browser to get something.
    f.values->insert(QStringLiteral("backup.drive"), QStringLiteral(R"({"email":"s@example.org"})"));
    await(f.service->disconnect());
    EXPECT_FALSE(f.values->contains(QStringLiteral("backup.drive")));
    EXPECT_TRUE(f.google.revoked.isEmpty());
    EXPECT_EQ(f.google.signIns, 0);

    // An answer without an address still connects, which leaves a cached token for the following
    // disconnect to revoke.
    f.drive.handler = [](const Served&) { return HttpResponse{200, {}, R"({"user":{}})", false}; };
    await(f.service->connect());
    await(f.service->disconnect());
    EXPECT_EQ(f.google.revoked, QStringList{QStringLiteral("token-code-1")});
    EXPECT_EQ(await(f.service->account()), std::nullopt);
}

TEST(GoogleDriveBackupService, OperationsWithoutAnAccountFailAsDisconnectedBeforeAnyRequest)
{
    ServiceFixture f;
    try {
        // Even a list that may sign in stops here: the missing account is noticed before the
        // browser or Drive is used.
        await(f.service->list(true));
        ADD_FAILURE() << "listed";
    } catch (const BackupException& e) {
        EXPECT_EQ(e.failure(), BackupFailure::cloudDisconnected);
    }
    // Connected, but after a restart the token is gone: the page's list does not sign in.
    f.values->insert(QStringLiteral("backup.drive"), QStringLiteral("not json"));
    // A record that cannot be parsed still counts as connected, with an empty e-mail. Only a
    // missing record means disconnected.
    EXPECT_EQ(await(f.service->account()), DriveAccount{QString()});
    try {
        await(f.service->list(false));
        ADD_FAILURE() << "listed";
    } catch (const BackupException& e) {
        EXPECT_EQ(e.failure(), BackupFailure::cloudDisconnected);
    }
    EXPECT_EQ(f.google.signIns, 0);
    EXPECT_TRUE(f.drive.requests.isEmpty());
}

TEST(DisabledDriveBackupService, OffersNothingAndRefusesTransfers)
{
    DisabledDriveBackupService disabled;
    EXPECT_FALSE(disabled.offersDrive());
    EXPECT_EQ(await(disabled.account()), std::nullopt);
    EXPECT_EQ(await(disabled.connect()), std::nullopt);
    // Listing answers empty instead of throwing, while the transfers below throw, so a caller can
    // show a list without handling the disabled case.
    EXPECT_TRUE(await(disabled.list(true)).isEmpty());
    // Pass 0 tries the upload and pass 1 the download; the number in the failure message tells
    // which one did not throw.
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                await(disabled.upload("n", "/nowhere", false, {}, true));
            else
                await(disabled.download("id", "/nowhere", {}));
            ADD_FAILURE() << i;
        } catch (const BackupException& e) {
            EXPECT_EQ(e.failure(), BackupFailure::cloudUnavailable);
        }
    }
}

TEST(DriveAccount, ParsesTheStoredRecord)
{
    // Only the absent record gives no account. The wrong type and the broken JSON below both give
    // an account with an empty e-mail.
    EXPECT_EQ(parseDriveAccount(std::nullopt), std::nullopt);
    EXPECT_EQ(parseDriveAccount(QStringLiteral(R"({"email":"a@b"})")), DriveAccount{QStringLiteral("a@b")});
    EXPECT_EQ(parseDriveAccount(QStringLiteral(R"({"email":3})")), DriveAccount{QString()});
    EXPECT_EQ(parseDriveAccount(QStringLiteral("[")), DriveAccount{QString()});
}

TEST(ExchangeDriveAuthCode, PostsTheCodeWithTheInstallTokenAndReadsTheAnswer)
{
    FakeHttpServer server;
    HttpResponse answer{200, {}, R"({"accessToken":"ya29","expiresIn":3599})", false};
    // Captures answer by reference, so assigning to it later changes what the server sends next.
    server.handler = [&](const Served&) { return answer; };
    const auto bearer = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:abc"); };
    const DriveAuthCode code{QStringLiteral("c"), QStringLiteral("v"), QStringLiteral("http://127.0.0.1:5/")};
    const QString base = server.origin(QStringLiteral("127.0.0.1"));
    const std::optional<DriveTokenAnswer> got = await(exchangeDriveAuthCode(base, bearer, code));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->accessToken, QStringLiteral("ya29"));
    EXPECT_EQ(got->expiresIn, 3599);
    const Served& request = server.requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), QStringLiteral("/v1/account/google/drive"));
    EXPECT_EQ(request.header("authorization"), "Bearer install:abc");
    // The body is compared as text, so the order of the keys and the unescaped slashes are part of
    // the check.
    EXPECT_EQ(request.body, R"({"code":"c","verifier":"v","redirectUri":"http://127.0.0.1:5/"})");

    // Each answer breaks one condition: a 500 with an otherwise good body, a lifetime sent as a
    // string instead of a number, and a body that is not JSON. All of them end as std::nullopt,
    // not as an exception.
    for (const HttpResponse& refused : {HttpResponse{500, {}, R"({"accessToken":"ya29","expiresIn":1})", false},
                                        HttpResponse{200, {}, R"({"accessToken":"ya29","expiresIn":"1"})", false},
                                        HttpResponse{200, {}, "not json", false}}) {
        answer = refused;
        EXPECT_EQ(await(exchangeDriveAuthCode(base, bearer, code)), std::nullopt) << refused.body.toStdString();
    }
    const qsizetype sent = server.requests.size();
    // An empty server base gives no answer and sends nothing, which the unchanged request count
    // shows.
    EXPECT_EQ(await(exchangeDriveAuthCode(QString(), bearer, code)), std::nullopt);
    EXPECT_EQ(server.requests.size(), sent);
}

TEST(RevokeGoogleToken, PostsTheTokenFormEncoded)
{
    FakeHttpServer server;
    // The server refuses with 400 and the call must still return normally, so a failed revocation
    // does not disturb its caller.
    server.handler = [](const Served&) { return HttpResponse{400, {}, "{}", false}; };
    await(revokeGoogleToken(QStringLiteral("a/b+c"), QUrl(server.origin(QStringLiteral("127.0.0.1")))));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path(), QStringLiteral("/revoke"));
    EXPECT_EQ(server.requests[0].header("content-type"), "application/x-www-form-urlencoded");
    // Slash and plus are percent-encoded. A bare plus in a form body would be read as a space and
    // name another token.
    EXPECT_EQ(server.requests[0].body, "token=a%2Fb%2Bc");
}

// A sign-in plug-in whose answers the test sets.
struct FakePlugin final : GoogleSignInPlugin {
    int initialisations = 0;
    bool failInit = false;
    std::optional<QString> silent;
    std::optional<QString> prompted;
    std::optional<QString> errorCode;
    QStringList dropped;
    QCoro::Task<> initialise(QString) override
    {
        // Counted before the failure, so failed attempts show up in the total as well.
        ++initialisations;
        if (failInit)
            throw std::runtime_error("init");
        co_return;
    }
    QCoro::Task<std::optional<QString>> tokenFor(QStringList, bool prompt) override
    {
        // Comes before the choice of token, so a set errorCode hits silent and prompted requests
        // alike.
        if (errorCode)
            throw SignInPluginError(*errorCode);
        co_return prompt ? prompted : silent;
    }
    QCoro::Task<> dropCachedToken(QString token) override
    {
        dropped.append(token);
        co_return;
    }
    QCoro::Task<> signOut() override { co_return; }
};

TEST(PluginDriveTokenSource, AsksSilentlyFirstAndEndsCancelledSignInsWithNone)
{
    auto plugin = std::make_shared<FakePlugin>();
    PluginDriveTokenSource source(plugin, QStringLiteral("client"));
    plugin->failInit = true;
    // A failed initialisation reaches the caller and is not remembered as done. The next call
    // tries again and later ones do not, which gives the total of 2 below.
    EXPECT_THROW(await(source.getToken(false, std::nullopt, false)), std::runtime_error);
    plugin->failInit = false;
    plugin->prompted = QStringLiteral("asked");
    // The plug-in would answer a prompt, but this call may not show one, and the silent answer is
    // empty.
    EXPECT_EQ(await(source.getToken(false, std::nullopt, false)), std::nullopt);
    EXPECT_EQ(await(source.getToken(true, std::nullopt, false)), QStringLiteral("asked"));
    EXPECT_EQ(plugin->initialisations, 2);
    // A forced refresh has the plug-in drop the token handed out before, so that its own cache
    // cannot return the same one.
    await(source.getToken(true, std::nullopt, true));
    EXPECT_EQ(plugin->dropped, QStringList{QStringLiteral("asked")});

    // These codes mean that the sign-in did not go through on the user's side, so they end as no
    // token instead of an error.
    for (const char* code : {"cancelled", "interrupted", "uiUnavailable"}) {
        plugin->errorCode = QString::fromLatin1(code);
        EXPECT_EQ(await(source.getToken(true, std::nullopt, false)), std::nullopt) << code;
    }
    plugin->errorCode = QStringLiteral("network");
    // The same error is quiet in a call that may not prompt and thrown in one that may, where a
    // user is waiting for a result.
    EXPECT_EQ(await(source.getToken(false, std::nullopt, false)), std::nullopt);
    EXPECT_THROW(await(source.getToken(true, std::nullopt, false)), SignInPluginError);

    // A null plug-in is allowed and behaves as a source without tokens, even when prompting is
    // permitted.
    PluginDriveTokenSource none(nullptr, QStringLiteral("client"));
    EXPECT_EQ(await(none.getToken(true, std::nullopt, false)), std::nullopt);
}

} // namespace
