#include "app/base/network_status.h"

#include "platform/plugins/connectivity.h"

#include <QNetworkInformation>

namespace brivane {

std::optional<bool> onlineFromReachability(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
        return true;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return false;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return std::nullopt;
}

std::optional<bool> wifiFromTransportMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::WiFi:
    case QNetworkInformation::TransportMedium::Ethernet:
        return true;
    case QNetworkInformation::TransportMedium::Cellular:
    case QNetworkInformation::TransportMedium::Bluetooth:
        return false;
    case QNetworkInformation::TransportMedium::Unknown:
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
                                     [guard, sink, signal, current, map](QNetworkInformation* information) {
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
    return watchInformation<QNetworkInformation::Reachability>(loadAfter, &QNetworkInformation::reachabilityChanged,
                                                               &QNetworkInformation::reachability,
                                                               &onlineFromReachability);
}

Stream<bool> desktopWifiAvailableStream(std::chrono::milliseconds loadAfter)
{
    return watchInformation<QNetworkInformation::TransportMedium>(
        loadAfter, &QNetworkInformation::transportMediumChanged, &QNetworkInformation::transportMedium,
        &wifiFromTransportMedium);
}

} // namespace brivane
