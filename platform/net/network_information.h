#pragma once

// What the system tells about the device's network: how far it reaches and over which kind of
// link. Served by the network module ("libBrivaneNetwork.so", Qt Network's QNetworkInformation
// under it), so asking for it is what brings Qt Network and the system's backend into the process.
//
//   if (NetworkInformation* information = loadNetworkInformation())
//       QObject::connect(information, &NetworkInformation::reachabilityChanged, guard, ...);

#include <QObject>

namespace brivane {

enum class NetworkReachability { unknown, disconnected, local, site, online };

enum class NetworkTransportMedium { unknown, ethernet, cellular, wifi, bluetooth };

// The system's reports, on the thread that loaded it.
class NetworkInformation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual NetworkReachability reachability() const = 0;
    // Always unknown where the backend cannot tell the medium.
    virtual NetworkTransportMedium transportMedium() const = 0;
    virtual bool supportsTransportMedium() const = 0;

signals:
    void reachabilityChanged(NetworkReachability reachability);
    void transportMediumChanged(NetworkTransportMedium medium);
};

// The process's one NetworkInformation, loaded by the first call (several milliseconds: the
// network module, then the system's backend, NetworkManager on Linux) and kept for the process;
// null where the system has no backend or the network module is missing. The thread of the
// application object only.
NetworkInformation* loadNetworkInformation();

} // namespace brivane
