#pragma once

// The two password dialogs of backups: entering the password (to seal a backup, to open a
// sealed one, to save it on the device again) and choosing a new one. Both are cards that a
// click outside does not close; while they work every field and button is disabled.

#include "app/backup/backup_password.h"
#include "app/backup/restore_staging.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace brivane {

class AppLocalizations;
struct AppTheme;
class ProviderContainer;
class SpinningIndicator;

// A line for a password: hidden as it opens, an eye button to show it, an error line under it.
class BackupPasswordField : public QWidget {
    Q_OBJECT
public:
    BackupPasswordField(const AppLocalizations& texts, const AppTheme& theme, const QString& label,
                        QWidget* parent = nullptr);

    QLineEdit* line() const { return line_; }
    QToolButton* eye() const { return eye_; }
    QLabel* errorLabel() const { return error_; }
    void setError(const QString& error); // empty: none
    QString error() const;
    void setShown(bool shown);

private:
    const AppLocalizations& texts_;
    QLineEdit* line_;
    QToolButton* eye_;
    QLabel* error_;
};

// Asks for the password until verify accepts it or the student cancels. A rejected password
// shows "Wrong password." and keeps the dialog open.
class EnterBackupPasswordDialog : public CardDialog {
    Q_OBJECT
public:
    EnterBackupPasswordDialog(const QString& message, VerifyPassword verify, QWidget* parent);

    BackupPasswordField* field() const { return field_; }
    ThemedButton* confirmButton() const { return confirm_; }
    bool answer() const { return accepted_; }
    bool isBusy() const { return busy_; }
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> verifyTyped(QString password);
    void setBusy(bool busy);

    VerifyPassword verify_;
    BackupPasswordField* field_;
    SpinningIndicator* spinner_;
    ThemedButton* cancel_;
    ThemedButton* confirm_;
    bool busy_ = false;
    bool accepted_ = false;
};

// A new password (or a changed one when `exists`): at least 8 characters, typed twice. Saving
// runs `save` with the password, busy meanwhile; an error of `save` goes to `onError` and the
// dialog stays open.
class SetBackupPasswordDialog : public CardDialog {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<>(QString password)>;
    SetBackupPasswordDialog(bool exists, bool keyStoreAvailable, Save save,
                            std::function<void(std::exception_ptr)> onError, QWidget* parent);

    BackupPasswordField* password() const { return password_; }
    BackupPasswordField* repeat() const { return repeat_; }
    ThemedButton* confirmButton() const { return confirm_; }
    bool answer() const { return saved_; }
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> saveTyped(QString password);
    void setBusy(bool busy);

    Save save_;
    std::function<void(std::exception_ptr)> onError_;
    BackupPasswordField* password_;
    BackupPasswordField* repeat_;
    SpinningIndicator* spinner_;
    ThemedButton* cancel_;
    ThemedButton* confirm_;
    bool busy_ = false;
    bool saved_ = false;
};

// The enter-password dialog over the screen, as the flows' askPassword; a screen that is gone
// answers false without a dialog.
AskPassword askBackupPassword(QWidget* screen, QString message);

// Opens the set-password dialog; true when a password was saved.
QCoro::Task<bool> askNewBackupPassword(QWidget* screen, ProviderContainer* scope, bool exists);

// True when a password is set or the student chose one now; false otherwise.
QCoro::Task<bool> ensureBackupPassword(QWidget* screen, ProviderContainer* scope);

} // namespace brivane
