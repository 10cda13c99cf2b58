/*
 * Runs the manual and automatic Drive backups and the pruning of old ones, with a real
 * BackupService over the test database and a Drive kept in memory. A run obtains the key from the
 * store or the password prompt, writes a sealed archive in a work folder, uploads it and then
 * prunes older backups of the same kind. The tests look at what was uploaded and deleted, how
 * often the password was asked for, and what stays behind in the folder and preferences. The fixed
 * clock makes file names and times exact.
 */
#include "app/backup/drive/drive_backups.h"

#include "app/backup/backup_now.h"
#include "app/backup/backup_paths.h"
#include "app/backup/tests/backup_test_support.h"
#include "app/core/tests/database_fixture.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace brivane {
namespace {

using backup_testing::passwordServiceOver;
using backup_testing::preferencesIn;
using brivane::testing::await;

// Drive as a list in memory: what was uploaded (with its bytes at that moment) and deleted.
class MemoryDrive final : public DriveBackupService {
public:
    struct Upload {
        QString name;
        // Read during the upload, because the work folder with the archive is gone once the run
        // ends.
        QByteArray bytes;
        bool isAuto = false;
        bool interactive = false;
    };
    QList<DriveBackupEntry> entries; // newest first
    QList<Upload> uploads;
    QStringList deleted;
    std::optional<DriveAccount> stored = DriveAccount{QStringLiteral("s@example.org")};
    std::optional<BackupFailure> failUpload;
    // Later than every date existing() produces here, so an uploaded backup is the newest of its
    // kind.
    QDateTime uploadedAt = QDateTime(QDate(2026, 7, 1), QTime(9, 0));

    bool offersDrive() const override { return true; }
    // Copies: co_return moves from what it is given.
    QCoro::Task<std::optional<DriveAccount>> account() override { co_return std::optional<DriveAccount>(stored); }
    QCoro::Task<std::optional<DriveAccount>> connect() override { co_return std::optional<DriveAccount>(stored); }
    QCoro::Task<> disconnect() override { co_return; }
    QCoro::Task<QList<DriveBackupEntry>> list(bool) override { co_return QList<DriveBackupEntry>(entries); }
    QCoro::Task<> upload(QString name, QString path, bool isAuto, DriveProgress progress, bool interactive) override
    {
        // Thrown before anything is recorded, so a failed upload leaves both uploads and entries
        // as they were.
        if (failUpload)
            throw BackupException(*failUpload);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        uploads.append({name, file.readAll(), isAuto, interactive});
        // The upload is already in the list, so the first id is "new-1". Prepending keeps the
        // newest entry in front, where pruning finds it.
        entries.prepend({QStringLiteral("new-%1").arg(uploads.size()), name, 1, uploadedAt, isAuto});
        // The callback may be empty, and calling an empty std::function would throw.
        if (progress)
            progress(1.0);
        co_return;
    }
    QCoro::Task<> download(QString, QString, DriveProgress) override { co_return; }
    QCoro::Task<> remove(QString id, bool) override
    {
        deleted.append(id);
        // Removes the entry from the listing too, so tests can count what is left after pruning.
        entries.removeIf([&](const DriveBackupEntry& e) { return e.id == id; });
        co_return;
    }
};

// Entries m1 (oldest) .. mN manual and a1 .. aM automatic, newest first by their number.
QList<DriveBackupEntry> existing(int manual, int automatic)
{
    QList<DriveBackupEntry> list;
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = std::max(manual, automatic); i >= 1; --i) {
        if (i <= manual)
            list.append({QStringLiteral("m%1").arg(i), QString(), 1, base.addDays(i), false});
        if (i <= automatic)
            list.append({QStringLiteral("a%1").arg(i), QString(), 1, base.addDays(i).addSecs(60), true});
    }
    return list;
}

