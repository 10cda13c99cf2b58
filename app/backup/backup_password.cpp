/*
 * Keeps a backup password as two parts: a lock in the preferences, with salt, derivation
 * parameters and a check value, and the derived key in the key store. The password itself goes
 * into neither. A key counts only if its check value equals the expected one, so keyForBackup
 * hands on a key, whether stored or derived from a typed password, only after that comparison.
 */
#include "app/backup/backup_password.h"

#include "app/backup/backup_service.h"

namespace brivane {

// This store keeps nothing: the key is dropped and loadKey answers none, so with it keyForBackup
// has to ask for the password each time.
QCoro::Task<> DeviceBackupKeyStore::saveKey(QByteArray)
{
    co_return;
}

QCoro::Task<std::optional<QByteArray>> DeviceBackupKeyStore::loadKey()
{
    co_return std::nullopt;
}

QCoro::Task<> DeviceBackupKeyStore::clearKey()
{
    co_return;
}

QCoro::Task<std::optional<BackupLock>> readBackupLock(std::shared_ptr<BackupPasswordService> service)
{
    const BackupPreferences preferences = service->preferences;
    auto reading = preferences.readAll();
    const QMap<QString, QString> all = co_await std::move(reading);
    const QString key = QString::fromLatin1(kBackupLockKey);
    std::optional<BackupLock> lock;
    if (all.contains(key))
        lock = parseBackupLock(all.value(key));
    co_return lock;
}

QCoro::Task<BackupLockState> readBackupLockState(std::shared_ptr<BackupPasswordService> service)
{
    auto reading = readBackupLock(service);
    const std::optional<BackupLock> lock = co_await std::move(reading);
    BackupLockState state = BackupLockState::off;
    if (lock) {
        state = BackupLockState::on;
        // keyMissing is reported only where a store is available; without one a missing key is
        // expected and the state stays on.
        if (service->keyStore->isAvailable()) {
            auto verifying = verifyStoredKey(service, *lock);
            const std::optional<QByteArray> key = co_await std::move(verifying);
            if (!key)
                state = BackupLockState::keyMissing;
        }
    }
    co_return state;
}

QCoro::Task<> setBackupPassword(std::shared_ptr<BackupPasswordService> service, QString password)
{
    BackupLock lock;
    lock.params = service->defaultParams;
    // A fresh salt makes the same password give a different key each time it is set.
    lock.salt = service->random(16);
    auto deriving = service->deriveKey(password, lock.salt, lock.params);
    const QByteArray key = co_await std::move(deriving);
    lock.check = backupCheckValue(key);
    // Key before lock: if saving throws, the old lock is untouched. If writing the lock throws,
    // the new key fails the old lock's check and verifyStoredKey answers none.
    auto saving = service->keyStore->saveKey(key);
    co_await std::move(saving);
    auto writing = service->preferences.write(QString::fromLatin1(kBackupLockKey), encodeBackupLock(lock));
    co_await std::move(writing);
}

QCoro::Task<> removeBackupPassword(std::shared_ptr<BackupPasswordService> service)
{
    // Lock first: once it is gone backups are no longer sealed, and a key left behind by a failed
    // clearKey goes unused, since verifyStoredKey needs a lock.
    auto removing = service->preferences.remove(QString::fromLatin1(kBackupLockKey));
    co_await std::move(removing);
    auto clearing = service->keyStore->clearKey();
    co_await std::move(clearing);
}

QCoro::Task<std::optional<QByteArray>> verifyStoredKey(std::shared_ptr<BackupPasswordService> service, BackupLock lock)
{
    if (!service->keyStore->isAvailable())
        co_return std::nullopt;
    auto loading = service->keyStore->loadKey();
    const std::optional<QByteArray> key = co_await std::move(loading);
    if (key && bytesEqualConstantTime(backupCheckValue(*key), lock.check))
        co_return key;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> tryBackupPasswordFor(std::shared_ptr<BackupPasswordService> service,
                                                            QString password, QByteArray expectedCheck,
                                                            BackupKdfParams params, QByteArray salt)
{
    auto deriving = service->deriveKey(password, salt, params);
    const QByteArray key = co_await std::move(deriving);
    if (!bytesEqualConstantTime(backupCheckValue(key), expectedCheck))
        co_return std::nullopt;
    // Read after the derivation, so a lock changed in the meantime is the one compared.
    auto reading = readBackupLock(service);
    const std::optional<BackupLock> current = co_await std::move(reading);
    // Only the current lock's password replaces the kept key, never an older file's.
    if (current && bytesEqualConstantTime(current->check, expectedCheck) && current->salt == salt) {
        auto saving = service->keyStore->saveKey(key);
        co_await std::move(saving);
    }
    co_return key;
}

QCoro::Task<std::optional<QByteArray>> keyForBackup(std::shared_ptr<BackupPasswordService> service, BackupLock lock,
                                                    AskPassword askPassword)
{
    auto verifying = verifyStoredKey(service, lock);
    if (std::optional<QByteArray> stored = co_await std::move(verifying))
        co_return stored;
    // Shared, so that every copy of verify writes to the slot read below; a wrong attempt sets it
    // back to none.
    auto found = std::make_shared<std::optional<QByteArray>>();
    // A coroutine lambda reads its captures through the closure, which must outlive the call;
    // verify stays in this frame until the task of askPassword ends.
    const VerifyPassword verify = [service, lock, found](QString password) -> QCoro::Task<bool> {
        auto trying = tryBackupPasswordFor(service, password, lock.check, lock.params, lock.salt);
        *found = co_await std::move(trying);
        co_return found->has_value();
    };
    auto asking = askPassword(verify);
    // Both are required: an askPassword that reports success without a verified password gives no
    // key.
    if (!co_await std::move(asking) || !found->has_value())
        co_return std::nullopt;
    co_return *found;
}

std::shared_ptr<BackupPasswordService> createBackupPasswordService(Ref& ref)
{
    auto service = std::make_shared<BackupPasswordService>();
    service->preferences = ref.watch(backupPreferencesProvider);
    service->keyStore = std::make_shared<DeviceBackupKeyStore>();
    service->cipher = std::make_shared<InProcessBackupCipher>();
    service->deriveKey = deriveBackupKey;
    service->random = secureRandomBytes;
    return service;
}

} // namespace brivane
