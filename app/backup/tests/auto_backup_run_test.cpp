/*
 * Runs whole automatic backups against a fake host that answers both method channels inside the
 * process, then checks what the host was asked, what the preferences hold and what reached the
 * destination folder. The fixture keeps the preferences in one shared map that the job, the
 * password service and the fake host's call record all look at, so a test can tell whether the
 * pending key was stored at the moment of a call. A test stores settings, sets the host's
 * switches, runs once and reads the traces. The last test drives the scheduling side of the
 * channel without a job.
 */
#include "app/backup/auto_backup_run.h"

#include "app/backup/backup_paths.h"
#include "app/backup/tests/backup_test_support.h"
#include "app/core/tests/database_fixture.h"
#include "platform/channels/messenger.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace brivane {
namespace {

using backup_testing::kFastParams;
using backup_testing::preferencesIn;
using brivane::testing::await;

// Local time. The digits come back in the expected file names as 2026-09-14-0300, so a change here
// has to be made there too.
const QDateTime kStart(QDate(2026, 9, 14), QTime(3, 0));

// The host's side of the two channels as the test answers them, and what it was asked.
struct FakeHost {
    MethodChannel autoBackup{Messenger::instance().hostEnd(), QStringLiteral("varnelode/auto_backup")};
    MethodChannel crypto{Messenger::instance().hostEnd(), QStringLiteral("varnelode/backup_crypto")};
    // Holds calls on the auto backup channel alone; key and seal requests on the crypto channel
    // leave no entry, so the order checks below need not allow for them.
    QStringList calls; // method names in order, with the pending key's state
    // The arguments of each finish call. Tests assert that there is one entry before they index
    // into it.
    QList<QVariantMap> finishes;
    // Empty means the host has no key. A test can reset it to get a lock in the preferences whose
    // key is gone.
    std::optional<QByteArray> storedKey;
    bool failWrite = false;
    bool failDelete = false;
    QStringList created;
    // Set by the fixture after construction. While it is empty, calls are recorded without the
    // suffix.
    std::function<bool()> pendingStored;

    // Both handlers capture this, so the object has to stay where it was built until the
    // destructor takes them off; the fixture holds it by unique_ptr.
    explicit FakeHost(const QString& folder)
    {
        autoBackup.setSyncMethodCallHandler([this, folder](const MethodCall& call) {
            const QVariantMap args = call.arguments.toMap();
            // The key is looked up on arrival, before the answer goes back, so the suffix tells
            // what the job had stored when it made the call and not what it did afterwards.
            calls.append(call.method + (pendingStored && pendingStored() ? QStringLiteral("+pending") : QString()));
            if (call.method == QStringLiteral("hasAccess"))
                return MethodResult::success(true);
            if (call.method == QStringLiteral("create")) {
                // Remembered because write takes its target name from the latest create, not from
                // its own arguments. A write therefore needs a create before it.
                created.append(args.value(QStringLiteral("name")).toString());
                return MethodResult::success(QStringLiteral("content://") + created.last());
            }
            if (call.method == QStringLiteral("write")) {
                // Returns before the copy, so a failed write leaves nothing in the destination
                // folder.
                if (failWrite)
                    return MethodResult::error(QStringLiteral("folder"), QStringLiteral("gone"));
                QFile::copy(args.value(QStringLiteral("path")).toString(), folder + QLatin1Char('/') + created.last());
                return MethodResult::success();
            }
            // Answers without touching the destination folder; what tests look at is the recorded
            // call and its suffix.
            if (call.method == QStringLiteral("delete"))
                return failDelete ? MethodResult::error(QStringLiteral("io")) : MethodResult::success();
            // Records the arguments and falls through to the plain success below.
            if (call.method == QStringLiteral("finish"))
                finishes.append(args);
            return MethodResult::success();
        });
        crypto.setSyncMethodCallHandler([this](const MethodCall& call) {
            const QVariantMap args = call.arguments.toMap();
            // A missing key is a success without a value, not an error.
            if (call.method == QStringLiteral("loadKey"))
                return storedKey ? MethodResult::success(*storedKey) : MethodResult::success();
            if (call.method == QStringLiteral("saveKey")) {
                storedKey = args.value(QStringLiteral("key")).toByteArray();
                return MethodResult::success();
            }
            if (call.method == QStringLiteral("clearKey")) {
                storedKey.reset();
                return MethodResult::success();
            }
            // Does the real chunk sealing with the header and key it was sent, so the result
            // starts with the true magic bytes and isSealedFile can be asked about it.
            if (call.method == QStringLiteral("seal")) {
                sealChunks(
                    args.value(QStringLiteral("chunkSize")).toInt(), args.value(QStringLiteral("header")).toByteArray(),
                    args.value(QStringLiteral("key")).toByteArray(), args.value(QStringLiteral("source")).toString(),
                    args.value(QStringLiteral("target")).toString());
                return MethodResult::success();
            }
            return MethodResult::notImplemented();
        });
    }
    // The handlers hold this and are registered with the shared messenger, which outlives the
    // test; left in place, a later call would reach a destroyed object.
    ~FakeHost()
    {
        autoBackup.setSyncMethodCallHandler({});
        crypto.setSyncMethodCallHandler({});
    }
};

class AutoBackupRun : public testing::DatabaseTest {
protected:
    // The destination has to exist before a run, because QFile::copy does not create directories.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        QDir().mkpath(destination());
        host = std::make_unique<FakeHost>(destination());
        host->pendingStored = [this] { return values->contains(QString::fromLatin1(kAutoBackupPendingKey)); };
    }
    QString destination() const { return folder.path() + QStringLiteral("/destination"); }

