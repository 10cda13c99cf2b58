/*
 * Checks how a backup file is tested and unpacked into a staging folder before a restore. Helpers
 * build small SQLite databases and ZIP archives in a temporary folder, and tests spoil them in one
 * way at a time. The first fixture hands such archives straight to checkAndStageArchive; the
 * second goes through the whole flow with a BackupService, a scripted file picker and a scripted
 * password prompt. Failures are compared as a text of kind and detail, and the disk is compared as
 * a full list of paths, so a stray file fails a test too.
 */
#include "app/backup/backup_failure.h"
#include "app/backup/restore_staging.h"
#include "app/backup/sealed_file.h"
#include "app/backup/tests/backup_test_support.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include <sys/stat.h>

namespace brivane {
namespace {

using backup_testing::writeBytes;
using testing::await;

// A file that cannot be opened reads as empty, so a missing file shows up as a mismatch against
// the expected bytes.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A database of the given schema version with a few rows.
QByteArray makeDatabase(const QString& folder, int userVersion = 18, bool notebooks = true)
{
    const QString path = folder + QStringLiteral("/made.sqlite");
    // sqlite3_open would open a leftover file instead of starting afresh, and the CREATE TABLE
    // statements would then fail on it.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // With notebooks false the file is still a sound database, only with a pages table in place of
    // notebooks. The rows are the source of the counts expected from a summary: 2 notebooks, 1
    // recording, 2 planner tasks.
    const QByteArray sql = QStringLiteral("PRAGMA user_version = %1;").arg(userVersion).toUtf8() +
        (notebooks ? "CREATE TABLE notebooks(id TEXT); INSERT INTO notebooks VALUES ('a'), ('b');"
                   : "CREATE TABLE pages(id TEXT);") +
        "CREATE TABLE recordings(id TEXT); INSERT INTO recordings VALUES ('r');"
        "CREATE TABLE planner_tasks(id TEXT); INSERT INTO planner_tasks VALUES ('t1'), ('t2');";
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QByteArray bytes = readBytes(path);
    // The tests compare everything below the folder they pass in here, so made.sqlite must not
    // stay behind.
    QFile::remove(path);
    return bytes;
}

// A stored entry (compress false) keeps its content verbatim in the archive, which lets a test
// find and change those bytes. Without a unixMode the entry keeps the attributes libzip gives it.
struct ZipEntry {
    QString name;
    QByteArray content;
    bool compress = true;
    std::optional<unsigned> unixMode;
};

// The parent folder must exist, since zip_open does not create it. The function returns void
// because the ASSERT macros leave through a bare return; that ends this helper only, not the test
// that called it.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        // The source points into entry.content without copying or owning it. libzip reads the data
        // as late as zip_close, so the entries have to stay alive and unchanged until then, which
        // the reference parameter ensures.
        zip_source_t* source =
            zip_source_buffer(zip, entry.content.constData(), static_cast<zip_uint64_t>(entry.content.size()), 0);
        // Without an overwrite flag libzip refuses a name that is already in the archive, so an
        // archive with a repeated name cannot be made here and has to be patched afterwards. On
        // success the archive takes over the source.
        const zip_int64_t index = zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name.toStdString();
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0);
        // For Unix entries the file mode sits in the upper 16 bits of the external attributes.
        // S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000, and marks the entry as a symbolic link.
        if (entry.unixMode)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             *entry.unixMode << 16);
    }
    // The archive is written to disk at this point; the calls above only queue the changes.
    ASSERT_EQ(zip_close(zip), 0);
}

// The schemaVersion agrees with the default user_version of makeDatabase, so an archive made from
// both is consistent. The time is in UTC.
const QByteArray kManifest =
    R"({"format":"brivane-backup","version":1,"createdAt":"2026-03-07T09:05:00.000Z","schemaVersion":18})";

