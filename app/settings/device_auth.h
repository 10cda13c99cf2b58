#pragma once

// The device's own authentication, as the recordings lock asks for it: whether the device can
// authenticate its user at all, and one prompt with a reason. The default has no way to
// authenticate; start-up installs the desktop's one.

#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace brivane {

enum class DeviceAuthResult {
    ok,          // the student authenticated
    cancelled,   // the student or the system dismissed the prompt
    unavailable, // the device cannot authenticate (no password set, no prompt, no facility)
};

class DeviceAuthenticator {
public:
    virtual ~DeviceAuthenticator() = default;
    virtual bool canAuthenticate() const = 0;
    // `reason` is the localized text the prompt shows.
    virtual QCoro::Task<DeviceAuthResult> authenticate(QString reason) = 0;
};

class UnavailableDeviceAuthenticator final : public DeviceAuthenticator {
public:
    bool canAuthenticate() const override { return false; }
    QCoro::Task<DeviceAuthResult> authenticate(QString) override { co_return DeviceAuthResult::unavailable; }
};

inline const Provider<std::shared_ptr<DeviceAuthenticator>> deviceAuthServiceProvider{
    [](Ref&) -> std::shared_ptr<DeviceAuthenticator> { return std::make_shared<UnavailableDeviceAuthenticator>(); },
    KeepAlive::yes, "deviceAuthService"};

// The same port under the name the app lock knows it by.
inline const auto& appLockAuthenticatorProvider = deviceAuthServiceProvider;

} // namespace brivane
