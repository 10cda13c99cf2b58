/*
 * Checks how a backup is named, what goes into its zip and in what order. The plain tests pin the
 * file names, the entry names accepted from an archive and the preference keys held back. The
 * BackupArchive tests call writeBackupZip on a throwaway folder, read the result back with readZip
 * and compare entries by position, so the order manifest, preferences, database, media is itself
 * under test. The last test runs createBackupArchive end to end, from a live database to a row
 * read out of the zipped copy.
 */
#include "app/backup/backup_archive.h"
#include "app/backup/backup_paths.h"
#include "app/backup/tests/backup_test_support.h"
#include "app/core/tests/database_fixture.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace brivane {
namespace {

using backup_testing::readZip;
using backup_testing::writeBytes;
using backup_testing::ZipEntry;
using testing::await;

// Keeps the archive's order, so comparing the list checks order as well as presence.
QStringList namesOf(const std::vector<ZipEntry>& entries)
{
    QStringList names;
    for (const ZipEntry& e : entries)
        names.append(e.name);
    return names;
}

// Fixed in UTC, so the manifest's createdAt comes out as 09:05:00.000Z whatever time zone the
// machine is in.
const QDateTime kNow = QDateTime(QDate(2026, 3, 7), QTime(9, 5), Qt::UTC);

TEST(BackupNames, FileNamesAndEntryNames)
{
    // The 12 seconds are there to be dropped: 09:05:12 gives 0905 in the name.
    const QDateTime local(QDate(2026, 3, 7), QTime(9, 5, 12), Qt::LocalTime);
    EXPECT_EQ(backupFileName(local, false), QStringLiteral("Brivane-backup-2026-03-07-0905.zip"));
    EXPECT_EQ(backupFileName(local, true), QStringLiteral("Brivane-backup-2026-03-07-0905.brivane"));
    EXPECT_EQ(backupFileName(local, false, QStringLiteral("Brivane-auto-")),
              QStringLiteral("Brivane-auto-2026-03-07-0905.zip"));

    // The database, the preferences and paths below files/recordings or files/assets come back
    // unchanged; nullopt means the name is refused. A ".." is refused even where the result would
    // stay inside files/, as in files/assets/../x, and manifest.json is refused although the
    // writer puts an entry of that name in the archive.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"database.sqlite", QStringLiteral("database.sqlite")},
        {"preferences.json", QStringLiteral("preferences.json")},
        {"files/recordings/R1/s0.aac", QStringLiteral("files/recordings/R1/s0.aac")},
        {"files/assets/a.png", QStringLiteral("files/assets/a.png")},
        {"files/assets/../x", std::nullopt},
        {"files/assets/../../x", std::nullopt},
        {"files/assets/./x", std::nullopt},
        {"files/assets//x", std::nullopt},
        {"files/other/x", std::nullopt},
        {"files/assets", std::nullopt},
        {"files/assets/", std::nullopt},
        {"files\\assets\\x", std::nullopt},
        {"files/assets/a\\b", std::nullopt},
        {"/etc/x", std::nullopt},
        {"notes.txt", std::nullopt},
        {"manifest.json", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(normaliseArchiveEntryName(QString::fromUtf8(name)), expected) << name;
}

TEST(BackupKeptKeys, DeviceAndEngineKeysNeverTravel)
{
    // Of the four preferences below, app.locale is the one that is not in this list, so it alone
    // is carried.
    const QStringList kept = keptPreferenceKeys(deviceKeptPreferenceKeys());
    const QMap<QString, QString> carried =
        preferencesToCarry({{QStringLiteral("account.session"), QStringLiteral("s")},
                            {QStringLiteral("backup.lock"), QStringLiteral("l")},
                            {QStringLiteral("app.installation_id"), QStringLiteral("i")},
                            {QStringLiteral("app.locale"), QStringLiteral("it")}},
                           kept);
    EXPECT_EQ(carried, (QMap<QString, QString>{{QStringLiteral("app.locale"), QStringLiteral("it")}}));
    // A key added to or dropped from the list changes this count, so the number has to be updated
    // along with the list.
    EXPECT_EQ(kept.size(), 30);
}

class BackupArchive : public ::testing::Test {
protected:
    // support_ plays the data folder that media is collected from, and work_ receives the database
    // copy and the zip. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        support_ = dir_.filePath(QStringLiteral("support"));
        work_ = dir_.filePath(QStringLiteral("work"));
        QDir().mkpath(support_);
        QDir().mkpath(work_);
    }
    // A small SQLite file standing in for the copy.
    QString makeCopy()
    {
        const QString copy = work_ + QStringLiteral("/database.sqlite");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(copy).constData(), &db);
        // SQLite writes nothing to a new file until a statement needs it, so the table gives the
        // copy real content. Its name is also what the rebuild callback is expected to be told
        // further down.
        sqlite3_exec(db, "CREATE TABLE notebooks(id TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return copy;
    }
    QString zipPath() const { return work_ + QStringLiteral("/backup.zip"); }

    QTemporaryDir dir_;
    QString support_, work_;
};

TEST_F(BackupArchive, WithoutMediaHoldsExactlyThreeEntries)
{
    // support_ has no recordings or assets folder at this point, so the missing folders must count
    // as no media, not as an error. The empty last argument leaves out the full-text rebuild.
    writeBackupZip(kNow, makeCopy(), support_, {}, zipPath(), {});
    const std::vector<ZipEntry> entries = readZip(zipPath());
    EXPECT_EQ(namesOf(entries),
              (QStringList{QStringLiteral("manifest.json"), QStringLiteral("preferences.json"),
                           QStringLiteral("database.sqlite")}));
    // An ASSERT, because the checks below index into the vector and must not run on a shorter one.
    ASSERT_EQ(entries.size(), 3u);
    // Compared byte for byte: the order of the keys, the milliseconds and the lack of spaces all
    // count, and a change of schemaVersion fails here too.
    EXPECT_EQ(
        entries[0].content,
        QByteArray(
            R"({"format":"brivane-backup","version":1,"createdAt":"2026-03-07T09:05:00.000Z","schemaVersion":18})"));
    // Having no preferences to carry still gives an entry, holding an empty object.
    EXPECT_EQ(entries[1].content, QByteArray("{}"));
    EXPECT_FALSE(entries[2].stored) << "the database is deflated";
}

TEST_F(BackupArchive, StoresMediaSortedWithoutLinksAndIsReadableByOtherTools)
{
    // The files are written out of order on purpose. The archive must list them by path:
    // assets/a/deep.pdf, assets/b.png, recordings/R0/s1.aac, recordings/R1/s0.aac.
    writeBytes(support_ + QStringLiteral("/recordings/R1/s0.aac"), QByteArray(5000, 'r'));
    writeBytes(support_ + QStringLiteral("/recordings/R0/s1.aac"), "second");
    writeBytes(support_ + QStringLiteral("/assets/b.png"), "bee");
    writeBytes(support_ + QStringLiteral("/assets/a/deep.pdf"), "deep");
    writeBytes(dir_.filePath(QStringLiteral("outside.txt")), "secret");
    // Two links that must not show up in the entries: one to a file outside support_, the other to
    // the folder that contains support_ itself, so a walk that followed it would come round to
    // where it started.
    ASSERT_EQ(::symlink(QFile::encodeName(dir_.filePath(QStringLiteral("outside.txt"))).constData(),
                        QFile::encodeName(support_ + QStringLiteral("/assets/link.png")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir_.path()).constData(),
                        QFile::encodeName(support_ + QStringLiteral("/assets/linked-folder")).constData()),
              0);
    // A date well in the past, so that a match below can come from the file's own time but not
    // from the moment of writing.
    const QDateTime mtime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    QFile b(support_ + QStringLiteral("/assets/b.png"));
    // setFileTime needs an open file, and ReadWrite opens it without truncating, so the content
    // stays "bee".
    ASSERT_TRUE(b.open(QIODevice::ReadWrite));
    ASSERT_TRUE(b.setFileTime(mtime, QFileDevice::FileModificationTime));
    b.close();

    writeBackupZip(kNow, makeCopy(), support_, {{QStringLiteral("app.locale"), QStringLiteral("it")}}, zipPath(), {});
    const std::vector<ZipEntry> entries = readZip(zipPath());
    EXPECT_EQ(namesOf(entries),
              (QStringList{QStringLiteral("manifest.json"), QStringLiteral("preferences.json"),
                           QStringLiteral("database.sqlite"), QStringLiteral("files/assets/a/deep.pdf"),
                           QStringLiteral("files/assets/b.png"), QStringLiteral("files/recordings/R0/s1.aac"),
                           QStringLiteral("files/recordings/R1/s0.aac")}));
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[1].content, QByteArray(R"({"app.locale":"it"})"));
    // Index 4 is files/assets/b.png, after the three fixed entries and assets/a/deep.pdf; index 6
    // is the recording of 5000 bytes.
    EXPECT_TRUE(entries[4].stored);
    EXPECT_EQ(entries[4].content, QByteArray("bee"));
    EXPECT_EQ(entries[4].mtime, mtime.toSecsSinceEpoch());
    EXPECT_EQ(entries[6].content, QByteArray(5000, 'r'));

