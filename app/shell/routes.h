#pragma once

// The route table of the app, the location it opens at, and the one redirect that keeps the
// student on the privacy set-up until an age band of minor or adult is stored. The router is
// built once per container from what the container holds then; the redirect reads the band
// anew at every navigation.

#include "app/settings/input_setup.h"
#include "platform/providers/providers.h"
#include "platform/router/router.h"

#include <QString>

#include <memory>
#include <optional>

namespace brivane {

class ProviderContainer;

inline const QString kPrivacySetupLocation = QStringLiteral("/privacy-setup");
// "Notebooks from your devices", pushed over the library.
inline constexpr const char* kDevicesNotebooksLocation = "/shared-notebooks/devices";

inline const Provider<QString> homeRouteProvider{[](Ref&) { return QStringLiteral("/home"); }, KeepAlive::yes,
                                                 "homeRoute"};
// True while no input setup is chosen (this desktop build always offers the choice).
inline const Provider<bool> needsInputSetupProvider{[](Ref& ref) { return !ref.watch(inputSetupProvider).has_value(); },
                                                    KeepAlive::no, "needsInputSetup"};

// Where the app goes once an age band is stored: "/input" while input setup is needed, else
// the home route when the welcome pages were seen, else "/welcome".
QString startLocation(ProviderContainer& container);
// The location the router opens at: the start location with an admitting band, else the
// privacy set-up.
QString initialAppLocation(ProviderContainer& container);
// "/privacy-setup" for every location but that path while the band does not admit; else none.
std::optional<QString> privacySetupRedirect(ProviderContainer& container, const RouteState& state);

// Notification taps: "/planner" and "/ai" go to their section, "/focus" is pushed over the
// current screen; any other text does nothing.
void openMainSection(Router& router, const QString& route);

// Back from a pushed page: the page below it, else the home route.
void leavePushedPage(ProviderContainer& container);

// The table, in match order; its pages are built with the container they show.
std::vector<RouteEntry> appRoutes(ProviderContainer& container);
RouterConfig createRouterConfig(ProviderContainer& container);

// Body of appRouterProvider: the router over the scope's container (appContainerProvider).
std::shared_ptr<Router> createRouter(Ref& ref);

// The router of the current container, disposed with it.
inline const Provider<std::shared_ptr<Router>> appRouterProvider{createRouter, KeepAlive::yes, "appRouter"};

} // namespace brivane
