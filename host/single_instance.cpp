#include "host/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace brivane {

namespace {

constexpr char kShowRequest[] = "show\n";
// A start that finds the lock waits this long for the running process to answer; it is not a
// test's wait but a bound on how long a double click may hang before it gives up.
constexpr int kAnswerTimeoutMs = 3000;
// What a connection may send before it is closed. A request is one short line; a peer that sends
// more, or never a newline, holds no more of our memory than this.
constexpr size_t kRequestLimit = 1024;
// Connections queued before they are accepted, as many as Qt's local server queued.
constexpr int kListenBacklog = 50;
// A listener whose queue is full refuses at once instead of making the start wait; it tries again
// after this long, within the answer's bound.
constexpr int kConnectRetryMs = 10;

// The socket's file: the temporary folder and the name, as Qt's local server builds it for a
// relative name, so that a running build on that server and a later start of this one still meet.
QByteArray socketPath(const QString& name)
{
    return QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name);
}

// The address of the socket file at `path`; false when the path does not fit in one.
bool socketAddress(const QByteArray& path, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Closes the client's socket whichever step it ends at.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits until `fd` is ready for `events` or has failed (the next call on it tells which); false
// when the deadline passes first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(remaining));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Connects to the listener at `address`; false when nobody listens there or the deadline passes.
bool connectBefore(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EISCONN)
            return true;
        if (errno == EINPROGRESS) {
            if (!waitFor(fd, POLLOUT, deadline))
                return false;
            int error = 0;
            socklen_t length = sizeof error;
            return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (errno == EAGAIN) {
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                return false;
            ::poll(nullptr, 0, int(std::min<qint64>(remaining, kConnectRetryMs)));
            continue;
        }
        // No file (nobody listens) or a file nobody listens on any more: no answer will come.
        if (errno != EINTR)
            return false;
    }
}

