#pragma once

// What start-up needs of backup and restore: applying a restore staged by the previous run and
// the restart function the backup service calls right after staging one.

#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace brivane {

class PreferenceStore;

// True when a staged restore was applied (files swapped, preferences replaced except the kept
// keys), false when nothing was staged; throws when applying failed, after rolling back what it
// can. Runs before any provider container exists, so nothing holds the database open.
QCoro::Task<bool> applyPendingRestore(std::shared_ptr<PreferenceStore> preferences);

// Restarts the app: drops the current container and builds a new one through start-up.
using RestartFunction = std::function<QCoro::Task<>()>;

// The restart function; a container built without start-up gets one that does nothing.
inline const Provider<RestartFunction> restartFunctionProvider{
    [](Ref&) -> RestartFunction { return []() -> QCoro::Task<> { co_return; }; }, KeepAlive::yes, "restartFunction"};

} // namespace brivane
