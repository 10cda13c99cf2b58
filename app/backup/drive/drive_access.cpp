/*
 * Connects the app to Google Drive: it keeps the account record in the preferences, obtains access
 * tokens and passes the transfers on to DriveClient. The client is given a token getter instead of
 * a token, so it can ask again with forceRefresh. For transfers the getter reads the stored
 * account first and then asks the token source, which answers from what it holds or signs in.
 * While connecting there is no account to rely on yet, so connect() uses a getter of its own and
 * writes the record last. A missing token travels as an empty optional inside the token sources
 * and becomes cloudDisconnected in the getters.
 */
#include "app/backup/drive/drive_access.h"

#include "app/core/http_reply.h"
#include "app/core/json_text.h"
#include "platform/net/http_client.h"

#include <QUrlQuery>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Takes the preferences by value, so the coroutine owns its copy while it waits and does not
// depend on the caller's object.
QCoro::Task<std::optional<DriveAccount>> readDriveAccount(BackupPreferences preferences)
{
    auto reading = preferences.readAll();
    const QMap<QString, QString> values = co_await std::move(reading);
    const auto found = values.constFind(QString::fromLatin1(kDriveAccountKey));
    co_return parseDriveAccount(found == values.cend() ? std::nullopt : std::optional<QString>(*found));
}

// One POST to an address whose answer is read whole within the limit; the client is gone after.
struct Posted {
    int status = 0;
    QString body;
};
// The limits run one after the other: 15 s to connect and 30 s to answer allow about 45 s in all.
// The client is declared before the reply and the watch, so it is destroyed after them on every
// way out, exceptions included.
QCoro::Task<Posted> postOnce(QUrl url, QList<std::pair<QByteArray, QByteArray>> headers, QByteArray body,
                             std::chrono::milliseconds connectLimit, std::chrono::milliseconds answerLimit)
{
    HttpClient http;
    HttpRequest request{url, "POST"};
    request.headers = std::move(headers);
    // The length has to be taken before the next statement moves the body away.
    request.headers.emplace_back("content-length", QByteArray::number(body.size()));
    request.body = std::move(body);
    ReplyHandle reply(http.send(request));
    ReplyWatch watch(reply.get());
    auto connecting = watch.waitUntil([&watch] { return watch.connected(); }, connectLimit);
    if (!co_await connecting)
        throw ReplyNetworkError(QStringLiteral("TimeoutError"));
    HttpReply* raw = reply.get();
    auto answering = watch.waitUntil([raw] { return raw->isFinished(); }, answerLimit);
    co_await answering;
    const int status = finishedStatus(watch, raw);
    co_return Posted{status, decodeUtf8Strictly(raw->readAll())};
}

} // namespace

// This scope covers just the app's own hidden data folder in Drive, not the student's other files.
QString driveAppDataScope()
{
    return QStringLiteral("https://www.googleapis.com/auth/drive.appdata");
}

// None means not connected, whereas a damaged record still counts as connected: "{}" gives an
// account with an empty e-mail, and later token requests go out without a login hint.
std::optional<DriveAccount> parseDriveAccount(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const Json json = tryDecodeJsonObject(*text);
    const Json* email = jsonMember(json, "email");
    return DriveAccount{email && email->is_string() ? jsonString(*email) : QString()};
}

// An empty e-mail is written as a member with empty text, so reading it back gives a connected
// account and not none.
QString encodeDriveAccount(const DriveAccount& account)
{
    Json json = Json::object();
    json["email"] = account.email.toStdString();
    return jsonText(json);
}

QCoro::Task<std::optional<DriveAccount>> DisabledDriveBackupService::account()
{
    co_return std::nullopt;
}
QCoro::Task<std::optional<DriveAccount>> DisabledDriveBackupService::connect()
{
    co_return std::nullopt;
}
QCoro::Task<> DisabledDriveBackupService::disconnect()
{
    co_return;
}
QCoro::Task<QList<DriveBackupEntry>> DisabledDriveBackupService::list(bool)
{
    co_return QList<DriveBackupEntry>();
}
QCoro::Task<> DisabledDriveBackupService::upload(QString, QString, bool, DriveProgress, bool)
{
    throw BackupException(BackupFailure::cloudUnavailable);
    // Never reached, but it makes the function a coroutine, so the exception arrives where the
    // task is awaited and not out of the call itself.
    co_return;
}
QCoro::Task<> DisabledDriveBackupService::download(QString, QString, DriveProgress)
{
    throw BackupException(BackupFailure::cloudUnavailable);
    co_return;
}
QCoro::Task<> DisabledDriveBackupService::remove(QString, bool)
{
    co_return;
}

