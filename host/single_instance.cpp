#include "host/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
{
}

SingleInstance::~SingleInstance()
{
    // The file stays: removing it could let a start that opened it just before take a lock on a
    // file nobody else sees any more.
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

namespace {

// Opens the lock file and takes its lock without waiting: the descriptor, or -1 when another
// open file holds it (or it cannot be opened). Nothing is synced to disk: the lock lives in the
// kernel, and the file's text only tells a person which process holds it. The text is written
// over the old one and the file cut to its length after: emptying it first would free its block
// and take a new one at every start, and on a file system that discards freed blocks the
// emptying waits for the disk.
int takeLockFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    // The lines a Qt lock file has, so a reader of those still sees whose it is.
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
        QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size() || ::ftruncate(fd, text.size()) != 0)
        qWarning("Brivane cannot write its lock file's text");
    return fd;
}

} // namespace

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
    if (lockFd_ >= 0)
        return true;
    QDir().mkpath(folder_);
    lockFd_ = takeLockFile(folder_ + QLatin1Char('/') + QString::fromLatin1(kInstanceLockFileName));
    if (lockFd_ < 0)
        return false;
    server_ = std::make_unique<QLocalServer>();
    // A socket file left by a process that died with the lock is ours to replace now.
    QLocalServer::removeServer(serverName());
    // Bound straight at its path under an owner-only umask, so the socket is the user's alone from
    // its creation. Qt's own way to that (a private temporary folder, renamed into place and then
    // removed) frees a directory's block at every start, and on a file system that discards freed
    // blocks the removal waits for the disk. The umask is the process's; the app's is this already.
    const mode_t previousMask = ::umask(077);
    const bool listening = server_->listen(serverName());
    ::umask(previousMask);
    if (!listening)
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
