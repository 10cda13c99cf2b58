/*
 * Tests the desktop Google sign-in by letting the launcher callback play the browser. The flow
 * passes its authorization URL to the launcher, redirectOf() pulls the redirect address and state
 * out of it, and fetch() calls the flow's loopback listener as a redirected browser would. The
 * tests then check the returned code, the page served, the authorization query and that the port
 * has closed. The remaining tests cover URL building, page escaping and when the service is
 * offered, without running a flow.
 */
#include "app/account/google_sign_in.h"
#include "app/account/server_base.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace brivane;
using brivane::testing::await;

namespace {

// The status stays 0 when no HTTP answer came at all, because the missing attribute converts to
// zero.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// The network manager is taken by reference and must outlive the task; the URL is copied, so a
// temporary may be passed.
QCoro::Task<Fetched> fetch(QNetworkAccessManager& http, QUrl url)
{
    QNetworkReply* reply = http.get(QNetworkRequest(url));
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // A 404 is returned like any other answer instead of being thrown, which lets the tests
    // inspect refusals.
    Fetched result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->rawHeader("Content-Type")};
    // Deferred because the coroutine may be resuming from inside the reply's own finished signal.
    reply->deleteLater();
    co_return result;
}

// In order: language, success title and text, failure title and text.
LoopbackPageTexts pageTexts()
{
    return {QStringLiteral("it"), QStringLiteral("Fatto"), QStringLiteral("Chiudi la scheda"),
            QStringLiteral("Non completato"), QStringLiteral("Riprova")};
}

// The redirect URI and state the browser would be sent back with.
struct Redirect {
    QUrl redirectUri;
    QString state;
    // Keeps the scheme, host and port, so every variant reaches the same listener. A null query,
    // as in the favicon request, leaves the URL without one.
    QUrl with(const QString& path, const QString& query) const
    {
        QUrl url = redirectUri;
        url.setPath(path);
        url.setQuery(query);
        return url;
    }
};

// Both values are fully decoded; otherwise the redirect address would still read http%3A%2F%2F and
// not parse as a usable URL.
Redirect redirectOf(const QUrl& authorization)
{
    const QUrlQuery query(authorization);
    return {QUrl(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)),
            query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded)};
}

// Blocks for up to two seconds. The system completes a connection to a listening port by itself,
// so this works without running the event loop; a closed port gives false.
bool portAccepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

} // namespace

