#pragma once

// A TCP server on 127.0.0.1 for answers that come back through the browser (an OAuth redirect),
// served by the network module ("libBrivaneNetwork.so", Qt Network under it), which the first
// server loads.
//
//   std::unique_ptr<LoopbackServer> server = makeLoopbackServer();
//   if (!server->listen())
//       return fail(server->errorString());
//   QObject::connect(server.get(), &LoopbackServer::newConnection, ...);

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace brivane {

// One accepted connection. Signals as the socket under it reports them.
class LoopbackConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QByteArray readAll() = 0;
    // Queues `data`; the bytes go out as the event loop runs. The count queued, -1 on failure.
    virtual qint64 write(const QByteArray& data) = 0;
    virtual qint64 bytesToWrite() const = 0;
    // Closes once everything queued has been written.
    virtual void disconnectFromHost() = 0;
    // Closes at once, dropping what is queued.
    virtual void abort() = 0;

signals:
    void readyRead();
    void bytesWritten(qint64 bytes);
    void disconnected();
};

class LoopbackServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Listens on 127.0.0.1 at a port the system picks; false with errorString() set when it cannot.
    virtual bool listen() = 0;
    // The port listened on, 0 when not listening.
    virtual quint16 port() const = 0;
    virtual QString errorString() const = 0;
    // Stops listening; connections already accepted stay open.
    virtual void close() = 0;
    // The next accepted connection, null when none is waiting. A child of this server, so none
    // outlives it.
    virtual LoopbackConnection* nextPendingConnection() = 0;

signals:
    void newConnection();
};

// Never null. Without the network module the server never listens: listen() fails with the
// loader's reason as its errorString().
std::unique_ptr<LoopbackServer> makeLoopbackServer();

} // namespace brivane
