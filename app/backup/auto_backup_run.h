#pragma once

// One automatic backup in the background, the way a platform scheduler would start it: its own
// preferences, database connection and services, one backup to the chosen folder (through the
// host's "varnelode/auto_backup" folder operations) or to Drive, the outcome in
// "backup.auto.status", and one "finish" call telling the host when to run next and what to
// notify after a failure. The desktop build never starts it (its scheduler is inert).

#include "app/backup/auto_backup.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_service.h"
#include "app/backup/drive/drive_access.h"
#include "app/backup/sealed_file.h"
#include "app/core/app_database.h"
#include "platform/channels/method_channel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// The uri of a folder file created but not yet completely written.
inline constexpr char kAutoBackupPendingKey[] = "backup.auto.pending";

// "Brivane-auto-YYYY-MM-DD-HHMM" in local time, then ".brivane" when sealed, else ".zip".
QString autoBackupFileName(const QDateTime& time, bool sealed);

// The host's key store and cipher over "varnelode/backup_crypto".
class NativeBackupCrypto final : public BackupKeyStore, public BackupCipher {
public:
    explicit NativeBackupCrypto(MethodChannel channel = MethodChannel(QStringLiteral("varnelode/backup_crypto")));

    bool isAvailable() const override { return true; }
    QCoro::Task<> saveKey(QByteArray key) override;
    QCoro::Task<std::optional<QByteArray>> loadKey() override;
    QCoro::Task<> clearKey() override;
    QCoro::Task<> seal(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                       QString target) override;
    QCoro::Task<> open(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                       QString target) override;

private:
    QCoro::Task<> invokeBackupCrypto(QString method, QVariantMap arguments);
    MethodChannel channel_;
};

// The scheduler of a host that answers "varnelode/auto_backup", with the folder operations and the
// last call of a background run.
class AutoBackupChannel final : public AutoBackupScheduler {
public:
    explicit AutoBackupChannel(MethodChannel channel = MethodChannel(QStringLiteral("varnelode/auto_backup")));

    bool isSupported() const override { return true; }
    // "at" in whole milliseconds since the epoch.
    QCoro::Task<> schedule(QDateTime at, QString network, bool replace) override;
    QCoro::Task<> cancel() override;
    // An answer without "uri", or none, is no folder.
    QCoro::Task<std::optional<AutoBackupFolder>> pickFolder() override;
    // A null answer counts as false.
    QCoro::Task<bool> isRunning() override;

    QCoro::Task<bool> hasAccess(QString folder);
    // The uri of the new empty file; folderUnavailable when the host gives none or answers the
    // platform error "folder".
    QCoro::Task<QString> create(QString folder, QString name, QString mimeType);
    QCoro::Task<> write(QString uri, QString path);
    QCoro::Task<> remove(QString uri);
    QCoro::Task<> prune(QString folder, QString prefix, int keep);
    QCoro::Task<> finish(QVariantMap arguments);

private:
    MethodChannel channel_;
};

// One backup to the settings' destination; throws BackupException. closeDatabase runs right after
// the database copy.
QCoro::Task<> writeAutoBackup(std::shared_ptr<BackupService> service, std::shared_ptr<BackupPasswordService> passwords,
                              AutoBackupSettings settings, std::function<QCoro::Task<>()> closeDatabase,
                              std::shared_ptr<DriveBackupService> drive, std::shared_ptr<AutoBackupChannel> channel);

struct AutoBackupJobResult {
    std::optional<BackupFailure> failure;
    std::optional<QDateTime> next;
};

// What one run works with, newly made for it.
struct AutoBackupJob {
    BackupPreferences preferences;
    std::shared_ptr<BackupPasswordService> passwords;
    std::function<std::shared_ptr<AppDatabase>()> openDatabase;
    std::shared_ptr<AutoBackupChannel> channel;
    QString databaseFileName = QString::fromLatin1(kDatabaseFileName);
    QStringList keptKeys;
    std::function<bool()> restorePending;
    std::function<QString()> supportDir;
    std::function<QString()> workDir;
    FtsRebuildStatements ftsRebuildStatements;
    std::shared_ptr<DriveBackupService> drive;
    std::function<QDateTime()> clock;

    // Off: nothing; a restore waiting: an hour later; otherwise one backup and its status.
    QCoro::Task<AutoBackupJobResult> run() const;
};

// The notification texts of a failed run: "channel", "title" and "text".
using AutoBackupNotice = std::function<QCoro::Task<QVariantMap>(BackupFailure failure)>;

// Builds the job, runs it and always ends with one "finish" on the channel: {"next": ms or null}
// and the notice after a failure; an error outside the job gives now + 6 hours and no notice.
QCoro::Task<> runAutoBackupJob(std::function<QCoro::Task<AutoBackupJob>()> makeJob, AutoBackupNotice notice,
                               std::shared_ptr<AutoBackupChannel> channel, std::function<QDateTime()> clock);

} // namespace brivane
