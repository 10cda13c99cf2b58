// The network module's loopback server: a QTcpServer on 127.0.0.1 behind the platform's
// LoopbackServer, each accepted QTcpSocket behind a LoopbackConnection.

#include "platform/net/loopback_server.h"
#include "platform/net/network_module.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace brivane {

namespace {

// Puts a QTcpServer and the sockets it accepts behind the platform's loopback types, forwarding
// their signals and passing calls straight through. Each waiting socket becomes a connection that
// is a child of the server and the parent of its socket, so deleting the server deletes them all.
class QtLoopbackConnection final : public LoopbackConnection {
public:
    // Takes `socket` over: it goes with this connection.
    QtLoopbackConnection(QTcpSocket* socket, QObject* parent)
        : LoopbackConnection(parent)
        , socket_(socket)
    {
        // Qt made the socket a child of the QTcpServer. Left there, it would die with the member
        // server_, before the connections, which go later as children of the outer server.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &LoopbackConnection::readyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &LoopbackConnection::bytesWritten);
        connect(socket, &QTcpSocket::disconnected, this, &LoopbackConnection::disconnected);
    }

    QByteArray readAll() override { return socket_->readAll(); }
    qint64 write(const QByteArray& data) override { return socket_->write(data); }
    qint64 bytesToWrite() const override { return socket_->bytesToWrite(); }
    void disconnectFromHost() override { socket_->disconnectFromHost(); }
    void abort() override { socket_->abort(); }

private:
    QTcpSocket* socket_;
};

class QtLoopbackServer final : public LoopbackServer {
public:
    QtLoopbackServer() { connect(&server_, &QTcpServer::newConnection, this, &LoopbackServer::newConnection); }

    // Port 0 lets the system choose. LocalHost is the IPv4 address only, so a client that tries
    // ::1 does not reach it.
    bool listen() override { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const override { return server_.serverPort(); }
    QString errorString() const override { return server_.errorString(); }
    void close() override { server_.close(); }
    LoopbackConnection* nextPendingConnection() override
    {
        QTcpSocket* socket = server_.nextPendingConnection();
        return socket ? new QtLoopbackConnection(socket, this) : nullptr;
    }

private:
    QTcpServer server_;
};

} // namespace

} // namespace brivane

// The name has to stay equal to kLoopbackServerEntry, by which it is looked up.
extern "C" Q_DECL_EXPORT brivane::LoopbackServer* brivane_network_loopback_server()
{
    return new brivane::QtLoopbackServer;
}
