#include "app/base/network_status.h"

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

// The platform's backend, loaded once; none on a system without one (the streams stay silent).
QNetworkInformation* networkInformation()
{
    static QNetworkInformation* const information = [] {
        using Feature = QNetworkInformation::Feature;
        if (!QNetworkInformation::instance() &&
            !QNetworkInformation::loadBackendByFeatures(Feature::Reachability | Feature::TransportMedium))
            QNetworkInformation::loadBackendByFeatures(Feature::Reachability);
        return QNetworkInformation::instance();
    }();
    return information;
}

// The current value when it is known, then every change that maps to a value.
template <class Value, class Signal, class Current, class Map>
Stream<bool> watchInformation(Signal signal, Current current, Map map)
{
    return Stream<bool>([signal, current, map](StreamSink<bool> sink) -> std::function<void()> {
        QNetworkInformation* information = networkInformation();
        if (!information)
            return {};
        if (const std::optional<bool> now = map((information->*current)()))
            sink.add(*now);
        const QMetaObject::Connection connection =
            QObject::connect(information, signal, information, [sink, map](Value value) {
                if (const std::optional<bool> next = map(value))
                    sink.add(*next);
            });
        return [connection] { QObject::disconnect(connection); };
    });
}

} // namespace

Stream<bool> desktopNetworkOnlineStream()
{
    return watchInformation<QNetworkInformation::Reachability>(
        &QNetworkInformation::reachabilityChanged, &QNetworkInformation::reachability, &onlineFromReachability);
}

Stream<bool> desktopWifiAvailableStream()
{
    return watchInformation<QNetworkInformation::TransportMedium>(
        &QNetworkInformation::transportMediumChanged, &QNetworkInformation::transportMedium, &wifiFromTransportMedium);
}

} // namespace brivane
