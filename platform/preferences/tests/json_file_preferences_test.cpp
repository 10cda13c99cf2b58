/*
 * Exercises JsonFilePreferences on real files in temporary folders, each test with its own. Many
 * tests put a file in a chosen state, call the store and then look at the disk or at a second
 * instance on the same path, which works because every call reads the file again. The last two
 * tests belong together: one starts this same binary as a child process that runs only the other,
 * kills it while it writes and checks what is left.
 */
#include "platform/preferences/preferences_backend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

using namespace brivane;

namespace {

TEST(JsonFilePreferences, StoresTextAndKeepsItAcrossInstances)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet: the first read takes the missing file for an empty
    // store, and the first write creates the folder.
    const QString path = dir.filePath(QStringLiteral("sub/preferences.json"));
    {
        JsonFilePreferences prefs(path);
        EXPECT_EQ(prefs.read(QStringLiteral("app.locale")), std::nullopt);
        prefs.write(QStringLiteral("app.locale"), QStringLiteral("it"));
        // A null QString is stored as an empty text. It reads back equal to QString() because Qt's
        // == makes no difference between null and empty.
        prefs.write(QStringLiteral("profile.name"), QString());
        // Removing an absent key erases nothing, so the update ends without rewriting the file and
        // without an error.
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
    // The number and the flag are valid JSON inside an object, so the store is not damaged; those
    // two keys are just passed over.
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
    // This read comes before the other instance's write on purpose: if `ui` kept what it had read,
    // the last check would still see nothing.
    EXPECT_EQ(ui.read(QStringLiteral("backup.last")), std::nullopt);
    background.write(QStringLiteral("backup.last"), QStringLiteral("2026-12-21T10:00:00.000"));
    EXPECT_EQ(ui.read(QStringLiteral("backup.last")), QStringLiteral("2026-12-21T10:00:00.000"));
}

// Whatever the damage, the store starts over without losing the old bytes: they are kept under
// a new name, reported once, and the next write makes a fresh file.
TEST(JsonFilePreferences, DamagedStoreIsKeptAsideAndStartsOver)
{
    // The cases fail at different checks of the loader. Garbage, the truncated text and the
    // invalid UTF-8 do not parse; the array parses but is no object; the folder is not a file. In
    // the oversized case the 1,048,576 letters alone reach the limit, so the text around them puts
    // the file over it, and it is refused by its size before parsing.
    const std::vector<std::pair<const char*, QByteArray>> damages{
        {"garbage", QByteArray("\x01\x02 not json at all")},
        {"array", QByteArray(R"(["app.locale", "it"])")},
        {"truncated", QByteArray("{\"app.locale\": \"it\", ")},
        {"invalid UTF-8", QByteArray("{\"app.locale\": \"\xC3\x28\xFF\"}")},
        {"folder", QByteArray()},
        // Valid, but far larger than settings grow: reading it would stall every caller.
        {"oversized",
         QByteArray("{\"app.locale\": \"it\", \"x\": \"") + QByteArray(JsonFilePreferences::kMaxFileBytes, 'a') +
             QByteArray("\"}")},
    };
    for (const auto& [name, bytes] : damages) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        // No bytes stands for the folder case. An empty file could not be a case here, since it
        // counts as an empty store and not as a damaged one.
        const bool folder = bytes.isEmpty();
        if (folder) {
            // The inner folder lets the check below see that the contents moved along with the
            // rename.
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        } else {
            // The file closes at the end of this block, so its bytes are on disk before the store
            // reads them.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        JsonFilePreferences prefs(path);
        // This read does the work: it finds the damage, renames the file and then reads again, now
        // finding nothing at the path.
        EXPECT_EQ(prefs.read(QStringLiteral("app.locale")), std::nullopt);
        const QStringList copies = prefs.takeSetAsideCopies();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(copies[0].startsWith(path + QStringLiteral(".damaged-"))) << copies[0].toStdString();
        if (folder) {
            EXPECT_TRUE(QFileInfo(copies[0] + QStringLiteral("/inside")).isDir());
        } else {
            QFile copy(copies[0]);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), bytes);
        }

        prefs.write(QStringLiteral("privacy.age_band"), QStringLiteral("adult"));
        // The new key stands alone: nothing is recovered from the damaged bytes, not even the
        // "app.locale" that some of them contain.
        EXPECT_EQ(JsonFilePreferences(path).readAll(),
                  (QMap<QString, QString>{{QStringLiteral("privacy.age_band"), QStringLiteral("adult")}}));
        EXPECT_TRUE(prefs.takeSetAsideCopies().isEmpty());
    }
}