class DriveBackups : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // Goes first, since the base class sets up the database that the service takes below.
        DatabaseTest::SetUp();
        service = std::make_shared<BackupService>();
        service->database = db;
        service->preferences = preferencesIn(values);
        service->supportDir = [this] { return folder.path(); };
        service->workDir = [this] { return folder.path() + QStringLiteral("/backup"); };
        // Gives the "2026-07-01-0905" in the file names and the stored time of the last backup.
        service->clock = [] { return QDateTime(QDate(2026, 7, 1), QTime(9, 5)); };
        passwords = passwordServiceOver(values, keys);
        // Five manual entries, so one more manual backup makes six and triggers pruning.
        drive->entries = existing(5, 2);
    }
    void setPassword() { await(setBackupPassword(passwords, QStringLiteral("correct horse"))); }
    // Plays the password prompt: std::nullopt stands for a dismissed one, and any text goes
    // through verify, whose answer becomes the result. Every showing is counted in asked.
    AskPassword typing(std::optional<QString> password)
    {
        return [this, password](VerifyPassword verify) -> QCoro::Task<bool> {
            ++asked;
            if (!password)
                co_return false;
            auto checking = verify(*password);
            co_return co_await std::move(checking);
        };
    }
    bool workLeft(const char* name) const
    {
        return QDir(folder.path() + QStringLiteral("/backup/") + QLatin1String(name)).exists();
    }

    // A key store that keeps the key, as a device with a safe place would.
    class KeepingStore final : public BackupKeyStore {
    public:
        // Tests reset this directly to get a device that has lost its key while the password setup
        // stays in the preferences.
        std::optional<QByteArray> key;
        bool isAvailable() const override { return true; }
        QCoro::Task<> saveKey(QByteArray k) override
        {
            key = k;
            co_return;
        }
        QCoro::Task<std::optional<QByteArray>> loadKey() override { co_return key; }
        QCoro::Task<> clearKey() override
        {
            key.reset();
            co_return;
        }
    };

    // Shared by the backup service, the password service and the tests, so a test sees at once
    // what a run stored.
    std::shared_ptr<QMap<QString, QString>> values = std::make_shared<QMap<QString, QString>>();
    std::shared_ptr<KeepingStore> keys = std::make_shared<KeepingStore>();
    std::shared_ptr<BackupService> service;
    std::shared_ptr<BackupPasswordService> passwords;
    std::shared_ptr<MemoryDrive> drive = std::make_shared<MemoryDrive>();
    int asked = 0;
};

TEST_F(DriveBackups, ASixthManualBackupDeletesOnlyTheOldestManualOne)
{
    setPassword();
    keys->key.reset(); // this device keeps no key: the prompt gives it
    bool started = false;
    QList<double> progress;
    // The new upload makes six manual backups, so m1 goes. The automatic a1 and a2 are not counted
    // with them and stay.
    EXPECT_TRUE(await(backupToDrive(
        service, passwords, drive, typing(QStringLiteral("correct horse")), [&](double p) { progress.append(p); },
        [&] { started = true; })));
    EXPECT_TRUE(started);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(drive->uploads.size(), 1);
    EXPECT_EQ(drive->uploads[0].name, QStringLiteral("Brivane-backup-2026-07-01-0905.brivane"));
    EXPECT_FALSE(drive->uploads[0].isAuto);
    EXPECT_TRUE(drive->uploads[0].interactive);
    // The uploaded bytes start with the seven-byte mark of a sealed file, so the archive did not
    // leave the device in plain form.
    EXPECT_TRUE(drive->uploads[0].bytes.startsWith(QByteArray(kSealedMagic, 7)));
    EXPECT_EQ(drive->deleted, QStringList{QStringLiteral("m1")});
    EXPECT_EQ(progress, QList<double>{1.0});
    EXPECT_EQ(values->value(QStringLiteral("backup.last")), QStringLiteral("2026-07-01T09:05:00.000"));
    EXPECT_FALSE(workLeft("cloud"));
}