// Words with numbers: deflates, yet to a stream long enough to damage in its middle.
QByteArray compressibleText()
{
    QByteArray text;
    // The fixed seed gives the same text on each run, so damage at a fixed offset hits the same
    // bytes every time.
    QRandomGenerator generator(7);
    while (text.size() < 200000)
        text += "lecture " + QByteArray::number(generator.bounded(1000)) + ' ';
    return text;
}

// Turns an outcome into one comparable text, such as "damaged createdAt", or "newerVersion -" when
// the failure carries no detail. A run that throws nothing gives "ok", which no expected failure
// matches. Other exception types pass through and fail the test by themselves.
QString failureOf(const std::function<void()>& run)
{
    try {
        run();
        return QStringLiteral("ok");
    } catch (const BackupException& e) {
        return backupFailureName(e.failure()) + QLatin1Char(' ') + e.detail().value_or(QStringLiteral("-"));
    }
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and System bring in dot files and broken links as well, and folders are listed along
    // with files, so little can be left behind unnoticed. A folder that does not exist gives an
    // empty list.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order. After sorting, a folder comes directly before its contents,
    // as in "files", "files/assets", "files/assets/a.png", which is how the expected lists are
    // written.
    files.sort();
    return files;
}

// Gives each test its own folder with a work subfolder in which the stage is to appear. The stage
// itself is not created here, so its presence or absence is the doing of the code under test. The
// "in" folder for the archive is made by the tests.
class RestoreStaging : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // invalid folder.
        ASSERT_TRUE(dir_.isValid());
        database_ = makeDatabase(dir_.path());
        QDir().mkpath(dir_.filePath(QStringLiteral("work")));
    }
    QString zipPath() const { return dir_.filePath(QStringLiteral("in/backup.zip")); }
    QString staging() const { return dir_.filePath(QStringLiteral("work/staging")); }
    // The tests change entries by position: 0 is the manifest, 1 the preferences, 2 the database
    // and 3 the stored asset. A new entry belongs at the end, or those tests would spoil the wrong
    // one.
    std::vector<ZipEntry> goodEntries() const
    {
        return {{QStringLiteral("manifest.json"), kManifest},
                {QStringLiteral("preferences.json"), R"({"app.locale":"en"})"},
                {QStringLiteral("database.sqlite"), database_},
                {QStringLiteral("files/assets/a.png"), "asset", false},
                {QStringLiteral("files/recordings/R1/s0.aac"), "segment", false}};
    }

    QTemporaryDir dir_;
    QByteArray database_;
};

TEST_F(RestoreStaging, StagesAGoodArchiveAndSummarisesIt)
{
    QDir().mkpath(dir_.filePath(QStringLiteral("in")));
    writeZip(zipPath(), goodEntries());
    const RestoreSummary summary = checkAndStageArchive(staging(), zipPath());
    // QDateTime compares moments, not wall-clock readings, so 09:05 UTC matches in whatever time
    // zone the test runs.
    EXPECT_EQ(summary.createdAt, QDateTime(QDate(2026, 3, 7), QTime(9, 5), Qt::UTC).toLocalTime());
    EXPECT_EQ(summary.notebooks, 2);
    EXPECT_EQ(summary.recordings, 1);
    // The made database has no table for study documents, and the archive must still be accepted,
    // with a count of 0.
    EXPECT_EQ(summary.studyDocs, 0);
    EXPECT_EQ(summary.plannerItems, 2);
    // The manifest is checked but not staged, so it is absent from this list.
    EXPECT_EQ(filesBelow(staging()),
              (QStringList{QStringLiteral("database.sqlite"), QStringLiteral("files"), QStringLiteral("files/assets"),
                           QStringLiteral("files/assets/a.png"), QStringLiteral("files/recordings"),
                           QStringLiteral("files/recordings/R1"), QStringLiteral("files/recordings/R1/s0.aac"),
                           QStringLiteral("preferences.json")}));
    EXPECT_EQ(readBytes(staging() + QStringLiteral("/files/recordings/R1/s0.aac")), QByteArray("segment"));
    // Reading the version and the counts must leave the staged database byte for byte as it was in
    // the archive.
    EXPECT_EQ(readBytes(staging() + QStringLiteral("/database.sqlite")), database_);
}

