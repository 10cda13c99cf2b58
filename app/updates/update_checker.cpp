/*
 * Keeps the update state and moves it from a timed check through download to installation. build()
 * arms the first timer; when it fires, checkForUpdatesPeriodically reads the user's switch, runs
 * checkForUpdates and arms the next. checkForUpdates keeps checks from overlapping and turns
 * exceptions into the failed phase, while runCheck does the work and leaves file_, package_ and
 * runningBuild_ for startUpdateInstall. A build number stored under kUpdateAttemptKey tells later
 * checks, even after a restart, that an install was tried.
 */
#include "app/updates/update_checker.h"

#include "platform/async/task_chain.h"

#include <QDateTime>
#include <QTimer>

namespace brivane {

QString updatePhaseName(UpdatePhase phase)
{
    // Indexed by the enum's numeric value, so the order must match UpdatePhase, and a new phase
    // needs its name at the same position.
    static const char* const names[] = {"idle",  "checking", "upToDate",   "downloading",
                                        "ready", "manual",   "installing", "failed"};
    return QStringLiteral("UpdatePhase.") + QLatin1String(names[int(phase)]);
}

namespace {

class SystemUpdateClock final : public UpdateClock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::shared_ptr<void> after(std::chrono::milliseconds delay, std::function<void()> run) override
    {
        // The returned handle owns the timer: dropping it destroys the QTimer and with it the
        // pending call, so the caller must keep it for the whole delay.
        auto timer = std::make_shared<QTimer>();
        timer->setSingleShot(true);
        // Accuracy of about a second is enough for these delays and lets the system group wakeups.
        timer->setTimerType(Qt::VeryCoarseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(run));
        timer->start(delay);
        return timer;
    }
};

} // namespace

std::shared_ptr<UpdateClock> systemUpdateClock()
{
    return std::make_shared<SystemUpdateClock>();
}

QCoro::Task<bool> readAutoUpdateEnabled(std::shared_ptr<PreferenceStore> store)
{
    auto reading = store->readPreference(QString::fromLatin1(kAutoUpdatesKey));
    const std::optional<QString> value = co_await std::move(reading);
    // Anything but the exact text "false" means on, including a key never written. A failed read
    // isn't caught here but reaches the caller.
    co_return value != QStringLiteral("false");
}

namespace {

// The stored switch, read once. A notifier that awaited the store in its own body set its state
// while that body ran whenever the store answered at once.
const FutureProvider<std::optional<QString>> storedAutoUpdateProvider{
    [](Ref ref) -> QCoro::Task<std::optional<QString>> {
        const std::shared_ptr<PreferenceStore> store = ref.read(preferenceStoreProvider);
        auto reading = store->readPreference(QString::fromLatin1(kAutoUpdatesKey));
        co_return co_await std::move(reading);
    },
    KeepAlive::yes, "storedAutoUpdate"};

} // namespace

std::optional<bool> AutoUpdateSettingNotifier::build(Ref& ref)
{
    store_ = ref.watch(preferenceStoreProvider);
    const AsyncValue<std::optional<QString>> stored = ref.watch(storedAutoUpdateProvider);
    if (!stored.hasValue())
        return std::nullopt; // loading, or unreadable: shown on, as a key never written
    return stored.value() != QStringLiteral("false");
}

QCoro::Task<> AutoUpdateSettingNotifier::setEnabled(bool on)
{
    auto self = shared_from_this();
    // The new value shows at once, without waiting for the store.
    setState(on);
    auto writing = store_->writePreference(QString::fromLatin1(kAutoUpdatesKey),
                                           on ? QStringLiteral("true") : QStringLiteral("false"));
    co_await std::move(writing);
}

UpdateState UpdateChecker::build(Ref& ref)
{
    platform_ = ref.watch(updatePlatformProvider);
    store_ = ref.watch(preferenceStoreProvider);
    clock_ = ref.watch(updateClockProvider);
    reporter_ = ref.watch(errorReporterProvider);
    exitApp_ = ref.watch(exitAppProvider);
    // timer_ holds the clock's handle, so resetting it cancels a check that hasn't started yet.
    ref.onDispose([this] { timer_.reset(); });
    if (ref.watch(updatesSupportedProvider))
        schedule(kFirstUpdateCheckDelay);
    return UpdateState{};
}

