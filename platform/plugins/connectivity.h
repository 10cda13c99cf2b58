#pragma once

// The device's connectivity as a plug-in: a stream that tells whether the device has a network
// connection, the current state first and then each change. The desktop serves it from the
// network module's NetworkInformation (QNetworkInformation); where the system has no backend for
// it, or the module is missing, the stream stays silent and the app treats the device as online.
//
//   auto watcher = PluginRegistry::instance().find<ConnectivityWatcher>();
//   auto subscription = watchOnline(watcher).listen([](bool online) { ... });

#include "platform/async/stream.h"
#include "platform/engine/plugin_registry.h"
#include "platform/net/network_information.h"
#include "platform/providers/providers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace brivane {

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

// Loading the network module and QNetworkInformation's backend (a plug-in that asks
// NetworkManager over the bus) costs several milliseconds, and the app's services subscribe
// while the window is built; so a listen looks the backend up this much later, once the first
// frame is on screen. Nothing that waits for a network needs it sooner.
inline constexpr std::chrono::milliseconds kNetworkBackendLoadDelay{500};

// Calls `ready` with the loaded backend `after` from now, on this thread, unless `guard` is
// deleted first; never where the system has no backend or the network module is missing. The
// backend is loaded once per process (loadNetworkInformation), with the transport medium where a
// backend can tell it.
void whenNetworkInformationLoaded(QObject* guard, std::chrono::milliseconds after,
                                  std::function<void(NetworkInformation*)> ready);

// The system's backend (NetworkManager on Linux), looked up `loadAfter` after a listen.
class NetworkInformationConnectivity final : public ConnectivityWatcher {
public:
    explicit NetworkInformationConnectivity(std::chrono::milliseconds loadAfter = kNetworkBackendLoadDelay)
        : loadAfter_(loadAfter)
    {
    }
    Stream<NetworkReachability> watchReachability() override;

private:
    std::chrono::milliseconds loadAfter_;
};

// The host's watcher, none where the platform publishes no "ConnectivityPlugin".
inline const Provider<std::shared_ptr<ConnectivityWatcher>> connectivityWatcherProvider{
    [](Ref&) { return PluginRegistry::instance().find<ConnectivityWatcher>(); }, KeepAlive::yes, "connectivityWatcher"};

} // namespace brivane
