#pragma once

// The update check: 3 seconds after start and then 6 hours after each check ends, and when the
// student asks. It compares the signed manifest with the running build, decides whether the
// update is required, picks the package for this installation and downloads it; a ready update
// is installed with "Update now" or when the app closes. "updates.attempt" keeps the build an
// installation was started from, so one that did not take effect is offered as a manual
// download instead of being tried again without the student.

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/updates/update_platform.h"
#include "app/updates/update_state.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr char kAutoUpdatesKey[] = "updates.auto";
inline constexpr char kUpdateAttemptKey[] = "updates.attempt";
inline constexpr std::chrono::milliseconds kFirstUpdateCheckDelay{3000};
inline constexpr std::chrono::milliseconds kUpdateCheckInterval{6 * 60 * 60 * 1000};

inline const Provider<std::shared_ptr<UpdatePlatform>> updatePlatformProvider{
    [](Ref&) -> std::shared_ptr<UpdatePlatform> { return std::make_shared<DisabledUpdatePlatform>(); }, KeepAlive::yes,
    "updatePlatform"};
inline const Provider<std::shared_ptr<UpdateClock>> updateClockProvider{[](Ref&) { return systemUpdateClock(); },
                                                                        KeepAlive::yes, "updateClock"};
// Quits the app (the window's close, which the exit path holds for a background install).
inline const Provider<std::function<void()>> exitAppProvider{[](Ref&) { return std::function<void()>(); },
                                                             KeepAlive::yes, "exitApp"};

// True unless "updates.auto" holds "false".
QCoro::Task<bool> readAutoUpdateEnabled(std::shared_ptr<PreferenceStore> store);

// "updates.auto" for the settings switch: none while it loads.
class AutoUpdateSettingNotifier : public Notifier<std::optional<bool>>,
                                  public std::enable_shared_from_this<AutoUpdateSettingNotifier> {
public:
    std::optional<bool> build(Ref& ref) override;
    // Shows the value at once, then stores it.
    QCoro::Task<> setEnabled(bool on);

private:
    std::shared_ptr<PreferenceStore> store_;
};
inline const NotifierProvider<AutoUpdateSettingNotifier> autoUpdateSettingProvider{KeepAlive::yes, "autoUpdateSetting"};

class UpdateChecker : public Notifier<UpdateState>, public std::enable_shared_from_this<UpdateChecker> {
public:
    UpdateState build(Ref& ref) override;

    // One check; requiredOnly leaves the state as it was unless the update is required.
    QCoro::Task<> checkForUpdates(bool requiredOnly = false);
    // A check (required-only while automatic updates are off), then the next 6 hours after it.
    QCoro::Task<> checkForUpdatesPeriodically();

    // Starts installing the ready update; false when there is none or starting failed (the
    // state is then ready again and the attempt forgotten).
    QCoro::Task<bool> startUpdateInstall(bool relaunch);
    // "Update now": installs and quits the app.
    QCoro::Task<> installUpdateNow();
    // On quit: installs a ready update without relaunch, except a system package, which needs
    // the student's password.
    QCoro::Task<> installUpdateInBackground();

    // Whether the next scheduled check is waiting.
    bool checkScheduled() const { return bool(timer_); }

private:
    void schedule(std::chrono::milliseconds delay);
    void report(std::exception_ptr error) const;
    QCoro::Task<> runCheck(bool requiredOnly, UpdateState previous);

    std::shared_ptr<UpdatePlatform> platform_;
    std::shared_ptr<PreferenceStore> store_;
    std::shared_ptr<UpdateClock> clock_;
    std::shared_ptr<const ErrorReporter> reporter_;
    std::function<void()> exitApp_;
    std::shared_ptr<void> timer_;
    std::optional<QString> file_;
    std::optional<UpdatePackage> package_;
    std::optional<int> runningBuild_;
    bool lastRequired_ = false;
};
inline const NotifierProvider<UpdateChecker> updateCheckerProvider{KeepAlive::yes, "updateChecker"};

} // namespace brivane
