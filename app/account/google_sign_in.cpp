/*
 * Runs one browser sign-in from start to end. The flow makes a verifier and a state, opens a
 * listener on a free port, sends the browser to the authorization URL and sleeps until the
 * listener reports an answer or the time limit fires. The request handler picks the one request
 * that carries the right state, and the listener holds back its result until the page has gone
 * out. The provider at the end supplies the launcher, the page texts and the client id, and yields
 * null when sign-in cannot be offered.
 */
#include "app/account/google_sign_in.h"

#include "app/account/server_base.h"
#include "app/base/app_state.h"
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_lookup.h"
#include "platform/net/loopback_server.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <stdexcept>

namespace brivane {

namespace {

// A browser's request head is a few hundred bytes; anything far larger is not the redirect.
constexpr qsizetype kMaxRequestHead = 16 * 1024;

// Styles and icons are inlined because the listener serves a single page: a request for a separate
// style sheet or image would get a 404.
const char* const kPageStyle =
    "html,body{margin:0;height:100%}"
    "body{display:flex;align-items:center;justify-content:center;background:#FBF8F3;color:#141C3E;"
    "font:17px/1.5 system-ui,-apple-system,Segoe UI,sans-serif}"
    ".card{max-width:420px;margin:24px;padding:40px 36px;background:#fff;border:1px solid #EAE4DF;"
    "border-radius:24px;box-shadow:0 12px 36px rgba(43,36,64,.10);text-align:center}"
    ".brand{font:600 15px system-ui,sans-serif;letter-spacing:.14em;text-transform:uppercase;color:#7B70B5;"
    "margin:0 0 22px}"
    "h1{font:400 34px/1.15 Georgia,Times New Roman,serif;margin:18px 0 10px}"
    "p{margin:0;color:#5E5F76}"
    "@media (prefers-color-scheme:dark){body{background:#17223E;color:#F6F1ED}"
    ".card{background:#1F2B4B;border-color:#2E3A5E;box-shadow:none}p{color:#C9C1EE}}";

const char* const kSuccessIcon =
    "<svg width=\"56\" height=\"56\" viewBox=\"0 0 56 56\" aria-hidden=\"true\">"
    "<circle cx=\"28\" cy=\"28\" r=\"28\" fill=\"#DDF1E8\"/>"
    "<path d=\"M17 29l7 7 15-16\" fill=\"none\" stroke=\"#2F6F6C\" stroke-width=\"4.5\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\"/></svg>";

const char* const kFailureIcon =
    "<svg width=\"56\" height=\"56\" viewBox=\"0 0 56 56\" aria-hidden=\"true\">"
    "<circle cx=\"28\" cy=\"28\" r=\"28\" fill=\"#FDE3DD\"/>"
    "<path d=\"M28 16v15\" stroke=\"#E0573F\" stroke-width=\"4.5\" stroke-linecap=\"round\"/>"
    "<circle cx=\"28\" cy=\"39.5\" r=\"2.8\" fill=\"#E0573F\"/></svg>";

// The URL-safe alphabet uses "-" and "_" for "+" and "/", so the result passes through
// percent-encoding unchanged.
QString base64UrlWithoutPadding(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray httpReply(int status, const QByteArray& body)
{
    QByteArray head = status == 200 ? QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n")
                                    : QByteArrayLiteral("HTTP/1.1 404 Not Found\r\n");
    // The length counts the bytes of the UTF-8 body, not characters; a count that is too small
    // would make the browser cut the page short.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    return head + body;
}

} // namespace

// The one-shot listener of a flow. It serves each connection one request head and closes it;
// the flow's answer is settled once the page that took it has been sent.
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    LoopbackListener(QString state, std::function<LoopbackPageTexts()> pageTexts)
        : server_(makeLoopbackServer())
        , state_(std::move(state))
        , pageTexts_(std::move(pageTexts))
    {
        // Drains the queue, so that several connections waiting behind one signal are all served.
        connect(server_.get(), &LoopbackServer::newConnection, this, [this] {
            while (LoopbackConnection* socket = server_->nextPendingConnection())
                serve(socket);
        });
    }
    ~LoopbackListener() override { close(); }

