// One app per profile: the lock, the request to come forward over real sockets in the temporary
// folder (also with Qt's local server and socket, as an earlier version runs them), and a lock left
// by a dead process.

#include "host/single_instance.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace brivane;

namespace {

QString socketPathOf(const SingleInstance& instance)
{
    return QDir::tempPath() + QLatin1Char('/') + instance.serverName();
}

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// A blocking client socket connected to `path`, or -1.
int connectTo(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Whether the other end closes `fd` within a bound far beyond any wait of the code under test.
bool peerCloses(int fd)
{
    char scratch[256];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 10000) <= 0)
            return false;
        const ssize_t got = ::recv(fd, scratch, sizeof scratch, 0);
        if (got <= 0)
            return true;
    }
}

// What a killed process leaves behind: the socket file, with nothing listening on it any more.
void leaveDeadSocketAt(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(fd, 1), 0);
    ::close(fd);
}

// Asks the primary of `profile` from a helper thread, since the answer needs this thread's event
// loop, until `done` holds; what askPrimaryToShow() returned.
bool askFromAnotherThread(const QString& profile, const std::function<bool()>& done)
{
    bool asked = false;
    std::thread sender([&] { asked = SingleInstance(profile).askPrimaryToShow(); });
    const bool held = brivane::testing::spinUntil(done);
    sender.join();
    return held && asked;
}

TEST(SingleInstance, ALaterStartOnTheProfileAsksTheRunningOneToShow)
{
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Brivane"));
    const QString other = home.filePath(QStringLiteral("Other"));
    auto running = std::make_unique<SingleInstance>(profile);
    ASSERT_TRUE(running->becomePrimary());
    EXPECT_TRUE(QFile::exists(profile + QStringLiteral("/brivane.lock")));
    int shown = 0;
    QObject::connect(running.get(), &SingleInstance::showRequested, [&] { ++shown; });

    SingleInstance second(profile);
    EXPECT_FALSE(second.becomePrimary());
    EXPECT_EQ(second.serverName(), running->serverName());
    // The answer needs this thread's event loop, so the request is sent from a helper thread.
    bool asked = false;
    std::thread sender([&] { asked = SingleInstance(profile).askPrimaryToShow(); });
    EXPECT_TRUE(brivane::testing::spinUntil([&] { return shown == 1; }));
    sender.join();
    EXPECT_TRUE(asked);

    // Another profile is another app.
    SingleInstance elsewhere(other);
    EXPECT_TRUE(elsewhere.becomePrimary());
    EXPECT_NE(elsewhere.serverName(), running->serverName());

    // Once the running one ends, the next start is the running one.
    running.reset();
    SingleInstance next(profile);
    EXPECT_TRUE(next.becomePrimary());
}

TEST(SingleInstance, OnlyItsUserCanReachTheSocket)
{
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Brivane"));
    // A process whose own files may be read by others still makes an owner-only socket.
    const mode_t previousMask = ::umask(022);
    SingleInstance instance(profile);
    const bool primary = instance.becomePrimary();
    ::umask(previousMask);
    ASSERT_TRUE(primary);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + instance.serverName()).constData(), &info),
              0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
    EXPECT_EQ(info.st_uid, ::getuid());
}

TEST(SingleInstance, ALockLeftByADeadProcessIsTakenOver)
{
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Brivane"));
    ASSERT_TRUE(QDir().mkpath(profile));
    const QString path = profile + QStringLiteral("/brivane.lock");
    QByteArray contents;
    {
        QLockFile held(path);
        ASSERT_TRUE(held.tryLock(0));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
        held.unlock();
    }
    // The same lock, as a process that was killed would leave it: its id no longer runs.
    const qsizetype end = contents.indexOf('\n');
    contents = QByteArray("2147483646") + contents.mid(end);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    SingleInstance instance(profile);
    EXPECT_TRUE(instance.becomePrimary());
    // The longer text of the dead one leaves nothing behind the new one's.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n')) << text.constData();
    EXPECT_EQ(text.count('\n'), 3) << text.constData();
    EXPECT_TRUE(text.endsWith('\n')) << text.constData();
}

