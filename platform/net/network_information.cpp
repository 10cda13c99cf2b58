#include "platform/net/network_information.h"

#include "platform/net/network_module.h"

namespace brivane {

NetworkInformation* loadNetworkInformation()
{
    // Looked up once: a missing module or backend stays missing for the process.
    static NetworkInformation* const information = []() -> NetworkInformation* {
        auto factory = reinterpret_cast<NetworkInformationFactory>(resolveNetworkEntry(kNetworkInformationEntry));
        return factory ? factory() : nullptr;
    }();
    return information;
}

} // namespace brivane
