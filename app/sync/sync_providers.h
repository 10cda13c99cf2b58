#pragma once

// The container entries of shared notebooks. The client and repository are built on first read;
// the puller, the poller and the refresh driver exist only while `sharingSyncEnabledProvider` is
// on (start-up turns it on) and a server is configured. The app root keeps the driver and the
// name propagation alive; the shell hands the editor's open/close hook to the registry and the
// puller's page changes to the editor.

#include "app/account/installation_id.h"
#include "app/sync/shared_notebook_client.h"
#include "app/sync/shared_notebook_puller.h"
#include "app/sync/shared_notebook_repository.h"
#include "app/sync/shared_refresh.h"
#include "platform/providers/providers.h"

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// Off unless start-up turns it on: a container without it runs no sync.
inline const Provider<bool> sharingSyncEnabledProvider{[](Ref&) { return false; }, KeepAlive::yes,
                                                       "sharingSyncEnabled"};
// The member name this device uses in shared notebooks (the profile name); none by default.
inline const Provider<std::optional<QString>> sharingNameProvider{[](Ref&) { return std::optional<QString>(); },
                                                                  KeepAlive::yes, "sharingName"};
// The account token of the requests made for the account (the install token).
extern const Provider<TokenGetter> sharingTokenGetterProvider;
// Whether the app is in the foreground (active or inactive; not hidden, suspended or
// minimised). The desktop's reading of the application state unless overridden.
extern const Provider<std::function<bool()>> appInForegroundProvider;

extern const Provider<std::shared_ptr<SharedNotebookClient>> sharedNotebookClientProvider;
extern const Provider<std::shared_ptr<SharedNotebookRepository>> sharedNotebookRepositoryProvider;
extern const Provider<std::shared_ptr<SharedNotebookPuller>> sharedNotebookPullerProvider;
extern const Provider<std::shared_ptr<OpenNotebookRegistry>> openNotebookRegistryProvider;
// None while sync is off or no server is configured.
extern const Provider<std::shared_ptr<SharedNotebookPoller>> sharedNotebookPollerProvider;
extern const Provider<std::shared_ptr<SharedRefreshDriver>> sharedRefreshDriverProvider;
// Carries a new sharing name onto every link and, when one changed, syncs them all, so that
// each pull tells the server. Errors go to the reporter as "sharing_name".
extern const Provider<bool> sharingNamePropagationProvider;

// Whether the application state and its windows count as being in the foreground.
bool desktopAppInForeground();

} // namespace brivane
