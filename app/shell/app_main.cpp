#include "app/shell/app_main.h"

#include "app/base/crash_reporter.h"
#include "app/base/error_reporting.h"
#include "app/core/temporary_directory.h"
#include "app/focus/notification_service.h"
#include "app/settings/preference_store.h"
#include "app/shell/app_root.h"
#include "app/shell/app_scope.h"
#include "app/shell/bootstrap.h"
#include "app/shell/startup_values.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/engine/engine.h"
#include "platform/engine/plugin_registry.h"
#include "platform/plugins/local_notifications.h"
#include "platform/providers/async_value.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace brivane {

namespace {

std::shared_ptr<AppRestartHook>& hookSlot()
{
    static std::shared_ptr<AppRestartHook> hook;
    return hook;
}

class NotificationsUnavailable : public std::runtime_error {
public:
    NotificationsUnavailable()
        : std::runtime_error("no local-notification plug-in on this platform")
    {
    }
};

} // namespace

std::shared_ptr<AppRestartHook> appRestartHook()
{
    return hookSlot();
}

QCoro::Task<> startCrashReports(CrashReporterOptions options)
{
    if (crashReporterRunning())
        co_return;
    startCrashReporter(options);
}

QCoro::Task<std::shared_ptr<NotificationService>> startNotificationService()
{
    // Times are converted with Qt's zone of the system, which follows the desktop's own setting.
    const std::shared_ptr<LocalNotifications> plugin = PluginRegistry::instance().find<LocalNotifications>();
    if (!plugin)
        throw NotificationsUnavailable();
    auto service = std::make_shared<PlatformNotificationService>(plugin, std::make_shared<AlarmSoundRegistry>());
    auto starting = service->start();
    co_await std::move(starting);
    co_return service;
}

namespace {

constexpr int kRemainingFontsDelayMs = 150;

class RemainingFontsLoader : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == u"appRoot") {
            QCoreApplication::instance()->removeEventFilter(this);
            // A moment after the first frame, so that frame is not held up.
            QTimer::singleShot(kRemainingFontsDelayMs, this, [this] {
                registerBundledFonts();
                deleteLater();
            });
        }
        return false;
    }
};

void registerRemainingFontsAfterFirstFrame()
{
    QCoreApplication::instance()->installEventFilter(new RemainingFontsLoader(QCoreApplication::instance()));
}

} // namespace

QCoro::Task<> runApp(EngineView* view, std::shared_ptr<PreferenceStore> store)
{
    QPointer<EngineView> target(view);
    // 1. The toolkit: the interface faces before any text is measured, read on a worker while
    // the first scope is built; the other bundled faces (text boxes, Material icons) once the
    // first frame is painted, to keep start-up short.
    InterfaceFontsLoading interfaceFonts;
    registerRemainingFontsAfterFirstFrame();

    // 2. What a run stopped half-way (a kill during a PDF export) left in our temporary folder.
    // Once per process: a restart's scope may already be writing there.
    try {
        removeTemporaryLeftovers(appTemporaryDirectory());
    } catch (...) {
    }

    // 3. and 4. Crash reports only after consent; a failed read counts as not asked.
    std::optional<bool> consent;
    try {
        const QString key = QStringLiteral("telemetry.crash_reports");
        auto reading = store->readPreference(key);
        const std::optional<QString> text = co_await std::move(reading);
        consent = parseOptionalBool(text);
    } catch (...) {
    }
    if (consent == true) {
        try {
            auto starting = startCrashReports(configureCrashReportOptions());
            co_await std::move(starting);
        } catch (...) {
            logTelemetry(QStringLiteral("crash_reports"), std::current_exception(), QString());
        }
    }

    // 5. Notifications, or the silent service when they cannot start.
    std::shared_ptr<NotificationService> notifications;
    try {
        auto starting = startNotificationService();
        notifications = co_await std::move(starting);
    } catch (...) {
    }
    if (!notifications)
        notifications = std::make_shared<SilentNotificationService>();

    // 6. The restart hook; its factory runs start-up again with the same services.
    auto weakHook = std::make_shared<std::weak_ptr<AppRestartHook>>();
    RestartFunction restart = [weakHook]() -> QCoro::Task<> {
        if (auto hook = weakHook->lock())
            co_await hook->restartApp();
    };
    auto hook = std::make_shared<AppRestartHook>(
        [notifications, restart, store] { return bootstrapApp(notifications, restart, store); });
    *weakHook = hook;
    hookSlot() = hook;

    // 7. The first scope. A failure here is reported and shown with a way out.
    std::unique_ptr<AppScope> first;
    QString failure;
    try {
        auto building = hook->factory()();
        first = co_await std::move(building);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        CrashReportingErrorReporter().reportError(error, QString(), QStringLiteral("startup"));
        failure = exceptionMessage(error);
    }
    if (!target)
        co_return;

    // 8. The root, for the rest of the run. Built in the view, whose window has the scope's theme
    // already: every widget is polished once, under the window's sheet, rather than once as it is
    // made and again once placed. The window holds no text, so its theme (the sheet's parsing, a
    // good part of a millisecond) goes in while the interface fonts are still being read.
    useInterfaceFontByDefault();
    if (first && target->window())
        AppRoot::installThemeBeforeRoot(target->window(), first->container());
    // The root's screens measure text from the start.
    interfaceFonts.finish();
    auto* root = new RestartableRoot(hook, std::move(first), target);
    if (!failure.isEmpty())
        root->showStartupError(failure);
    target->setRoot(root);
}

} // namespace brivane