    bool listen() { return server_->listen(); }
    quint16 port() const { return server_->port(); }
    QString errorText() const { return server_->errorString(); }

    // Stops listening and drops every open connection.
    void close()
    {
        // The server stops first, so no new connection arrives while the open ones are being
        // aborted.
        server_->close();
        for (const QPointer<LoopbackConnection>& socket : std::as_const(sockets_))
            if (socket)
                socket->abort();
        sockets_.clear();
    }

    bool settled() const { return settled_.has_value(); }
    // Nothing can mean "no answer yet" as well as "refused"; ask settled() first to tell them
    // apart.
    std::optional<QString> code() const { return settled_ ? *settled_ : std::nullopt; }

Q_SIGNALS:
    // Also fired by the flow's timer, so a receiver must check settled() before it takes this as
    // an answer.
    void answered();

private:
    void serve(LoopbackConnection* socket)
    {
        sockets_.append(socket);
        // Shared with the handler below because a request head may arrive in several pieces, each
        // with its own readyRead.
        auto head = std::make_shared<QByteArray>();
        connect(socket, &LoopbackConnection::disconnected, socket, &QObject::deleteLater);
        connect(socket, &LoopbackConnection::readyRead, socket, [this, socket, head] {
            head->append(socket->readAll());
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0) {
                // Checked only while the blank line is still missing, so a client that never ends
                // its head cannot grow the buffer without bound.
                if (head->size() > kMaxRequestHead)
                    socket->abort();
                return;
            }
            // "GET /?state=x HTTP/1.1" splits into three parts and the target is the second. For a
            // malformed line value(1) is empty, which carries no state and so ends in a 404.
            const QList<QByteArray> requestLine = head->left(head->indexOf("\r\n")).split(' ');
            // One request per connection: bytes that arrive later must not run the handler again.
            disconnect(socket, &LoopbackConnection::readyRead, socket, nullptr);
            const LoopbackReply reply = handleLoopbackCallback(requestLine.value(1), state_, delivered_, pageTexts_);
            socket->write(httpReply(reply.status, reply.body));
            if (!reply.delivered) {
                socket->disconnectFromHost();
                return;
            }
            // The flow goes on only once the browser has the whole page.
            const std::optional<QString> code = *reply.delivered;
            // Reached from two signals, so the first call wins and answered() is not emitted twice
            // for one page.
            auto settle = [this, code] {
                if (settled_)
                    return;
                settled_ = code;
                Q_EMIT answered();
            };
            // The signal may report only part of the page; nothing left to write means that all of
            // it was handed over.
            connect(socket, &LoopbackConnection::bytesWritten, this, [socket, settle] {
                if (socket->bytesToWrite() == 0)
                    settle();
            });
            // A browser that drops the connection early still settles the flow, since the code is
            // already known. Connected before the close is requested, so that a disconnect
            // signalled at once is not missed.
            connect(socket, &LoopbackConnection::disconnected, this, settle);
            socket->disconnectFromHost();
        });
    }

    // Its connections are its children: none outlives the listener.
    std::unique_ptr<LoopbackServer> server_;
    QString state_;
    std::function<LoopbackPageTexts()> pageTexts_;
    // Set as soon as a request takes the answer, while settled_ follows only after its page is
    // sent; between the two, further requests already get 404.
    bool delivered_ = false;
    // The outer level says whether an answer came, the inner one holds the code or, after a
    // refusal, nothing.
    std::optional<std::optional<QString>> settled_;
    // Guarded pointers, because each socket deletes itself after disconnecting and would otherwise
    // leave a dangling entry for close().
    QList<QPointer<LoopbackConnection>> sockets_;
};

QString googleDesktopClientId()
{
    // Trimmed, so a build value of blanks counts as no client id.
    return QString::fromUtf8(BRIVANE_GOOGLE_DESKTOP_CLIENT_ID).trimmed();
}

// Every 3 bytes become 4 characters: 48 bytes give 64, and 16 bytes give 22 once the padding is
// dropped.
QString randomUrlSafeToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& byte : raw)
        byte = static_cast<char>(random->bounded(256));
    return base64UrlWithoutPadding(raw);
}

