// One app per profile: the lock, the request to come forward, and a lock left by a dead process.

#include "host/single_instance.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace brivane;

namespace {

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

} // namespace
