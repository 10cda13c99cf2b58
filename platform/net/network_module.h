#pragma once

// What the network module ("libBrivaneNetwork.so") gives the platform. Only platform/net and the
// module include this; everything else uses the classes beside it.

#include <QString>

class QObject;

namespace brivane {

class HttpReply;
struct HttpRequest;

// The module's entry for each service is an `extern "C"` factory named below, so each service's
// code stays in a file of its own on both sides.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // A reply for `request`, a child of `owner`.
    virtual HttpReply* send(const HttpRequest& request, QObject* owner) = 0;
};
using HttpTransportFactory = HttpTransport* (*)();
inline constexpr char kHttpTransportEntry[] = "brivane_network_http_transport";

class NetworkInformation;
// The process's reachability and transport medium from the system's backend, loaded by the call;
// null where the system has none. Called once, by loadNetworkInformation, which keeps the object
// for the process; the thread of the application object only.
using NetworkInformationFactory = NetworkInformation* (*)();
inline constexpr char kNetworkInformationEntry[] = "brivane_network_information";

class LoopbackServer;
// A new TCP server for 127.0.0.1, not yet listening, owned by the caller.
using LoopbackServerFactory = LoopbackServer* (*)();
inline constexpr char kLoopbackServerEntry[] = "brivane_network_loopback_server";

// The entry `symbol` of the network module, loading it first (any thread, once per process);
// null with `error` set when the module or the entry is missing.
void* resolveNetworkEntry(const char* symbol, QString* error = nullptr);

} // namespace brivane
