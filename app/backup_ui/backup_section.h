#pragma once

// The settings page's "Backup and restore" rows: "Create a backup" with the time of the last
// one, the password row, "Restore a backup", or one disabled row where backup files cannot
// be saved or picked on this device.

#include "app/backup/backup_failure.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

namespace brivane {

class ProviderContainer;
class SettingsTile;

class BackupPasswordTile : public QWidget {
    Q_OBJECT
public:
    BackupPasswordTile(ProviderContainer& container, QWidget* parent = nullptr);

    SettingsTile* tile() const { return tile_; }
    // None while the state is being read; a tap does nothing then.
    std::optional<BackupLockState> state() const { return state_; }
    void refresh();

private:
    void show(std::optional<BackupLockState> state);

    ProviderContainer& container_;
    SettingsTile* tile_;
    std::optional<BackupLockState> state_;
    int reads_ = 0;
};

class LocalBackupSection : public QWidget {
    Q_OBJECT
public:
    LocalBackupSection(ProviderContainer& container, QWidget* parent = nullptr);

    SettingsTile* createTile() const { return create_; }
    SettingsTile* restoreTile() const { return restore_; }
    SettingsTile* autoBackupTile() const { return auto_; }
    // Only when the Drive service in use offers Drive backups.
    SettingsTile* driveTile() const { return drive_; }
    BackupPasswordTile* passwordTile() const { return password_; }
    void refreshLastBackup();
    void refreshDriveAccount();

private:
    void showLastBackup(std::optional<QDateTime> at);

    ProviderContainer& container_;
    SettingsTile* create_ = nullptr;
    SettingsTile* restore_ = nullptr;
    SettingsTile* auto_ = nullptr;
    SettingsTile* drive_ = nullptr;
    BackupPasswordTile* password_ = nullptr;
};

// The section's rows for the settings page.
QWidget* buildBackupSettingsSection(QWidget* parent, ProviderContainer& container);

} // namespace brivane
