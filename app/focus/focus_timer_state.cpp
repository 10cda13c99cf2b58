/*
 * Moves the timer by copying the state it is given, changing the copy and returning it, so the
 * caller's value stays as it was. A running phase is held as an end time and a paused one as the
 * time left; starting and resuming turn a duration into an end, pausing does the reverse. Progress
 * and the elapsed time of a stop both come from remainingFocusTime. Breaks begin only in
 * advanceFocusTimer, and every way out of them goes through idleFocusState. The rest converts
 * state and settings to and from JSON, where readers and writers must keep the same keys and
 * units.
 */
#include "app/focus/focus_timer_state.h"

#include "app/l10n/app_localizations.h"

#include <algorithm>
#include <cstdint>

namespace brivane {

using std::chrono::milliseconds;

namespace {

// The widest instant a stored time may name, either side of the epoch.
constexpr std::int64_t kLargestStoredMs = 8'640'000'000'000'000;

// The caller gives the time really spent: the whole length for a phase that ran out, the elapsed
// part for one that was stopped. Takes one new id per call, so call it only for a session that
// will be kept.
FocusSession sessionOf(const FocusTimerState& state, milliseconds actual, const FocusIdGenerator& ids)
{
    FocusSession session;
    session.id = ids();
    session.kind = FocusSessionKind::pomodoro;
    session.startedAt = state.startedAt.value_or(QDateTime::currentDateTime());
    session.planned = state.length;
    session.actual = actual;
    session.subject = state.subject;
    session.task = state.task;
    return session;
}

nlohmann::ordered_json optionalText(const std::optional<QString>& text)
{
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json();
}

nlohmann::ordered_json optionalMs(const std::optional<QDateTime>& at)
{
    return at ? nlohmann::ordered_json(at->toMSecsSinceEpoch()) : nlohmann::ordered_json();
}

bool isInteger(const nlohmann::ordered_json* value)
{
    return value && value->is_number_integer();
}

// Expects a value that passed isInteger. An unsigned number above INT64_MAX is capped there, since
// a plain conversion would turn it negative: 18446744073709551615 would read as -1.
std::int64_t integerOf(const nlohmann::ordered_json& value)
{
    return value.is_number_unsigned() ? std::int64_t(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT64_MAX))
                                      : value.get<std::int64_t>();
}

// A missing, null or non-integer time counts as none; only an integer beyond the limit throws.
// Oversized unsigned numbers arrive here capped at INT64_MAX, which is still beyond the limit.
std::optional<QDateTime> readTime(const nlohmann::ordered_json& json, const char* key)
{
    const nlohmann::ordered_json* value = json.contains(key) ? &json.at(key) : nullptr;
    if (!isInteger(value))
        return std::nullopt;
    const std::int64_t ms = integerOf(*value);
    if (ms > kLargestStoredMs || ms < -kLargestStoredMs)
        throw FocusTimerJsonError(std::string("out of range: ") + key);
    return QDateTime::fromMSecsSinceEpoch(ms);
}

std::optional<QString> readText(const nlohmann::ordered_json& json, const char* key)
{
    if (!json.contains(key) || json.at(key).is_null())
        return std::nullopt;
    const nlohmann::ordered_json& value = json.at(key);
    if (!value.is_string())
        throw FocusTimerJsonError(std::string("not a text: ") + key);
    return QString::fromStdString(value.get<std::string>());
}

// Clamps in 64 bits before narrowing to int, so 4294967297 gives the upper bound instead of
// wrapping to 1. With the range 1 to 180 and fallback 25, a stored 500 gives 180 and 0 gives 1,
// while 25.5 is no integer and gives 25.
int readClamped(const nlohmann::ordered_json& json, const char* key, int low, int high, int fallback)
{
    const nlohmann::ordered_json* value = json.contains(key) ? &json.at(key) : nullptr;
    if (!isInteger(value))
        return fallback;
    return int(std::clamp<std::int64_t>(integerOf(*value), low, high));
}

} // namespace

