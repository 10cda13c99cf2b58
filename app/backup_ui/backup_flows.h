#pragma once

// The two flows of the backup page, "Create a backup" and "Restore a backup", the progress card
// they show, the confirmation before a restore replaces the data, and the actions of the
// password row. Every step checks that its screen is still shown before it touches it.

#include "app/backup/backup_failure.h"
#include "app/backup/restore_staging.h"
#include "app/ui/small_dialogs.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QProgressBar;

namespace brivane {

class AppLocalizations;
class ProviderContainer;

// Modal while a backup flow runs; neither Escape nor a click outside closes it: its opener does.
class BackupProgressDialog : public ProgressCardDialog {
    Q_OBJECT
public:
    BackupProgressDialog(const QString& title, const QString& message, QWidget* parent);

    QLabel* messageLabel() const { return explanationLabel(); }
    // A transfer's share done (0 to 1) on the bar, with its label under it.
    void setProgress(double fraction, const QString& label);
    QProgressBar* progressBar() const { return bar(); }
    QLabel* progressLabel() const { return statusLabel(); }
};

// Opens the progress card over the screen's window; null when the screen is gone.
QPointer<BackupProgressDialog> showBackupProgress(QWidget* screen, const QString& title,
                                                  const QString& message = QString());

// "Restore this backup?" with the backup's date and counts; true for "Replace data".
class RestoreConfirmDialog : public CardDialog {
    Q_OBJECT
public:
    RestoreConfirmDialog(const RestoreSummary& summary, QWidget* parent);
    bool answer() const { return result() == QDialog::Accepted; }
};
QCoro::Task<bool> askRestoreConfirmation(QWidget* screen, RestoreSummary summary);

// "Create a backup": refused while a lecture is recorded; the password when one is set, the
// save dialog, progress, then "Backup saved." or the failure's text.
QCoro::Task<> backupNowAction(QWidget* screen, ProviderContainer* scope);

// "Restore a backup": refused while a lecture is recorded; pick (the backup files' own picker
// unless one is given), check and stage, confirm, then the restart that applies it.
QCoro::Task<> restoreFromFileAction(QWidget* screen, ProviderContainer* scope,
                                    std::optional<PickBackupInto> pickInto = std::nullopt);

// The password row's tap with the state it shows: set when off, otherwise a choice of
// re-entering (keyMissing only), changing and removing. True when an action completed.
QCoro::Task<bool> runPasswordAction(QWidget* screen, ProviderContainer* scope, BackupLockState state);

} // namespace brivane