    // A second and a third zip reader check the archive, so that it is not judged by libzip alone.
    // If a program cannot be started, waitForFinished returns false and the test fails.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zipPath()});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    QProcess python;
    // testzip() returns the name of the first damaged entry, or None, so exit code 0 means that
    // the entries passed their checksums.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                 "sys.exit(1 if z.testzip() else 0)"),
                  zipPath()});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

TEST_F(BackupArchive, RebuildsTheCopysFullTextTablesAndLeavesNoArchiveOnFailure)
{
    const QString copy = makeCopy();
    QSet<QString> seen;
    // The callback gets the names of the tables in the copy, and the statements it returns are run
    // on that copy. The new table `rebuilt` is the visible trace of this.
    writeBackupZip(kNow, copy, support_, {}, zipPath(), [&](const QSet<QString>& tables) {
        seen = tables;
        return QStringList{QStringLiteral("CREATE TABLE rebuilt(x)")};
    });
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("notebooks")}));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(copy).constData(), &db);
    // Selecting from a table that does not exist would be an error, so SQLITE_OK proves the table
    // is there even though it has no rows.
    EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM rebuilt", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // A rebuild that fails, and a media file that cannot be read: no archive stays behind.
    EXPECT_ANY_THROW(writeBackupZip(kNow, copy, support_, {}, zipPath(),
                                    [](const QSet<QString>&) { return QStringList{QStringLiteral("NOT SQL")}; }));
    // The first call in this test wrote its archive to the same path, so the failed call must not
    // leave that earlier zip behind either.
    EXPECT_FALSE(QFile::exists(zipPath()));
    writeBytes(support_ + QStringLiteral("/assets/locked.png"), "x");
    QFile::setPermissions(support_ + QStringLiteral("/assets/locked.png"), QFileDevice::Permissions());
    // Clearing the permission bits does not stop root from reading. The failure cannot be staged
    // then, and these checks are passed over.
    if (::access(QFile::encodeName(support_ + QStringLiteral("/assets/locked.png")).constData(), R_OK) != 0) {
        EXPECT_ANY_THROW(writeBackupZip(kNow, copy, support_, {}, zipPath(), {}));
        EXPECT_FALSE(QFile::exists(zipPath()));
    }
}