GoogleDriveBackupService::GoogleDriveBackupService(std::shared_ptr<DriveTokenSource> tokens,
                                                   BackupPreferences preferences, std::shared_ptr<DriveClient> client)
    : tokens_(std::move(tokens))
    , preferences_(std::move(preferences))
    , client_(std::move(client))
{
}

namespace {

// The account is checked before the token source is asked, so without a stored account even an
// interactive call fails with cloudDisconnected and opens no sign-in.
QCoro::Task<QString> tokenThroughAccount(std::shared_ptr<DriveTokenSource> tokens, BackupPreferences preferences,
                                         bool interactive, bool forceRefresh)
{
    auto reading = readDriveAccount(preferences);
    const std::optional<DriveAccount> account = co_await std::move(reading);
    if (!account)
        throw BackupException(BackupFailure::cloudDisconnected);
    // An empty e-mail must become no hint at all: LoopbackDriveTokenSource asks for the account
    // chooser only when the hint is absent.
    const std::optional<QString> hint = account->email.isEmpty() ? std::nullopt : std::optional(account->email);
    auto asking = tokens->getToken(interactive, hint, forceRefresh);
    const std::optional<QString> token = co_await std::move(asking);
    if (!token)
        throw BackupException(BackupFailure::cloudDisconnected);
    co_return *token;
}

// The token of the connect step first; a refresh signs in again, and a refresh the student
// cancelled is noted.
QCoro::Task<QString> connectingToken(std::shared_ptr<DriveTokenSource> tokens, QString first,
                                     std::shared_ptr<bool> cancelled, bool forceRefresh)
{
    if (!forceRefresh)
        co_return first;
    auto asking = tokens->getToken(true, std::nullopt, true);
    const std::optional<QString> token = co_await std::move(asking);
    if (!token) {
        *cancelled = true;
        throw BackupException(BackupFailure::cloudDisconnected);
    }
    co_return *token;
}

} // namespace

// The getter holds copies of the token source pointer and the preferences, not the service itself,
// so it stays usable if the service goes away first. The lambda is no coroutine; it passes its
// captures by value to one, so a running task does not refer back to the lambda either.
DriveBackupTokenGetter GoogleDriveBackupService::driveTokenGetterFor(bool interactive) const
{
    return [tokens = tokens_, preferences = preferences_, interactive](bool forceRefresh) {
        return tokenThroughAccount(tokens, preferences, interactive, forceRefresh);
    };
}

QCoro::Task<std::optional<DriveAccount>> GoogleDriveBackupService::account()
{
    auto reading = readDriveAccount(preferences_);
    co_return co_await std::move(reading);
}

// Nothing is stored before a token has been obtained, so a cancelled sign-in leaves an existing
// account record as it was.
QCoro::Task<std::optional<DriveAccount>> GoogleDriveBackupService::connect()
{
    auto asking = tokens_->getToken(true, std::nullopt, false);
    const std::optional<QString> token = co_await std::move(asking);
    if (!token)
        co_return std::nullopt;
    // Shared with the getter because a cancelled refresh and a refused access both come back
    // through the client as BackupException; this flag is what tells them apart.
    auto cancelled = std::make_shared<bool>(false);
    // The getter from driveTokenGetterFor would not do here, as it fails when no account is
    // stored, which is the case on a first connection.
    const DriveBackupTokenGetter getter = [tokens = tokens_, first = *token, cancelled](bool forceRefresh) {
        return connectingToken(tokens, first, cancelled, forceRefresh);
    };
    QString email;
    bool gone = false;
    try {
        auto reading = client_->fetchDriveAccountEmail(getter);
        email = co_await std::move(reading);
    } catch (const BackupException& e) {
        // A cancelled refresh ends as none, and a cloudDisconnected without a cancellation goes to
        // the caller. After another BackupException the account is still connected, with an empty
        // e-mail, because the token was granted and just the address is unknown. Exceptions of
        // other types leave before anything is written.
        if (*cancelled)
            gone = true;
        else if (e.failure() == BackupFailure::cloudDisconnected)
            throw;
    }
    if (gone)
        co_return std::nullopt;
    const DriveAccount account{email};
    auto storing = preferences_.write(QString::fromLatin1(kDriveAccountKey), encodeDriveAccount(account));
    co_await std::move(storing);
    co_return account;
}