// Four requests reach the listener while one flow waits, and only the third may end it. The rest
// of the test takes apart the result and the authorization URL that started it.
TEST(GoogleLoopbackTest, TheFirstRightRedirectGivesTheCodeAndEveryOtherRequestA404)
{
    QNetworkAccessManager http;
    QUrl authorization;
    std::vector<Fetched> answers;
    GoogleLoopbackSignIn flow;
    flow.pageTexts = pageTexts;
    // The launcher awaits all its requests before returning, so the flow has to serve its listener
    // while the browser is still being opened.
    flow.launcher = [&](QUrl url) -> QCoro::Task<bool> {
        authorization = url;
        const Redirect back = redirectOf(url);
        // A favicon request and a stray redirect with another state while the flow waits.
        answers.push_back(co_await fetch(http, back.with(QStringLiteral("/favicon.ico"), QString())));
        // It carries a code, but the state does not match: it must get a 404 and leave the flow
        // waiting.
        answers.push_back(co_await fetch(http, back.with(QStringLiteral("/"), QStringLiteral("state=other&code=no"))));
        // The real one, on another path; then the browser reloads it.
        const QString good = QStringLiteral("state=") + back.state + QStringLiteral("&code=4%2F0abc&scope=email");
        answers.push_back(co_await fetch(http, back.with(QStringLiteral("/x"), good)));
        // Same URL and right state, but the code has been taken already, so the page is not served
        // twice.
        answers.push_back(co_await fetch(http, back.with(QStringLiteral("/x"), good)));
        co_return true;
    };
    DesktopGoogleSignIn service(flow, QStringLiteral("client-1.apps"));
    const std::optional<GoogleAuthCode> code = await(service.signIn());

    ASSERT_TRUE(code);
    // An ASSERT, since the checks below index all four answers.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].status, 404);
    EXPECT_TRUE(answers[0].body.isEmpty());
    EXPECT_EQ(answers[1].status, 404);
    EXPECT_EQ(answers[2].status, 200);
    EXPECT_TRUE(answers[2].contentType.startsWith("text/html"));
    EXPECT_EQ(QString::fromUtf8(answers[2].body), renderLoopbackPage(pageTexts(), true));
    EXPECT_EQ(answers[3].status, 404);
    EXPECT_TRUE(answers[3].body.isEmpty());

    const Redirect back = redirectOf(authorization);
    // The query carried 4%2F0abc; the code has to come out decoded, or it would be encoded twice
    // when sent on.
    EXPECT_EQ(code->code, QStringLiteral("4/0abc"));
    // The redirect arrived on /x, yet the result keeps the address announced in the authorization
    // request, ending in a plain slash.
    EXPECT_EQ(code->redirectUri, QStringLiteral("http://127.0.0.1:%1/").arg(back.redirectUri.port()));
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // PKCE allows verifiers of 43 to 128 characters.
    EXPECT_EQ(code->verifier.size(), 64);
    EXPECT_TRUE(urlSafe.match(code->verifier).hasMatch()) << code->verifier.toStdString();
    EXPECT_EQ(back.state.size(), 22);
    EXPECT_TRUE(urlSafe.match(back.state).hasMatch()) << back.state.toStdString();

    EXPECT_EQ(authorization.scheme(), QStringLiteral("https"));
    EXPECT_EQ(authorization.host(), QStringLiteral("accounts.google.com"));
    EXPECT_EQ(authorization.path(), QStringLiteral("/o/oauth2/v2/auth"));
    const QList<QPair<QString, QString>> items = QUrlQuery(authorization).queryItems(QUrl::FullyDecoded);
    QStringList names;
    for (const auto& [name, value] : items)
        names.append(name);
    // Compares the order as well as the names, and an extra parameter would fail too.
    EXPECT_EQ(names,
              (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                           "code_challenge_method", "state", "prompt"}));
    const QUrlQuery query(authorization);
    EXPECT_EQ(query.queryItemValue("client_id"), QStringLiteral("client-1.apps"));
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), code->redirectUri);
    EXPECT_EQ(query.queryItemValue("response_type"), QStringLiteral("code"));
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("openid email profile"));
    // Ties the two halves together: the challenge sent out must be derived from the very verifier
    // handed back with the code.
    EXPECT_EQ(query.queryItemValue("code_challenge"), pkceChallenge(code->verifier));
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    EXPECT_EQ(query.queryItemValue("prompt"), QStringLiteral("select_account"));
    // The listener is gone with the flow.
    EXPECT_FALSE(portAccepts(static_cast<quint16>(back.redirectUri.port())));
}

// Three separate flows that all give an empty result; each block has its own launcher and
// listener.
TEST(GoogleLoopbackTest, EndsWithNothingWhenTheBrowserDoesNotOpenOrTheUserRefusesOrTimeRunsOut)
{
    QNetworkAccessManager http;

    {
        GoogleLoopbackSignIn flow;
        flow.pageTexts = pageTexts;
        quint16 port = 0;
        flow.launcher = [&](QUrl url) -> QCoro::Task<bool> {
            port = static_cast<quint16>(redirectOf(url).redirectUri.port());
            // Reports that no browser opened, although the listener is already up and its port
            // known.
            co_return false;
        };
        // The wait limit is five minutes: this returns at once or not at all.
        EXPECT_EQ(await(runGoogleLoopbackAuth(flow, QStringLiteral("email"), std::nullopt, std::nullopt, "id"), 5000),
                  std::nullopt);
        EXPECT_FALSE(portAccepts(port));
    }
    {
        GoogleLoopbackSignIn flow;
        flow.pageTexts = pageTexts;
        Fetched page;
        flow.launcher = [&](QUrl url) -> QCoro::Task<bool> {
            const Redirect back = redirectOf(url);
            // The state is right but the redirect brings an error instead of a code, so it ends
            // the flow and does not get a 404.
            page = co_await fetch(
                http, back.with(QStringLiteral("/"), QStringLiteral("state=") + back.state + "&error=access_denied"));
            co_return true;
        };
        EXPECT_EQ(await(runGoogleLoopbackAuth(flow, QStringLiteral("email"))), std::nullopt);
        EXPECT_EQ(page.status, 200);
        // The user gets the failure page, still with status 200.
        EXPECT_EQ(QString::fromUtf8(page.body), renderLoopbackPage(pageTexts(), false));
    }
    {
        GoogleLoopbackSignIn flow;
        flow.pageTexts = pageTexts;
        // Short, so the test does not sit through the default wait.
        flow.waitLimit = std::chrono::milliseconds(200);
        quint16 port = 0;
        flow.launcher = [&](QUrl url) -> QCoro::Task<bool> {
            port = static_cast<quint16>(redirectOf(url).redirectUri.port());
            // Claims success but never sends a redirect, leaving only the time limit to end the
            // flow.
            co_return true;
        };
        EXPECT_EQ(await(runGoogleLoopbackAuth(flow, QStringLiteral("email"))), std::nullopt);
        // Shows that the launcher ran, so the port check that follows concerns the flow's real
        // port.
        EXPECT_NE(port, 0);
        EXPECT_FALSE(portAccepts(port));
    }
}