// The 32-byte digest always gives 43 characters. It must be computed from the same text that is
// later handed over as the verifier, or the exchange fails.
QString pkceChallenge(const QString& verifier)
{
    return base64UrlWithoutPadding(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl googleAuthorizationUrl(const QString& clientId, const QString& redirectUri, const QString& scope,
                            const QString& challenge, const QString& state, const std::optional<QString>& prompt,
                            const std::optional<QString>& loginHint)
{
    // Form-encoded by hand: QUrlQuery leaves "+", ":" and "/" as they are.
    const auto encode = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QStringList pairs;
    const auto add = [&](const char* name, const QString& value) {
        // Only values are encoded, names are plain literals: the scope "openid email" becomes
        // "scope=openid%20email".
        pairs.append(QString::fromLatin1(name) + u'=' + encode(value));
    };
    add("client_id", clientId);
    add("redirect_uri", redirectUri);
    add("response_type", QStringLiteral("code"));
    add("scope", scope);
    add("code_challenge", challenge);
    add("code_challenge_method", QStringLiteral("S256"));
    add("state", state);
    if (prompt)
        add("prompt", *prompt);
    if (loginHint)
        add("login_hint", *loginHint);
    QUrl url(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    // The pairs are already percent-encoded; encoding them again would turn "%20" into "%2520".
    url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    return url;
}

QString escapeLoopbackHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // A single pass over the input, so the ampersands of entities just written are not escaped
    // again: "a&b" gives "a&amp;b".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case '/':
            out += QLatin1String("&#47;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The language and the texts are escaped, the language because it sits inside a quoted attribute;
// the style and the icons are constants and go in as they are.
QString renderLoopbackPage(const LoopbackPageTexts& texts, bool success)
{
    QString page = QStringLiteral("<!doctype html><html lang=\"") + escapeLoopbackHtml(texts.language) +
        QStringLiteral("\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                       "<title>Brivane</title><style>") +
        QString::fromLatin1(kPageStyle) +
        QStringLiteral("</style></head><body><main class=\"card\"><p class=\"brand\">Brivane</p>") +
        QString::fromLatin1(success ? kSuccessIcon : kFailureIcon) + QStringLiteral("<h1>") +
        escapeLoopbackHtml(success ? texts.successTitle : texts.failureTitle) + QStringLiteral("</h1><p>") +
        escapeLoopbackHtml(success ? texts.successBody : texts.failureBody) +
        QStringLiteral("</p></main></body></html>");
    return page;
}

LoopbackReply handleLoopbackCallback(const QByteArray& target, const QString& state, bool& delivered,
                                     const std::function<LoopbackPageTexts()>& pageTexts)
{
    // Kept encoded until the items are split, so an encoded "&" inside a value does not end it. A
    // code sent as "4%2F0A" is decoded below to "4/0A".
    const QUrlQuery query(QUrl(QString::fromLatin1(target)).query(QUrl::FullyEncoded));
    const bool stateMatches = query.hasQueryItem(QStringLiteral("state")) &&
        query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state;
    // A request with a wrong or missing state leaves the flag alone, so a stray one, such as for
    // an icon, does not use up the answer. Reloading the finished tab also ends here.
    if (!stateMatches || delivered)
        return LoopbackReply{};
    delivered = true;
    LoopbackReply reply;
    reply.status = 200;
    // The right state without a code is still an answer: it shows the failure page and ends the
    // wait.
    const bool hasCode = query.hasQueryItem(QStringLiteral("code"));
    reply.body = renderLoopbackPage(pageTexts ? pageTexts() : LoopbackPageTexts{}, hasCode).toUtf8();
    // Both arms are a complete inner optional, so the outer one is set even without a code. A bare
    // std::nullopt would leave it empty, and the flow would wait on until the limit.
    reply.delivered = hasCode ? std::optional<QString>(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded))
                              : std::optional<QString>();
    return reply;
}

QCoro::Task<std::optional<LoopbackAuthResult>> runGoogleLoopbackAuth(GoogleLoopbackSignIn signIn, QString scope,
                                                                     std::optional<QString> loginHint,
                                                                     std::optional<QString> prompt, QString clientId)
{
    const QString verifier = randomUrlSafeToken(48);
    const QString state = randomUrlSafeToken(16);
    // Owned here: every way out of this function, an exception included, closes it.
    const auto listener = std::make_unique<LoopbackListener>(state, signIn.pageTexts);
    // Must come before the redirect URI is built, since the port is known only once the server
    // listens.
    if (!listener->listen())
        throw std::runtime_error("cannot listen on loopback: " + listener->errorText().toStdString());
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(listener->port());
    const QUrl url =
        googleAuthorizationUrl(clientId, redirectUri, scope, pkceChallenge(verifier), state, prompt, loginHint);

    // Started before the launcher, so the time spent opening the browser counts towards the limit.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(signIn.waitLimit);
    auto launching = signIn.launcher(url);
    const bool opened = co_await std::move(launching);
    if (!opened)
        co_return std::nullopt;
    // The answer or the timeout may already have come while the launcher was awaited. Its signal
    // would then be gone, and waiting for it now could hang.
    if (!listener->settled() && limit.isActive()) {
        // Whichever comes first: the answer, or the end of the wait.
        QObject::connect(&limit, &QTimer::timeout, listener.get(), &LoopbackListener::answered);
        co_await qCoro(listener.get(), &LoopbackListener::answered);
    }
    // The port is released before the result is looked at; an unsettled listener past this point
    // means that the time ran out.
    listener->close();
    if (!listener->settled())
        co_return std::nullopt;
    const std::optional<QString> code = listener->code();
    if (!code)
        co_return std::nullopt;
    co_return LoopbackAuthResult{*code, redirectUri, verifier};
}

DesktopGoogleSignIn::DesktopGoogleSignIn(GoogleLoopbackSignIn flow, QString clientId)
    : flow_(std::move(flow))
    , clientId_(std::move(clientId))
{
}

QCoro::Task<std::optional<GoogleAuthCode>> DesktopGoogleSignIn::signIn()
{
    co_return co_await signInWithGoogleDesktop(*this);
}

QCoro::Task<std::optional<GoogleAuthCode>> signInWithGoogleDesktop(const DesktopGoogleSignIn& service)
{
    auto running = runGoogleLoopbackAuth(service.flow(), QStringLiteral("openid email profile"), std::nullopt,
                                         QStringLiteral("select_account"), service.clientId());
    const std::optional<LoopbackAuthResult> result = co_await std::move(running);
    if (!result)
        co_return std::nullopt;
    // The two structs order their fields differently, with the verifier second here and the
    // redirect URI second there. All are strings, so a swap would compile unnoticed.
    co_return GoogleAuthCode{result->code, result->verifier, result->redirectUri};
}

const Provider<std::shared_ptr<GoogleSignInService>> googleSignInProvider{
    [](Ref& ref) -> std::shared_ptr<GoogleSignInService> {
        const QString clientId = ref.watch(googleDesktopClientIdProvider).trimmed();
        // Both are needed: the client id to start the flow, the server to exchange the code.
        if (ref.watch(serverBaseUrlProvider).isEmpty() || clientId.isEmpty())
            return nullptr;
        GoogleLoopbackSignIn flow;
        flow.launcher = ref.watch(urlOpenerProvider);
        // A copy, because the texts are fetched long after this callback has returned.
        Ref later = ref;
        flow.pageTexts = [later]() mutable {
            QString locale = QStringLiteral("en");
            try {
                // Read at page time, so the page follows a language change made during the wait;
                // if reading throws, it falls back to English.
                locale = later.read(appLocaleProvider);
            } catch (...) {
            }
            const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(locale);
            // Filled by position: language, success title and body, then failure title and body.
            return LoopbackPageTexts{texts->localeName(), texts->accountGoogleSignInDone(),
                                     texts->accountGoogleSignInCloseTab(), texts->accountGoogleSignInNotCompleted(),
                                     texts->accountGoogleSignInRetryLater()};
        };
        return std::make_shared<DesktopGoogleSignIn>(std::move(flow), clientId);
    },
    KeepAlive::yes, "googleSignIn"};

} // namespace brivane

#include "google_sign_in.moc"
