#pragma once

// Start-up of an app scope, run for the first scope and again for every restart: wait for the
// closes of earlier databases, apply a staged restore, read the start-up preferences in their
// fixed order, ask for the device memory, listen to the tablet channel, switch to full screen
// when stored, and build the scope with the base overrides followed by the start-up overrides.

#include "app/backup/pending_restore.h"
#include "app/base/tablet_pen.h"
#include "app/shell/app_scope.h"
#include "app/shell/startup_values.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

class NotificationService;
class PreferenceStore;

// The process's tablet pen state, kept by the host's tablet channel; every scope reads it
// through tabletPenStateProvider.
const std::shared_ptr<TabletPenState>& processTabletPen();

// "totalMemory" on "varnelode/device": the physical memory in bytes, or none on any failure.
QCoro::Task<std::optional<qint64>> readTotalMemory();
// Installs the "varnelode/tablet" handler ("pointerDown" with a boolean sets tabletPenDown).
void listenTabletChannel();

// The fixed overrides every scope starts from, built once per process. No subsystem that fills
// a port is part of this build yet, so the list is empty and every port keeps its default.
const std::vector<Override>& baseProviderOverrides();

// The overrides carrying what start-up read and the services `main` made, in their order.
std::vector<Override> startupProviderOverrides(const StartupValues& values,
                                               std::shared_ptr<NotificationService> notifications,
                                               RestartFunction restart, std::shared_ptr<PreferenceStore> store);

// The steps of start-up that reach outside the app, replaceable for tests.
struct BootstrapSteps {
    std::function<QCoro::Task<>()> awaitPendingCloses;
    std::function<QCoro::Task<bool>(std::shared_ptr<PreferenceStore>)> applyPendingRestore;
    std::function<QCoro::Task<std::optional<qint64>>()> readTotalMemory;
    std::function<QCoro::Task<>(bool)> requestFullScreen;

    // The real ones: pending database closes, the staged restore, the host's channels.
    static BootstrapSteps standard();
};

// Builds a new app scope (not yet shown). Throws only what fails outside the guarded steps.
QCoro::Task<std::unique_ptr<AppScope>> bootstrapApp(std::shared_ptr<NotificationService> notifications,
                                                    RestartFunction restart, std::shared_ptr<PreferenceStore> store,
                                                    BootstrapSteps steps = BootstrapSteps::standard());

} // namespace brivane
