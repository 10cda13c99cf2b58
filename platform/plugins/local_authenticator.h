#pragma once

// The computer's own check of its user: the password the user signs in to this computer with,
// checked by the system's authentication stack (PAM on Linux) for the user running the program.
// The check blocks (a wrong password costs the stack's own delay), so it runs on a worker
// thread; the typed bytes are wiped once the stack has read them and are never logged.

#include "platform/engine/plugin_registry.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace brivane {

enum class LocalAuthOutcome {
    success,
    wrongPassword, // the password did not match: the user may try again
    tooManyTries,  // the stack refuses further tries for now
    unavailable,   // the stack cannot check this user at all (no service, no credentials, no user)
    failed,        // any other refusal (account expired, conversation failed)
};

class LocalAuthenticator : public PlatformPlugin {
public:
    // The login name of the user running the program; empty when it cannot be found.
    virtual QString loginName() const = 0;
    // Checks `password` for `login`; the bytes are wiped after use, so callers move them in.
    virtual QFuture<LocalAuthOutcome> authenticate(QString login, QByteArray password) = 0;
};

// The check through PAM under one service name: the password answers the stack's hidden
// prompt, then the account itself must be allowed in.
class PamLocalAuthenticator final : public LocalAuthenticator {
public:
    explicit PamLocalAuthenticator(QString service = QStringLiteral("brivane"));
    QString loginName() const override;
    QFuture<LocalAuthOutcome> authenticate(QString login, QByteArray password) override;

    // One check on the calling thread (what the worker runs).
    static LocalAuthOutcome check(const QString& service, const QString& login, QByteArray& password);

private:
    QString service_;
};

} // namespace brivane
