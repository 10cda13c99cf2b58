#pragma once

// The values of the account feature: its failure kinds, the user and devices the server reports,
// the published account state and the outcome of a sign-in.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brivane {

enum class AccountFailure {
    badLogin,
    notVerified,
    badCode,
    weakPassword,
    tooManyAttempts,
    invalidEmail,
    unavailable,
    offline
};

// Nothing = success.
using AccountOutcome = std::optional<AccountFailure>;

struct AccountUser {
    QString email;
    bool google = false;   // a Google identity is linked
    bool password = false; // the account has a password
    bool operator==(const AccountUser&) const = default;
};

struct AccountDevice {
    QString id;
    std::optional<QString> name;
    QString platform;     // as the server sends it
    QDateTime lastSeen;   // local time
    bool current = false; // this installation
    bool operator==(const AccountDevice&) const = default;
};

struct AccountState {
    bool signedIn = false;
    AccountUser user;
    QList<AccountDevice> devices; // server order

    static AccountState signedOut() { return {}; }
    static AccountState signedInAs(AccountUser user, QList<AccountDevice> devices)
    {
        return {true, std::move(user), std::move(devices)};
    }
    bool operator==(const AccountState&) const = default;
};

struct SignInResult {
    enum class Kind { signedIn, deviceLimit, failed };
    Kind kind = Kind::failed;
    QList<AccountDevice> devices;                         // deviceLimit: the account's devices, one to replace
    AccountFailure failure = AccountFailure::unavailable; // failed

    static SignInResult success() { return {Kind::signedIn, {}, AccountFailure::unavailable}; }
    static SignInResult deviceLimit(QList<AccountDevice> devices)
    {
        return {Kind::deviceLimit, std::move(devices), AccountFailure::unavailable};
    }
    static SignInResult failedWith(AccountFailure failure) { return {Kind::failed, {}, failure}; }
    bool operator==(const SignInResult&) const = default;
};

// What the browser sign-in hands over; the server exchanges the code itself.
struct GoogleAuthCode {
    QString code;
    QString verifier;
    QString redirectUri;
};

} // namespace brivane