QCoro::Task<> GoogleDriveBackupService::disconnect()
{
    // The account has to be read before its record is removed, since its e-mail is needed for the
    // hint below. Both preference calls stand outside the try, so their failures reach the caller.
    auto reading = readDriveAccount(preferences_);
    const std::optional<DriveAccount> account = co_await std::move(reading);
    auto removing = preferences_.remove(QString::fromLatin1(kDriveAccountKey));
    co_await std::move(removing);
    try {
        const std::optional<QString> hint =
            account && !account->email.isEmpty() ? std::optional(account->email) : std::nullopt;
        // Not interactive, so that disconnecting never opens a sign-in. LoopbackDriveTokenSource
        // then gives a token only if its cached one is still usable; otherwise there is nothing to
        // revoke.
        auto asking = tokens_->getToken(false, hint, false);
        const std::optional<QString> token = co_await std::move(asking);
        if (token) {
            auto revoking = tokens_->revoke(*token);
            co_await std::move(revoking);
        }
    } catch (...) {
        // Drive already counts as disconnected; a revocation that failed changes nothing here.
    }
}

// With interactive false a missing token ends in cloudDisconnected instead of a sign-in;
// driveBackupsProvider relies on this.
QCoro::Task<QList<DriveBackupEntry>> GoogleDriveBackupService::list(bool interactive)
{
    auto listing = client_->listDriveBackups(driveTokenGetterFor(interactive));
    co_return co_await std::move(listing);
}

QCoro::Task<> GoogleDriveBackupService::upload(QString name, QString path, bool isAuto, DriveProgress progress,
                                               bool interactive)
{
    auto sending = client_->uploadDriveFile(driveTokenGetterFor(interactive), isAuto, name, progress, path);
    co_await std::move(sending);
}

QCoro::Task<> GoogleDriveBackupService::download(QString id, QString target, DriveProgress progress)
{
    // There is no interactive parameter here: a download may ask the student to sign in.
    auto fetching = client_->downloadDriveFile(driveTokenGetterFor(true), id, target, progress);
    co_await std::move(fetching);
}

QCoro::Task<> GoogleDriveBackupService::remove(QString id, bool interactive)
{
    auto deleting = client_->deleteDriveBackup(driveTokenGetterFor(interactive), id);
    co_await std::move(deleting);
}

LoopbackDriveTokenSource::LoopbackDriveTokenSource(QString scope, DriveSignIn signIn, DriveCodeExchange exchange,
                                                   DriveRevoke revoke, std::function<QDateTime()> clock)
    : scope_(std::move(scope))
    , signIn_(std::move(signIn))
    , exchange_(std::move(exchange))
    , revoke_(std::move(revoke))
    , clock_(std::move(clock))
{
}

QCoro::Task<std::optional<QString>>
LoopbackDriveTokenSource::getToken(bool interactive, std::optional<QString> loginHint, bool forceRefresh)
{
    // The margin of 300 seconds keeps a token from running out soon after it is handed over. The
    // comparison is strict: at 12:00:00 a token that expires at 12:05:00 is renewed, and one that
    // expires at 12:05:01 is reused.
    if (!forceRefresh && token_ && expiry_ && *expiry_ > clock_().addSecs(300)) {
        const std::optional<QString> cached = token_; // co_return moves from what it is given
        co_return cached;
    }
    // Cleared before the sign-in, so a cancelled or failed attempt leaves no old token for a later
    // call to find.
    token_.reset();
    expiry_.reset();
    if (!interactive)
        co_return std::nullopt;
    // With a hint the account is already known; without one Google is asked to show its account
    // chooser, so that the browser's current account is not taken silently.
    const std::optional<QString> prompt =
        loginHint ? std::nullopt : std::optional<QString>(QStringLiteral("select_account"));
    auto signingIn = signIn_(scope_, loginHint, prompt);
    const std::optional<DriveAuthCode> code = co_await std::move(signingIn);
    if (!code)
        co_return std::nullopt;
    auto exchanging = exchange_(*code);
    const std::optional<DriveTokenAnswer> answer = co_await std::move(exchanging);
    if (!answer)
        co_return std::nullopt;
    // Counted from the arrival of the answer. With expiresIn 3600 the token is reused for just
    // under 3300 seconds, because of the margin in the check above.
    expiry_ = clock_().addSecs(answer->expiresIn);
    token_ = answer->accessToken;
    co_return answer->accessToken;
}

// The cache is emptied before the request is sent, so even a revocation that fails leaves no token
// here to be reused.
QCoro::Task<> LoopbackDriveTokenSource::revoke(QString token)
{
    token_.reset();
    expiry_.reset();
    auto revoking = revoke_(token);
    co_await std::move(revoking);
}