milliseconds focusPhaseLength(const FocusSettings& settings, FocusPhase phase)
{
    switch (phase) {
    case FocusPhase::focus:
        return std::chrono::minutes(settings.focus);
    case FocusPhase::shortBreak:
        return std::chrono::minutes(settings.shortBreak);
    case FocusPhase::longBreak:
        return std::chrono::minutes(settings.longBreak);
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new phase is not handled above.
    return std::chrono::minutes(settings.focus);
}

// Builds on a fresh state, so the focus phase and the absent end, remaining time and start come
// from the member defaults.
FocusTimerState idleFocusState(const FocusSettings& settings, int completed, std::optional<QString> subject,
                               std::optional<QString> task)
{
    FocusTimerState state;
    state.length = focusPhaseLength(settings, FocusPhase::focus);
    state.completed = completed;
    state.subject = std::move(subject);
    state.task = std::move(task);
    return state;
}

milliseconds remainingFocusTime(const FocusTimerState& state, const QDateTime& now)
{
    switch (state.status) {
    case FocusStatus::idle:
        return state.length;
    case FocusStatus::paused:
        return state.remaining.value_or(milliseconds(0));
    case FocusStatus::running:
        if (state.endsAt && *state.endsAt > now)
            return milliseconds(now.msecsTo(*state.endsAt));
        return milliseconds(0);
    }
    return milliseconds(0);
}

double focusProgress(const FocusTimerState& state, const QDateTime& now)
{
    const auto length = state.length.count();
    if (length == 0)
        return 0.0;
    const double left = double(remainingFocusTime(state, now).count()) / double(length);
    // With 10 of 25 minutes left this is 1 - 600000 / 1500000 = 0.6. The clamp covers a stored
    // remaining time longer than the length.
    return std::clamp(1.0 - left, 0.0, 1.0);
}

FocusTimerState startFocus(const FocusTimerState& state, const QDateTime& now)
{
    if (state.status != FocusStatus::idle)
        return state;
    FocusTimerState next = state;
    next.status = FocusStatus::running;
    next.endsAt = now.addMSecs(state.length.count());
    next.remaining.reset();
    next.startedAt = now;
    return next;
}

FocusTimerState pauseFocus(const FocusTimerState& state, const QDateTime& now)
{
    if (state.status != FocusStatus::running)
        return state;
    FocusTimerState next = state;
    next.status = FocusStatus::paused;
    // Must be taken from the old state, which is still running: the copy is already paused with
    // nothing remaining and would give zero.
    next.remaining = remainingFocusTime(state, now);
    next.endsAt.reset();
    return next;
}

// The end moves but startedAt stays. A 25 minute phase started at 10:00, paused at 10:10 and
// resumed at 10:30 has 15 minutes left and ends at 10:45, still with 10:00 as its start.
FocusTimerState resumeFocus(const FocusTimerState& state, const QDateTime& now)
{
    if (state.status != FocusStatus::paused)
        return state;
    FocusTimerState next = state;
    next.status = FocusStatus::running;
    next.endsAt = now.addMSecs(state.remaining.value_or(milliseconds(0)).count());
    next.remaining.reset();
    return next;
}

// Looks at the phase and not the status, so a paused break can be skipped too.
FocusTimerState skipFocusBreak(const FocusTimerState& state, const FocusSettings& settings)
{
    if (state.phase == FocusPhase::focus)
        return state;
    const int completed = state.phase == FocusPhase::longBreak ? 0 : state.completed;
    return idleFocusState(settings, completed, state.subject, state.task);
}

FocusStop stopFocus(const FocusTimerState& state, const QDateTime& now, const FocusSettings& settings,
                    const FocusIdGenerator& ids)
{
    FocusStop stop;
    // Pauses do not count: paused with 15 of 25 minutes left, this is 10 minutes however late the
    // stop comes. When idle it is zero.
    const milliseconds elapsed = state.length - remainingFocusTime(state, now);
    if (state.phase == FocusPhase::focus && state.status != FocusStatus::idle && elapsed >= std::chrono::seconds(60))
        stop.session = sessionOf(state, elapsed, ids);
    stop.state = idleFocusState(settings, state.completed, state.subject, state.task);
    return stop;
}

// Replaces both values in any status; passing none clears the old one.
FocusTimerState assignFocusSubjectAndTask(const FocusTimerState& state, std::optional<QString> subject,
                                          std::optional<QString> task)
{
    FocusTimerState next = state;
    next.subject = std::move(subject);
    next.task = std::move(task);
    return next;
}

FocusTimerState followFocusSettings(const FocusTimerState& state, const FocusSettings& settings)
{
    if (state.status != FocusStatus::idle)
        return state;
    FocusTimerState next = state;
    next.length = focusPhaseLength(settings, state.phase);
    return next;
}

FocusAdvance advanceFocusTimer(const FocusTimerState& state, const QDateTime& now, const FocusSettings& settings,
                               const FocusIdGenerator& ids)
{
    FocusAdvance advance{{}, state};
    FocusTimerState& current = advance.state;
    // An end equal to now has passed. Each pass finishes one phase: with a focus phase ending at
    // 10:25 and a 5 minute break, a call at 10:27 leaves the break running until 10:30, and one at
    // 10:40 goes round again and ends idle.
    while (current.status == FocusStatus::running && current.endsAt && !(*current.endsAt > now)) {
        if (current.phase != FocusPhase::focus) {
            const int completed = current.phase == FocusPhase::longBreak ? 0 : current.completed;
            current = idleFocusState(settings, completed, current.subject, current.task);
            break;
        }
        // Recorded before the fields below are overwritten, or the session would get the length
        // and start of the break.
        advance.sessions.push_back(sessionOf(current, current.length, ids));
        const int completed = current.completed + 1;
        const int cycles = std::max(1, settings.cycles);
        // With 4 cycles, counts 1 to 3 lead to a short break and 4 % 4 = 0 to the long one, after
        // which the count returns to 0. The lower bound of 1 above prevents a division by zero.
        int position = completed % cycles;
        if (position < 0)
            position += cycles;
        const FocusPhase next = position != 0 ? FocusPhase::shortBreak : FocusPhase::longBreak;
        // The break runs from the end of the focus phase, not from now, so time that passed before
        // this call counts towards it. Copied because endsAt is replaced below.
        const QDateTime ended = *current.endsAt;
        current.phase = next;
        current.length = focusPhaseLength(settings, next);
        current.endsAt = ended.addMSecs(current.length.count());
        current.startedAt = ended;
        current.completed = completed;
    }
    return advance;
}

// Durations are stored in whole seconds, cut down, and instants in milliseconds: 1499980 ms
// remaining is written as 1499.
nlohmann::ordered_json focusTimerStateToJson(const FocusTimerState& state)
{
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["phase"] = enumName(focusPhaseNames, state.phase).toStdString();
    json["status"] = enumName(focusStatusNames, state.status).toStdString();
    json["length"] = duration_cast<seconds>(state.length).count();
    json["endsAt"] = optionalMs(state.endsAt);
    json["remaining"] =
        state.remaining ? nlohmann::ordered_json(duration_cast<seconds>(*state.remaining).count()) : nullptr;
    json["startedAt"] = optionalMs(state.startedAt);
    json["completed"] = state.completed;
    json["subject"] = optionalText(state.subject);
    json["task"] = optionalText(state.task);
    return json;
}

std::optional<FocusTimerState> focusTimerStateFromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto nameAt = [&](const char* key) -> std::optional<QString> {
        if (!json.contains(key) || !json.at(key).is_string())
            return std::nullopt;
        return QString::fromStdString(json.at(key).get<std::string>());
    };
    const std::optional<QString> phaseName = nameAt("phase");
    const std::optional<QString> statusName = nameAt("status");
    const std::optional<FocusPhase> phase = phaseName ? enumMember(focusPhaseNames, *phaseName) : std::nullopt;
    const std::optional<FocusStatus> status = statusName ? enumMember(focusStatusNames, *statusName) : std::nullopt;
    const nlohmann::ordered_json* length = json.contains("length") ? &json.at("length") : nullptr;
    if (!phase || !status || !isInteger(length))
        return std::nullopt;

    FocusTimerState state;
    state.phase = *phase;
    state.status = *status;
    state.length = std::chrono::seconds(integerOf(*length));
    if (const nlohmann::ordered_json* remaining = json.contains("remaining") ? &json.at("remaining") : nullptr;
        isInteger(remaining))
        state.remaining = std::chrono::seconds(integerOf(*remaining));
    if (const nlohmann::ordered_json* completed = json.contains("completed") ? &json.at("completed") : nullptr;
        isInteger(completed))
        state.completed = int(std::clamp<std::int64_t>(integerOf(*completed), INT32_MIN, INT32_MAX));
    state.endsAt = readTime(json, "endsAt");
    state.startedAt = readTime(json, "startedAt");
    state.subject = readText(json, "subject");
    state.task = readText(json, "task");

    // Without an end, advanceFocusTimer would never finish the phase and it would show zero time
    // left for good.
    if (state.status == FocusStatus::running && !state.endsAt)
        return std::nullopt;
    // Resuming would take the missing time as zero and end the phase at once.
    if (state.status == FocusStatus::paused && !state.remaining)
        return std::nullopt;
    return state;
}