// The time in a copy's name is exact only to the second, and these three rounds usually fall
// within one. The name then gets a number: ".damaged-20260302-090000" is followed by the same name
// with "-2" and then "-3".
TEST(JsonFilePreferences, EachDamagedStoreGetsItsOwnCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    JsonFilePreferences prefs(path);
    QStringList copies;
    for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second"), QByteArray("third")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Reading moves the damaged file away, so the next round's open creates a new file instead
        // of overwriting this one.
        EXPECT_TRUE(prefs.readAll().isEmpty());
        copies += prefs.takeSetAsideCopies();
    }
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(QSet<QString>(copies.begin(), copies.end()).size(), 3);
    QFile last(copies.back());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    // Copies are collected round by round, so the last name must hold the last bytes; this shows
    // that name and contents belong together.
    EXPECT_EQ(last.readAll(), QByteArray("third"));
}

// Settings are the student's own: other users of the machine may not read them, also when an
// older version left them open.
TEST(JsonFilePreferences, FileAndFolderArePrivate)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Brivane"));
    const QString path = folder + QStringLiteral("/preferences.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(R"({"app.locale": "it"})");
    old.close();
    const auto open =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Starts from 0644 for the file and 0755 for the folder; the write below must bring them to
    // 0600 and 0700.
    ASSERT_TRUE(QFile::setPermissions(path, open));
    ASSERT_TRUE(
        QFile::setPermissions(folder, open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));

    // It has to be a write: reading changes no permissions. The folder is tightened before the
    // lock is taken, the file through the new one that replaces it.
    JsonFilePreferences(path).write(QStringLiteral("app.theme_mode"), QStringLiteral("dark"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    // The write loads the old object and adds to it, so the earlier key survives the replacement
    // of the file.
    EXPECT_EQ(JsonFilePreferences(path).read(QStringLiteral("app.locale")), QStringLiteral("it"));
}

} // namespace

namespace {

// Run as a child process by the test below: rewrites one large value forever, until killed.
TEST(PreferencesWriterChild, WritesUntilKilled)
{
    // The variable both carries the path and marks the child. In an ordinary run of all tests it
    // is unset, and the skip keeps the endless loop below from starting.
    const QByteArray path = qgetenv("BRIVANE_PREFERENCES_WRITER");
    if (path.isEmpty())
        GTEST_SKIP() << "only runs as the child of KilledWriteLeavesOldOrNewFile";
    JsonFilePreferences prefs(QString::fromLocal8Bit(path));
    // Even rounds write A and odd rounds B, so each write changes the first letter, which is what
    // the parent watches.
    for (int i = 0;; ++i)
        prefs.write(QStringLiteral("big.value"), QString(300000, i % 2 ? u'B' : u'A'));
}

TEST(JsonFilePreferences, KilledWriteLeavesOldOrNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    JsonFilePreferences prefs(path);
    // The child never touches this key, but each of its writes rewrites the whole file, so the key
    // survives only if every replacement is complete.
    prefs.write(QStringLiteral("app.locale"), QStringLiteral("pl"));

    for (int round = 0; round < 8; ++round) {
        // Destroying a QProcess kills a child that is still running, so a failed ASSERT below does
        // not leave the endless writer behind.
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
        // In the first round there is no big value yet and this is a null QChar, so the first A
        // counts as a change. Later rounds start from the letter the killed child left; writing
        // that same letter again does not count.
        QChar seen = firstLetter();
        int changes = 0;
        const QDeadlineTimer watchdog(std::chrono::minutes(2));
        // Rounds 0 to 7 wait for 1, 2, 3, 1, 2, 3, 1 and 2 changes. These are changes seen: two
        // writes between two looks bring back the same letter and go uncounted.
        while (changes < 1 + round % 3) {
            // Also the pause between looks: it waits up to 1 ms and returns false while the child
            // is still running.
            ASSERT_FALSE(child.waitForFinished(1)) << "the writer ended by itself";
            ASSERT_FALSE(watchdog.hasExpired()) << "the writer wrote nothing";
            if (const QChar now = firstLetter(); now != seen) {
                seen = now;
                ++changes;
            }
        }
        child.kill(); // SIGKILL: no chance to finish the write in progress
        // The child must be gone before the checks, so that nothing writes while they read. It may
        // leave its lock file behind; reads take no lock, and QLockFile treats a lock whose
        // process has ended as stale, so the next round's child can write.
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
