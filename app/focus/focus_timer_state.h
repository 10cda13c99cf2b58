#pragma once

// The focus timer's values and every move it makes, as pure functions: study phases and breaks
// in cycles (a focus phase, then a short break, and a long break after every full cycle). The
// current time, the settings and the id source are always passed in; nothing here reads a
// clock, a preference or the database. FocusTimerController (focus_timer_controller.h) holds
// the live state, stores it and runs these moves.
//
//   FocusTimerState state = idleFocusState(settings);
//   state = startFocus(state, now);
//   FocusAdvance advance = advanceFocusTimer(state, later, settings, ids); // phases that ended

#include "app/core/enum_names.h"
#include "app/planner/planner_model.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane {

class AppLocalizations;

enum class FocusPhase { focus, shortBreak, longBreak };
inline constexpr EnumNames<FocusPhase, 3> focusPhaseNames{
    {{{FocusPhase::focus, "focus"}, {FocusPhase::shortBreak, "shortBreak"}, {FocusPhase::longBreak, "longBreak"}}}};

enum class FocusStatus { idle, running, paused };
inline constexpr EnumNames<FocusStatus, 3> focusStatusNames{
    {{{FocusStatus::idle, "idle"}, {FocusStatus::running, "running"}, {FocusStatus::paused, "paused"}}}};

// Lengths in minutes. Stored as {"focus", "short", "long", "cycles", "lock"}.
struct FocusSettings {
    int focus = 25;
    int shortBreak = 5;
    int longBreak = 15;
    // Focus phases per cycle; at least 1 (the advance divides by it).
    int cycles = 4;
    // Engage the focus lock while a focus phase runs.
    bool lock = false;

    bool operator==(const FocusSettings&) const = default;
};

// An immutable value; two states are equal when every field is (times compare as instants).
// A running state has endsAt, a paused one remaining; an idle state made by the moves below
// has neither, no startedAt, and is in the focus phase (breaks start as soon as the focus phase
// before them ends).
struct FocusTimerState {
    FocusPhase phase = FocusPhase::focus;
    FocusStatus status = FocusStatus::idle;
    // The full length of the current phase.
    std::chrono::milliseconds length{std::chrono::minutes(25)};
    // Local time at which the running phase ends.
    std::optional<QDateTime> endsAt;
    // Time left in a paused phase.
    std::optional<std::chrono::milliseconds> remaining;
    // When the phase began: the start for a focus phase, the end of the focus phase for a break.
    std::optional<QDateTime> startedAt;
    // Focus phases completed since the last long break.
    int completed = 0;
    std::optional<QString> subject;
    std::optional<QString> task;

    bool operator==(const FocusTimerState&) const = default;
};

using FocusIdGenerator = std::function<QString()>;

std::chrono::milliseconds focusPhaseLength(const FocusSettings& settings, FocusPhase phase);
FocusTimerState idleFocusState(const FocusSettings& settings, int completed = 0,
                               std::optional<QString> subject = std::nullopt,
                               std::optional<QString> task = std::nullopt);
// Idle: the length; paused: what was left; running: the time to the end, never below zero.
std::chrono::milliseconds remainingFocusTime(const FocusTimerState& state, const QDateTime& now);
// How much of the phase has gone, 0..1 (0 for a phase of no length).
double focusProgress(const FocusTimerState& state, const QDateTime& now);

// The moves. Each returns the state unchanged when it does not apply.
FocusTimerState startFocus(const FocusTimerState& state, const QDateTime& now);  // from idle
FocusTimerState pauseFocus(const FocusTimerState& state, const QDateTime& now);  // from running
FocusTimerState resumeFocus(const FocusTimerState& state, const QDateTime& now); // from paused
// From any break: an idle focus phase; a skipped long break ends the cycle.
FocusTimerState skipFocusBreak(const FocusTimerState& state, const FocusSettings& settings);

struct FocusStop {
    // At least a minute of a started focus phase; breaks never count.
    std::optional<FocusSession> session;
    FocusTimerState state;
};
// Stopping does not end the cycle: the completed count stays.
FocusStop stopFocus(const FocusTimerState& state, const QDateTime& now, const FocusSettings& settings,
                    const FocusIdGenerator& ids);
FocusTimerState assignFocusSubjectAndTask(const FocusTimerState& state, std::optional<QString> subject,
                                          std::optional<QString> task);
// While idle the length follows the settings; a running or paused phase keeps its own.
FocusTimerState followFocusSettings(const FocusTimerState& state, const FocusSettings& settings);

struct FocusAdvance {
    std::vector<FocusSession> sessions;
    FocusTimerState state;
};
// Finishes every phase of a running timer whose end is not after now. A focus phase never
// starts by itself, so one advance records at most one session however long the timer waited.
FocusAdvance advanceFocusTimer(const FocusTimerState& state, const QDateTime& now, const FocusSettings& settings,
                               const FocusIdGenerator& ids);

// The stored forms. Every one of the nine keys is written, null when absent.
nlohmann::ordered_json focusTimerStateToJson(const FocusTimerState& state);
// Throws this for a subject or task that is neither text nor null, and for times out of range;
// callers treat it like an unreadable value.
class FocusTimerJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// None when the phase, status or length does not read, or a running (paused) state lacks its
// end (remaining time).
std::optional<FocusTimerState> focusTimerStateFromJson(const nlohmann::ordered_json& json);
nlohmann::ordered_json focusSettingsToJson(const FocusSettings& settings);
// Every value clamped into its range; a missing or malformed one gives the default.
FocusSettings focusSettingsFromJson(const nlohmann::ordered_json& json);

// Whole minutes ("25 min"), from an hour on hours and minutes ("1 h 5 min").
QString formatFocusDuration(const AppLocalizations& texts, std::chrono::milliseconds duration);

} // namespace brivane