TEST(SingleInstance, TheFileLeftByAnEndedRunIsNoLock)
{
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Brivane"));
    {
        SingleInstance ended(profile);
        ASSERT_TRUE(ended.becomePrimary());
    }
    // Its text still names a process that runs (this one), but nothing holds the lock.
    QFile file(profile + QStringLiteral("/brivane.lock"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    SingleInstance next(profile);
    EXPECT_TRUE(next.becomePrimary());
    SingleInstance third(profile);
    EXPECT_FALSE(third.becomePrimary());
}

TEST(SingleInstance, TheSocketFileGoesWithTheRunningOneAndADeadOnesIsReplaced)
{
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Brivane"));
    const QString path = socketPathOf(SingleInstance(profile));
    auto running = std::make_unique<SingleInstance>(profile);
    ASSERT_TRUE(running->becomePrimary());
    EXPECT_TRUE(QFileInfo::exists(path));
    // A later start that has not sent its request yet is not left waiting when the running one ends.
    const int idle = connectTo(path);
    ASSERT_GE(idle, 0);
    brivane::testing::drainEvents();
    running.reset();
    EXPECT_TRUE(peerCloses(idle));
    ::close(idle);
    EXPECT_FALSE(QFileInfo::exists(path));

    leaveDeadSocketAt(path);
    SingleInstance next(profile);
    ASSERT_TRUE(next.becomePrimary());
    int shown = 0;
    QObject::connect(&next, &SingleInstance::showRequested, [&] { ++shown; });
    EXPECT_TRUE(askFromAnotherThread(profile, [&] { return shown == 1; }));
}

TEST(SingleInstance, AStartFindingNoRunningOneGivesUpAtOnce)
{
    const struct {
        const char* name;
        bool deadSocketLeft;
    } cases[] = {{"no socket file", false}, {"a killed process's socket file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        SingleInstance later(home.filePath(QStringLiteral("Brivane")));
        const QString path = socketPathOf(later);
        if (c.deadSocketLeft)
            leaveDeadSocketAt(path);
        // Nobody listens, so the first connect is refused (no file, or a file nobody is bound to)
        // and the start ends without the retries a running but busy process is given.
        EXPECT_FALSE(later.askPrimaryToShow());
        QFile::remove(path);
    }
}

// The running instance of a fresh profile, counting the shows it is asked for once start() has
// made it the primary.
struct CountingPrimary {
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Brivane"));
    SingleInstance running{profile};
    int shown = 0;

    bool start()
    {
        if (!running.becomePrimary())
            return false;
        QObject::connect(&running, &SingleInstance::showRequested, [this] { ++shown; });
        return true;
    }
};

TEST(SingleInstance, APeerWithoutARequestIsClosedWithoutAShow)
{
    CountingPrimary primary;
    ASSERT_TRUE(primary.start());
    const QString path = socketPathOf(primary.running);

    const struct {
        const char* name;
        QByteArray sent;
    } cases[] = {
        {"closes at once", QByteArray()},
        {"a request without its newline", QByteArray("show")},
        {"far more than a request", QByteArray(64 * 1024, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> done = false;
        bool closedByServer = false;
        std::thread peer([&] {
            const int fd = connectTo(path);
            if (fd >= 0 && !c.sent.isEmpty()) {
                ::send(fd, c.sent.constData(), size_t(c.sent.size()), MSG_NOSIGNAL);
                closedByServer = peerCloses(fd);
            }
            if (fd >= 0)
                ::close(fd);
            done = true;
        });
        EXPECT_TRUE(brivane::testing::spinUntil([&] { return done.load(); }, 15000));
        peer.join();
        if (!c.sent.isEmpty()) {
            EXPECT_TRUE(closedByServer);
        }
        brivane::testing::drainEvents();
        EXPECT_EQ(primary.shown, 0);
    }
    // The channel still answers a real request after them, and only that one shows the window.
    EXPECT_TRUE(askFromAnotherThread(primary.profile, [&] { return primary.shown == 1; }));
    brivane::testing::drainEvents();
    EXPECT_EQ(primary.shown, 1);
}

// Whether the server has closed `fd` already (without waiting).
bool closedNow(int fd)
{
    char scratch[256];
    for (;;) {
        const ssize_t got = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got == 0)
            return true;
        if (got < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

TEST(SingleInstance, IdleConnectionsAreBoundedAndTimedOut)
{
    CountingPrimary primary;
    ASSERT_TRUE(primary.start());
    const QString path = socketPathOf(primary.running);

    // Many more idle peers than are held: the oldest go first, the newest stay open.
    constexpr int kPeers = SingleInstance::kMaxConnections * 4;
    std::vector<int> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(connectTo(path));
        ASSERT_GE(peers.back(), 0);
        brivane::testing::drainEvents();
    }
    brivane::testing::drainEvents();
    int open = 0;
    for (int i = 0; i < kPeers; ++i) {
        const bool closed = closedNow(peers[i]);
        open += closed ? 0 : 1;
        if (i >= kPeers - SingleInstance::kMaxConnections) {
            EXPECT_FALSE(closed) << i;
        }
    }
    EXPECT_EQ(open, SingleInstance::kMaxConnections);

    // Their timers end the rest; a peer that never speaks holds nothing after.
    const QList<QTimer*> timers = primary.running.findChildren<QTimer*>(QStringLiteral("instanceConnectionTimeout"));
    int fired = 0;
    for (QTimer* timer : timers)
        fired += brivane::testing::fireTimer(*timer) ? 1 : 0;
    EXPECT_EQ(fired, SingleInstance::kMaxConnections);
    brivane::testing::drainEvents();
    for (int fd : peers) {
        EXPECT_TRUE(closedNow(fd));
        ::close(fd);
    }
    EXPECT_TRUE(askFromAnotherThread(primary.profile, [&] { return primary.shown == 1; }));
}

TEST(SingleInstance, OutOfDescriptorsTheSocketIsLeftAloneUntilTheRetry)
{
    CountingPrimary primary;
    ASSERT_TRUE(primary.start());
    auto* listener = primary.running.findChild<QSocketNotifier*>(QStringLiteral("instanceListener"));
    auto* retry = primary.running.findChild<QTimer*>(QStringLiteral("instanceAcceptRetry"));
    ASSERT_TRUE(listener && retry);

    // A request waits in the queue while every descriptor of this process is taken.
    const int peer = connectTo(socketPathOf(primary.running));
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "show\n", 5, MSG_NOSIGNAL), 5);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit lowered{std::min<rlim_t>(limit.rlim_cur, 4096), limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> taken;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
        taken.push_back(fd);
    ASSERT_EQ(errno, EMFILE);

    brivane::testing::drainEvents(20);
    EXPECT_FALSE(listener->isEnabled()) << "a failed accept must not be retried at every turn of the loop";
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(primary.shown, 0);

    for (int fd : taken)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_TRUE(brivane::testing::fireTimer(*retry));
    EXPECT_TRUE(brivane::testing::spinUntil([&] { return primary.shown == 1; }));
    EXPECT_TRUE(listener->isEnabled());
    EXPECT_TRUE(peerCloses(peer));
    ::close(peer);
}

TEST(SingleInstance, ItMeetsQtsLocalServerAndSocketOnTheSameName)
{
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Brivane"));
    const QString name = SingleInstance(profile).serverName();
    {
        // An earlier version running on the profile hears a later start of this one.
        QLocalServer earlier;
        ASSERT_TRUE(earlier.listen(name)) << qPrintable(earlier.errorString());
        QByteArray heard;
        QObject::connect(&earlier, &QLocalServer::newConnection, [&] {
            QLocalSocket* socket = earlier.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::readyRead, [&heard, socket] {
                heard += socket->readAll();
                if (heard.contains('\n'))
                    socket->disconnectFromServer();
            });
        });
        EXPECT_TRUE(askFromAnotherThread(profile, [&] { return heard.contains('\n'); }));
        EXPECT_EQ(heard, QByteArray("show\n"));
    }

    // A later start of an earlier version reaches this one, which answers it by closing.
    SingleInstance running(profile);
    ASSERT_TRUE(running.becomePrimary());
    int shown = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++shown; });
    std::atomic<bool> answered = false;
    std::unique_ptr<QThread> earlier(QThread::create([&] {
        QLocalSocket socket;
        socket.connectToServer(name);
        answered = socket.waitForConnected(3000) && socket.write("show\n") == 5 && socket.waitForBytesWritten(3000) &&
            (socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(3000));
    }));
    earlier->start();
    EXPECT_TRUE(brivane::testing::spinUntil([&] { return shown == 1; }));
    EXPECT_TRUE(brivane::testing::spinUntil([&] { return earlier->isFinished(); }));
    earlier->wait();
    EXPECT_TRUE(answered);
}

} // namespace
