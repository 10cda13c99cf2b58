/*
 * Syncs shared notebooks on timers: a poller serves those open in editors, a driver the whole set.
 * Registry changes start the poller's single-shot timer; a tick syncs the watched notebooks one
 * after another and only then arms the timer again, so a slow sync delays the next round. The
 * driver gathers outbox changes into one delayed push and reports them to the poller as activity,
 * which can shorten its delay. Both reach the sync code through hooks and run it detached, with
 * onError_ as the sink for failures.
 */
#include "app/sync/shared_refresh.h"

#include <QPointer>

#include <utility>

namespace brivane {

// Closing an id without an entry changes no count, yet changed() is still emitted. With two
// editors on a notebook, the first close leaves a count of 1 and the id keeps its place in the
// order.
void OpenNotebookRegistry::setNotebookOpen(const QString& notebookId, bool open)
{
    if (open) {
        if (counts_.value(notebookId) == 0)
            order_.append(notebookId);
        counts_[notebookId] += 1;
    } else if (counts_.contains(notebookId)) {
        if (counts_.value(notebookId) <= 1) {
            counts_.remove(notebookId);
            order_.removeAll(notebookId);
        } else {
            counts_[notebookId] -= 1;
        }
    }
    emit changed();
}

// The hooks hold the puller weakly and so do not keep it alive: once it is gone they answer not
// configured, not shared and nobody present. The puller passed in must not be null, since its page
// changes are read here.
SharedPollerHooks pollerHooksFor(const std::shared_ptr<SharedNotebookPuller>& puller)
{
    const std::weak_ptr<SharedNotebookPuller> weak = puller;
    SharedPollerHooks hooks;
    hooks.configured = [weak] {
        const auto p = weak.lock();
        return p && p->client()->isConfigured();
    };
    hooks.isShared = [weak](QString id) -> QCoro::Task<bool> {
        const auto p = weak.lock();
        if (!p)
            co_return false;
        auto finding = p->repository()->findSharedLink(id);
        co_return (co_await finding).has_value();
    };
    hooks.syncWithPresence = [weak](QString id) -> QCoro::Task<> {
        // The locked pointer lives in the coroutine frame, which keeps the puller alive until this
        // sync has ended.
        if (const auto p = weak.lock()) {
            auto sync = p->syncSharedNotebookNow(id, true, true);
            co_await sync;
        }
    };
    hooks.presentMembers = [weak](QString id) {
        const auto p = weak.lock();
        return p ? p->presentMembers(id) : QStringList();
    };
    hooks.clearPresentMembers = [weak](QString id) {
        if (const auto p = weak.lock())
            p->clearPresentMembers(id);
    };
    hooks.activity = puller->pageChanges();
    return hooks;
}

SharedNotebookPoller::SharedNotebookPoller(SharedPollerHooks hooks, std::shared_ptr<OpenNotebookRegistry> registry,
                                           std::function<bool()> mayPoll, AppClock clock, ErrorSink onError)
    : hooks_(std::move(hooks))
    , registry_(std::move(registry))
    , mayPoll_(std::move(mayPoll))
    , clock_(std::move(clock))
    , onError_(std::move(onError))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { runDetached(tick(), onError_); });
    activity_ = hooks_.activity.listen([this](const SharedPageChanges&) { markActivity(); });
    registryConnection_ =
        connect(registry_.get(), &OpenNotebookRegistry::changed, this, [this] { onRegistryChanged(); });
    // Picks up notebooks opened before the poller existed, for which no signal will come.
    onRegistryChanged();
}

SharedNotebookPoller::~SharedNotebookPoller()
{
    dispose();
}

void SharedNotebookPoller::dispose()
{
    // A tick suspended in a hook finds this flag when it resumes and ends without arming the timer
    // again.
    disposed_ = true;
    timer_.stop();
    disconnect(registryConnection_);
    activity_.cancel();
}

void SharedNotebookPoller::onRegistryChanged()
{
    const QStringList open = registry_->openNotebooks();
    for (const QString& id : std::as_const(watched_))
        if (!open.contains(id))
            hooks_.clearPresentMembers(id);
    bool added = false;
    for (const QString& id : open)
        added = added || !watched_.contains(id);
    // Must be stored before schedule(), which leaves the timer stopped while watched_ is empty.
    watched_ = open;
    if (watched_.isEmpty()) {
        timer_.stop();
    } else if (added) {
        // A newly opened notebook is polled at once.
        markActivity();
        schedule(std::chrono::milliseconds(0));
    }
}

