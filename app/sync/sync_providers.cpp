/*
 * Builds the objects that keep shared notebooks in sync and connects them. The client and the
 * repository go into the puller; the poller and the refresh driver both work through that puller,
 * and the driver also receives the poller and the outbox count. Callbacks that outlive a builder
 * hold weak pointers or check that their target is still mounted. Connectivity is read or listened
 * to rather than watched, so it reaches the existing objects as it changes.
 */
#include "app/sync/sync_providers.h"

#include "app/account/server_base.h"
#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/network_status.h"
#include "app/core/app_database_provider.h"
#include "platform/async/task_chain.h"

#include <QGuiApplication>
#include <QWindow>

namespace brivane {

namespace {

// The sink owns the reporter and the label and does not touch the Ref, so it can run after the
// builder has returned. With no reporter the error is dropped.
ErrorSink reporterSink(Ref& ref, const QString& label)
{
    const std::shared_ptr<const ErrorReporter> reporter = ref.watch(errorReporterProvider);
    return [reporter, label](std::exception_ptr error) {
        if (reporter)
            reporter->reportError(error, QString(), label);
    };
}

// A status that has no value yet counts as online, so a missing reading does not hold back
// polling.
bool isOnline(Ref& ref)
{
    return ref.read(onlineProvider).valueOrNull().value_or(true);
}

// Both parameters are taken by value because the coroutine runs detached: its frame must keep the
// puller and the name across each suspension. The sync runs only if the rename reports a change,
// so an unchanged name causes no pulls.
QCoro::Task<> propagateName(std::shared_ptr<SharedNotebookPuller> puller, QString name)
{
    auto renaming = puller->repository()->renameOnSharedLinks(name);
    if (co_await renaming) {
        auto syncing = puller->syncAllSharedNotebooks();
        co_await syncing;
    }
}

} // namespace

bool desktopAppInForeground()
{
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    // Inactive still counts, as when another application has the focus while this window stays in
    // view. Hidden and suspended end here.
    if (state != Qt::ApplicationActive && state != Qt::ApplicationInactive)
        return false;
    // A minimised window leaves the application inactive rather than hidden on some desktops.
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
            return true;
    // An application with no visible window is in the background, even if its state is active.
    return false;
}

const Provider<TokenGetter> sharingTokenGetterProvider{[](Ref& ref) { return installTokenGetter(ref); }, KeepAlive::yes,
                                                       "sharingTokenGetter"};

// The entry holds the function, not its result, so each call reads the window state of that
// moment.
const Provider<std::function<bool()>> appInForegroundProvider{
    [](Ref&) { return std::function<bool()>(desktopAppInForeground); }, KeepAlive::yes, "appInForeground"};

const Provider<std::shared_ptr<SharedNotebookClient>> sharedNotebookClientProvider{
    [](Ref& ref) {
        SharedClientSettings settings;
        settings.baseUrl = ref.watch(serverBaseUrlProvider);
        settings.accountToken = ref.watch(sharingTokenGetterProvider);
        settings.session = ref.watch(sessionGetterProvider);
        auto client = std::make_shared<SharedNotebookClient>(std::move(settings));
        // The callback owns a pointer too, so the client still exists when it is closed, whoever
        // else has let go of it.
        ref.onDispose([client] { client->close(); });
        return client;
    },
    KeepAlive::yes, "sharedNotebookClient"};

const Provider<std::shared_ptr<SharedNotebookRepository>> sharedNotebookRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<SharedNotebookRepository>(ref.watch(appDatabaseProvider), appDataDirectory,
                                                          ref.watch(appClockProvider));
    },
    KeepAlive::yes, "sharedNotebookRepository"};

const Provider<std::shared_ptr<SharedNotebookPuller>> sharedNotebookPullerProvider{
    [](Ref& ref) {
        // Read at each pull, so the switch counts from the next one on.
        std::weak_ptr<SharingPresenceNotifier> presence = ref.read(sharingPresenceProvider.notifier());
        // The presence callback holds the notifier weakly and tests it before reading its state:
        // once the notifier is gone or unmounted, presence reads as off.
        auto puller = std::make_shared<SharedNotebookPuller>(
            ref.watch(sharedNotebookClientProvider), ref.watch(sharedNotebookRepositoryProvider), [presence] {
                const auto notifier = presence.lock();
                return notifier && notifier->mounted() && notifier->state();
            });
        ref.onDispose([puller] { puller->dispose(); });
        return puller;
    },
    KeepAlive::yes, "sharedNotebookPuller"};

