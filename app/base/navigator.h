#pragma once

// How a feature moves between pages without knowing the route table: the composition root
// fills this port with the app's router (go replaces the location, push stacks a page and
// completes when it pops, pop leaves the top page). Without it there is no router, and a
// feature that asks for one does nothing.
//
//   if (auto navigator = container.read(navigatorProvider))
//       navigator->go(QStringLiteral("/planner"));

#include "platform/providers/provider.h"
#include "platform/router/router.h"

#include <QString>

#include <memory>

namespace brivane {

inline const Provider<std::shared_ptr<Router>> navigatorProvider{[](Ref&) { return std::shared_ptr<Router>(); },
                                                                 KeepAlive::yes, "navigator"};

// Pushes the location and forgets the page's result; nothing without a navigator.
void pushDetached(std::shared_ptr<Router> navigator, QString location);

} // namespace brivane