    // Fields not set here keep their defaults. The folder address is just text to the fake host,
    // which copies into destination() whatever it says.
    void storeSettings(bool enabled)
    {
        AutoBackupSettings settings;
        settings.enabled = enabled;
        settings.folder = QStringLiteral("content://folder");
        values->insert(QString::fromLatin1(kAutoBackupKey), encodeAutoBackupSettings(settings));
    }
    void setPassword() { await(setBackupPassword(passwords(), QStringLiteral("correct horse"))); }
    // Gives a new service on every call, yet a password set through one is known to the next: the
    // lock lives in the shared map and the key in the host. One crypto object is both handed to
    // the service and used as its cipher.
    std::shared_ptr<BackupPasswordService> passwords()
    {
        auto crypto = std::make_shared<NativeBackupCrypto>();
        auto service = backup_testing::passwordServiceOver(values, crypto);
        service->cipher = crypto;
        return service;
    }
    AutoBackupJob job()
    {
        AutoBackupJob job;
        job.preferences = preferencesIn(values);
        job.passwords = passwords();
        job.openDatabase = [this] {
            // Counted so that a test can show a run ended before it touched the database.
            ++opened;
            return openDatabase();
        };
        job.channel = std::make_shared<AutoBackupChannel>();
        // Read through this when the job asks, so a test may set the flag at any time before the
        // run.
        job.restorePending = [this] { return restorePending; };
        job.supportDir = [this] { return folder.path(); };
        job.workDir = [this] { return folder.path() + QStringLiteral("/backup"); };
        job.drive = std::make_shared<DisabledDriveBackupService>();
        // Every look at the clock after the first is ten minutes later.
        job.clock = [this] {
            // The first read gives 03:00, the second 03:10, the third 03:20. A name or status
            // taken from a later read than the first would miss kStart and fail the test. The
            // count belongs to the fixture, so a second run in one test would not begin at 03:00
            // again.
            const QDateTime now = kStart.addSecs(600 * clockReads);
            ++clockReads;
            return now;
        };
        return job;
    }
    // One whole run; the notice names its failure.
    void runOnce()
    {
        const AutoBackupJob made = job();
        await(runAutoBackupJob([made]() -> QCoro::Task<AutoBackupJob> { co_return made; },
                               [](BackupFailure failure) -> QCoro::Task<QVariantMap> {
                                   // The failure's name travels as the notice text, which lets a
                                   // test read it back from the arguments of finish.
                                   co_return QVariantMap{{QStringLiteral("text"), backupFailureName(failure)}};
                               },
                               std::make_shared<AutoBackupChannel>(), [] { return kStart; }));
    }
    AutoBackupStatus status() const
    {
        // An absent key is passed on as nullopt, not as empty text.
        return autoBackupStatusFromText(values->contains(QString::fromLatin1(kAutoBackupStatusKey))
                                            ? std::optional(values->value(QString::fromLatin1(kAutoBackupStatusKey)))
                                            : std::nullopt);
    }

    // Declared before host, and so destroyed after it: the host's handler reads this map through
    // pendingStored.
    std::shared_ptr<QMap<QString, QString>> values = std::make_shared<QMap<QString, QString>>();
    std::unique_ptr<FakeHost> host;
    bool restorePending = false;
    int opened = 0;
    int clockReads = 0;
};

TEST_F(AutoBackupRun, DisabledFinishesWithANullNextAloneAndWritesNoStatus)
{
    storeSettings(false);
    runOnce();
    ASSERT_EQ(host->finishes.size(), 1);
    // The keys are checked as well as the value, since value() on a map without "next" would also
    // be null.
    EXPECT_EQ(host->finishes[0].keys(), QStringList{QStringLiteral("next")});
    EXPECT_TRUE(host->finishes[0].value(QStringLiteral("next")).isNull());
    EXPECT_FALSE(values->contains(QString::fromLatin1(kAutoBackupStatusKey)));
    EXPECT_EQ(opened, 0);
}

