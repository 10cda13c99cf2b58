/*
 * Follows the focus timer and turns state changes into wake-ups and rings. onTimerState drops the
 * old wake-up, arms a new one for a running phase, then compares the previous state's end with the
 * clock to decide whether to ring. The wake-up itself just runs catchUpFocusTimer; ringing starts
 * from a later state change. ring publishes the ended phase, awaits the player and leaves a
 * connection behind that clears the state, with ringCount_ telling overlapping rings apart.
 */
#include "app/focus/focus_alarm.h"

#include "app/base/app_clock.h"
#include "app/base/error_reporting.h"
#include "app/focus/alarm_player.h"
#include "app/focus/alarm_sound.h"
#include "app/focus/focus_timer_controller.h"
#include "platform/async/task_chain.h"

#include <QTimer>

namespace brivane {

namespace {

constexpr qint64 kWakeAfterEndMs = 50;
constexpr qint64 kRingWithinMs = 60'000;
constexpr std::chrono::seconds kLongestRing{60};

} // namespace

FocusAlarmController::~FocusAlarmController()
{
    QObject::disconnect(ringing_);
}

std::optional<FocusPhase> FocusAlarmController::build(Ref& ref)
{
    ref.onDispose([this] {
        phaseEndTimer_.reset();
        QObject::disconnect(ringing_);
    });
    ref.listen(
        focusTimerProvider,
        [this](const std::optional<FocusTimerState>& previous, const FocusTimerState& next) {
            onTimerState(previous, next);
        },
        true);
    return std::nullopt;
}

void FocusAlarmController::onTimerState(const std::optional<FocusTimerState>& previous, const FocusTimerState& next)
{
    phaseEndTimer_.reset();
    if (!mounted())
        return;
    const QDateTime now = ref().read(appClockProvider)();

    if (next.status == FocusStatus::running && next.endsAt) {
        phaseEndTimer_ = std::make_unique<QTimer>();
        phaseEndTimer_->setObjectName(QStringLiteral("focusPhaseEndTimer"));
        phaseEndTimer_->setSingleShot(true);
        phaseEndTimer_->setTimerType(Qt::PreciseTimer);
        std::weak_ptr<FocusAlarmController> weak = weak_from_this();
        QObject::connect(phaseEndTimer_.get(), &QTimer::timeout, [weak] {
            const std::shared_ptr<FocusAlarmController> self = weak.lock();
            if (!self || !self->mounted())
                return;
            const std::shared_ptr<FocusTimerController> timer = self->ref().read(focusTimerProvider.notifier());
            const std::shared_ptr<const ErrorReporter> reporter = self->ref().read(errorReporterProvider);
            // The coroutine lambda gets the controller as a parameter, which is copied into the
            // coroutine frame; a capture would die with the temporary lambda at the first
            // suspension.
            runDetached(
                [](std::shared_ptr<FocusTimerController> controller) -> QCoro::Task<> {
                    auto catchingUp = controller->catchUpFocusTimer();
                    co_await std::move(catchingUp);
                }(timer),
                [reporter](std::exception_ptr error) {
                    reporter->reportError(std::move(error), QString(), QStringLiteral("focus_timer"));
                });
        });
        // With 25 s left the wait is 25000 + 50 = 25050 ms. An end more than 50 ms in the past
        // gives a negative sum, raised to 0, so the timer fires on the next turn of the event
        // loop.
        phaseEndTimer_->start(int(std::max<qint64>(0, now.msecsTo(*next.endsAt) + kWakeAfterEndMs)));
    }

    // Only the catch-up right after an end rings.
    if (!previous || previous->status != FocusStatus::running || !previous->endsAt)
        return;
    // Seen 50 ms after the end this is 50 and rings; seen two minutes after, 120000 exceeds 60000
    // and stays silent. A negative value means the running phase was left before its end, as by a
    // pause.
    const qint64 since = previous->endsAt->msecsTo(now);
    if (since < 0 || since > kRingWithinMs)
        return;
    runDetached(ring(previous->phase), [](std::exception_ptr) {});
}

QCoro::Task<> FocusAlarmController::ring(FocusPhase ended)
{
    // Holds the controller alive while the player is awaited.
    const std::shared_ptr<FocusAlarmController> self = shared_from_this();
    const AlarmSound sound = ref().read(alarmSoundChoiceProvider);
    if (sound.kind == AlarmSoundKind::none)
        co_return;
    const std::shared_ptr<AlarmPlayer> player = ref().read(alarmPlayerProvider);
    const int ring = ++ringCount_;
    QObject::disconnect(ringing_);
    setState(ended);
    bool played = true;
    try {
        auto playing = player->playFocusAlarm(sound, kLongestRing);
        co_await std::move(playing);
    } catch (...) {
        played = false;
    }
    // A newer ring may have started during the await; it owns the state and the connection now, so
    // this one leaves both alone.
    if (!mounted() || ring != ringCount_)
        co_return;
    // The sound may have stopped before the connection below exists. Its change would then go
    // unheard and the note would stay up, so the flag is checked first.
    if (!played || !player->ringing()) {
        setState(std::nullopt);
        co_return;
    }
    std::weak_ptr<FocusAlarmController> weak = self;
    ringing_ = QObject::connect(player.get(), &AlarmPlayer::ringingChanged, player.get(), [weak, ring](bool on) {
        const std::shared_ptr<FocusAlarmController> alive = weak.lock();
        if (on || !alive || ring != alive->ringCount_)
            return;
        QObject::disconnect(alive->ringing_);
        if (alive->mounted())
            alive->setState(std::nullopt);
    });
}

QCoro::Task<> FocusAlarmController::dismissFocusAlarm()
{
    const std::shared_ptr<FocusAlarmController> self = shared_from_this();
    const std::shared_ptr<AlarmPlayer> player = ref().read(alarmPlayerProvider);
    setState(std::nullopt);
    auto stopping = player->stopAlarmPlayback();
    co_await std::move(stopping);
}

} // namespace brivane
