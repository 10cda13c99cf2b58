#include "app/base/network_status.h"

#include "platform/plugins/connectivity.h"

namespace brivane {

std::optional<bool> onlineFromReachability(NetworkReachability reachability)
{
    switch (reachability) {
    case NetworkReachability::online:
        return true;
    case NetworkReachability::disconnected:
    case NetworkReachability::local:
    case NetworkReachability::site:
        return false;
    case NetworkReachability::unknown:
        break;
    }
    return std::nullopt;
}

std::optional<bool> wifiFromTransportMedium(NetworkTransportMedium medium)
{
    switch (medium) {
    case NetworkTransportMedium::wifi:
    case NetworkTransportMedium::ethernet:
        return true;
    case NetworkTransportMedium::cellular:
    case NetworkTransportMedium::bluetooth:
        return false;
    case NetworkTransportMedium::unknown:
        break;
    }
    return std::nullopt;
}

namespace {

// The current value when it is known, then every change that maps to a value; the backend is
// looked up `loadAfter` after the subscription. The guard owns the pending load and the
// connection, so cancelling at any point ends both.
template <class Value, class Signal, class Current, class Map>
Stream<bool> watchInformation(std::chrono::milliseconds loadAfter, Signal signal, Current current, Map map)
{
    return Stream<bool>([loadAfter, signal, current, map](StreamSink<bool> sink) -> std::function<void()> {
        auto* guard = new QObject;
        whenNetworkInformationLoaded(guard, loadAfter,
                                     [guard, sink, signal, current, map](NetworkInformation* information) {
                                         if (const std::optional<bool> now = map((information->*current)()))
                                             sink.add(*now);
                                         QObject::connect(information, signal, guard, [sink, map](Value value) {
                                             if (const std::optional<bool> next = map(value))
                                                 sink.add(*next);
                                         });
                                     });
        return [guard] { delete guard; };
    });
}

} // namespace

Stream<bool> desktopNetworkOnlineStream(std::chrono::milliseconds loadAfter)
{
    return watchInformation<NetworkReachability>(loadAfter, &NetworkInformation::reachabilityChanged,
                                                 &NetworkInformation::reachability, &onlineFromReachability);
}

Stream<bool> desktopWifiAvailableStream(std::chrono::milliseconds loadAfter)
{
    return watchInformation<NetworkTransportMedium>(loadAfter, &NetworkInformation::transportMediumChanged,
                                                    &NetworkInformation::transportMedium, &wifiFromTransportMedium);
}

} // namespace brivane