TEST_F(RestoreStaging, EveryBadArchiveFailsWithItsDetailAndStagesNothing)
{
    QDir().mkpath(dir_.filePath(QStringLiteral("in")));
    // Works on a fresh copy of the good entries, so each case differs from a valid archive by its
    // own change and nothing else.
    const auto with = [&](std::function<void(std::vector<ZipEntry>&)> change) {
        std::vector<ZipEntry> entries = goodEntries();
        change(entries);
        return entries;
    };
    // Captures the bare pointer, which is fine for the string literals passed in, as they live as
    // long as the program.
    const auto manifest = [](const char* json) { return [json](std::vector<ZipEntry>& e) { e[0].content = json; }; };
    // Content and mode are captured by value, because the returned lambda runs after the arguments
    // of this call are gone.
    const auto added = [](const char* name, QByteArray content = "x", std::optional<unsigned> mode = std::nullopt) {
        return [name, content, mode](std::vector<ZipEntry>& e) {
            e.push_back({QString::fromUtf8(name), content, false, mode});
        };
    };
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        QString expected;
    };
    // The expected texts also pin the order of the checks: "version 2" has no createdAt, yet the
    // answer is newerVersion, so the version is judged first. Names are judged as written, not by
    // where they lead: files/assets/../x comes down to files/x and files/assets/../../x to x, both
    // still inside the stage, and both are refused. A schema of 19 is refused as newer whether the
    // manifest or the database's user_version states it.
    const std::vector<Case> cases{
        {"no manifest", with([](auto& e) { e.erase(e.begin()); }), "notABackup no manifest"},
        {"manifest not JSON", with(manifest("{")), "notABackup manifest"},
        {"manifest not UTF-8", with(manifest("{\"format\":\"brivane-backup\xff\",\"version\":1}")),
         "notABackup manifest"},
        {"another format", with(manifest(R"({"format":"zip","version":1})")), "notABackup manifest"},
        {"version as text", with(manifest(R"({"format":"brivane-backup","version":"1"})")), "notABackup manifest"},
        {"version 2", with(manifest(R"({"format":"brivane-backup","version":2})")), "newerVersion -"},
        {"schema 19",
         with(manifest(
             R"({"format":"brivane-backup","version":1,"schemaVersion":19,"createdAt":"2026-01-01T00:00:00Z"})")),
         "newerVersion -"},
        {"createdAt not a time", with(manifest(R"({"format":"brivane-backup","version":1,"createdAt":"yesterday"})")),
         "damaged createdAt"},
        {"dot-dot", with(added("files/assets/../x")), "damaged files/assets/../x"},
        {"dot-dot twice", with(added("files/assets/../../x")), "damaged files/assets/../../x"},
        {"absolute", with(added("/etc/x")), "damaged /etc/x"},
        {"backslash", with(added("files\\assets\\x")), "damaged files\\assets\\x"},
        {"unknown name", with(added("notes.txt")), "damaged notes.txt"},
        {"link", with(added("files/assets/l.png", "/etc/passwd", S_IFLNK | 0777u)), "damaged files/assets/l.png"},
        {"no database", with([](auto& e) { e.erase(e.begin() + 2); }), "damaged no database"},
        {"preferences with a number", with([](auto& e) { e[1].content = R"({"app.locale":3})"; }),
         "damaged preferences"},
        {"preferences not an object", with([](auto& e) { e[1].content = "[]"; }), "damaged preferences"},
        {"no notebooks table", with([&](auto& e) { e[2].content = makeDatabase(dir_.path(), 18, false); }),
         "damaged tables"},
        {"user_version 19", with([&](auto& e) { e[2].content = makeDatabase(dir_.path(), 19); }), "newerVersion -"},
        {"user_version 0", with([&](auto& e) { e[2].content = makeDatabase(dir_.path(), 0); }), "damaged user_version"},
    };
    // The cases share one archive path and one stage path. writeZip replaces the archive, and each
    // failure has to clear the stage before the next case starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(zipPath(), c.entries);
        EXPECT_EQ(failureOf([&] { checkAndStageArchive(staging(), zipPath()); }), c.expected);
        EXPECT_FALSE(QFileInfo::exists(staging())) << "the stage is removed";
        // The list is exact in both directions: the refused archive must still be there, and so
        // must the work folder around the removed stage.
        EXPECT_EQ(filesBelow(dir_.path()),
                  (QStringList{QStringLiteral("in"), QStringLiteral("in/backup.zip"), QStringLiteral("work")}))
            << "nothing is written outside the stage";
    }
}