void UpdateChecker::schedule(std::chrono::milliseconds delay)
{
    // The weak pointer keeps a waiting timer from prolonging the checker's life. Assigning timer_
    // also drops an earlier handle, so at most one check is pending.
    std::weak_ptr<UpdateChecker> weak = weak_from_this();
    timer_ = clock_->after(delay, [weak] {
        if (auto self = weak.lock()) {
            self->timer_.reset();
            runDetached(self->checkForUpdatesPeriodically());
        }
    });
}

void UpdateChecker::report(std::exception_ptr error) const
{
    if (reporter_)
        reporter_->reportError(error, QString(), QStringLiteral("update"));
}

QCoro::Task<> UpdateChecker::checkForUpdatesPeriodically()
{
    auto self = shared_from_this();
    // Stays true if the read throws: an unreadable switch is reported and then treated as on.
    bool automatic = true;
    try {
        auto reading = readAutoUpdateEnabled(store_);
        automatic = co_await std::move(reading);
    } catch (...) {
        report(std::current_exception());
    }
    // The notifier may have been disposed during the wait; `self` keeps the object in memory but
    // not in use.
    if (!mounted())
        co_return;
    // With the switch off the check still runs, but acts only on a required update.
    auto checking = checkForUpdates(!automatic);
    co_await std::move(checking);
    // From the end of this check, so a long one delays the next.
    if (mounted())
        schedule(kUpdateCheckInterval);
}

QCoro::Task<> UpdateChecker::checkForUpdates(bool requiredOnly)
{
    auto self = shared_from_this();
    // A check already under way, a finished download or a running install must not be overwritten.
    // The checking phase is set before the first wait, so a second call arriving meanwhile stops
    // here.
    const UpdatePhase phase = state().phase;
    if (phase == UpdatePhase::checking || phase == UpdatePhase::downloading || phase == UpdatePhase::ready ||
        phase == UpdatePhase::installing)
        co_return;
    // Kept aside because state() already says checking by the time runCheck may need to put the
    // old state back.
    const UpdateState previous = state();
    UpdateState checking = previous;
    checking.phase = UpdatePhase::checking;
    setState(checking);
    try {
        auto running = runCheck(requiredOnly, previous);
        co_await std::move(running);
    } catch (...) {
        report(std::current_exception());
        if (mounted()) {
            // Starts from the current state, so a download that breaks off still shows its version
            // and whether it was required.
            UpdateState failed = state();
            failed.phase = UpdatePhase::failed;
            setState(failed);
        }
    }
}

