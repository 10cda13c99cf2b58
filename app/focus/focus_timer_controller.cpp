#include "app/focus/focus_timer_controller.h"

namespace brivane {

FocusTimerState FocusTimerController::build(Ref&)
{
    return FocusTimerState{};
}

QCoro::Task<> FocusTimerController::advanceFocusTimerToNow()
{
    co_return;
}

} // namespace brivane