TEST_F(RestoreStaging, DamagedBytesAndRepeatedNamesAreRefused)
{
    QDir().mkpath(dir_.filePath(QStringLiteral("in")));
    // Replaces the first occurrences of a text in the finished archive. Both texts must have the
    // same length, because a ZIP records sizes and offsets that would no longer fit if bytes
    // moved. An occurrence that is not found fails the test.
    const auto rewrite = [&](const QByteArray& from, const QByteArray& to, int occurrences) {
        QByteArray bytes = readBytes(zipPath());
        qsizetype at = 0;
        for (int i = 0; i < occurrences; ++i) {
            at = bytes.indexOf(from, at);
            ASSERT_GE(at, 0);
            bytes.replace(at, from.size(), to);
            // Continues behind the replacement, so the next round finds the next occurrence.
            at += to.size();
        }
        writeBytes(zipPath(), bytes);
    };

    // Not a ZIP at all.
    writeBytes(zipPath(), "this is no archive");
    EXPECT_TRUE(
        failureOf([&] { checkAndStageArchive(staging(), zipPath()); }).startsWith(QLatin1String("notABackup ")));

    // A stored entry whose bytes changed: its CRC-32 no longer matches.
    std::vector<ZipEntry> entries = goodEntries();
    // Entry 3 is stored uncompressed, so this text stands literally in the archive and can be
    // replaced there. Under deflate the search would not be sure to find it.
    entries[3].content = "original asset bytes";
    writeZip(zipPath(), entries);
    rewrite("original asset bytes", "tampered asset bytes", 1);
    EXPECT_EQ(failureOf([&] { checkAndStageArchive(staging(), zipPath()); }),
              QStringLiteral("damaged crc files/assets/a.png"));
    EXPECT_FALSE(QFileInfo::exists(staging()));

    // A broken deflate stream.
    entries = goodEntries();
    entries.push_back({QStringLiteral("files/assets/notes.txt"), compressibleText(), true});
    writeZip(zipPath(), entries);
    {
        QByteArray bytes = readBytes(zipPath());
        // The first occurrence of the name is in the entry's local header, directly ahead of its
        // data. The name takes 22 bytes, so an offset of 200 lands well inside the compressed
        // stream, which is long enough for the 60 bytes changed here. XOR with a nonzero value
        // changes each byte it touches.
        const qsizetype header = bytes.indexOf("files/assets/notes.txt");
        for (qsizetype i = header + 200; i < header + 260; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        writeBytes(zipPath(), bytes);
    }
    const QString broken = failureOf([&] { checkAndStageArchive(staging(), zipPath()); });
    // Either outcome is right: the decompressor may stumble over the broken stream, or it may
    // produce wrong bytes that the CRC-32 then gives away.
    EXPECT_TRUE(broken.startsWith(QLatin1String("damaged files/assets/notes.txt: ")) ||
                broken == QLatin1String("damaged crc files/assets/notes.txt"))
        << broken.toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging()));

    // A second "database.sqlite": the names are made equal after writing.
    entries = goodEntries();
    entries.push_back({QStringLiteral("database.sqlitf"), makeDatabase(dir_.path(), 18, false)});
    writeZip(zipPath(), entries);
    // A ZIP holds each name twice, in the local header and in the central directory, hence two
    // replacements. The two names differ in their last letter only, so the length stays the same.
    rewrite("database.sqlitf", "database.sqlite", 2);
    const QString twice = failureOf([&] { checkAndStageArchive(staging(), zipPath()); });
    // The repeated name may be refused as a damaged entry or already as an archive that does not
    // count as a backup; both are accepted here.
    EXPECT_TRUE(twice == QLatin1String("damaged database.sqlite") || twice.startsWith(QLatin1String("notABackup ")))
        << twice.toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging()));
    EXPECT_EQ(filesBelow(dir_.path()),
              (QStringList{QStringLiteral("in"), QStringLiteral("in/backup.zip"), QStringLiteral("work")}));
}

