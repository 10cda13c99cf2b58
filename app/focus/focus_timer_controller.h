#pragma once

// The one live focus timer of the app: a notifier holding the FocusTimerState. Views watch
// focusTimerProvider for the state and read its notifier to bring the timer up to date.

#include "app/focus/focus_timer_state.h"
#include "platform/providers/notifier_provider.h"

#include <QCoro/QCoroTask>

namespace brivane {

class FocusTimerController : public Notifier<FocusTimerState> {
public:
    // An idle timer.
    FocusTimerState build(Ref& ref) override;

    // Brings the timer up to the present: while it runs, finishes every phase whose end has
    // passed and publishes the resulting state. Errors of committing that state go to the
    // caller. This base finishes nothing and completes at once.
    virtual QCoro::Task<> advanceFocusTimerToNow();
};

inline const NotifierProvider<FocusTimerController> focusTimerProvider{KeepAlive::yes, "focusTimer"};

} // namespace brivane
