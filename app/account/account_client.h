#pragma once

// The app's account service: e-mail and Google sign-in with the server's limit of devices per
// account, the session record kept on this device, the published account state, and the
// operations of the account screen. Operations answer with a failure value instead of throwing;
// only errors that are not a server out of reach (a TLS failure, say) propagate.
//
// The session record ("account.session") is {session, account, devices, checked}: the server's
// account and devices exactly as sent, and when they were stored.

#include "app/account/account_types.h"
#include "app/account/device_facts.h"
#include "app/account/server_transport.h"
#include "app/account/session_record_codec.h"
#include "app/settings/preference_store.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr const char* kAccountSessionKey = "account.session";

// What the account screen and the other features may ask of the account, with or without a
// server behind it.
class AccountService {
public:
    virtual ~AccountService() = default;

    // The stored state first, then every change.
    virtual Stream<AccountState> watchAccountState() = 0;
    virtual QCoro::Task<std::optional<QString>> currentSessionId() = 0;
    virtual QCoro::Task<> refreshAccount() = 0;
    virtual QCoro::Task<AccountOutcome> registerAccount(QString email, QString password) = 0;
    virtual QCoro::Task<SignInResult> verifyEmailCode(QString email, QString code, QString password,
                                                      std::optional<QString> replace) = 0;
    virtual QCoro::Task<AccountOutcome> resendVerificationEmail(QString email) = 0;
    virtual QCoro::Task<SignInResult> signInWithEmail(QString email, QString password,
                                                      std::optional<QString> replace) = 0;
    virtual QCoro::Task<AccountOutcome> requestPasswordReset(QString email) = 0;
    virtual QCoro::Task<AccountOutcome> resetPassword(QString email, QString code, QString newPassword) = 0;
    virtual QCoro::Task<SignInResult> signInWithGoogle(GoogleAuthCode code, std::optional<QString> replace) = 0;
    virtual QCoro::Task<AccountOutcome> renameDevice(QString deviceId, QString name) = 0;
    virtual QCoro::Task<AccountOutcome> releaseDevice(QString deviceId) = 0;
    virtual QCoro::Task<> signOutAccount() = 0;
    virtual QCoro::Task<AccountOutcome> deleteAccount(std::optional<QString> password) = 0;
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> fetchAccountExport() = 0;
    virtual QCoro::Task<AccountOutcome> changeAccountEmail(QString newEmail) = 0;
    virtual QCoro::Task<AccountOutcome> confirmAccountEmail(QString code) = 0;
};

// The failure of a reply that is not a success: the server's "error"."status" when it names
// one, else invalidEmail for a 400 and unavailable for anything else.
AccountFailure mapAccountError(const nlohmann::ordered_json& body, int status);
// The well-formed device objects of a server reply, in its order; anything else is skipped.
QList<AccountDevice> parseDeviceList(const nlohmann::ordered_json& value);

class AccountClient final : public AccountService, public std::enable_shared_from_this<AccountClient> {
public:
    using LanguageGetter = std::function<QString()>;
    using Clock = std::function<QDateTime()>;

    AccountClient(
        std::shared_ptr<ServerTransport> transport, std::shared_ptr<PreferenceStore> preferences,
        std::shared_ptr<SessionRecordCodec> codec, QString platform, DeviceNameGetter deviceName,
        LanguageGetter language, Clock clock = [] { return QDateTime::currentDateTime(); });

    // Ends the state stream, then drops the HTTP client with its open connections.
    void close();

    Stream<AccountState> watchAccountState() override;
    QCoro::Task<std::optional<QString>> currentSessionId() override;
    QCoro::Task<> refreshAccount() override;
    QCoro::Task<AccountOutcome> registerAccount(QString email, QString password) override;
    QCoro::Task<SignInResult> verifyEmailCode(QString email, QString code, QString password,
                                              std::optional<QString> replace) override;
    QCoro::Task<AccountOutcome> resendVerificationEmail(QString email) override;
    QCoro::Task<SignInResult> signInWithEmail(QString email, QString password, std::optional<QString> replace) override;
    QCoro::Task<AccountOutcome> requestPasswordReset(QString email) override;
    QCoro::Task<AccountOutcome> resetPassword(QString email, QString code, QString newPassword) override;
    QCoro::Task<SignInResult> signInWithGoogle(GoogleAuthCode code, std::optional<QString> replace) override;
    QCoro::Task<AccountOutcome> renameDevice(QString deviceId, QString name) override;
    QCoro::Task<AccountOutcome> releaseDevice(QString deviceId) override;
    QCoro::Task<> signOutAccount() override;
    QCoro::Task<AccountOutcome> deleteAccount(std::optional<QString> password) override;
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchAccountExport() override;
    QCoro::Task<AccountOutcome> changeAccountEmail(QString newEmail) override;
    QCoro::Task<AccountOutcome> confirmAccountEmail(QString code) override;

