/*
 * Takes one backup password through its life: none, set, asked for, record damaged, key missing,
 * key kept, removed. Two services share one preferences map: `device` has no key store of its own
 * and has to ask for the password, while `keeping` holds the key in a KeepingKeyStore. The steps
 * depend on their order, since the later ones use the lock record that the earlier ones left in
 * the map.
 */
#include "app/backup/backup_password.h"
#include "app/backup/tests/backup_test_support.h"
#include "platform/testing/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using backup_testing::kFastParams;
using backup_testing::passwordServiceOver;
using backup_testing::preferencesIn;
using testing::await;

// A key store that keeps the key, as a device with a safe place for keys would.
class KeepingKeyStore final : public BackupKeyStore {
public:
    bool isAvailable() const override { return true; }
    QCoro::Task<> saveKey(QByteArray key) override
    {
        kept = key;
        co_return;
    }
    QCoro::Task<std::optional<QByteArray>> loadKey() override
    {
        // Returned from a copy, so that handing the value to the task cannot empty `kept`.
        std::optional<QByteArray> copy = kept;
        co_return copy;
    }
    QCoro::Task<> clearKey() override
    {
        kept.reset();
        co_return;
    }
    // Open to the test, which looks here to see whether a key was saved without going through the
    // service.
    std::optional<QByteArray> kept;
};

TEST(BackupPassword, LockStatesAndKeys)
{
    auto values = std::make_shared<QMap<QString, QString>>();
    auto device = passwordServiceOver(values);
    EXPECT_EQ(await(readBackupLockState(device)), BackupLockState::off);
    await(setBackupPassword(device, QStringLiteral("correct horse")));
    const std::optional<BackupLock> lock = await(readBackupLock(device));
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->params, kFastParams);
    EXPECT_EQ(await(readBackupLockState(device)), BackupLockState::on);

    // This computer keeps no key: a backup asks, and a wrong password is not taken.
    int asked = 0;
    QStringList typed{QStringLiteral("wrong one"), QStringLiteral("correct horse")};
    // Plays the password prompt: it offers the passwords in turn, stops at the first one that
    // verify accepts, and returns false when none is.
    const AskPassword ask = [&](VerifyPassword verify) -> QCoro::Task<bool> {
        for (const QString& password : typed) {
            ++asked;
            auto trying = verify(password);
            if (co_await std::move(trying))
                co_return true;
        }
        co_return false;
    };
    const std::optional<QByteArray> key = await(keyForBackup(device, *lock, ask));
    ASSERT_TRUE(key);
    EXPECT_EQ(asked, 2);
    // The lock holds a check value made from the key, so equal values show that the key belongs to
    // this lock.
    EXPECT_EQ(backupCheckValue(*key), lock->check);

    // A broken record reads as no password.
    QJsonObject low = QJsonDocument::fromJson(values->value(QStringLiteral("backup.lock")).toUtf8()).object();
    // The record stays valid JSON and differs in `m` alone, so it is turned down for its value,
    // not its form.
    low.insert(QStringLiteral("m"), 4096);
    const QString good = values->value(QStringLiteral("backup.lock"));
    values->insert(QStringLiteral("backup.lock"), QString::fromUtf8(QJsonDocument(low).toJson()));
    EXPECT_EQ(await(readBackupLockState(device)), BackupLockState::off);
    // The good record goes back, because the rest of the test reads it.
    values->insert(QStringLiteral("backup.lock"), good);

    // With a keeping store: the state is keyMissing until the current password is typed again,
    // and an old file's password never replaces the kept key.
    auto store = std::make_shared<KeepingKeyStore>();
    auto keeping = passwordServiceOver(values, store);
    // The shared map already holds a lock, but this store is still empty.
    EXPECT_EQ(await(readBackupLockState(keeping)), BackupLockState::keyMissing);
    // The password is right, but the expected check value is not the one its key gives, so the
    // attempt fails and nothing is saved. With lock->check, below, the same password is accepted
    // and its key kept.
    EXPECT_FALSE(await(
        tryBackupPasswordFor(keeping, QStringLiteral("correct horse"), QByteArray(16, 'x'), lock->params, lock->salt)));
    EXPECT_FALSE(store->kept);
    ASSERT_TRUE(
        await(tryBackupPasswordFor(keeping, QStringLiteral("correct horse"), lock->check, lock->params, lock->salt)));
    EXPECT_EQ(await(readBackupLockState(keeping)), BackupLockState::on);
    const AskPassword never = [](VerifyPassword) -> QCoro::Task<bool> {
        ADD_FAILURE() << "a kept key needs no password";
        co_return false;
    };
    EXPECT_EQ(await(keyForBackup(keeping, *lock, never)), key);
    // Removal has to clear both places, the record in the preferences and the key in the store.
    await(removeBackupPassword(keeping));
    EXPECT_FALSE(values->contains(QStringLiteral("backup.lock")));
    EXPECT_FALSE(store->kept);
    EXPECT_EQ(await(readBackupLockState(keeping)), BackupLockState::off);
}

} // namespace
} // namespace brivane
