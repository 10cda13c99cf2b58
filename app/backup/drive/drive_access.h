#pragma once

// Drive as the backup screens and flows see it: the connected account kept under "backup.drive",
// the DriveBackupService (the Google one over the DriveClient, or the disabled one when the app
// has no server), and the token sources that give it access tokens: the browser sign-in of the
// desktop app, whose code the app's server exchanges (the token stays in memory only), and the
// platform sign-in plug-in a background run would use where a platform publishes one.

#include "app/backup/backup_preferences.h"
#include "app/backup/drive/drive_client.h"
#include "platform/providers/future_provider.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr char kDriveAccountKey[] = "backup.drive";
// Google's API host followed by "/auth/drive.appdata".
QString driveAppDataScope();

struct DriveAccount {
    QString email; // "" when Drive did not report one
    bool operator==(const DriveAccount&) const = default;
};

// None when absent; a value that is not JSON or has no text "email" gives an empty e-mail.
std::optional<DriveAccount> parseDriveAccount(const std::optional<QString>& text);
QString encodeDriveAccount(const DriveAccount& account);

class DriveBackupService {
public:
    virtual ~DriveBackupService() = default;
    virtual bool offersDrive() const = 0;
    virtual QCoro::Task<std::optional<DriveAccount>> account() = 0;
    // The new account, or none when the student cancelled the sign-in.
    virtual QCoro::Task<std::optional<DriveAccount>> connect() = 0;
    virtual QCoro::Task<> disconnect() = 0;
    virtual QCoro::Task<QList<DriveBackupEntry>> list(bool interactive) = 0;
    virtual QCoro::Task<> upload(QString name, QString path, bool isAuto, DriveProgress progress,
                                 bool interactive = true) = 0;
    virtual QCoro::Task<> download(QString id, QString target, DriveProgress progress) = 0;
    virtual QCoro::Task<> remove(QString id, bool interactive = true) = 0;
};

// No server: no account, an empty list, transfers that fail with cloudUnavailable.
class DisabledDriveBackupService final : public DriveBackupService {
public:
    bool offersDrive() const override { return false; }
    QCoro::Task<std::optional<DriveAccount>> account() override;
    QCoro::Task<std::optional<DriveAccount>> connect() override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<QList<DriveBackupEntry>> list(bool interactive) override;
    QCoro::Task<> upload(QString name, QString path, bool isAuto, DriveProgress progress, bool interactive) override;
    QCoro::Task<> download(QString id, QString target, DriveProgress progress) override;
    QCoro::Task<> remove(QString id, bool interactive) override;
};

class DriveTokenSource {
public:
    virtual ~DriveTokenSource() = default;
    // An access token, or none (cancelled, refused, nothing cached for a non-interactive call).
    virtual QCoro::Task<std::optional<QString>> getToken(bool interactive, std::optional<QString> loginHint,
                                                         bool forceRefresh) = 0;
    virtual QCoro::Task<> revoke(QString token) = 0;
};

class GoogleDriveBackupService final : public DriveBackupService {
public:
    GoogleDriveBackupService(std::shared_ptr<DriveTokenSource> tokens, BackupPreferences preferences,
                             std::shared_ptr<DriveClient> client);

    bool offersDrive() const override { return true; }
    QCoro::Task<std::optional<DriveAccount>> account() override;
    QCoro::Task<std::optional<DriveAccount>> connect() override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<QList<DriveBackupEntry>> list(bool interactive) override;
    QCoro::Task<> upload(QString name, QString path, bool isAuto, DriveProgress progress, bool interactive) override;
    QCoro::Task<> download(QString id, QString target, DriveProgress progress) override;
    QCoro::Task<> remove(QString id, bool interactive) override;

    // Reads the stored account on each call: none fails with cloudDisconnected, as does a token
    // source that gives none.
    DriveBackupTokenGetter driveTokenGetterFor(bool interactive) const;

private:
    std::shared_ptr<DriveTokenSource> tokens_;
    BackupPreferences preferences_;
    std::shared_ptr<DriveClient> client_;
};

// What the browser sign-in hands over.
struct DriveAuthCode {
    QString code;
    QString verifier;
    QString redirectUri;
};
struct DriveTokenAnswer {
    QString accessToken;
    qint64 expiresIn = 0; // seconds
};
// The browser sign-in (scope, login hint, prompt); none when refused, cancelled or timed out.
using DriveSignIn = std::function<QCoro::Task<std::optional<DriveAuthCode>>(
    QString scope, std::optional<QString> loginHint, std::optional<QString> prompt)>;