    // The session record and the state built from it.
    QCoro::Task<std::optional<nlohmann::ordered_json>> readSessionRecord();
    QCoro::Task<> writeSessionRecord(nlohmann::ordered_json record);
    QCoro::Task<AccountState> readAccountState();
    // Stores a record of `body` under the session (given, else the stored one); without a body or
    // a session, signs out locally. Then publishes the state.
    QCoro::Task<> storeAccountSession(std::optional<nlohmann::ordered_json> body, std::optional<QString> session);

    QCoro::Task<AccountOutcome> runAccountCall(QByteArray method, QString path, std::optional<QString> session,
                                               nlohmann::ordered_json body);
    QCoro::Task<SignInResult> runSignInCall(QString path, nlohmann::ordered_json body);
    // Gives the current device its name once, when the server has none for it.
    QCoro::Task<> nameCurrentDeviceOnce(QString session, nlohmann::ordered_json accountReply);

private:
    QCoro::Task<> startWatching(StreamSink<AccountState> sink, std::shared_ptr<bool> overtaken);
    QCoro::Task<> backgroundRefresh();
    // Stores `body` only while the record still holds `session`: an answer that arrives after a
    // sign-out (or a sign-in as someone else) must not bring the old session back.
    QCoro::Task<bool> storeForSession(nlohmann::ordered_json body, QString session);
    QCoro::Task<std::optional<QString>> deviceNameOrNothing();
    nlohmann::ordered_json signInBody(nlohmann::ordered_json body, const std::optional<QString>& deviceName,
                                      const std::optional<QString>& replace) const;

    std::shared_ptr<ServerTransport> transport_;
    std::shared_ptr<PreferenceStore> preferences_;
    std::shared_ptr<SessionRecordCodec> codec_;
    QString platform_;
    DeviceNameGetter deviceName_;
    LanguageGetter language_;
    Clock clock_;
    StreamController<AccountState> states_;
    std::optional<nlohmann::ordered_json> cached_;
    bool refreshStarted_ = false;
    std::optional<QString> retryToken_;
    bool deviceNamed_ = false;
};

// Without a server every operation is unavailable and nobody is ever signed in.
class DisabledAccountClient final : public AccountService {
public:
    Stream<AccountState> watchAccountState() override { return Stream<AccountState>::value(AccountState::signedOut()); }
    QCoro::Task<std::optional<QString>> currentSessionId() override { co_return std::nullopt; }
    QCoro::Task<> refreshAccount() override { co_return; }
    QCoro::Task<AccountOutcome> registerAccount(QString, QString) override { co_return AccountFailure::unavailable; }
    QCoro::Task<SignInResult> verifyEmailCode(QString, QString, QString, std::optional<QString>) override
    {
        co_return SignInResult::failedWith(AccountFailure::unavailable);
    }
    QCoro::Task<AccountOutcome> resendVerificationEmail(QString) override { co_return AccountFailure::unavailable; }
    QCoro::Task<SignInResult> signInWithEmail(QString, QString, std::optional<QString>) override
    {
        co_return SignInResult::failedWith(AccountFailure::unavailable);
    }
    QCoro::Task<AccountOutcome> requestPasswordReset(QString) override { co_return AccountFailure::unavailable; }
    QCoro::Task<AccountOutcome> resetPassword(QString, QString, QString) override
    {
        co_return AccountFailure::unavailable;
    }
    QCoro::Task<SignInResult> signInWithGoogle(GoogleAuthCode, std::optional<QString>) override
    {
        co_return SignInResult::failedWith(AccountFailure::unavailable);
    }
    QCoro::Task<AccountOutcome> renameDevice(QString, QString) override { co_return AccountFailure::unavailable; }
    QCoro::Task<AccountOutcome> releaseDevice(QString) override { co_return AccountFailure::unavailable; }
    QCoro::Task<> signOutAccount() override { co_return; }
    QCoro::Task<AccountOutcome> deleteAccount(std::optional<QString>) override
    {
        co_return AccountFailure::unavailable;
    }
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchAccountExport() override { co_return std::nullopt; }
    QCoro::Task<AccountOutcome> changeAccountEmail(QString) override { co_return AccountFailure::unavailable; }
    QCoro::Task<AccountOutcome> confirmAccountEmail(QString) override { co_return AccountFailure::unavailable; }
};

} // namespace brivane
