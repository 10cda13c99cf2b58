// The network module's reachability and transport medium: QNetworkInformation's backend behind
// the platform's NetworkInformation.

#include "platform/net/network_information.h"
#include "platform/net/network_module.h"

#include <QNetworkInformation>
#include <QPointer>

namespace brivane {

namespace {

// Translates Qt's reachability and transport medium into the platform's enums. loadInformation()
// has Qt load a backend and wraps its one instance, or returns null when there is none. The
// getters and the change signals share reachabilityOf() and mediumOf(), so both name a state
// alike.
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
    // Reached for Unknown and for a value outside the listed ones. The switch has no default, so a
    // compiler can warn when Qt's enum gains a value.
    return NetworkReachability::unknown;
}

NetworkTransportMedium mediumOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return NetworkTransportMedium::ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return NetworkTransportMedium::cellular;
    case QNetworkInformation::TransportMedium::WiFi:
        return NetworkTransportMedium::wifi;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return NetworkTransportMedium::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return NetworkTransportMedium::unknown;
}

class QtNetworkInformation final : public NetworkInformation {
public:
    explicit QtNetworkInformation(QNetworkInformation* information)
        : information_(information)
    {
        // The signals carry the new value translated from their own argument, without asking the
        // backend again.
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability next) { emit reachabilityChanged(reachabilityOf(next)); });
        connect(information, &QNetworkInformation::transportMediumChanged, this,
                [this](QNetworkInformation::TransportMedium next) { emit transportMediumChanged(mediumOf(next)); });
    }

    // Qt may delete its backend's object as the application goes; this one is kept for the
    // process and then tells nothing.
    NetworkReachability reachability() const override
    {
        return information_ ? reachabilityOf(information_->reachability()) : NetworkReachability::unknown;
    }
    NetworkTransportMedium transportMedium() const override
    {
        return information_ ? mediumOf(information_->transportMedium()) : NetworkTransportMedium::unknown;
    }
    bool supportsTransportMedium() const override
    {
        // Tells a medium that is unknown at the moment from one the backend cannot report at all,
        // as after the fallback to reachability only.
        return information_ && information_->supports(QNetworkInformation::Feature::TransportMedium);
    }

private:
    QPointer<QNetworkInformation> information_;
};

NetworkInformation* loadInformation()
{
    // A backend with the transport medium where one can tell it, else one with reachability only.
    using Feature = QNetworkInformation::Feature;
    // An instance that already exists is kept, whatever its features. Otherwise the first load
    // asks for both features, and only when that fails does the second ask for reachability alone.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(Feature::Reachability | Feature::TransportMedium))
        QNetworkInformation::loadBackendByFeatures(Feature::Reachability);
    // The result of the second load needs no check: instance() is null when nothing was loaded,
    // and that covers every path above.
    QNetworkInformation* information = QNetworkInformation::instance();
    return information ? new QtNetworkInformation(information) : nullptr;
}

} // namespace

} // namespace brivane

// Each call would wrap the same Qt instance again; it is the caller that keeps the process to one
// object. The name has to stay equal to kNetworkInformationEntry.
extern "C" Q_DECL_EXPORT brivane::NetworkInformation* brivane_network_information()
{
    return brivane::loadInformation();
}