TEST_F(AutoBackupRun, APendingRestoreComesBackInAnHourWithoutAnArchive)
{
    storeSettings(true);
    restorePending = true;
    runOnce();
    ASSERT_EQ(host->finishes.size(), 1);
    // One hour after the start: 03:00 gives 04:00.
    EXPECT_EQ(host->finishes[0].value(QStringLiteral("next")).toLongLong(), kStart.addSecs(3600).toMSecsSinceEpoch());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(host->created.isEmpty());
}

TEST_F(AutoBackupRun, WritesASealedBackupNamedAfterTheStartAndRecordsIt)
{
    storeSettings(true);
    setPassword(); // the host keeps the key
    runOnce();
    // With a password set the name ends in .brivane; the tests without one expect .zip.
    EXPECT_EQ(host->created, QStringList{QStringLiteral("Brivane-auto-2026-09-14-0300.brivane")});
    EXPECT_TRUE(isSealedFile(destination() + QStringLiteral("/Brivane-auto-2026-09-14-0300.brivane")));
    EXPECT_EQ(status().ok, kStart);
    EXPECT_EQ(status().failure, std::nullopt);
    ASSERT_EQ(host->finishes.size(), 1);
    const QVariantMap& finish = host->finishes[0];
    EXPECT_EQ(finish.keys(), QStringList{QStringLiteral("next")});
    // Reckoned from the start of the run, not from a later look at the clock. The key list above
    // also shows that a success sends no notice.
    EXPECT_EQ(finish.value(QStringLiteral("next")).toLongLong(),
              nextAutoBackupRun(autoBackupSettingsFromText(values->value(QString::fromLatin1(kAutoBackupKey))), kStart)
                  .toMSecsSinceEpoch());
    // The key is already stored when the bytes are written, so a run cut off there leaves a record
    // of its unfinished file.
    EXPECT_TRUE(host->calls.contains(QStringLiteral("write+pending")));
    // No suffix here: the key was gone before finish was sent.
    EXPECT_EQ(host->calls.last(), QStringLiteral("finish"));
    EXPECT_FALSE(values->contains(QString::fromLatin1(kAutoBackupPendingKey)));
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/backup/auto")).exists());
}

TEST_F(AutoBackupRun, ALockWithoutAStoredKeyFailsAsPasswordMissing)
{
    storeSettings(true);
    setPassword();
    // The lock stays in the preferences while the key goes, so the run must fail instead of
    // writing an unsealed archive.
    host->storedKey.reset();
    runOnce();
    EXPECT_EQ(status().failure, BackupFailure::passwordMissing);
    EXPECT_EQ(status().failedAt, kStart);
    EXPECT_TRUE(host->created.isEmpty());
    ASSERT_EQ(host->finishes.size(), 1);
    EXPECT_EQ(host->finishes[0].value(QStringLiteral("text")).toString(), QStringLiteral("passwordMissing"));
    // A failed run still names a next time, unlike a disabled one.
    EXPECT_FALSE(host->finishes[0].value(QStringLiteral("next")).isNull());
}

TEST_F(AutoBackupRun, ALeftoverFileWhoseDeleteFailsStillLosesItsKey)
{
    storeSettings(true);
    // Stands for a file that an earlier run created and did not complete.
    values->insert(QString::fromLatin1(kAutoBackupPendingKey), QStringLiteral("content://old"));
    host->failDelete = true;
    runOnce();
    // The leftover is dealt with right after the access check and before a new file is created.
    // The key is still there during the delete, and the failed answer does not stop the run.
    EXPECT_EQ(host->calls.mid(0, 2),
              (QStringList{QStringLiteral("hasAccess+pending"), QStringLiteral("delete+pending")}));
    EXPECT_EQ(host->created, QStringList{QStringLiteral("Brivane-auto-2026-09-14-0300.zip")});
    EXPECT_FALSE(values->contains(QString::fromLatin1(kAutoBackupPendingKey)));
    EXPECT_EQ(status().ok, kStart);
}

