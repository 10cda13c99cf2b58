#include "platform/preferences/preferences_backend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace brivane;

namespace {

TEST(JsonFilePreferences, StoresTextAndKeepsItAcrossInstances)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/preferences.json"));
    {
        JsonFilePreferences prefs(path);
        EXPECT_EQ(prefs.read(QStringLiteral("app.locale")), std::nullopt);
        prefs.write(QStringLiteral("app.locale"), QStringLiteral("it"));
        prefs.write(QStringLiteral("profile.name"), QString());
        prefs.remove(QStringLiteral("never.written"));
    }
    JsonFilePreferences again(path);
    EXPECT_EQ(again.read(QStringLiteral("app.locale")), QStringLiteral("it"));
    // An empty text is a value, not an absent key.
    EXPECT_EQ(again.read(QStringLiteral("profile.name")), QString());
    again.remove(QStringLiteral("app.locale"));
    EXPECT_EQ(again.read(QStringLiteral("app.locale")), std::nullopt);
}

TEST(JsonFilePreferences, ReadAllSkipsValuesThatAreNotText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"a.b": "x", "n.um": 3, "f.lag": true, "c.d": "y"})");
    file.close();
    JsonFilePreferences prefs(path);
    const QMap<QString, QString> expected{{QStringLiteral("a.b"), QStringLiteral("x")},
                                          {QStringLiteral("c.d"), QStringLiteral("y")}};
    EXPECT_EQ(prefs.readAll(), expected);
    EXPECT_EQ(prefs.read(QStringLiteral("n.um")), std::nullopt);
}

TEST(JsonFilePreferences, SeesWritesOfAnotherInstanceWithoutRestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    JsonFilePreferences ui(path);
    JsonFilePreferences background(path);
    EXPECT_EQ(ui.read(QStringLiteral("backup.last")), std::nullopt);
    background.write(QStringLiteral("backup.last"), QStringLiteral("2026-12-21T10:00:00.000"));
    EXPECT_EQ(ui.read(QStringLiteral("backup.last")), QStringLiteral("2026-12-21T10:00:00.000"));
}

TEST(JsonFilePreferences, DamagedFileIsReportedNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"app.locale\": \"it\", ");
    file.close();
    JsonFilePreferences prefs(path);
    EXPECT_THROW(prefs.read(QStringLiteral("app.locale")), PreferencesError);
    EXPECT_THROW(prefs.write(QStringLiteral("app.locale"), QStringLiteral("en")), PreferencesError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"app.locale\": \"it\", "));
}

} // namespace

namespace {

// Run as a child process by the test below: rewrites one large value forever, until killed.
TEST(PreferencesWriterChild, WritesUntilKilled)
{
    const QByteArray path = qgetenv("BRIVANE_PREFERENCES_WRITER");
    if (path.isEmpty())
        GTEST_SKIP() << "only runs as the child of KilledWriteLeavesOldOrNewFile";
    JsonFilePreferences prefs(QString::fromLocal8Bit(path));
    for (int i = 0;; ++i)
        prefs.write(QStringLiteral("big.value"), QString(300000, i % 2 ? u'B' : u'A'));
}

TEST(JsonFilePreferences, KilledWriteLeavesOldOrNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    JsonFilePreferences prefs(path);
    prefs.write(QStringLiteral("app.locale"), QStringLiteral("pl"));

    for (int round = 0; round < 8; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRIVANE_PREFERENCES_WRITER"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PreferencesWriterChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        // The kill falls while the child is writing, however long it took to start: once the
        // file has changed 1 to 3 times since this round began, so that it hits writes at
        // different moments.
        const auto firstLetter = [&] {
            const std::optional<QString> big = prefs.read(QStringLiteral("big.value"));
            return big && !big->isEmpty() ? big->front() : QChar();
        };
        QChar seen = firstLetter();
        int changes = 0;
        const QDeadlineTimer watchdog(std::chrono::minutes(2));
        while (changes < 1 + round % 3) {
            ASSERT_FALSE(child.waitForFinished(1)) << "the writer ended by itself";
            ASSERT_FALSE(watchdog.hasExpired()) << "the writer wrote nothing";
            if (const QChar now = firstLetter(); now != seen) {
                seen = now;
                ++changes;
            }
        }
        child.kill(); // SIGKILL: no chance to finish the write in progress
        child.waitForFinished();

        // Whatever moment the kill hit, the file is a whole store: the untouched key is there
        // and the big value is one complete version.
        EXPECT_EQ(prefs.read(QStringLiteral("app.locale")), QStringLiteral("pl"));
        const std::optional<QString> big = prefs.read(QStringLiteral("big.value"));
        ASSERT_TRUE(big);
        EXPECT_EQ(big->size(), 300000);
        EXPECT_TRUE(*big == QString(300000, u'A') || *big == QString(300000, u'B'));
    }
}

} // namespace
