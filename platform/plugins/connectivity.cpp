#include "platform/plugins/connectivity.h"

#include <QNetworkInformation>
#include <QTimer>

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

} // namespace

void whenNetworkInformationLoaded(QObject* guard, std::chrono::milliseconds after,
                                  std::function<void(QNetworkInformation*)> ready)
{
    QTimer::singleShot(after, guard, [ready = std::move(ready)] {
        static QNetworkInformation* const information = [] {
            using Feature = QNetworkInformation::Feature;
            if (!QNetworkInformation::instance() &&
                !QNetworkInformation::loadBackendByFeatures(Feature::Reachability | Feature::TransportMedium))
                QNetworkInformation::loadBackendByFeatures(Feature::Reachability);
            return QNetworkInformation::instance();
        }();
        if (information)
            ready(information);
    });
}

Stream<NetworkReachability> NetworkInformationConnectivity::watchReachability()
{
    return Stream<NetworkReachability>([after = loadAfter_](StreamSink<NetworkReachability> sink) {
        // The guard owns the pending load and the connection: cancelling at any point ends both.
        auto* guard = new QObject;
        whenNetworkInformationLoaded(guard, after, [guard, sink](QNetworkInformation* information) {
            sink.add(reachabilityOf(information->reachability()));
            QObject::connect(information, &QNetworkInformation::reachabilityChanged, guard,
                             [sink](QNetworkInformation::Reachability next) { sink.add(reachabilityOf(next)); });
        });
        return std::function<void()>([guard] { delete guard; });
    });
}

} // namespace brivane