const Provider<std::shared_ptr<OpenNotebookRegistry>> openNotebookRegistryProvider{
    [](Ref&) { return std::make_shared<OpenNotebookRegistry>(); }, KeepAlive::yes, "openNotebookRegistry"};

const Provider<std::shared_ptr<SharedNotebookPoller>> sharedNotebookPollerProvider{
    [](Ref& ref) -> std::shared_ptr<SharedNotebookPoller> {
        // The order matters: while sync is off, the client is not asked for here at all.
        if (!ref.watch(sharingSyncEnabledProvider) || !ref.watch(sharedNotebookClientProvider)->isConfigured())
            return nullptr;
        const std::function<bool()> foreground = ref.watch(appInForegroundProvider);
        // The callback outlives this builder's reference parameter, so it captures a copy. It
        // checks mounted() first, which keeps it from reading the online status through a Ref that
        // is no longer in use.
        Ref reading = ref;
        auto poller = std::make_shared<SharedNotebookPoller>(
            pollerHooksFor(ref.watch(sharedNotebookPullerProvider)), ref.watch(openNotebookRegistryProvider),
            [foreground, reading]() mutable { return reading.mounted() && foreground() && isOnline(reading); },
            ref.watch(appClockProvider), reporterSink(ref, QStringLiteral("sharing")));
        ref.onDispose([poller] { poller->dispose(); });
        return poller;
    },
    KeepAlive::yes, "sharedNotebookPoller"};

const Provider<std::shared_ptr<SharedRefreshDriver>> sharedRefreshDriverProvider{
    [](Ref& ref) -> std::shared_ptr<SharedRefreshDriver> {
        if (!ref.watch(sharingSyncEnabledProvider) || !ref.watch(sharedNotebookClientProvider)->isConfigured())
            return nullptr;
        auto puller = ref.watch(sharedNotebookPullerProvider);
        // The hooks go into the driver, and a strong pointer there would keep a replaced puller
        // alive. Once the puller is gone, a hook finishes without doing anything.
        const std::weak_ptr<SharedNotebookPuller> weak = puller;
        SharedDriverHooks hooks;
        // `p` lives in the coroutine's frame and holds the puller until the sync has ended, even
        // if its entry is disposed meanwhile.
        hooks.syncAll = [weak]() -> QCoro::Task<> {
            if (const auto p = weak.lock()) {
                auto sync = p->syncAllSharedNotebooks();
                co_await sync;
            }
        };
        hooks.syncPending = [weak]() -> QCoro::Task<> {
            if (const auto p = weak.lock()) {
                auto sync = p->syncPendingNotebooks();
                co_await sync;
            }
        };
        // The poller's entry tests the same two conditions as the check above, so the poller
        // handed over here is not null.
        auto driver = std::make_shared<SharedRefreshDriver>(
            std::move(hooks), ref.watch(sharedNotebookRepositoryProvider)->watchOutboxCount(),
            ref.watch(sharedNotebookPollerProvider), ref.watch(appClockProvider),
            reporterSink(ref, QStringLiteral("sharing")));
        const std::weak_ptr<SharedRefreshDriver> weakDriver = driver;
        // Listening passes a change of connectivity to the running driver; watching would tie the
        // driver's rebuild to it. As in isOnline, no value counts as online.
        ref.listen(onlineProvider, [weakDriver](const auto&, const AsyncValue<bool>& now) {
            if (const auto d = weakDriver.lock())
                d->setOnline(now.valueOrNull().value_or(true));
        });
        return driver;
    },
    KeepAlive::yes, "sharedRefreshDriver"};

// The value says whether a propagation was started, not whether it has finished or succeeded. The
// name is trimmed before use: " abc " is carried as "abc", and a name of blanks starts nothing.
const Provider<bool> sharingNamePropagationProvider{
    [](Ref& ref) {
        const std::optional<QString> name = ref.watch(sharingNameProvider);
        if (!name || name->trimmed().isEmpty())
            return false;
        runDetached(propagateName(ref.watch(sharedNotebookPullerProvider), name->trimmed()),
                    reporterSink(ref, QStringLiteral("sharing_name")));
        return true;
    },
    KeepAlive::yes, "sharingNamePropagation"};

} // namespace brivane
