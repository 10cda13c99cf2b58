// The program itself, started on a profile: it reaches its first frame, on a new profile and on
// one that an earlier version left a cache file in, which the start removes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

bool startToFirstFrame(const QTemporaryDir& home, QString* output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The app root is drawn on every profile, whatever screen the router shows first.
    environment.insert(QStringLiteral("BRIVANE_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Brivane"), QStringList());
    const bool ended = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
        output->contains(QStringLiteral("first-frame"));
}

TEST(Startup, ReachesItsFirstFrameAndDropsTheOldFontList)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QString output;
    ASSERT_TRUE(startToFirstFrame(home, &output)) << output.toStdString();

    const QString leftover = home.filePath(QStringLiteral(".cache/Brivane/startup-fonts"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(leftover).path()));
    QFile file(leftover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("qmemoryfonts pixelsize=16\n");
    file.close();
    ASSERT_TRUE(startToFirstFrame(home, &output)) << output.toStdString();
    EXPECT_FALSE(QFile::exists(leftover));
}

} // namespace
