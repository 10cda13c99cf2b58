#include "host/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace brivane {

namespace {

constexpr char kShowRequest[] = "show\n";
// A start that finds the lock waits this long for the running process to answer; it is not a
// test's wait but a bound on how long a double click may hang before it gives up.
constexpr int kAnswerTimeoutMs = 3000;

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent)
    , folder_(std::move(dataFolder))
    , lock_(folder_ + QLatin1Char('/') + QString::fromLatin1(kInstanceLockFileName))
{
    // Only a lock whose process has gone is stale: a running app holds it for days.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const
{
    const QString canonical = QFileInfo(folder_).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash((canonical.isEmpty() ? folder_ : canonical).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QStringLiteral("brivane-") + QString::fromLatin1(hash);
}

bool SingleInstance::becomePrimary()
{
    QDir().mkpath(folder_);
    if (!lock_.tryLock(0))
        return false;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a process that died with the lock is ours to replace now.
    QLocalServer::removeServer(serverName());
    if (!server_->listen(serverName()))
        qWarning("Brivane cannot listen for later starts: %s", qPrintable(server_->errorString()));
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n'))
                    emit showRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::askPrimaryToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    socket.waitForDisconnected(kAnswerTimeoutMs);
    return true;
}

void bringWindowForward(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace brivane
