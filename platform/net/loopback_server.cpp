#include "platform/net/loopback_server.h"

#include "platform/net/network_module.h"

#include <utility>

namespace brivane {

namespace {

// The server of a process without the network module: callers keep one path, a failed listen.
class UnavailableLoopbackServer final : public LoopbackServer {
public:
    explicit UnavailableLoopbackServer(QString reason)
        : reason_(std::move(reason))
    {
    }

    bool listen() override { return false; }
    quint16 port() const override { return 0; }
    QString errorString() const override { return reason_; }
    void close() override { }
    LoopbackConnection* nextPendingConnection() override { return nullptr; }

private:
    QString reason_;
};

} // namespace

std::unique_ptr<LoopbackServer> makeLoopbackServer()
{
    QString reason;
    if (auto factory = reinterpret_cast<LoopbackServerFactory>(resolveNetworkEntry(kLoopbackServerEntry, &reason)))
        return std::unique_ptr<LoopbackServer>(factory());
    return std::make_unique<UnavailableLoopbackServer>(reason);
}

} // namespace brivane
