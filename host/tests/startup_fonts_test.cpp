// The program itself, started twice on one profile: the first start keeps the questions its
// drawing thread asked fontconfig about the interface faces, and the next start, which has them
// answered ahead, still reaches its first screen. The list is only written through the
// executable's stand-ins for fontconfig, so this also shows that they are in place.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

TEST(StartupFonts, TheNextStartFindsTheFirstScreensFontQuestions)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString list = home.filePath(QStringLiteral(".cache/Brivane/startup-fonts"));

    QString output;
    ASSERT_TRUE(startToFirstFrame(home, &output)) << output.toStdString();
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no list after the first start";
    const QList<QByteArray> questions = file.readAll().trimmed().split('\n');
    file.close();
    ASSERT_FALSE(questions.isEmpty());
    // The interface faces, which Qt holds in memory, each with its size.
    EXPECT_TRUE(questions.front().contains("qmemoryfonts")) << questions.front().constData();
    EXPECT_TRUE(questions.front().contains("pixelsize=")) << questions.front().constData();

    ASSERT_TRUE(startToFirstFrame(home, &output)) << output.toStdString();
}

} // namespace