TEST_F(AutoBackupRun, AFailedWriteDeletesTheFileAndClearsTheKeyBeforeTheStatus)
{
    storeSettings(true);
    host->failWrite = true;
    QStringList statusSeen;
    runOnce();
    // The delete came while the key was still there, and nothing after it while it was.
    const qsizetype write = host->calls.indexOf(QStringLiteral("write+pending"));
    // Without this stop, an index of -1 would make mid(write + 1) compare the whole list.
    ASSERT_GE(write, 0);
    EXPECT_EQ(host->calls.mid(write + 1), (QStringList{QStringLiteral("delete+pending"), QStringLiteral("finish")}));
    EXPECT_FALSE(values->contains(QString::fromLatin1(kAutoBackupPendingKey)));
    // The host's error code "folder" arrives in the status as folderUnavailable.
    EXPECT_EQ(status().failure, BackupFailure::folderUnavailable);
    EXPECT_FALSE(QFile::exists(destination() + QStringLiteral("/Brivane-auto-2026-09-14-0300.zip")));
}

TEST_F(AutoBackupRun, AnErrorOutsideTheJobComesBackInSixHours)
{
    // No job exists here, so the time has to come from the clock passed as the last argument:
    // 03:00 plus six hours is 09:00.
    await(runAutoBackupJob(
        []() -> QCoro::Task<AutoBackupJob> {
            throw std::runtime_error("no preferences");
            // Never reached, but it makes the lambda a coroutine: the exception is kept in the
            // task and thrown where the task is awaited, not at the call.
            co_return AutoBackupJob{};
        },
        [](BackupFailure) -> QCoro::Task<QVariantMap> { co_return QVariantMap{}; },
        std::make_shared<AutoBackupChannel>(), [] { return kStart; }));
    ASSERT_EQ(host->finishes.size(), 1);
    EXPECT_EQ(host->finishes[0].value(QStringLiteral("next")).toLongLong(),
              kStart.addSecs(6 * 3600).toMSecsSinceEpoch());
    // The empty notice adds nothing, which leaves "next" alone.
    EXPECT_EQ(host->finishes[0].size(), 1);
}

} // namespace
// The scheduler's side of the channel, as a supporting host answers it.
TEST(AutoBackupChannelTest, SchedulesCancelsPicksAndAsksWhetherARunIsGoing)
{
    MethodChannel host{Messenger::instance().hostEnd(), QStringLiteral("varnelode/auto_backup")};
    QList<MethodCall> calls;
    QVariant pick;
    QVariant running;
    // Captures the locals by reference, so the loops below change the host's answer just by
    // assigning pick or running.
    host.setSyncMethodCallHandler([&](const MethodCall& call) {
        calls.append(call);
        if (call.method == QStringLiteral("pickFolder"))
            return MethodResult::success(pick);
        if (call.method == QStringLiteral("isRunning"))
            return MethodResult::success(running);
        return MethodResult::success();
    });
    AutoBackupChannel channel;
    EXPECT_TRUE(channel.isSupported());
    // The odd 123 milliseconds would be lost if the time were cut to whole seconds on the way.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'798'700'000'123);
    await(channel.schedule(at, QStringLiteral("unmetered"), true));
    await(channel.cancel());
    // Two calls, so isSupported was answered without asking the host.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, u"schedule");
    EXPECT_EQ(calls[0].arguments.toMap(),
              (QVariantMap{{QStringLiteral("at"), qint64(1'798'700'000'123)},
                           {QStringLiteral("replace"), true},
                           {QStringLiteral("network"), QStringLiteral("unmetered")}}));
    EXPECT_EQ(calls[1].method, u"cancel");

    // An answer without a uri counts as no folder, the same as a cancelled pick, even when it has
    // a name.
    const struct {
        const char* name;
        QVariant answer;
        std::optional<QString> uri;
    } picks[] = {
        {"a folder",
         QVariantMap{{QStringLiteral("uri"), QStringLiteral("content://tree/1")},
                     {QStringLiteral("name"), QStringLiteral("Backups")}},
         QStringLiteral("content://tree/1")},
        {"cancelled", QVariant(), std::nullopt},
        {"no uri", QVariantMap{{QStringLiteral("name"), QStringLiteral("Backups")}}, std::nullopt},
    };
    for (const auto& c : picks) {
        SCOPED_TRACE(c.name);
        pick = c.answer;
        const std::optional<AutoBackupFolder> folder = await(channel.pickFolder());
        EXPECT_EQ(folder ? std::optional<QString>(folder->uri) : std::nullopt, c.uri);
        if (folder) {
            EXPECT_EQ(folder->name, u"Backups");
        }
    }
    // A null answer reads as not running.
    for (const auto& [answer, expected] : {std::pair{QVariant(true), true}, std::pair{QVariant(), false}}) {
        running = answer;
        EXPECT_EQ(await(channel.isRunning()), expected);
    }
    // The handler refers to locals of this test and must be off before they go.
    host.setSyncMethodCallHandler({});
}

} // namespace brivane