QCoro::Task<> UpdateChecker::runCheck(bool requiredOnly, UpdateState previous)
{
    auto building = platform_->currentBuild();
    const int build = co_await std::move(building);
    if (!mounted())
        co_return;
    runningBuild_ = build;

    const QString attemptKey = QString::fromLatin1(kUpdateAttemptKey);
    auto readingAttempt = store_->readPreference(attemptKey);
    const std::optional<QString> attemptText = co_await std::move(readingAttempt);
    bool parsed = false;
    const int attempt = attemptText ? attemptText->toInt(&parsed) : 0;
    const bool hasAttempt = attemptText && parsed;
    // startUpdateInstall stores the running build before it installs. If 57 tried and 57 is still
    // running, 57 >= 57 means the install didn't take; if 58 is running, it did, and the mark is
    // removed below. Text that isn't a number is removed too.
    const bool failedBefore = hasAttempt && attempt >= build;
    if (attemptText && !failedBefore) {
        auto removing = store_->removePreference(attemptKey);
        co_await std::move(removing);
    }

    auto fetching = platform_->fetchUpdateManifest();
    const std::optional<QByteArray> text = co_await std::move(fetching);
    if (!mounted())
        co_return;
    const std::optional<UpdateManifest> manifest =
        text ? parseUpdateManifest(*text, platform_->downloadBase()) : std::nullopt;
    if (!manifest) {
        // Without a readable manifest nothing new is known about the requirement, so the last
        // known answer is carried over.
        setState(UpdateState{UpdatePhase::failed, std::nullopt, 0, std::nullopt, lastRequired_});
        co_return;
    }

    // The second condition matters when minBuild lies beyond the offered build: with 58 running,
    // minBuild 60 and build 58 on offer, there is nothing newer to install, so nothing is
    // required.
    const bool required = build < manifest->minBuild && build < manifest->build;
    lastRequired_ = required;
    if (requiredOnly && !required) {
        setState(previous);
        co_return;
    }
    if (build >= manifest->build) {
        // Nothing newer is offered, so the old failure no longer counts and a later release gets
        // an automatic try again.
        if (failedBefore) {
            auto removing = store_->removePreference(attemptKey);
            co_await std::move(removing);
        }
        setState(UpdateState{UpdatePhase::upToDate, manifest->version, 0, std::nullopt, false});
        co_return;
    }
    // After a failed try no kind is chosen, which leads to the manual phase below instead of
    // downloading and failing again at every check.
    const std::optional<UpdatePackageKind> kind = failedBefore ? std::nullopt : platform_->packageKind();
    std::optional<UpdatePackage> package;
    if (kind && manifest->packages.contains(updatePackageKindKey(*kind)))
        package = manifest->packages.value(updatePackageKindKey(*kind));
    if (!kind || !package) {
        setState(UpdateState{UpdatePhase::manual, manifest->version, 0, std::nullopt, required});
        co_return;
    }

    const QString version = manifest->version;
    setState(UpdateState{UpdatePhase::downloading, version, 0, kind, required});
    // Lives in this coroutine's frame and is captured by reference, so the progress callback must
    // not run once the download task has ended.
    int lastPercent = 0;
    std::weak_ptr<UpdateChecker> weak = weak_from_this();
    auto downloading =
        platform_->downloadUpdatePackage(*package, [weak, version, kind, required, &lastPercent](double fraction) {
            const int percent = int(100 * fraction);
            // Limits state changes to whole percent steps: 0.256 and 0.259 both give 25, so the
            // second is skipped. The state itself receives the exact fraction.
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            if (auto self = weak.lock(); self && self->mounted())
                self->setState(UpdateState{UpdatePhase::downloading, version, fraction, kind, required});
        });
    const QString file = co_await std::move(downloading);
    if (!mounted())
        co_return;
    // Both are set before the ready phase is announced, since a listener may start the install as
    // soon as it sees it.
    file_ = file;
    package_ = package;
    setState(UpdateState{UpdatePhase::ready, version, 1, kind, required});
}

QCoro::Task<bool> UpdateChecker::startUpdateInstall(bool relaunch)
{
    auto self = shared_from_this();
    const UpdateState before = state();
    // Ready alone isn't enough: the file, package, kind and running build are all dereferenced
    // below.
    if (before.phase != UpdatePhase::ready || !file_ || !package_ || !before.kind || !runningBuild_)
        co_return false;
    UpdateState installing = before;
    installing.phase = UpdatePhase::installing;
    installing.progress = 0;
    setState(installing);
    const QString attemptKey = QString::fromLatin1(kUpdateAttemptKey);
    try {
        // Written before the install, so that a try which never reports back still leaves its
        // mark. On success it stays, and the newer build clears it at its first check.
        auto writing = store_->writePreference(attemptKey, QString::number(*runningBuild_));
        co_await std::move(writing);
        auto installingPackage = platform_->installUpdatePackage(*before.kind, *file_, *package_, relaunch);
        co_await std::move(installingPackage);
        co_return true;
    } catch (...) {
        report(std::current_exception());
    }
    // The failure is already known here, so the mark is taken back; otherwise the next check would
    // offer only the manual way. A separate try lets the state be restored even if the removal
    // fails.
    try {
        auto removing = store_->removePreference(attemptKey);
        co_await std::move(removing);
    } catch (...) {
        report(std::current_exception());
    }
    if (mounted())
        setState(before);
    co_return false;
}

QCoro::Task<> UpdateChecker::installUpdateNow()
{
    auto self = shared_from_this();
    auto starting = startUpdateInstall(true);
    // The app exits only once the install has been started; after a failure it stays open.
    if (co_await std::move(starting) && exitApp_)
        exitApp_();
}

QCoro::Task<> UpdateChecker::installUpdateInBackground()
{
    auto self = shared_from_this();
    const UpdateState current = state();
    // A deb package is left for installUpdateNow, as is a state with no kind. Other kinds are
    // installed without a relaunch, and exitApp_ isn't called.
    if (!current.kind || *current.kind == UpdatePackageKind::linuxDeb)
        co_return;
    auto starting = startUpdateInstall(false);
    co_await std::move(starting);
}

} // namespace brivane
