#pragma once

// The desktop's device authentication: the password the student signs in to this computer with,
// typed into the app's own card dialog and checked by the host's "LocalAuthPlugin". A wrong
// password can be typed again; closing the dialog cancels.

#include "app/settings/device_auth.h"
#include "platform/plugins/local_authenticator.h"
#include "platform/widgets/card_dialog.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace brivane {

class DeviceUnlockDialog : public CardDialog {
    Q_OBJECT
public:
    using Check = std::function<QFuture<LocalAuthOutcome>(QByteArray password)>;

    DeviceUnlockDialog(const QString& reason, Check check, QWidget* parent);

    // What the dialog ended with; cancelled until it succeeds or learns the check cannot run.
    DeviceAuthResult result() const { return result_; }
    bool checking() const { return checking_; }

    QLineEdit* passwordField() const { return field_; }
    QLabel* errorLabel() const { return error_; }
    ThemedButton* unlockButton() const { return unlock_; }

private:
    QCoro::Task<> submit();
    void updateUnlock();

    Check check_;
    QLineEdit* field_ = nullptr;
    QLabel* error_ = nullptr;
    ThemedButton* unlock_ = nullptr;
    DeviceAuthResult result_ = DeviceAuthResult::cancelled;
    bool checking_ = false;
};

class PamDeviceAuthenticator final : public DeviceAuthenticator {
public:
    // The window the dialog opens over; none means no prompt can be shown.
    using WindowGetter = std::function<QWidget*()>;

    PamDeviceAuthenticator(std::shared_ptr<LocalAuthenticator> plugin, WindowGetter window);

    bool canAuthenticate() const override;
    QCoro::Task<DeviceAuthResult> authenticate(QString reason) override;

private:
    std::shared_ptr<LocalAuthenticator> plugin_;
    WindowGetter window_;
    QString login_;
};

} // namespace brivane
