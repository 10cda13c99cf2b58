/*
 * Turns reachability reports into a stream of online flags. Listening to watchOnline listens to
 * the watcher's own stream; NetworkInformationConnectivity loads the backend after a delay, then
 * forwards its state and later changes. Each report becomes true, false or nothing, and cancelling
 * passes back down the same chain.
 */
#include "platform/plugins/connectivity.h"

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
    // A null watcher yields a stream that never emits and whose cancel does nothing, so callers
    // can listen without checking.
    if (!watcher)
        return Stream<bool>([](StreamSink<bool>) { return std::function<void()>{}; });
    return Stream<bool>([watcher](StreamSink<bool> sink) -> std::function<void()> {
        // Each listen keeps its own last value, empty at first so the first known state passes.
        // Unknown leaves it untouched: online, unknown, site emits true once.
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

void whenNetworkInformationLoaded(QObject* guard, std::chrono::milliseconds after,
                                  std::function<void(NetworkInformation*)> ready)
{
    QTimer::singleShot(after, guard, [ready = std::move(ready)] {
        if (NetworkInformation* information = loadNetworkInformation())
            ready(information);
    });
}

Stream<NetworkReachability> NetworkInformationConnectivity::watchReachability()
{
    return Stream<NetworkReachability>([after = loadAfter_](StreamSink<NetworkReachability> sink) {
        // The guard owns the pending load and the connection: cancelling at any point ends both.
        auto* guard = new QObject;
        // Until the delay has passed and the backend has loaded, listeners hear nothing; the
        // signal alone would not tell them the state at that moment, hence the explicit first add.
        whenNetworkInformationLoaded(guard, after, [guard, sink](NetworkInformation* information) {
            sink.add(information->reachability());
            QObject::connect(information, &NetworkInformation::reachabilityChanged, guard,
                             [sink](NetworkReachability next) { sink.add(next); });
        });
        return std::function<void()>([guard] { delete guard; });
    });
}

} // namespace brivane