QCoro::Task<std::optional<DriveTokenAnswer>>
exchangeDriveAuthCode(QString serverBase, std::function<QCoro::Task<QString>()> bearer, DriveAuthCode code)
{
    if (serverBase.isEmpty())
        co_return std::nullopt;
    // The block starts before the bearer is asked for, so a failure there gives none just as a
    // network failure does.
    try {
        auto asking = bearer();
        const QString token = co_await std::move(asking);
        Json body = Json::object(); // the members keep this order
        body["code"] = code.code.toStdString();
        body["verifier"] = code.verifier.toStdString();
        body["redirectUri"] = code.redirectUri.toStdString();
        auto posting = postOnce(
            QUrl(serverBase + QStringLiteral("/v1/account/google/drive")),
            {{"authorization", "Bearer " + token.toUtf8()}, {"content-type", "application/json; charset=utf-8"}},
            jsonText(body).toUtf8(), 15s, 30s);
        const Posted answer = co_await std::move(posting);
        if (answer.status != 200)
            co_return std::nullopt;
        const Json json = tryDecodeJsonObject(answer.body);
        const Json* access = jsonMember(json, "accessToken");
        const Json* expires = jsonMember(json, "expiresIn");
        // The type is checked before get is called. 3600 passes, while "3600" as text and 3600.0
        // are refused.
        if (!access || !access->is_string() || !expires || !expires->is_number_integer())
            co_return std::nullopt;
        co_return DriveTokenAnswer{jsonString(*access), expires->get<qint64>()};
    } catch (...) {
        // No token: the caller treats it as a sign-in that gave none.
    }
    co_return std::nullopt;
}

QUrl googleOAuthBase()
{
    return QUrl(QStringLiteral("https://oauth2.googleapis.com"));
}

QCoro::Task<> revokeGoogleToken(QString token, QUrl oauthBase)
{
    QUrl url = oauthBase;
    // Replaces a path that oauthBase may carry; it is not appended to it.
    url.setPath(QStringLiteral("/revoke"));
    // The token is escaped because a plus sign would be read as a space in a form body: "a/b+c" is
    // sent as "token=a%2Fb%2Bc".
    const QByteArray body = "token=" + QUrl::toPercentEncoding(token);
    auto posting = postOnce(url, {{"content-type", "application/x-www-form-urlencoded"}}, body, 15s, 20s);
    co_await std::move(posting);
}

PluginDriveTokenSource::PluginDriveTokenSource(std::shared_ptr<GoogleSignInPlugin> plugin, QString clientId,
                                               QStringList scopes)
    : plugin_(std::move(plugin))
    , clientId_(std::move(clientId))
    , scopes_(std::move(scopes))
{
}

// Each getToken call comes through here, but after one successful start the plug-in is not
// initialised again.
QCoro::Task<> PluginDriveTokenSource::ensureSignInPluginReady()
{
    if (ready_)
        co_return;
    auto starting = plugin_->initialise(clientId_);
    co_await std::move(starting); // a failure leaves ready_ false, so the next call tries again
    ready_ = true;
}

// The login hint is not used. token_ is not a cache that answers calls: the plug-in is asked each
// time, and the last token is remembered so that a forced refresh can name the one to drop.
QCoro::Task<std::optional<QString>> PluginDriveTokenSource::getToken(bool interactive, std::optional<QString>,
                                                                     bool forceRefresh)
{
    if (!plugin_)
        co_return std::nullopt;
    auto preparing = ensureSignInPluginReady();
    co_await std::move(preparing);
    if (forceRefresh) {
        // The plug-in has to forget the old token first, or the silent request below could return
        // the same one. The exchange empties token_ before the wait, so it does not linger if
        // dropping fails.
        if (const std::optional<QString> old = std::exchange(token_, std::nullopt)) {
            auto dropping = plugin_->dropCachedToken(*old);
            co_await std::move(dropping);
        }
    }
    try {
        auto asking = plugin_->tokenFor(scopes_, false);
        std::optional<QString> token = co_await std::move(asking);
        // The silent request comes first, so the student is prompted only when it gave no token
        // and the call allows asking.
        if (!token && interactive) {
            auto prompting = plugin_->tokenFor(scopes_, true);
            token = co_await std::move(prompting);
        }
        token_ = token;
        co_return token;
    } catch (const SignInPluginError& e) {
        // In a background call every SignInPluginError becomes none. In an interactive call only
        // the three codes for a sign-in that the student ended do; another code goes to the
        // caller. Errors from starting the plug-in or dropping a token arise outside this try and
        // are passed on in both cases.
        if (interactive && e.code() != QStringLiteral("cancelled") && e.code() != QStringLiteral("interrupted") &&
            e.code() != QStringLiteral("uiUnavailable"))
            throw;
    }
    co_return std::nullopt;
}

QCoro::Task<> PluginDriveTokenSource::revoke(QString token)
{
    token_.reset();
    auto revoking = revokeGoogleToken(token);
    co_await std::move(revoking);
    // The revocation above goes straight to Google and needs no plug-in, so with a null plugin_
    // just the sign-out is left out.
    if (plugin_) {
        auto leaving = plugin_->signOut();
        co_await std::move(leaving);
    }
}

} // namespace brivane
