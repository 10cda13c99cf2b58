#pragma once

// The identity of this installation (not of the user) and the bearer token made from it, which
// every request to the app's server carries, signed in or not; and the getter of the signed-in
// user's session, which the server clients send beside it.

#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr const char* kInstallationIdKey = "app.installation_id";

// The stored id when it is a lower-case canonical UUID; else a new random one, stored before it
// is returned, so no token is ever built from an id that a restart would replace.
QCoro::Task<QString> loadInstallationId(std::shared_ptr<PreferenceStore> preferences);

// One load of the installation id shared by every reader: concurrent first reads wait for the
// same load instead of each making (and storing) an id of its own.
class InstallationIdFuture : public QObject {
    Q_OBJECT
public:
    explicit InstallationIdFuture(std::function<QCoro::Task<QString>()> load)
        : load_(std::move(load))
    {
    }
    QCoro::Task<QString> get();

signals:
    void settled();

private:
    std::function<QCoro::Task<QString>()> load_;
    bool started_ = false;
    bool done_ = false;
    QString value_;
    std::exception_ptr error_;
};

inline const Provider<std::shared_ptr<InstallationIdFuture>> installationIdProvider{
    [](Ref& ref) {
        auto preferences = ref.watch(preferenceStoreProvider);
        return std::make_shared<InstallationIdFuture>([preferences] { return loadInstallationId(preferences); });
    },
    KeepAlive::yes, "installationId"};

// "install:" + the installation id.
QCoro::Task<QString> installBearerToken(std::shared_ptr<InstallationIdFuture> installationId);

using TokenGetter = std::function<QCoro::Task<QString>()>;
using SessionGetter = std::function<QCoro::Task<std::optional<QString>>()>;

inline TokenGetter installTokenGetter(Ref& ref)
{
    auto installationId = ref.watch(installationIdProvider);
    return [installationId] { return installBearerToken(installationId); };
}

// The account client's token; the shell may hand it another getter of the same install token.
inline const Provider<TokenGetter> accountTokenGetterProvider{[](Ref& ref) { return installTokenGetter(ref); },
                                                              KeepAlive::yes, "accountTokenGetter"};
// The planner-sync client's token, the same install token.
inline const Provider<TokenGetter> installTokenGetterProvider{[](Ref& ref) { return installTokenGetter(ref); },
                                                              KeepAlive::yes, "installTokenGetter"};

// The signed-in user's session id, or nothing. Nobody is signed in until the shell hands the
// account client's currentSessionId to this port.
inline const Provider<SessionGetter> sessionGetterProvider{
    [](Ref&) -> SessionGetter { return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }; },
    KeepAlive::yes, "sessionGetter"};

} // namespace brivane
