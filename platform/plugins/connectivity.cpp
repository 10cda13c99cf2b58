#include "platform/plugins/connectivity.h"

#include <QNetworkInformation>

namespace brivane {

std::optional<bool> onlineFromNetworkReachability(NetworkReachability reachability)
{
    switch (reachability) {
    case NetworkReachability::disconnected:
        return false;
    case NetworkReachability::local:
    case NetworkReachability::site:
    case NetworkReachability::online:
        return true;
    case NetworkReachability::unknown:
        break;
    }
    return std::nullopt;
}

Stream<bool> watchOnline(const std::shared_ptr<ConnectivityWatcher>& watcher)
{
    if (!watcher)
        return Stream<bool>([](StreamSink<bool>) { return std::function<void()>{}; });
    return Stream<bool>([watcher](StreamSink<bool> sink) -> std::function<void()> {
        auto last = std::make_shared<std::optional<bool>>();
        auto subscription = std::make_shared<StreamSubscription>(
            watcher->watchReachability().listen([sink, last](NetworkReachability reachability) {
                const std::optional<bool> online = onlineFromNetworkReachability(reachability);
                if (!online || *last == online)
                    return;
                *last = online;
                sink.add(*online);
            }));
        return [subscription] { subscription->cancel(); };
    });
}

namespace {

NetworkReachability reachabilityOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected:
        return NetworkReachability::disconnected;
    case QNetworkInformation::Reachability::Local:
        return NetworkReachability::local;
    case QNetworkInformation::Reachability::Site:
        return NetworkReachability::site;
    case QNetworkInformation::Reachability::Online:
        return NetworkReachability::online;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return NetworkReachability::unknown;
}

QNetworkInformation* reachabilityBackend()
{
    if (QNetworkInformation* loaded = QNetworkInformation::instance())
        return loaded;
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return QNetworkInformation::instance();
}

} // namespace

Stream<NetworkReachability> NetworkInformationConnectivity::watchReachability()
{
    return Stream<NetworkReachability>([](StreamSink<NetworkReachability> sink) -> std::function<void()> {
        QNetworkInformation* information = reachabilityBackend();
        if (!information)
            return {};
        sink.add(reachabilityOf(information->reachability()));
        const QMetaObject::Connection connection =
            QObject::connect(information, &QNetworkInformation::reachabilityChanged, information,
                             [sink](QNetworkInformation::Reachability next) { sink.add(reachabilityOf(next)); });
        return [connection] { QObject::disconnect(connection); };
    });
}

} // namespace brivane