// Builds the URL directly with fixed inputs, so the whole query can be compared as one string.
TEST(GoogleLoopbackTest, LoginHintGoesLastAndNoPromptLeavesItOut)
{
    const QUrl url = googleAuthorizationUrl("id", "http://127.0.0.1:5/", "a b", "ch", "st", std::nullopt,
                                            QStringLiteral("ana+x@example.org"));
    // The space in the scope becomes %20, and the plus in the address becomes %2B, since a bare
    // plus in a query is often read as a space. With no prompt the parameter is missing, not
    // empty.
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
              QStringLiteral("client_id=id&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2F&response_type=code&scope=a%20b&"
                             "code_challenge=ch&code_challenge_method=S256&state=st&login_hint=ana%2Bx%40example.org"));
    // RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// The texts go into an attribute as well as into elements, so quotes need escaping along with
// angle brackets.
TEST(GoogleLoopbackTest, ThePageIsOneLineWithItsTextsEscaped)
{
    LoopbackPageTexts texts = pageTexts();
    texts.language = QStringLiteral("it\"x");
    texts.failureTitle = QStringLiteral("<b>No</b> & 'yes'");
    const QString page = renderLoopbackPage(texts, false);
    EXPECT_FALSE(page.contains(u'\n'));
    EXPECT_TRUE(
        page.startsWith(QStringLiteral("<!doctype html><html lang=\"it&quot;x\"><head><meta charset=\"utf-8\">")));
    // Each character is escaped once: < becomes &lt; and not &amp;lt;, so the ampersand must not
    // be replaced after the others. The slash and the apostrophe are escaped too.
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>&lt;b&gt;No&lt;&#47;b&gt; &amp; &#39;yes&#39;</h1><p>Riprova</p>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
    // The failure page has its own picture colour; the success page is recognized below by its
    // tick path.
    EXPECT_TRUE(page.contains(QStringLiteral("fill=\"#FDE3DD\"")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</main></body></html>")));
    const QString success = renderLoopbackPage(texts, true);
    EXPECT_TRUE(success.contains(QStringLiteral("<path d=\"M17 29l7 7 15-16\"")));
    // Success takes the other pair of texts, so the altered failure title has no effect on it.
    EXPECT_TRUE(success.contains(QStringLiteral("<h1>Fatto</h1><p>Chiudi la scheda</p>")));
}

// Both settings are required, and a client id made of blanks counts as missing.
TEST(GoogleLoopbackTest, GoogleIsOfferedOnlyWithAServerAndAClientId)
{
    const struct {
        const char* server;
        const char* clientId;
        bool offered;
    } cases[] = {
        {"https://api.example.org", "id.apps", true},
        {"", "id.apps", false},
        {"https://api.example.org", "", false},
        {"https://api.example.org", "  ", false},
    };
    for (const auto& c : cases) {
        ProviderContainer container({serverBaseUrlProvider.overrideWithValue(QString::fromLatin1(c.server)),
                                     googleDesktopClientIdProvider.overrideWithValue(QString::fromLatin1(c.clientId))});
        // "Not offered" is expressed as a null service, not as an error on reading the provider.
        const std::shared_ptr<GoogleSignInService> service = container.read(googleSignInProvider);
        EXPECT_EQ(service != nullptr, c.offered) << c.server << " / " << c.clientId;
        // Three of the four cases expect null, which must not be dereferenced.
        if (service) {
            EXPECT_TRUE(service->waitsForBrowser());
        }
    }
}