nlohmann::ordered_json focusSettingsToJson(const FocusSettings& settings)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["focus"] = settings.focus;
    json["short"] = settings.shortBreak;
    json["long"] = settings.longBreak;
    json["cycles"] = settings.cycles;
    json["lock"] = settings.lock;
    return json;
}

// The fallbacks repeat the member defaults of FocusSettings, which a value that is no object gets
// directly; change both together.
FocusSettings focusSettingsFromJson(const nlohmann::ordered_json& json)
{
    FocusSettings settings;
    if (!json.is_object())
        return settings;
    settings.focus = readClamped(json, "focus", 1, 180, 25);
    settings.shortBreak = readClamped(json, "short", 1, 60, 5);
    settings.longBreak = readClamped(json, "long", 1, 90, 15);
    settings.cycles = readClamped(json, "cycles", 2, 10, 4);
    // The order matters: at() throws on a missing key and get on another type. A stored 1 is not a
    // boolean and gives false.
    settings.lock = json.contains("lock") && json.at("lock").is_boolean() && json.at("lock").get<bool>();
    return settings;
}

// Cuts down to whole minutes: 59 min 59 s shows 59 minutes, and 65 minutes gives 1 hour and 65 -
// 60 = 5 minutes.
QString formatFocusDuration(const AppLocalizations& texts, milliseconds duration)
{
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    if (minutes < 60)
        return texts.focusDurationMinutes(int(minutes));
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(duration).count();
    return texts.focusHoursMinutes(int(hours), int(minutes - 60 * hours));
}

} // namespace brivane
