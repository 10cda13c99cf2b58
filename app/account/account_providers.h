#pragma once

// The container entries of the account: one client per container (disabled without a server)
// and the account state it publishes.

#include "app/account/account_client.h"
#include "platform/providers/providers.h"

#include <memory>

namespace brivane {

extern const Provider<std::shared_ptr<AccountService>> accountClientProvider;
extern const StreamProvider<AccountState> accountStateProvider;

} // namespace brivane