// Sends all of `data`; a peer that went away is a failed send, never the signal that would end
// this process.
bool sendBefore(int fd, QByteArrayView data, const QDeadlineTimer& deadline)
{
    while (!data.isEmpty()) {
        const ssize_t sent = ::send(fd, data.data(), size_t(data.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            data = data.sliced(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Waits for the other end to close, dropping whatever it sends before.
void waitForCloseBefore(int fd, const QDeadlineTimer& deadline)
{
    char scratch[256];
    while (waitFor(fd, POLLIN, deadline)) {
        const ssize_t got = ::recv(fd, scratch, sizeof scratch, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return;
    }
}

void warnCannotListen(const char* step, int error)
{
    qWarning("Brivane cannot listen for later starts: %s: %s", step, std::strerror(error));
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent)
    , folder_(std::move(dataFolder))
{
}

SingleInstance::~SingleInstance()
{
    for (const auto& [fd, connection] : connections_) {
        delete connection.notifier;
        delete connection.timeout;
        ::close(fd);
    }
    connections_.clear();
    delete listener_;
    listener_ = nullptr;
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        // The socket file goes, as Qt's local server removed its own, and before the lock does:
        // once the lock is free the file may be the next running process's.
        ::unlink(boundPath_.constData());
    }
    // The lock file stays: removing it could let a start that opened it just before take a lock
    // on a file nobody else sees any more.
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
    listenForLaterStarts();
    return true;
}

void SingleInstance::listenForLaterStarts()
{
    const QByteArray path = socketPath(serverName());
    sockaddr_un address;
    if (!socketAddress(path, &address)) {
        warnCannotListen(path.constData(), ENAMETOOLONG);
        return;
    }
    // A socket file left by a process that died with the lock is ours to replace now.
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        warnCannotListen("socket", errno);
        return;
    }
    // Bound straight at its path under an owner-only umask, so the socket is the user's alone from
    // its creation. Qt's own way to that (a private temporary folder, renamed into place and then
    // removed) frees a directory's block at every start, and on a file system that discards freed
    // blocks the removal waits for the disk. The umask is the process's; the app's is this already.
    const mode_t previousMask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int bindError = errno;
    ::umask(previousMask);
    if (!bound) {
        ::close(fd);
        warnCannotListen("bind", bindError);
        return;
    }
    if (::listen(fd, kListenBacklog) != 0) {
        const int listenError = errno;
        ::close(fd);
        ::unlink(path.constData());
        warnCannotListen("listen", listenError);
        return;
    }
    listenFd_ = fd;
    boundPath_ = path;
    listener_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    listener_->setObjectName(QStringLiteral("instanceListener"));
    connect(listener_, &QSocketNotifier::activated, this, [this] { acceptConnections(); });
    acceptRetry_ = new QTimer(this);
    acceptRetry_->setObjectName(QStringLiteral("instanceAcceptRetry"));
    acceptRetry_->setSingleShot(true);
    acceptRetry_->setInterval(kAcceptRetryMs);
    connect(acceptRetry_, &QTimer::timeout, this, [this] {
        listener_->setEnabled(true);
        acceptConnections();
    });
}

void SingleInstance::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors (or another lasting failure): the waiting connection stays
            // queued and the socket stays readable, so watching it again at once would only
            // fail again. It is looked at again later.
            qWarning("Brivane cannot accept a later start: %s", std::strerror(errno));
            listener_->setEnabled(false);
            acceptRetry_->start();
            return;
        }
        if (connections_.size() >= size_t(kMaxConnections)) {
            const auto oldest =
                std::min_element(connections_.begin(), connections_.end(),
                                 [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
            closeConnection(oldest->first);
        }
        Connection connection;
        connection.order = ++accepted_;
        connection.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connection.timeout = new QTimer(this);
        connection.timeout->setObjectName(QStringLiteral("instanceConnectionTimeout"));
        connection.timeout->setSingleShot(true);
        connect(connection.notifier, &QSocketNotifier::activated, this, [this, fd] { readRequest(fd); });
        connect(connection.timeout, &QTimer::timeout, this, [this, fd] { closeConnection(fd); });
        connection.timeout->start(kConnectionTimeoutMs);
        connections_.emplace(fd, connection);
    }
}

void SingleInstance::readRequest(int fd)
{
    char request[kRequestLimit];
    const ssize_t got = ::recv(fd, request, sizeof request, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    // A connection gets one read, and what it holds decides: a request, or nothing at all (also
    // from a peer that closed without a word); either way the connection is closed after.
    if (got > 0 && std::memchr(request, '\n', size_t(got))) {
        // The window's handler may spin an event loop of its own or end this object: the
        // connection is not read again meanwhile, and nothing of this object is touched after.
        connections_.at(fd).notifier->setEnabled(false);
        const QPointer<SingleInstance> alive(this);
        emit showRequested();
        if (!alive)
            return;
    }
    closeConnection(fd);
}

void SingleInstance::closeConnection(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    const Connection connection = found->second;
    connections_.erase(found);
    // Deleted later: this runs inside the notifier's or the timer's own signal.
    connection.notifier->setEnabled(false);
    connection.notifier->deleteLater();
    connection.timeout->stop();
    connection.timeout->deleteLater();
    ::close(fd);
}

bool SingleInstance::askPrimaryToShow() const
{
    sockaddr_un address;
    if (!socketAddress(socketPath(serverName()), &address))
        return false;
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0)
        return false;
    // Each step has the whole bound: connecting, sending the request and the running one's close,
    // which tells that it has read it.
    if (!connectBefore(socket.fd, address, QDeadlineTimer(kAnswerTimeoutMs)))
        return false;
    if (!sendBefore(socket.fd, QByteArrayView(kShowRequest, sizeof kShowRequest - 1), QDeadlineTimer(kAnswerTimeoutMs)))
        return false;
    waitForCloseBefore(socket.fd, QDeadlineTimer(kAnswerTimeoutMs));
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
