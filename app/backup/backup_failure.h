#pragma once

// The vocabulary every backup and restore flow shares: the failure kinds the screens tell the
// student, the one exception that carries them, and the states of the backup password.

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace brivane {

// In this order; stored by name in the automatic-backup status.
enum class BackupFailure {
    notABackup,
    newerVersion,
    damaged,
    noSpace,
    folderUnavailable,
    passwordMissing,
    cloudDisconnected,
    cloudUnavailable,
    cloudFull,
    cloudNeedsPassword,
    unknown,
};

QString backupFailureName(BackupFailure failure);
std::optional<BackupFailure> parseBackupFailure(const QString& name);

// what() is "BackupException(BackupFailure.<kind>, <detail or null>)"; the detail says which
// check failed ("header", "chunk 3", "crc files/assets/a.png", ...).
class BackupException : public std::runtime_error {
public:
    explicit BackupException(BackupFailure failure, std::optional<QString> detail = std::nullopt);

    BackupFailure failure() const { return failure_; }
    const std::optional<QString>& detail() const { return detail_; }

private:
    BackupFailure failure_;
    std::optional<QString> detail_;
};

// Any error as a BackupException: one passes unchanged, a file-system error of "no space left"
// (errno 28) becomes noSpace, anything else unknown with the error's text as the detail.
BackupException toBackupException(std::exception_ptr error);

enum class BackupLockState { off, on, keyMissing };

enum class PasswordAction { set, change, rewrite, remove };

} // namespace brivane