void SharedNotebookPoller::schedule(std::chrono::milliseconds delay)
{
    timer_.stop();
    if (!disposed_ && !watched_.isEmpty())
        timer_.start(delay);
}

QCoro::Task<> SharedNotebookPoller::tick()
{
    // The poller can be destroyed while a hook is awaited, so after each wait self is tested
    // before any member is read.
    const QPointer<SharedNotebookPoller> self(this);
    if (disposed_ || watched_.isEmpty())
        co_return;
    bool polled = false;
    bool someonePresent = false;
    if (mayPoll_()) {
        // A copy, because onRegistryChanged() can replace watched_ during a wait.
        const QStringList ids = watched_;
        for (const QString& id : ids) {
            if (!hooks_.configured())
                break;
            auto asking = hooks_.isShared(id);
            const bool shared = co_await asking;
            if (!self || disposed_)
                co_return;
            if (!shared)
                continue;
            // A failed sync is reported and the loop goes on to the next notebook; it still counts
            // as polled.
            try {
                auto sync = hooks_.syncWithPresence(id);
                co_await sync;
            } catch (...) {
                if (self && onError_)
                    onError_(std::current_exception());
            }
            if (!self || disposed_)
                co_return;
            someonePresent = someonePresent || !hooks_.presentMembers(id).isEmpty();
            polled = true;
        }
    } else {
        // In the background or offline nobody is shown as present.
        for (const QString& id : std::as_const(watched_))
            hooks_.clearPresentMembers(id);
    }
    const bool recent = lastActivity_.msecsTo(clock_()) <= kPollActivityWindow.count();
    // With nobody else present and the last activity at 12:00:00, a tick ending at 12:02:00 still
    // waits 1 s, one ending a millisecond later 5 s. If nothing was polled, the wait is 5 s
    // regardless.
    schedule(polled && (someonePresent || recent) ? kPollBusy : kPollIdle);
}

SharedRefreshDriver::SharedRefreshDriver(SharedDriverHooks hooks, Stream<int> outboxCount,
                                         std::shared_ptr<SharedNotebookPoller> poller, AppClock clock,
                                         ErrorSink onError)
    : hooks_(std::move(hooks))
    , poller_(std::move(poller))
    , clock_(std::move(clock))
    , onError_(std::move(onError))
{
    periodic_.setInterval(kRefreshPeriod);
    connect(&periodic_, &QTimer::timeout, this, [this] {
        if (online_)
            run(hooks_.syncAll);
    });
    periodic_.start();

    push_.setSingleShot(true);
    connect(&push_, &QTimer::timeout, this, [this] {
        // Cleared even while offline, so that the next change starts a new burst with its own time
        // limit.
        burstStart_.reset();
        if (online_)
            run(hooks_.syncPending);
    });
    outbox_ = outboxCount.listen([this](int count) { onOutboxCount(count); });
    if (online_)
        run(hooks_.syncAll);
}

SharedRefreshDriver::~SharedRefreshDriver()
{
    periodic_.stop();
    push_.stop();
    outbox_.cancel();
}

void SharedRefreshDriver::setOnline(bool online)
{
    const bool cameOnline = online && !online_;
    online_ = online;
    if (cameOnline)
        run(hooks_.syncAll);
}

void SharedRefreshDriver::onOutboxCount(int count)
{
    if (count == 0)
        return;
    if (poller_)
        poller_->markActivity();
    const QDateTime now = clock_();
    if (!burstStart_)
        burstStart_ = now;
    push_.stop();
    // Changes at 0, 100 and 200 ms restart the wait each time and give one push at 350 ms. If they
    // keep coming every 100 ms, the one at 1000 ms is no longer below the limit and pushes at
    // once, so steady writing cannot hold back the push forever.
    const bool inBurst = burstStart_->msecsTo(now) < kPushBurstLimit.count();
    push_.start(inBurst ? kPushWait : std::chrono::milliseconds(0));
}

void SharedRefreshDriver::run(const std::function<QCoro::Task<>()>& sync)
{
    if (sync)
        runDetached(sync(), onError_);
}

} // namespace brivane
