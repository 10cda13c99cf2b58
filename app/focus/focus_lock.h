#pragma once

// "Block other apps" while a focus phase runs. The device side is a lock service on the channel
// "varnelode/app_lock"; the desktop host does not offer it, so start-up installs it as
// unsupported: nothing engages, no channel call is made and the focus screen hides the row.
// FocusLockController follows the timer and its settings: it never locks by itself (only the
// student's start, resume, switch-on or "Block" do, through reapplyFocusLock) but releases the
// lock as soon as it is not wanted any more, and polls the device every 2 s while engaged.

#include "app/focus/focus_timer_controller.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace brivane {

class ProviderContainer;

enum class FocusLockStatus { off, locked, unlocked };
QString toString(FocusLockStatus status);

class FocusLockService {
public:
    virtual ~FocusLockService() = default;
    virtual bool isSupported() const = 0;
    virtual QCoro::Task<> lock() = 0;
    virtual QCoro::Task<> unlock() = 0;
    virtual QCoro::Task<bool> isLocked() = 0;
};

// Remembers a lock in memory; the default of a container without start-up.
class InMemoryFocusLockService final : public FocusLockService {
public:
    bool isSupported() const override { return true; }
    QCoro::Task<> lock() override;
    QCoro::Task<> unlock() override;
    QCoro::Task<bool> isLocked() override;

    int lockRequests() const { return lockRequests_; }
    int unlockRequests() const { return unlockRequests_; }

private:
    bool locked_ = false;
    int lockRequests_ = 0;
    int unlockRequests_ = 0;
};

// The device's lock over its channel. Unsupported, every call answers at once without one.
// Channel errors reach the caller.
class ChannelFocusLockService final : public FocusLockService {
public:
    static constexpr char kChannel[] = "varnelode/app_lock";
    explicit ChannelFocusLockService(bool supported)
        : supported_(supported)
    {
    }
    bool isSupported() const override { return supported_; }
    QCoro::Task<> lock() override;
    QCoro::Task<> unlock() override;
    QCoro::Task<bool> isLocked() override;

private:
    bool supported_ = false;
};

inline const Provider<std::shared_ptr<FocusLockService>> focusLockServiceProvider{
    [](Ref&) -> std::shared_ptr<FocusLockService> { return std::make_shared<InMemoryFocusLockService>(); },
    KeepAlive::yes, "focusLockService"};

// Supported, the setting on and a focus phase running.
bool isFocusLockEngaged(const FocusLockService& service, const FocusSettings& settings, const FocusTimerState& state);

class FocusLockController : public Notifier<FocusLockStatus>, public std::enable_shared_from_this<FocusLockController> {
public:
    // Out of line: the timers' type is only declared here.
    FocusLockController();
    ~FocusLockController() override;
    FocusLockStatus build(Ref& ref) override;

    // While engaged: asks the device to lock (errors ignored), then refreshes.
    QCoro::Task<> reapplyFocusLock();
    // Reads the device's lock (an error counts as not locked); changes the state only while engaged.
    QCoro::Task<> refreshFocusLockStatus();
    // Asks the device to unlock; errors ignored.
    QCoro::Task<> releaseFocusLock();

    bool engaged() const { return engaged_; }
    QTimer* pollTimer() const { return pollTimer_.get(); }
    QTimer* endTimer() const { return endTimer_.get(); }

private:
    void evaluate();
    bool engagedNow();

    bool engaged_ = false;
    std::unique_ptr<QTimer> pollTimer_;
    std::unique_ptr<QTimer> endTimer_;
};

inline const NotifierProvider<FocusLockController> focusLockStatusProvider{KeepAlive::yes, "focusLockStatus"};

} // namespace brivane