// Runs the staging flow on a real BackupService whose folders and restart are redirected to the
// fixture. The service's functions capture this, so they may run only while the fixture lives; the
// tests await each operation to its end before they return. The archive has just a manifest and a
// database, so a good stage holds one file.
class StageFromFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        service_ = std::make_shared<BackupService>();
        service_->supportDir = [this] { return dir_.path(); };
        service_->workDir = [this] { return dir_.filePath(QStringLiteral("backup")); };
        // The commit test expects these keys in the restore record in this same order.
        service_->keptKeys = {QStringLiteral("backup.lock"), QStringLiteral("app.installation_id")};
        service_->restart = [this]() -> QCoro::Task<> {
            ++restarts_;
            co_return;
        };
        writeZip(dir_.filePath(QStringLiteral("chosen.zip")),
                 {{QStringLiteral("manifest.json"), kManifest},
                  {QStringLiteral("database.sqlite"), makeDatabase(dir_.path())}});
    }
    BackupPaths paths() const { return backupPathsIn(dir_.path()); }
    // Plays a user who picks the file: it is copied to the target the flow asks for, and the
    // chosen file stays, so it can be picked again. QFile::copy does not overwrite, so an existing
    // target counts as nothing picked.
    PickBackupInto pick(const QString& file)
    {
        return [file](QString target) -> QCoro::Task<bool> { co_return QFile::copy(file, target); };
    }
    QStringList workFiles() const { return filesBelow(paths().workDir); }

    QTemporaryDir dir_;
    std::shared_ptr<BackupService> service_;
    int restarts_ = 0;
};

TEST_F(StageFromFile, StagesCommitsAndDiscards)
{
    // A stage and record of an earlier attempt go first.
    writeBytes(paths().pendingRestoreFile(), R"({"phase":"out","kept":[]})");
    // Makes the stage of the earlier attempt differ from the new one, together with its record;
    // both must be gone once the new archive is staged.
    writeBytes(paths().stagingDir() + QStringLiteral("/database.sqlite"), "earlier");
    bool checking = false;
    // Answers as a cancelled prompt would. A plain archive must be staged regardless, which shows
    // that its path does not depend on a password.
    const auto noPassword = [](VerifyPassword) -> QCoro::Task<bool> { co_return false; };
    const std::optional<RestoreSummary> summary = await(stageRestoreFromFile(
        service_, noPassword, pick(dir_.filePath(QStringLiteral("chosen.zip"))), [&] { checking = true; }));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(checking);
    EXPECT_EQ(summary->notebooks, 2);
    // Neither the earlier record nor the picked copy of the archive may remain next to the stage.
    EXPECT_EQ(workFiles(), (QStringList{QStringLiteral("staging"), QStringLiteral("staging/database.sqlite")}));

    await(commitStagedRestore(service_));
    EXPECT_EQ(restarts_, 1);
    // The record starts in phase "out" and carries the service's keptKeys.
    EXPECT_EQ(readBytes(paths().pendingRestoreFile()),
              QByteArray(R"({"phase":"out","kept":["backup.lock","app.installation_id"]})"));
    EXPECT_FALSE(QFileInfo::exists(paths().pendingRestoreFile() + QStringLiteral(".tmp")));

    await(discardStagedRestore(service_));
    // Discarding removes the record of the commit as well as the stage.
    EXPECT_EQ(workFiles(), QStringList());

    // Cancelled: nothing chosen.
    const auto nothing = [](QString) -> QCoro::Task<bool> { co_return false; };
    EXPECT_EQ(await(stageRestoreFromFile(service_, noPassword, nothing)), std::nullopt);
    EXPECT_EQ(workFiles(), QStringList());
}

