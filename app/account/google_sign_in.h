#pragma once

// Google sign-in on the desktop: the authorization-code flow with PKCE (S256) in the system
// browser, its answer received by a one-shot HTTP listener on 127.0.0.1 at a port the system
// picks. The app never exchanges the code itself: it hands the code, the verifier and the
// redirect URI to the server, which does. The browser tab that receives the redirect shows a
// small page saying whether it worked. Other features that need Google (Drive) build their
// own GoogleLoopbackSignIn with their scopes.

#include "app/account/account_types.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// The page the browser shows, in the app's language.
struct LoopbackPageTexts {
    QString language;
    QString successTitle;
    QString successBody;
    QString failureTitle;
    QString failureBody;
};

using BrowserLauncher = std::function<QCoro::Task<bool>(QUrl)>;

struct GoogleLoopbackSignIn {
    BrowserLauncher launcher;
    std::function<LoopbackPageTexts()> pageTexts; // read when the page is rendered
    std::chrono::milliseconds waitLimit{300000};
};

struct LoopbackAuthResult {
    QString code;
    QString redirectUri;
    QString verifier;
    bool operator==(const LoopbackAuthResult&) const = default;
};

// The desktop OAuth client id of the build ("" when the build has none).
QString googleDesktopClientId();

// `bytes` from the system's secure generator in URL-safe Base64 without "=".
QString randomUrlSafeToken(int bytes);
// SHA-256 of the verifier's UTF-8 bytes in URL-safe Base64 without "=".
QString pkceChallenge(const QString& verifier);
QUrl googleAuthorizationUrl(const QString& clientId, const QString& redirectUri, const QString& scope,
                            const QString& challenge, const QString& state, const std::optional<QString>& prompt,
                            const std::optional<QString>& loginHint);

// "&", "<", ">", the double quote, the apostrophe and "/" as entities.
QString escapeLoopbackHtml(const QString& text);
// One line of HTML: the card with the brand, the icon, the title and the body.
QString renderLoopbackPage(const LoopbackPageTexts& texts, bool success);

// What the listener answers one request with, and whether it took the flow's one answer.
struct LoopbackReply {
    int status = 404;
    QByteArray body; // the page for 200, nothing for 404
    // Set when this request settled the flow: the code, or nothing (the user refused).
    std::optional<std::optional<QString>> delivered;
};
// The handler of one request (any method, any path): only the first one with the right state
// gets the page; every other one gets 404 without a body. `delivered` says whether the flow's
// answer was taken already and is set when this request takes it.
LoopbackReply handleLoopbackCallback(const QByteArray& target, const QString& state, bool& delivered,
                                     const std::function<LoopbackPageTexts()>& pageTexts);

// The whole flow; nothing when the browser did not open, the user refused, or the wait limit
// passed. The listener is closed on every way out. `prompt` nothing leaves the parameter out.
QCoro::Task<std::optional<LoopbackAuthResult>>
runGoogleLoopbackAuth(GoogleLoopbackSignIn signIn, QString scope, std::optional<QString> loginHint = std::nullopt,
                      std::optional<QString> prompt = QStringLiteral("select_account"),
                      QString clientId = googleDesktopClientId());

// What the sign-in form asks for the Google button.
class GoogleSignInService {
public:
    virtual ~GoogleSignInService() = default;
    // Nothing when there is no code to hand to the server.
    virtual QCoro::Task<std::optional<GoogleAuthCode>> signIn() = 0;
    // Whether the sign-in goes on in the browser while the app waits.
    virtual bool waitsForBrowser() const = 0;
};

class DesktopGoogleSignIn final : public GoogleSignInService {
public:
    DesktopGoogleSignIn(GoogleLoopbackSignIn flow, QString clientId);

    QCoro::Task<std::optional<GoogleAuthCode>> signIn() override;
    bool waitsForBrowser() const override { return true; }

    const GoogleLoopbackSignIn& flow() const { return flow_; }
    const QString& clientId() const { return clientId_; }

private:
    GoogleLoopbackSignIn flow_;
    QString clientId_;
};

// The loopback flow with "openid email profile" and the account chooser.
QCoro::Task<std::optional<GoogleAuthCode>> signInWithGoogleDesktop(const DesktopGoogleSignIn& service);

inline const Provider<QString> googleDesktopClientIdProvider{[](Ref&) { return googleDesktopClientId(); },
                                                             KeepAlive::yes, "googleDesktopClientId"};

// Nothing without a server or without a client id (the browser could only fail then).
extern const Provider<std::shared_ptr<GoogleSignInService>> googleSignInProvider;

} // namespace brivane
