#pragma once

// The one address of the app's own server. Empty means "no server": every server feature is off
// for the whole run. Only https is trusted, and plain http only for a developer's server on this
// machine, so a misconfigured build never sends the install token in the clear over a network.

#include "platform/providers/providers.h"

#include <QString>

namespace brivane {

// The configured address when it is an absolute https URL, or http on 127.0.0.1 or localhost;
// otherwise "". The accepted text is kept unchanged (a path stays; request paths are appended).
QString resolveServerBaseUrl(const QString& configured);
// resolveServerBaseUrl of the build setting, computed once per process.
const QString& serverBaseUrl();

// What the server clients read, so that tests can point them at a fake server on loopback.
inline const Provider<QString> serverBaseUrlProvider{[](Ref&) { return serverBaseUrl(); }, KeepAlive::yes,
                                                     "serverBaseUrl"};

} // namespace brivane
