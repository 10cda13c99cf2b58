#pragma once

// The focus timer's value: whether a phase runs and, while it runs, when it ends. Views that
// show the timer read it from focusTimerProvider (focus_timer_controller.h).

#include <QDateTime>

#include <optional>

namespace brivane {

enum class FocusStatus { idle, running, paused };

// An immutable value; two states are equal when every field is (ends compare as instants).
struct FocusTimerState {
    FocusStatus status = FocusStatus::idle;
    // The local time at which the running phase ends; present while the status is running.
    std::optional<QDateTime> endsAt;

    bool operator==(const FocusTimerState&) const = default;
};

} // namespace brivane