TEST_F(StageFromFile, OpensASealedFileWithItsPasswordAndCleansUpOnFailure)
{
    // Cheap parameters keep the test quick, as each password tried costs one key derivation.
    constexpr BackupKdfParams fast{8192, 1, 1};
    const QByteArray salt = secureRandomBytes(16);
    const QByteArray key = deriveBackupKeyNow(QStringLiteral("right password"), salt, fast);
    const BackupLock lock{.params = fast, .salt = salt, .check = backupCheckValue(key)};
    // Sealing deletes the plain file it is given, so it gets a copy and chosen.zip stays.
    QFile::copy(dir_.filePath(QStringLiteral("chosen.zip")), dir_.filePath(QStringLiteral("plain.zip")));
    const QString sealed = await(sealBackupFile(std::make_shared<InProcessBackupCipher>(),
                                                dir_.filePath(QStringLiteral("plain.zip")), key, lock));

    QStringList tried;
    // Builds a prompt that types the given passwords in order until verify accepts one. Running
    // out of passwords answers false, which the flow takes as a cancel and not as a failure.
    const auto typing = [&tried](QStringList passwords) -> AskPassword {
        return [&tried, passwords](VerifyPassword verify) -> QCoro::Task<bool> {
            for (const QString& password : passwords) {
                tried.append(password);
                auto checking = verify(password);
                if (co_await std::move(checking))
                    co_return true;
            }
            co_return false;
        };
    };
    // Gives up after a wrong password: cancelled, nothing left.
    EXPECT_EQ(await(stageRestoreFromFile(service_, typing({QStringLiteral("wrong")}), pick(sealed))), std::nullopt);
    EXPECT_EQ(workFiles(), QStringList());
    // The wrong one, then the right one.
    const auto summary = await(stageRestoreFromFile(
        service_, typing({QStringLiteral("wrong"), QStringLiteral("right password")}), pick(sealed)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->notebooks, 2);
    EXPECT_EQ(workFiles(), (QStringList{QStringLiteral("staging"), QStringLiteral("staging/database.sqlite")}));

    // A damaged sealed file: the failure, and no incoming file, opened archive or stage.
    QByteArray bytes = readBytes(sealed);
    // The header takes 86 bytes, so byte 100 is the fifteenth ciphertext byte of the first chunk.
    // The header is intact and the password is accepted; the failure comes only when chunk 0 is
    // opened.
    bytes[100] = static_cast<char>(bytes[100] ^ 1);
    writeBytes(dir_.filePath(QStringLiteral("damaged.brivane")), bytes);
    EXPECT_EQ(failureOf([&] {
                  await(stageRestoreFromFile(service_, typing({QStringLiteral("right password")}),
                                             pick(dir_.filePath(QStringLiteral("damaged.brivane")))));
              }),
              QStringLiteral("damaged chunk 0"));
    // The stage of the successful attempt above was not discarded, so this also shows that a
    // failing attempt does not leave an older stage in place.
    EXPECT_EQ(workFiles(), QStringList());
}

} // namespace
} // namespace brivane
