#pragma once

// The backup password as the flows use it: the lock record read from the preferences on every
// use (never cached), the device's safe place for the master key when it has one, setting and
// removing the password, and the key a backup is sealed with. On this computer the key store
// keeps nothing, so every backup asks for the password.

#include "app/backup/backup_failure.h"
#include "app/backup/backup_preferences.h"
#include "app/backup/restore_staging.h"
#include "app/backup/sealed_file.h"
#include "platform/providers/provider.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr char kBackupLockKey[] = "backup.lock";

class BackupKeyStore {
public:
    virtual ~BackupKeyStore() = default;
    virtual bool isAvailable() const = 0;
    virtual QCoro::Task<> saveKey(QByteArray key) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> loadKey() = 0;
    virtual QCoro::Task<> clearKey() = 0;
};

// This computer has no safe place for keys: nothing is kept.
class DeviceBackupKeyStore final : public BackupKeyStore {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<> saveKey(QByteArray key) override;
    QCoro::Task<std::optional<QByteArray>> loadKey() override;
    QCoro::Task<> clearKey() override;
};

using DeriveBackupKey = std::function<QCoro::Task<QByteArray>(QString password, QByteArray salt, BackupKdfParams)>;

struct BackupPasswordService {
    BackupPreferences preferences;
    std::shared_ptr<BackupKeyStore> keyStore;
    std::shared_ptr<BackupCipher> cipher;
    DeriveBackupKey deriveKey;
    BackupKdfParams defaultParams = defaultBackupKdfParams;
    std::function<QByteArray(int n)> random;
};

// The stored lock, none when absent or not readable (as if no password were set).
QCoro::Task<std::optional<BackupLock>> readBackupLock(std::shared_ptr<BackupPasswordService> service);
QCoro::Task<BackupLockState> readBackupLockState(std::shared_ptr<BackupPasswordService> service);

// Derives the key of a new salt, saves it in the key store, then writes the lock: the lock is
// written only once the key exists. Errors propagate.
QCoro::Task<> setBackupPassword(std::shared_ptr<BackupPasswordService> service, QString password);
// The record first, then the key store, so that a failing store still leaves the state off.
QCoro::Task<> removeBackupPassword(std::shared_ptr<BackupPasswordService> service);

// The key store's key when it matches the lock; none when the store is unavailable.
QCoro::Task<std::optional<QByteArray>> verifyStoredKey(std::shared_ptr<BackupPasswordService> service, BackupLock lock);
// The master key when the password gives the expected check; when it is the password of the
// current lock, the key is also saved where the device can keep it.
QCoro::Task<std::optional<QByteArray>> tryBackupPasswordFor(std::shared_ptr<BackupPasswordService> service,
                                                            QString password, QByteArray expectedCheck,
                                                            BackupKdfParams params, QByteArray salt);
// The stored key, else the one the student types through askPassword; none when cancelled.
QCoro::Task<std::optional<QByteArray>> keyForBackup(std::shared_ptr<BackupPasswordService> service, BackupLock lock,
                                                    AskPassword askPassword);

std::shared_ptr<BackupPasswordService> createBackupPasswordService(Ref& ref);

inline const Provider<std::shared_ptr<BackupPasswordService>> backupPasswordServiceProvider{
    createBackupPasswordService, KeepAlive::no, "backupPasswordService"};

} // namespace brivane