using DriveCodeExchange = std::function<QCoro::Task<std::optional<DriveTokenAnswer>>(DriveAuthCode code)>;
using DriveRevoke = std::function<QCoro::Task<>(QString token)>;

// The desktop's tokens: the browser sign-in, the code exchanged by the app's server, one token
// cached in memory and reused while it has more than 5 minutes left.
class LoopbackDriveTokenSource final : public DriveTokenSource {
public:
    LoopbackDriveTokenSource(
        QString scope, DriveSignIn signIn, DriveCodeExchange exchange, DriveRevoke revoke,
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); });

    QCoro::Task<std::optional<QString>> getToken(bool interactive, std::optional<QString> loginHint,
                                                 bool forceRefresh) override;
    QCoro::Task<> revoke(QString token) override;

private:
    QString scope_;
    DriveSignIn signIn_;
    DriveCodeExchange exchange_;
    DriveRevoke revoke_;
    std::function<QDateTime()> clock_;
    std::optional<QString> token_;
    std::optional<QDateTime> expiry_;
};

// POST serverBase + "/v1/account/google/drive" with the install bearer token and
// {"code", "verifier", "redirectUri"}; none for every outcome but 200 with a text "accessToken"
// and an integer "expiresIn". Never throws.
QCoro::Task<std::optional<DriveTokenAnswer>>
exchangeDriveAuthCode(QString serverBase, std::function<QCoro::Task<QString>()> bearer, DriveAuthCode code);
// Google's OAuth 2.0 host.
QUrl googleOAuthBase();
// POST oauthBase + "/revoke" with the token form-encoded; the status is not looked at. Throws on
// network failures (the callers ignore them).
QCoro::Task<> revokeGoogleToken(QString token, QUrl oauthBase = googleOAuthBase());

// A platform's Google sign-in plug-in. This build's platforms publish none.
class GoogleSignInPlugin {
public:
    virtual ~GoogleSignInPlugin() = default;
    virtual QCoro::Task<> initialise(QString clientId) = 0;
    // A token for the scopes; prompt allows the plug-in to ask the student.
    virtual QCoro::Task<std::optional<QString>> tokenFor(QStringList scopes, bool prompt) = 0;
    virtual QCoro::Task<> dropCachedToken(QString token) = 0;
    virtual QCoro::Task<> signOut() = 0;
};

// What a plug-in throws; the codes of a sign-in the student ended are cancelled, interrupted
// and uiUnavailable.
class SignInPluginError : public std::runtime_error {
public:
    explicit SignInPluginError(QString code)
        : std::runtime_error(code.toStdString())
        , code_(std::move(code))
    {
    }
    const QString& code() const { return code_; }

private:
    QString code_;
};

// The background run's tokens through the plug-in; with no plug-in ("GoogleSignInPlugin" is
// unavailable here) every call gives none.
class PluginDriveTokenSource final : public DriveTokenSource {
public:
    PluginDriveTokenSource(std::shared_ptr<GoogleSignInPlugin> plugin, QString clientId,
                           QStringList scopes = {driveAppDataScope()});

    QCoro::Task<std::optional<QString>> getToken(bool interactive, std::optional<QString> loginHint,
                                                 bool forceRefresh) override;
    QCoro::Task<> revoke(QString token) override;

private:
    QCoro::Task<> ensureSignInPluginReady();

    std::shared_ptr<GoogleSignInPlugin> plugin_;
    QString clientId_;
    QStringList scopes_;
    std::optional<QString> token_;
    bool ready_ = false;
};

// The disabled service until the shell installs the Google one (with a server configured).
inline const Provider<std::shared_ptr<DriveBackupService>> driveBackupServiceProvider{
    [](Ref&) -> std::shared_ptr<DriveBackupService> { return std::make_shared<DisabledDriveBackupService>(); },
    KeepAlive::yes, "driveBackupService"};

inline const FutureProvider<std::optional<DriveAccount>> driveAccountProvider{
    [](Ref ref) -> QCoro::Task<std::optional<DriveAccount>> {
        auto service = ref.watch(driveBackupServiceProvider);
        auto reading = service->account();
        co_return co_await std::move(reading);
    },
    KeepAlive::no, "driveAccount"};

// Never asks the student to sign in.
inline const FutureProvider<QList<DriveBackupEntry>> driveBackupsProvider{
    [](Ref ref) -> QCoro::Task<QList<DriveBackupEntry>> {
        auto service = ref.watch(driveBackupServiceProvider);
        auto listing = service->list(false);
        co_return co_await std::move(listing);
    },
    KeepAlive::no, "driveBackups"};

} // namespace brivane
