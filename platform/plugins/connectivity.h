#pragma once

// The device's connectivity as a plug-in: a stream that tells whether the device has a network
// connection, the current state first and then each change. The desktop serves it from
// QNetworkInformation; where the system has no backend for it, the stream stays silent and the
// app treats the device as online.
//
//   auto watcher = PluginRegistry::instance().find<ConnectivityWatcher>();
//   auto subscription = watchOnline(watcher).listen([](bool online) { ... });

#include "platform/async/stream.h"
#include "platform/engine/plugin_registry.h"
#include "platform/providers/providers.h"

#include <memory>
#include <optional>

namespace brivane {

enum class NetworkReachability { unknown, disconnected, local, site, online };

class ConnectivityWatcher : public PlatformPlugin {
public:
    // The platform's reachability: the current one on listening, then every report.
    virtual Stream<NetworkReachability> watchReachability() = 0;
};

// Any connection but none counts as online; an unknown state says nothing.
std::optional<bool> onlineFromNetworkReachability(NetworkReachability reachability);

// The watcher's online state: first the current one, then each change, equal values in a row
// dropped. Without a watcher, or while the platform cannot tell, nothing is reported.
Stream<bool> watchOnline(const std::shared_ptr<ConnectivityWatcher>& watcher);

// QNetworkInformation's backend (NetworkManager on Linux), loaded on the first listen.
class NetworkInformationConnectivity final : public ConnectivityWatcher {
public:
    Stream<NetworkReachability> watchReachability() override;
};

// The host's watcher, none where the platform publishes no "ConnectivityPlugin".
inline const Provider<std::shared_ptr<ConnectivityWatcher>> connectivityWatcherProvider{
    [](Ref&) { return PluginRegistry::instance().find<ConnectivityWatcher>(); }, KeepAlive::yes, "connectivityWatcher"};

} // namespace brivane
