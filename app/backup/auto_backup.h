#pragma once

// What decides when an automatic backup runs and where it goes: the settings kept under
// "backup.auto", the status of the last runs under "backup.auto.status", the next run time and
// the platform scheduler that gets it. This desktop build has no scheduler (the inert one), so
// nothing is scheduled and the automatic-backup screen is not offered.

#include "app/backup/backup_failure.h"
#include "app/backup/backup_preferences.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace brivane {

inline constexpr char kAutoBackupKey[] = "backup.auto";
inline constexpr char kAutoBackupStatusKey[] = "backup.auto.status";

enum class AutoBackupFrequency { daily, weekly, monthly };
enum class AutoBackupDestination { folder, drive };

struct AutoBackupSettings {
    bool enabled = false;
    AutoBackupFrequency frequency = AutoBackupFrequency::daily;
    int weekday = 7; // 1 = Monday ... 7 = Sunday
    int day = 1;     // of the month, 1..31
    int hour = 3;
    int minute = 0;
    int keep = 3; // 1, 3, 5 or 10
    std::optional<QString> folder;
    std::optional<QString> folderName;
    AutoBackupDestination destination = AutoBackupDestination::folder;
    bool wifiOnly = true;
    bool operator==(const AutoBackupSettings&) const = default;
};

// Field by field: a value out of its range or of another type takes the field's default, except
// "folder" and "folderName", where anything but text or null makes the whole record unreadable
// (none).
std::optional<AutoBackupSettings> parseAutoBackupSettings(const QJsonObject& object);
QString encodeAutoBackupSettings(const AutoBackupSettings& settings);
// The stored settings; the defaults when absent or unreadable.
AutoBackupSettings autoBackupSettingsFromText(const std::optional<QString>& text);

struct AutoBackupStatus {
    std::optional<QDateTime> ok;
    std::optional<QDateTime> failedAt;
    std::optional<BackupFailure> failure;
    bool operator==(const AutoBackupStatus&) const = default;
};

AutoBackupStatus autoBackupStatusFromText(const std::optional<QString>& text);
QString encodeAutoBackupStatus(const AutoBackupStatus& status);
// A failure and its time, later than the last success (or without one).
bool autoBackupFailureShowing(const AutoBackupStatus& status);

QCoro::Task<AutoBackupSettings> loadAutoBackupSettings(BackupPreferences preferences);
QCoro::Task<AutoBackupStatus> loadAutoBackupStatus(BackupPreferences preferences);
QCoro::Task<> saveAutoBackupStatus(BackupPreferences preferences, AutoBackupStatus status);

// The first time strictly after now, in local time, on a day the frequency allows (a monthly
// day past the month's end runs on its last day) at the set hour and minute.
QDateTime nextAutoBackupRun(const AutoBackupSettings& settings, const QDateTime& now);
// "none" for a folder; for Drive "unmetered" with Wi-Fi only, else "any".
QString autoBackupNetwork(const AutoBackupSettings& settings);

struct AutoBackupFolder {
    QString uri;
    QString name;
};

class AutoBackupScheduler {
public:
    virtual ~AutoBackupScheduler() = default;
    virtual bool isSupported() const = 0;
    virtual QCoro::Task<> schedule(QDateTime at, QString network, bool replace) = 0;
    virtual QCoro::Task<> cancel() = 0;
    virtual QCoro::Task<std::optional<AutoBackupFolder>> pickFolder() = 0;
    virtual QCoro::Task<bool> isRunning() = 0;
};

// Scheduling is not available: nothing runs, nothing is ever asked of a host.
class InertAutoBackupScheduler final : public AutoBackupScheduler {
public:
    bool isSupported() const override { return false; }
    QCoro::Task<> schedule(QDateTime at, QString network, bool replace) override;
    QCoro::Task<> cancel() override;
    QCoro::Task<std::optional<AutoBackupFolder>> pickFolder() override;
    QCoro::Task<bool> isRunning() override;
};

inline const Provider<std::shared_ptr<AutoBackupScheduler>> autoBackupSchedulerProvider{
    [](Ref&) -> std::shared_ptr<AutoBackupScheduler> { return std::make_shared<InertAutoBackupScheduler>(); },
    KeepAlive::yes, "autoBackupScheduler"};

// Hands the next run of the settings to a supporting scheduler, or cancels its job when there is
// none (settings not loaded or off); does nothing where scheduling is not supported.
QCoro::Task<> rescheduleAutoBackup(std::shared_ptr<AutoBackupScheduler> scheduler,
                                   std::optional<AutoBackupSettings> settings, QDateTime now, bool replace);

// Built once by the app root: re-arms a supporting scheduler with the stored settings at every
// start (replace false), so a schedule the platform dropped comes back.
struct AutoBackupKeeper { };
std::shared_ptr<AutoBackupKeeper> createAutoBackupKeeper(Ref& ref);
inline const Provider<std::shared_ptr<AutoBackupKeeper>> autoBackupKeeperProvider{createAutoBackupKeeper,
                                                                                  KeepAlive::yes, "autoBackupKeeper"};

} // namespace brivane
