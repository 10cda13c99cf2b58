#pragma once

// The app-wide watcher of phase ends. It wakes the timer 50 ms after the end of each running
// phase (so phases advance with no timer view open), and when a phase ended within the last
// minute it rings the chosen sound for up to a minute. Its state is the phase whose end is
// ringing, none otherwise; the app root shows a note with "Stop" while there is one. A phase
// that ended longer ago, such as one that ended while the app was closed, stays silent.

#include "app/focus/focus_timer_state.h"
#include "platform/providers/notifier_provider.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <memory>
#include <optional>

class QTimer;

namespace brivane {

class FocusAlarmController : public Notifier<std::optional<FocusPhase>>,
                             public std::enable_shared_from_this<FocusAlarmController> {
public:
    ~FocusAlarmController() override;

    std::optional<FocusPhase> build(Ref& ref) override;

    // The note's "Stop": nothing rings any more, then the sound stops.
    QCoro::Task<> dismissFocusAlarm();

    // The wake-up after the end of the running phase; none while nothing runs.
    QTimer* phaseEndTimer() const { return phaseEndTimer_.get(); }

private:
    void onTimerState(const std::optional<FocusTimerState>& previous, const FocusTimerState& next);
    QCoro::Task<> ring(FocusPhase ended);

    std::unique_ptr<QTimer> phaseEndTimer_;
    QMetaObject::Connection ringing_;
    // Which ring the ringing flag is watched for: an older ring's stop never clears a newer one.
    int ringCount_ = 0;
};

inline const NotifierProvider<FocusAlarmController> focusAlarmProvider{KeepAlive::yes, "focusAlarm"};

} // namespace brivane
