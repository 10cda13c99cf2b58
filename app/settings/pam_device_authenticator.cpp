/*
 * Shows a password dialog over the app's window and turns the outcome of a local check into a
 * DeviceAuthResult. The authenticator opens the dialog with a check bound to its plugin and login
 * name, waits for it to finish and returns the result taken at that moment. Within the dialog,
 * submit runs one check at a time; a wrong password keeps it open for another try, and the other
 * outcomes close it.
 */
#include "app/settings/pam_device_authenticator.h"

#include "app/l10n/app_texts_scope.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/toolkit_labels.h"
#include "platform/widgets/widget_style.h"

#include <QCoro/QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brivane {

DeviceUnlockDialog::DeviceUnlockDialog(const QString& reason, Check check, QWidget* parent)
    : CardDialog(parent)
    , check_(std::move(check))
{
    setObjectName(QStringLiteral("deviceUnlockDialog"));
    // Without a parent, or when it has no texts, the labels below fall back to English.
    const AppLocalizations* texts = parent ? findAppTexts(parent) : nullptr;
    setTitle(reason);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* hint = new QLabel(texts ? texts->deviceAuthPasswordHint()
                                  : QStringLiteral("Type the password you use to sign in to this computer."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("devicePasswordField"));
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(texts ? texts->accountPasswordLabel() : QStringLiteral("Password"));
    layout->addWidget(field_);
    error_ = new QLabel(texts ? texts->deviceAuthWrongPassword() : QStringLiteral("Wrong password."));
    error_->setObjectName(QStringLiteral("devicePasswordError"));
    const bool dark = parent && widgetStyleOf(parent).dark;
    error_->setStyleSheet(
        QStringLiteral("color: %1;").arg(dark ? QStringLiteral("#F2B8B5") : QStringLiteral("#B3261E")));
    error_->hide();
    layout->addWidget(error_);
    setContent(content, 360);

    const QLocale locale(texts ? texts->localeName() : QStringLiteral("en"));
    addAction(toolkitLabelsFor(locale).cancel, ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("dialogCancel"));
    unlock_ = addAction(texts ? texts->settingsRecordingsUnlock() : QStringLiteral("Unlock"),
                        ThemedButton::Kind::filled, [this] { runDetached(submit()); });
    unlock_->setObjectName(QStringLiteral("deviceUnlockButton"));
    // Any change of the text hides the error, including a clear() made by the code itself, which
    // matters for the order of steps in submit.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        error_->hide();
        updateUnlock();
    });
    updateUnlock();
    // The zero timer sets the focus once control is back in the event loop. With the field as
    // context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

void DeviceUnlockDialog::updateUnlock()
{
    unlock_->setEnabled(!checking_ && !field_->text().isEmpty());
}

QCoro::Task<> DeviceUnlockDialog::submit()
{
    // The button is already disabled in the first two cases; the guard repeats them so that a
    // second call cannot start a parallel check, and also covers an empty check function.
    if (checking_ || field_->text().isEmpty() || !check_)
        co_return;
    // The dialog can be destroyed while the check runs, so no member may be touched after the
    // await until this pointer has been tested.
    const QPointer<DeviceUnlockDialog> self(this);
    checking_ = true;
    field_->setEnabled(false);
    updateUnlock();
    QFuture<LocalAuthOutcome> checking = check_(field_->text().toUtf8());
    const LocalAuthOutcome outcome = co_await checking;
    if (!self)
        co_return;
    checking_ = false;
    // The field must be enabled again before the wrong-password case gives it the focus, since a
    // disabled widget does not take keyboard input.
    field_->setEnabled(true);
    switch (outcome) {
    case LocalAuthOutcome::success:
        // The result must be set before done(), which emits finished: the handler in authenticate
        // copies result() at that moment.
        result_ = DeviceAuthResult::ok;
        field_->clear();
        done(QDialog::Accepted);
        co_return;
    case LocalAuthOutcome::wrongPassword:
        // Clearing a non-empty field emits textChanged, whose handler hides the error, so show()
        // has to come after it.
        field_->clear();
        error_->show();
        field_->setFocus(Qt::OtherFocusReason);
        updateUnlock();
        co_return;
    case LocalAuthOutcome::unavailable:
        result_ = DeviceAuthResult::unavailable;
        break;
    // Both outcomes close the dialog and reach the caller as cancelled, the same value as when the
    // user closes it.
    case LocalAuthOutcome::tooManyTries:
    case LocalAuthOutcome::failed:
        result_ = DeviceAuthResult::cancelled;
        break;
    }
    field_->clear();
    done(QDialog::Rejected);
}

PamDeviceAuthenticator::PamDeviceAuthenticator(std::shared_ptr<LocalAuthenticator> plugin, WindowGetter window)
    : plugin_(std::move(plugin))
    , window_(std::move(window))
    , login_(plugin_ ? plugin_->loginName() : QString())
{
}

bool PamDeviceAuthenticator::canAuthenticate() const
{
    return plugin_ && !login_.isEmpty();
}

QCoro::Task<DeviceAuthResult> PamDeviceAuthenticator::authenticate(QString reason)
{
    if (!canAuthenticate())
        co_return DeviceAuthResult::unavailable;
    // The window is asked for at each call, so the dialog opens over whichever one the getter
    // returns at that time.
    QWidget* window = window_ ? window_() : nullptr;
    if (!window)
        co_return DeviceAuthResult::unavailable;
    // The check captures these copies and not `this`, so it stays usable if the authenticator goes
    // away while the dialog is open.
    std::shared_ptr<LocalAuthenticator> plugin = plugin_;
    const QString login = login_;
    auto* dialog = new DeviceUnlockDialog(
        reason, [plugin, login](QByteArray password) { return plugin->authenticate(login, std::move(password)); },
        window);
    // Shared with the handler so that the value can be read after the dialog is gone. It stays
    // cancelled if finished is never emitted.
    auto result = std::make_shared<DeviceAuthResult>(DeviceAuthResult::cancelled);
    // The signal's number tells only accepted from rejected, so it is ignored in favour of the
    // dialog's own result(), which also tells unavailable from cancelled.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, result](int) { *result = dialog->result(); });
    auto waiting = awaitDialog(dialog);
    co_await std::move(waiting);
    co_return *result;
}

} // namespace brivane
