#pragma once

// The first code of the app: prepares what must exist before any provider (the preference
// store, crash reporting after consent, the notification service), builds the first app scope
// and mounts the restartable root in the engine's view.

#include "app/shell/restartable_root.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brivane {

struct CrashReporterOptions;
class EngineView;
class NotificationService;
class PreferenceStore;

// Starts the crash-report client unless it already runs; throws what starting throws.
QCoro::Task<> startCrashReports(CrashReporterOptions options);

// Starts the local-notification service. This desktop has no local-notification service yet,
// so it throws and start-up takes the silent one.
QCoro::Task<std::shared_ptr<NotificationService>> startNotificationService();

// The whole start: steps 3 to 8 of the entry point, with the store made in step 2. When the
// first scope cannot be built the error is reported and the error view is shown instead.
QCoro::Task<> runApp(EngineView* view, std::shared_ptr<PreferenceStore> store);

// The hook of the running process (null before runApp made it).
std::shared_ptr<AppRestartHook> appRestartHook();

} // namespace brivane
