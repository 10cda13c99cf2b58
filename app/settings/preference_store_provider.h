#pragma once

// The container entry of the one PreferenceStore. Its own body binds a new store to the
// platform service; start-up always overrides it with the instance `main` created, so every
// reader in the process shares that one.

#include "app/settings/preference_store.h"
#include "platform/providers/providers.h"

#include <memory>

namespace brivane {

inline const Provider<std::shared_ptr<PreferenceStore>> preferenceStoreProvider{
    [](Ref&) { return std::make_shared<PreferenceStore>(); }, KeepAlive::yes, "preferenceStore"};

} // namespace brivane
