/*
 * Chooses and builds the account service for the app: a client wired to the server when a base
 * address is set, else the disabled one. The second provider exposes the state stream of whichever
 * was chosen.
 */
#include "app/account/account_providers.h"

#include "app/account/server_base.h"
#include "app/base/app_state.h"

namespace brivane {

const Provider<std::shared_ptr<AccountService>> accountClientProvider{
    [](Ref& ref) -> std::shared_ptr<AccountService> {
        const QString base = ref.watch(serverBaseUrlProvider);
        if (base.isEmpty())
            return std::make_shared<DisabledAccountClient>();
        auto transport = std::make_shared<ServerTransport>();
        transport->baseUrl = base;
        transport->tokenGetter = ref.watch(accountTokenGetterProvider);
        // Read at each call, so a change of language reaches the next e-mail the server sends.
        Ref later = ref;
        auto language = [later]() mutable {
            try {
                return accountLanguage(later.read(appLocaleProvider));
            } catch (...) {
                // A locale that cannot be read must not make an account request fail, so English
                // stands in.
                return QStringLiteral("en");
            }
        };
        auto client = std::make_shared<AccountClient>(
            transport, ref.watch(preferenceStoreProvider), ref.watch(sessionRecordCodecProvider),
            QString::fromLatin1(kAccountPlatform), ref.watch(deviceNameGetterProvider), std::move(language));
        // The callback holds the client, so it is still there to be closed when the provider is
        // disposed of.
        ref.onDispose([client] { client->close(); });
        return client;
    },
    KeepAlive::yes, "accountClient"};

const StreamProvider<AccountState> accountStateProvider{
    [](Ref& ref) { return ref.watch(accountClientProvider)->watchAccountState(); }, KeepAlive::no, "accountState"};

} // namespace brivane