class BackupArchiveFromDatabase : public testing::DatabaseTest { };

TEST_F(BackupArchiveFromDatabase, CopiesTheLiveDatabaseAndCarriesOnlyTravellingPreferences)
{
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Physics', 0, 0)"));
    // One preference that travels and two that stay on the device; the zip must end up with
    // app.locale alone.
    const QMap<QString, QString> stored{{QStringLiteral("app.locale"), QStringLiteral("it")},
                                        {QStringLiteral("account.session"), QStringLiteral("token")},
                                        {QStringLiteral("backup.lock"), QStringLiteral("lock")}};
    auto service = std::make_shared<BackupService>();
    service->database = db;
    // The map is captured by value and the closure lives in the service, so the coroutine can
    // still read it when it runs.
    service->preferences.readAll = [stored]() -> QCoro::Task<QMap<QString, QString>> { co_return stored; };
    service->supportDir = [this] { return folder.path(); };
    service->keptKeys = keptPreferenceKeys(deviceKeptPreferenceKeys());
    const QString work = folder.path() + QStringLiteral("/backup/out");
    // A leftover in the work folder, which must be gone once the archive has been made.
    writeBytes(work + QStringLiteral("/stale"), "left by an earlier run");
    bool copiedFirst = false;
    // The callback notes whether the database copy is already in place when it is called, which
    // pins the order: copy first, then the callback.
    const QString zip = await(createBackupArchive(service, work, kNow, [&]() -> QCoro::Task<> {
        copiedFirst = QFile::exists(work + QStringLiteral("/database.sqlite"));
        co_return;
    }));
    EXPECT_TRUE(copiedFirst);
    EXPECT_EQ(zip, work + QStringLiteral("/backup.zip"));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/stale")));

    const std::vector<ZipEntry> entries = readZip(zip);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].content, QByteArray(R"({"app.locale":"it"})"));
    // Entry 2 is the database. It is unpacked to a file of its own and opened with plain SQLite,
    // to show that the row inserted through the live connection reached the archive.
    const QString restored = folder.path() + QStringLiteral("/restored.sqlite");
    writeBytes(restored, entries[2].content);
    sqlite3* copy = nullptr;
    sqlite3_open(QFile::encodeName(restored).constData(), &copy);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(copy, "SELECT title FROM notebooks", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared
    // before that.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "Physics");
    sqlite3_finalize(statement);
    sqlite3_close(copy);
}

} // namespace
} // namespace brivane
