/*
 * Decides whether the lock is wanted and keeps the published status in step with the device. Timer
 * and settings changes both lead to evaluate, which starts or drops the two timers and asks for an
 * unlock when engagement ends. The poll timer rereads the device's answer through
 * refreshFocusLockStatus, while the end timer makes the focus timer catch up. engaged_ remembers
 * the last decision, so that leaving engagement can be told from having been out of it.
 */
#include "app/focus/focus_lock.h"

#include "app/base/app_clock.h"
#include "platform/async/task_chain.h"
#include "platform/channels/method_channel.h"

#include <QTimer>

namespace brivane {

namespace {

constexpr int kPollMs = 2000;
constexpr qint64 kWakeAfterEndMs = 50;

} // namespace

QString toString(FocusLockStatus status)
{
    switch (status) {
    case FocusLockStatus::off:
        return QStringLiteral("FocusLockStatus.off");
    case FocusLockStatus::locked:
        return QStringLiteral("FocusLockStatus.locked");
    case FocusLockStatus::unlocked:
        return QStringLiteral("FocusLockStatus.unlocked");
    }
    // Reached just for a value outside the enumerators, which then reads as off.
    return QStringLiteral("FocusLockStatus.off");
}

QCoro::Task<> InMemoryFocusLockService::lock()
{
    ++lockRequests_;
    locked_ = true;
    co_return;
}

QCoro::Task<> InMemoryFocusLockService::unlock()
{
    ++unlockRequests_;
    locked_ = false;
    co_return;
}

QCoro::Task<bool> InMemoryFocusLockService::isLocked()
{
    co_return locked_;
}

QCoro::Task<> ChannelFocusLockService::lock()
{
    if (!supported_)
        co_return;
    co_await MethodChannel(QString::fromLatin1(kChannel)).invokeMethod(QStringLiteral("lock"));
}

QCoro::Task<> ChannelFocusLockService::unlock()
{
    if (!supported_)
        co_return;
    co_await MethodChannel(QString::fromLatin1(kChannel)).invokeMethod(QStringLiteral("unlock"));
}

QCoro::Task<bool> ChannelFocusLockService::isLocked()
{
    if (!supported_)
        co_return false;
    const QVariant answer =
        co_await MethodChannel(QString::fromLatin1(kChannel)).invokeMethod(QStringLiteral("isLocked"));
    // A missing or null answer from the channel counts as not locked.
    co_return answer.isValid() && !answer.isNull() && answer.toBool();
}

bool isFocusLockEngaged(const FocusLockService& service, const FocusSettings& settings, const FocusTimerState& state)
{
    return service.isSupported() && settings.lock && state.status == FocusStatus::running &&
        state.phase == FocusPhase::focus;
}

FocusLockController::FocusLockController() = default;

FocusLockController::~FocusLockController() = default;

FocusLockStatus FocusLockController::build(Ref& ref)
{
    ref.onDispose([this] {
        pollTimer_.reset();
        endTimer_.reset();
    });
    // Both listeners ignore the values passed to them: evaluate reads timer, settings and service
    // afresh, so one decision serves either change.
    ref.listen(focusTimerProvider, [this](const auto&, const auto&) { evaluate(); });
    ref.listen(focusSettingsProvider, [this](const auto&, const auto&) { evaluate(); });
    return FocusLockStatus::off;
}

bool FocusLockController::engagedNow()
{
    if (!mounted())
        return false;
    return isFocusLockEngaged(*ref().read(focusLockServiceProvider), ref().read(focusSettingsProvider),
                              ref().read(focusTimerProvider));
}

void FocusLockController::evaluate()
{
    if (!mounted())
        return;
    if (!engagedNow()) {
        pollTimer_.reset();
        endTimer_.reset();
        setState(FocusLockStatus::off);
        // The old flag is copied before it is cleared, so an unlock goes out just on the change
        // from engaged to not engaged. Further timer or settings changes while idle send none.
        const bool wasEngaged = engaged_;
        engaged_ = false;
        if (wasEngaged)
            runDetached(releaseFocusLock(), [](std::exception_ptr) {});
        return;
    }
    engaged_ = true;
    std::weak_ptr<FocusLockController> weak = weak_from_this();
    // The poll timer survives repeated evaluations, so frequent changes don't push its next tick
    // away. The end timer below is rebuilt instead, because a change may have moved the phase's
    // end.
    if (!pollTimer_) {
        pollTimer_ = std::make_unique<QTimer>();
        pollTimer_->setObjectName(QStringLiteral("focusLockPollTimer"));
        pollTimer_->setInterval(kPollMs);
        QObject::connect(pollTimer_.get(), &QTimer::timeout, [weak] {
            if (const std::shared_ptr<FocusLockController> self = weak.lock(); self && self->mounted())
                runDetached(self->refreshFocusLockStatus(), [](std::exception_ptr) {});
        });
        pollTimer_->start();
    }
    // The phase end is handled even when no timer view is open.
    endTimer_ = std::make_unique<QTimer>();
    endTimer_->setObjectName(QStringLiteral("focusLockEndTimer"));
    endTimer_->setSingleShot(true);
    QObject::connect(endTimer_.get(), &QTimer::timeout, [weak] {
        const std::shared_ptr<FocusLockController> self = weak.lock();
        if (!self || !self->mounted())
            return;
        const std::shared_ptr<FocusTimerController> timer = self->ref().read(focusTimerProvider.notifier());
        runDetached(
            [](std::shared_ptr<FocusTimerController> controller) -> QCoro::Task<> {
                auto catchingUp = controller->catchUpFocusTimer();
                co_await std::move(catchingUp);
            }(timer),
            [](std::exception_ptr) {});
    });
    const FocusTimerState state = ref().read(focusTimerProvider);
    const QDateTime now = ref().read(appClockProvider)();
    // With 10 s left this is 10050 ms; a state without an end is looked at again after 50 ms. The
    // clamp below turns an overdue end into 0 and keeps a very long wait within the int that
    // QTimer takes.
    const qint64 wait = state.endsAt ? now.msecsTo(*state.endsAt) + kWakeAfterEndMs : kWakeAfterEndMs;
    endTimer_->start(int(std::clamp<qint64>(wait, 0, std::numeric_limits<int>::max())));
    // Shows the device's answer without waiting for the first poll.
    runDetached(refreshFocusLockStatus(), [](std::exception_ptr) {});
}

QCoro::Task<> FocusLockController::reapplyFocusLock()
{
    const std::shared_ptr<FocusLockController> self = shared_from_this();
    // A request outside a running focus phase, or with the setting off, ends here without reaching
    // the device.
    if (!engagedNow())
        co_return;
    const std::shared_ptr<FocusLockService> service = ref().read(focusLockServiceProvider);
    try {
        // A failed request is swallowed so that the refresh below still runs and shows what the
        // device really reports.
        co_await service->lock();
    } catch (...) {
    }
    co_await refreshFocusLockStatus();
}

QCoro::Task<> FocusLockController::refreshFocusLockStatus()
{
    const std::shared_ptr<FocusLockController> self = shared_from_this();
    if (!mounted())
        co_return;
    const std::shared_ptr<FocusLockService> service = ref().read(focusLockServiceProvider);
    bool locked = false;
    try {
        locked = co_await service->isLocked();
    } catch (...) {
        locked = false;
    }
    // Engagement is checked again because the phase may have ended during the await; a late answer
    // would otherwise replace off with locked or unlocked.
    if (mounted() && engagedNow())
        setState(locked ? FocusLockStatus::locked : FocusLockStatus::unlocked);
}

QCoro::Task<> FocusLockController::releaseFocusLock()
{
    // Keeps the controller alive until the unlock request has finished, even if its owner lets go
    // of it meanwhile.
    const std::shared_ptr<FocusLockController> self = shared_from_this();
    if (!mounted())
        co_return;
    const std::shared_ptr<FocusLockService> service = ref().read(focusLockServiceProvider);
    try {
        co_await service->unlock();
    } catch (...) {
    }
}

} // namespace brivane