TEST_F(DriveBackups, WithoutAPasswordNothingIsWrittenAndADismissedPromptAnswersFalse)
{
    bool started = false;
    try {
        // No password was ever set, which is an error and not a question: the run throws before it
        // prompts, reports a start or creates the work folder.
        await(backupToDrive(service, passwords, drive, typing(QStringLiteral("x")), {}, [&] { started = true; }));
        ADD_FAILURE() << "no failure";
    } catch (const BackupException& e) {
        EXPECT_EQ(e.failure(), BackupFailure::cloudNeedsPassword);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(started);
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/backup")).exists());
    EXPECT_TRUE(drive->uploads.isEmpty());

    setPassword();
    keys->key.reset();
    // Here the password exists but the key is missing, so the prompt appears. Dismissing it is a
    // normal ending, answered with false instead of an exception.
    EXPECT_FALSE(await(backupToDrive(service, passwords, drive, typing(std::nullopt), {}, [&] { started = true; })));
    EXPECT_FALSE(started);
    EXPECT_FALSE(workLeft("cloud"));
    EXPECT_TRUE(drive->uploads.isEmpty());
    EXPECT_FALSE(values->contains(QStringLiteral("backup.last")));
}

TEST_F(DriveBackups, AFailedUploadLeavesNoWorkFolderAndNoLastTime)
{
    setPassword();
    drive->failUpload = BackupFailure::cloudFull;
    try {
        // The prompt would be dismissed if it appeared, so reaching the cloudFull failure also
        // shows that the stored key was used.
        await(backupToDrive(service, passwords, drive, typing(std::nullopt), {}, {}));
        ADD_FAILURE() << "no failure";
    } catch (const BackupException& e) {
        EXPECT_EQ(e.failure(), BackupFailure::cloudFull);
    }
    EXPECT_EQ(asked, 0); // the stored key was enough
    EXPECT_FALSE(workLeft("cloud"));
    EXPECT_FALSE(values->contains(QStringLiteral("backup.last")));
    // Pruning comes after a successful upload, so a full Drive does not cost the user an older
    // backup.
    EXPECT_TRUE(drive->deleted.isEmpty());
}

TEST_F(DriveBackups, PruningKeepsTheNewestOfOneKindAndAtLeastOne)
{
    // A limit of 0 is raised to 1: of a2 and a1, the newer a2 stays.
    await(pruneDriveBackups(drive, true, 0, false));
    EXPECT_EQ(drive->deleted, QStringList{QStringLiteral("a1")});
    drive->entries = existing(3, 3);
    drive->deleted.clear();
    // With a limit of 1, m3 stays and m2 and m1 go. The four entries left are m3 and the three
    // automatic ones.
    await(pruneDriveBackups(drive, false, 1));
    EXPECT_EQ(drive->deleted, (QStringList{QStringLiteral("m2"), QStringLiteral("m1")}));
    EXPECT_EQ(drive->entries.size(), 4);
}

TEST_F(DriveBackups, TheAutomaticRunChecksAccountPasswordAndKeyBeforeAnyArchive)
{
    int copies = 0;
    // Counts how often a run gets as far as making its copy; the refused runs below must leave it
    // at 0.
    const auto hook = [&]() -> QCoro::Task<> {
        ++copies;
        co_return;
    };
    AutoBackupSettings settings;
    settings.enabled = true;
    settings.destination = AutoBackupDestination::drive;
    settings.keep = 0;
    // Turns a run into a value: the failure it threw, or std::nullopt when it finished.
    const auto failureOf = [&]() -> std::optional<BackupFailure> {
        try {
            await(backupToDriveAutomatically(service, passwords, settings, drive, hook));
        } catch (const BackupException& e) {
            return e.failure();
        }
        return std::nullopt;
    };
    // Each step below removes one obstacle and meets the next, which pins the order of the checks:
    // account, then password, then key.
    drive->stored.reset();
    EXPECT_EQ(failureOf(), BackupFailure::cloudDisconnected);
    // An account without an e-mail is still connected, so the run gets past the first check.
    drive->stored = DriveAccount{};
    EXPECT_EQ(failureOf(), BackupFailure::cloudNeedsPassword);
    setPassword();
    keys->key.reset();
    // An automatic run has no prompt to fall back on, so a missing key ends it where a manual run
    // would ask.
    EXPECT_EQ(failureOf(), BackupFailure::passwordMissing);
    EXPECT_EQ(copies, 0);
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/backup")).exists());
    EXPECT_TRUE(drive->uploads.isEmpty());

    setPassword(); // the key is kept again
    EXPECT_EQ(failureOf(), std::nullopt);
    EXPECT_EQ(copies, 1);
    ASSERT_EQ(drive->uploads.size(), 1);
    EXPECT_EQ(drive->uploads[0].name, QStringLiteral("Brivane-auto-2026-07-01-0905.brivane"));
    EXPECT_TRUE(drive->uploads[0].isAuto);
    // Nobody may be present during an automatic run, so the upload must not open a sign-in.
    EXPECT_FALSE(drive->uploads[0].interactive);
    // keep 0 keeps the new one alone among the automatic backups
    EXPECT_EQ(drive->deleted, (QStringList{QStringLiteral("a2"), QStringLiteral("a1")}));
    EXPECT_FALSE(workLeft("auto"));
}

} // namespace
} // namespace brivane
