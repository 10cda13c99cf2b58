#pragma once

// Backups on Google Drive on screen: the page "/settings/drive-backup" (connect or disconnect,
// "Save to Drive now", the backups on Drive with restore and delete), the settings actions that
// connect Drive, and the flows behind the page's buttons. Every step checks that its screen is
// still shown before it touches it.

#include "app/backup/drive/drive_access.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class PushedPageBar;

// connect, then "Google Drive connected", or the failure's text (reported as "drive"); none when
// the student cancelled or it failed.
QCoro::Task<std::optional<DriveAccount>> connectDriveFromSettings(QWidget* screen, ProviderContainer* scope);
// A backup password first (Drive backups always need one), then an account, connecting when
// there is none. True when Drive may be used now.
QCoro::Task<bool> ensureDriveReady(QWidget* screen, ProviderContainer* scope);

// "Save to Drive now": refused while a lecture is recorded; the password, progress with
// "Saving to Google Drive: N%", then "Backup saved to Google Drive" or the failure's text.
// True when a backup was saved.
QCoro::Task<bool> saveToDriveNow(QWidget* screen, ProviderContainer* scope);
// The restore flow with the download from Drive in place of the file picker.
QCoro::Task<> restoreFromDrive(QWidget* screen, ProviderContainer* scope, DriveBackupEntry entry);
// True when the entry was deleted.
QCoro::Task<bool> confirmDeleteDriveBackup(QWidget* screen, ProviderContainer* scope, DriveBackupEntry entry);
// True when disconnected; automatic backups to Drive are switched off with it.
QCoro::Task<bool> confirmDisconnectDrive(QWidget* screen, ProviderContainer* scope);

class DriveBackupPage : public TranslatedScreen {
    Q_OBJECT
public:
    DriveBackupPage(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

    PushedPageBar* bar() const { return bar_; }
    const std::optional<std::optional<DriveAccount>>& account() const { return account_; }
    const std::optional<QList<DriveBackupEntry>>& backups() const { return backups_; }
    // A widget of the current view by its object name ("driveConnect", "driveBackupRow0", ...).
    QWidget* part(const QString& name) const;

    // Reads the account again, and the list when connected.
    QCoro::Task<> reload();
    QCoro::Task<> reloadList();

protected:
    void retranslate() override;

private:
    void rebuild();
    QWidget* buildNotConnected(QWidget* parent);
    QWidget* buildConnected(QWidget* parent);
    void addListRows(QVBoxLayout* column, QWidget* parent);
    void run(QCoro::Task<> task);

    ProviderContainer& container_;
    std::function<void()> back_;
    PushedPageBar* bar_;
    QScrollArea* scroll_;
    // None while the account is read; then the account or none.
    std::optional<std::optional<DriveAccount>> account_;
    // None while the list is read or failed.
    std::optional<QList<DriveBackupEntry>> backups_;
    std::exception_ptr listError_;
    int reads_ = 0;
};

} // namespace brivane
