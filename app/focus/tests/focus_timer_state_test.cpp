/*
 * Tests the functions that take a focus timer state and a time and return a new state, with any
 * session that ended. Time and ids are passed in, so results compare exactly and no event loop or
 * store is needed. The first half covers phase ends and the stop, pause, resume and skip actions;
 * the second covers the JSON forms of the state and the settings, and the text for a duration. The
 * JSON readers treat bad input in three ways, by falling back, rejecting the value or throwing,
 * and the tables fix which applies where.
 */
#include "app/focus/focus_timer_state.h"
#include "app/l10n/app_texts_lookup.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <string>

namespace brivane {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 3, 10), QTime(hour, minute, second));
}

// Yields s1, s2 and so on. The count sits behind a shared pointer, so copies of one generator
// continue the same series, while each call of this function starts a new one.
FocusIdGenerator counting()
{
    auto next = std::make_shared<int>(0);
    return [next] { return QStringLiteral("s%1").arg(++*next); };
}

// Builds the state by hand instead of through startFocus, so a test can begin in any phase with
// any completed count. The end follows from the start and length: 10:00 plus 25 min gives 10:25.
// The subject is set so that tests can check it is carried along.
FocusTimerState running(FocusPhase phase, minutes length, QDateTime startedAt, int completed = 0)
{
    FocusTimerState state;
    state.phase = phase;
    state.status = FocusStatus::running;
    state.length = length;
    state.startedAt = startedAt;
    state.endsAt = startedAt.addSecs(std::chrono::duration_cast<seconds>(length).count());
    state.completed = completed;
    state.subject = QStringLiteral("maths");
    return state;
}

// --- Phase ends ------------------------------------------------------------------------------

struct AdvanceCase {
    // Becomes part of the GoogleTest test name, so it must be unique in its table and use only
    // letters, digits and underscores.
    const char* name;
    FocusTimerState before;
    QDateTime now;
    // Sessions recorded by a single advance: one when a focus phase ended, none for a break.
    int sessions;
    FocusPhase phase;
    FocusStatus status;
    int completed;
};

class AdvanceTest : public ::testing::TestWithParam<AdvanceCase> { };

TEST_P(AdvanceTest, FinishesWhatEnded)
{
    const AdvanceCase& c = GetParam();
    // The default settings apply: breaks of 5 and 15 min and a cycle of 4 focus phases.
    const FocusAdvance advance = advanceFocusTimer(c.before, c.now, FocusSettings{}, counting());
    EXPECT_EQ(int(advance.sessions.size()), c.sessions);
    EXPECT_EQ(advance.state.phase, c.phase);
    EXPECT_EQ(advance.state.status, c.status);
    EXPECT_EQ(advance.state.completed, c.completed);
    // The subject outlives the phase, including the step back to idle.
    EXPECT_EQ(advance.state.subject, c.before.subject);
}

// The count after the finished phase picks the break: 2 becomes 3 of 4 and gives a short one, 3
// becomes 4 and gives the long one, whose end resets the count to 0. An end equal to the current
// time has passed. At 14:00 both the phase and its break, over at 10:30, are done, so the timer is
// idle and no further phases are made up for the gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdvanceTest,
    ::testing::Values(
        AdvanceCase{"third_of_four_gives_short_break", running(FocusPhase::focus, minutes(25), at(10, 0), 2),
                    at(10, 26), 1, FocusPhase::shortBreak, FocusStatus::running, 3},
        AdvanceCase{"fourth_of_four_gives_long_break", running(FocusPhase::focus, minutes(25), at(10, 0), 3),
                    at(10, 26), 1, FocusPhase::longBreak, FocusStatus::running, 4},
        AdvanceCase{"long_break_ends_the_cycle", running(FocusPhase::longBreak, minutes(15), at(10, 0), 4), at(10, 15),
                    0, FocusPhase::focus, FocusStatus::idle, 0},
        AdvanceCase{"short_break_keeps_the_count", running(FocusPhase::shortBreak, minutes(5), at(10, 0), 2), at(10, 6),
                    0, FocusPhase::focus, FocusStatus::idle, 2},
        AdvanceCase{"break_still_ahead", running(FocusPhase::shortBreak, minutes(5), at(10, 0), 2), at(10, 4), 0,
                    FocusPhase::shortBreak, FocusStatus::running, 2},
        AdvanceCase{"end_equal_to_now_has_ended", running(FocusPhase::focus, minutes(25), at(10, 0)), at(10, 25), 1,
                    FocusPhase::shortBreak, FocusStatus::running, 1},
        AdvanceCase{"hours_later_one_session_only", running(FocusPhase::focus, minutes(25), at(10, 0)), at(14, 0), 1,
                    FocusPhase::focus, FocusStatus::idle, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FocusTimerState, ReopenedAfterPhaseAndBreakRecordsThePhaseAsPlanned)
{
    // One call passes two ends here, from focus to the break at 10:25 and from the break to idle
    // at 10:30.
    const FocusAdvance advance =
        advanceFocusTimer(running(FocusPhase::focus, minutes(25), at(10, 0)), at(11, 0), FocusSettings{}, counting());
    ASSERT_EQ(advance.sessions.size(), 1u);
    const FocusSession& session = advance.sessions.front();
    EXPECT_EQ(session.id, QStringLiteral("s1"));
    EXPECT_EQ(session.startedAt, at(10, 0));
    EXPECT_EQ(session.planned, minutes(25));
    // The session gets the 25 min of the phase, not the hour until the app was opened again.
    EXPECT_EQ(session.actual, minutes(25));
    EXPECT_EQ(session.subject, QStringLiteral("maths"));
    EXPECT_EQ(advance.state, idleFocusState(FocusSettings{}, 1, QStringLiteral("maths")));
}

TEST(FocusTimerState, BreakRunsFromTheEndOfTheFocusPhase)
{
    const FocusAdvance advance =
        advanceFocusTimer(running(FocusPhase::focus, minutes(25), at(10, 0)), at(10, 27), FocusSettings{}, counting());
    // The end is noticed at 10:27, but the break counts from 10:25, so only 3 of its 5 min are
    // left. Starting it at the current time would lengthen it by the delay.
    EXPECT_EQ(advance.state.startedAt, at(10, 25));
    EXPECT_EQ(advance.state.endsAt, at(10, 30));
    EXPECT_EQ(advance.state.length, minutes(5));
}

// --- Actions ---------------------------------------------------------------------------------

TEST(FocusTimerState, StopRecordsOnlyAStartedMinuteOfFocus)
{
    // Two phases are already completed, so the check below can show that a stop leaves the count
    // alone.
    const FocusTimerState focus = running(FocusPhase::focus, minutes(25), at(10, 0), 2);
    struct Case {
        const char* name;
        FocusTimerState state;
        // The focus time the stop should record; empty when it should record no session.
        std::optional<milliseconds> actual;
    };
    // The paused case has 15 of 25 min remaining and no end time, and must still give the same 10
    // min as the running one.
    const Case cases[] = {
        {"59_s_of_focus", focus, std::nullopt},
        {"10_min_running", focus, minutes(10)},
        {"10_min_paused", pauseFocus(focus, at(10, 10)), minutes(10)},
        {"during_a_break", running(FocusPhase::shortBreak, minutes(5), at(10, 0)), std::nullopt},
        {"idle", idleFocusState(FocusSettings{}), std::nullopt},
    };
    for (const Case& c : cases) {
        // 59 s falls one second short of the minute that a session needs; the other cases stop at
        // 10:10.
        const QDateTime now = std::string(c.name) == "59_s_of_focus" ? at(10, 0, 59) : at(10, 10);
        const FocusStop stop = stopFocus(c.state, now, FocusSettings{}, counting());
        // Has to be an ASSERT, because the lines below dereference the session.
        ASSERT_EQ(stop.session.has_value(), c.actual.has_value()) << c.name;
        if (c.actual) {
            EXPECT_EQ(stop.session->actual, *c.actual) << c.name;
            EXPECT_EQ(stop.session->planned, minutes(25)) << c.name;
        }
        EXPECT_EQ(stop.state.status, FocusStatus::idle) << c.name;
        // A stopped phase isn't a completed one, even when its session is saved.
        EXPECT_EQ(stop.state.completed, c.state.completed) << c.name;
    }
}

TEST(FocusTimerState, SkipAndPauseEdges)
{
    const FocusSettings settings;
    // A skipped long break ends the cycle, a short one keeps it; skipping focus changes nothing.
    EXPECT_EQ(skipFocusBreak(running(FocusPhase::longBreak, minutes(15), at(10, 0), 4), settings).completed, 0);
    EXPECT_EQ(skipFocusBreak(running(FocusPhase::shortBreak, minutes(5), at(10, 0), 2), settings).completed, 2);
    const FocusTimerState focus = running(FocusPhase::focus, minutes(25), at(10, 0), 2);
    EXPECT_EQ(skipFocusBreak(focus, settings), focus);
    // Paused after the end but before any advance: nothing is left.
    const FocusTimerState late = pauseFocus(focus, at(10, 40));
    // The end was 10:25 and the pause comes at 10:40; the remaining time stops at zero instead of
    // becoming -15 min.
    EXPECT_EQ(late.remaining, milliseconds(0));
    EXPECT_FALSE(late.endsAt);
    // With nothing remaining the new end equals the time of resuming, which the next advance
    // treats as already ended.
    EXPECT_EQ(resumeFocus(late, at(11, 0)).endsAt, at(11, 0));
}

TEST(FocusTimerState, ProgressAndRemaining)
{
    const FocusTimerState focus = running(FocusPhase::focus, minutes(20), at(10, 0));
    // 5 of 20 min are done. At 10:30 the phase is 10 min past its end, and progress stays at 1.
    EXPECT_DOUBLE_EQ(focusProgress(focus, at(10, 5)), 0.25);
    EXPECT_DOUBLE_EQ(focusProgress(focus, at(10, 30)), 1.0);
    EXPECT_EQ(remainingFocusTime(focus, at(10, 20)), milliseconds(0));
    FocusTimerState empty = idleFocusState(FocusSettings{});
    // A length of zero would make the progress a division by zero; 0 is expected instead.
    empty.length = milliseconds(0);
    EXPECT_DOUBLE_EQ(focusProgress(empty, at(10, 0)), 0.0);
}

TEST(FocusTimerState, FollowingTheSettingsChangesOnlyAnIdleLength)
{
    FocusSettings longer;
    longer.focus = 50;
    // An idle timer takes over the new focus length at once; the running one below must come back
    // unchanged in all its fields.
    EXPECT_EQ(followFocusSettings(idleFocusState(FocusSettings{}), longer).length, minutes(50));
    const FocusTimerState focus = running(FocusPhase::focus, minutes(25), at(10, 0));
    EXPECT_EQ(followFocusSettings(focus, longer), focus);
}

// --- Stored forms ----------------------------------------------------------------------------

TEST(FocusTimerJson, WritesEveryKeyInOrderAndReadsBack)
{
    const FocusTimerState paused = pauseFocus(running(FocusPhase::focus, minutes(25), at(10, 0), 1), at(10, 10));
    const nlohmann::ordered_json json = focusTimerStateToJson(paused);
    // Length and remaining time are in seconds, so the 15 min left are 900, while points in time
    // are milliseconds since the epoch. The start is computed here because the epoch value of a
    // local time depends on the machine's time zone. Absent values are written as null, not left
    // out.
    const std::string expected = R"({"phase":"focus","status":"paused","length":1500,"endsAt":null,"remaining":900,)"
                                 R"("startedAt":)" +
        std::to_string(at(10, 0).toMSecsSinceEpoch()) + R"(,"completed":1,"subject":"maths","task":null})";
    EXPECT_EQ(json.dump(), expected);
    EXPECT_EQ(focusTimerStateFromJson(json), paused);
}

struct TimerReadCase {
    const char* name;
    const char* json;
    // `state` means the value is read, `none` that it is unusable and gives an empty result,
    // `error` that the reader throws.
    enum { state, none, error } result;
};

class FocusTimerReadTest : public ::testing::TestWithParam<TimerReadCase> { };

TEST_P(FocusTimerReadTest, Reads)
{
    const TimerReadCase& c = GetParam();
    const auto json = nlohmann::ordered_json::parse(c.json);
    switch (c.result) {
    case TimerReadCase::state:
        EXPECT_TRUE(focusTimerStateFromJson(json).has_value());
        break;
    case TimerReadCase::none:
        EXPECT_FALSE(focusTimerStateFromJson(json).has_value());
        break;
    case TimerReadCase::error:
        EXPECT_THROW(focusTimerStateFromJson(json), FocusTimerJsonError);
        break;
    }
}

// A running state needs its end and a paused one a whole number as remaining time, so the text
// "60" doesn't do. Unknown phase names, which are case-sensitive, and a fractional length also
// give no state. A subject of the wrong type throws instead, as does an end one millisecond beyond
// 8640000000000000; the limit itself is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusTimerReadTest,
    ::testing::Values(
        TimerReadCase{"idle_minimal", R"({"phase":"focus","status":"idle","length":1500})", TimerReadCase::state},
        TimerReadCase{"idle_break_as_stored", R"({"phase":"longBreak","status":"idle","length":900})",
                      TimerReadCase::state},
        TimerReadCase{"running_without_end", R"({"phase":"focus","status":"running","length":1500,"endsAt":null})",
                      TimerReadCase::none},
        TimerReadCase{"paused_without_remaining",
                      R"({"phase":"focus","status":"paused","length":1500,"remaining":"60"})", TimerReadCase::none},
        TimerReadCase{"unknown_phase", R"({"phase":"nap","status":"idle","length":1500})", TimerReadCase::none},
        TimerReadCase{"phase_name_case", R"({"phase":"Focus","status":"idle","length":1500})", TimerReadCase::none},
        TimerReadCase{"length_as_real", R"({"phase":"focus","status":"idle","length":15.5})", TimerReadCase::none},
        TimerReadCase{"subject_as_number", R"({"phase":"focus","status":"idle","length":1500,"subject":3})",
                      TimerReadCase::error},
        TimerReadCase{"end_out_of_range",
                      R"({"phase":"focus","status":"running","length":1500,"endsAt":8640000000000001})",
                      TimerReadCase::error},
        TimerReadCase{"end_at_the_range_limit",
                      R"({"phase":"focus","status":"running","length":1500,"endsAt":8640000000000000})",
                      TimerReadCase::state}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FocusTimerJson, LooseValuesFallBack)
{
    // Optional fields are read leniently: a count given as text becomes 0, and a start or
    // remaining time of the wrong type is dropped, without losing the state. A negative length is
    // still a whole number and passes unclamped.
    const auto state = focusTimerStateFromJson(nlohmann::ordered_json::parse(
        R"({"phase":"shortBreak","status":"idle","length":-5,"completed":"2","startedAt":"x","remaining":1.5})"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->length, seconds(-5));
    EXPECT_EQ(state->completed, 0);
    EXPECT_FALSE(state->startedAt);
    EXPECT_FALSE(state->remaining);
}

struct SettingsReadCase {
    const char* name;
    const char* json;
    // Written in the tables as focus, short break, long break, cycles, lock.
    FocusSettings expected;
};

class FocusSettingsReadTest : public ::testing::TestWithParam<SettingsReadCase> { };

TEST_P(FocusSettingsReadTest, ClampsOrFallsBack)
{
    EXPECT_EQ(focusSettingsFromJson(nlohmann::ordered_json::parse(GetParam().json)), GetParam().expected);
}

// Whole numbers outside a range move to its nearer bound: focus 500 becomes 180 and 0 becomes 1,
// cycles 1 becomes 2 and 11 becomes 10. Values of the wrong type or absent ones take the default
// instead, so "30" gives 25 and the text "true" leaves the lock off.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusSettingsReadTest,
    ::testing::Values(
        SettingsReadCase{"clamped_and_text_lock", R"({"focus":500,"cycles":1,"lock":"true"})", {180, 5, 15, 2, false}},
        SettingsReadCase{"lower_bounds", R"({"focus":0,"short":-3,"long":0,"cycles":-1})", {1, 1, 1, 2, false}},
        SettingsReadCase{"upper_bounds", R"({"short":61,"long":91,"cycles":11,"lock":true})", {25, 60, 90, 10, true}},
        SettingsReadCase{"malformed_values", R"({"focus":"30","short":2.5,"long":null})", {25, 5, 15, 4, false}},
        SettingsReadCase{
            "round_trip", R"({"focus":50,"short":10,"long":20,"cycles":3,"lock":true})", {50, 10, 20, 3, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FocusSettingsJson, WritesTheStoredKeysInOrder)
{
    // The text is compared whole, so renaming or reordering a key fails here.
    EXPECT_EQ(focusSettingsToJson(FocusSettings{}).dump(),
              R"({"focus":25,"short":5,"long":15,"cycles":4,"lock":false})");
}

TEST(FocusDuration, WholeMinutesThenHours)
{
    const auto en = lookupAppTexts(u"en");
    // Part minutes are cut off, not rounded: 59 s is 0 min, and one second short of an hour is
    // still 59 min.
    EXPECT_EQ(formatFocusDuration(*en, seconds(59)), QStringLiteral("0 min"));
    EXPECT_EQ(formatFocusDuration(*en, seconds(59 * 60 + 59)), QStringLiteral("59 min"));
    EXPECT_EQ(formatFocusDuration(*en, minutes(65)), QStringLiteral("1 h 5 min"));
    const auto de = lookupAppTexts(u"de");
    // 125 min splits into 2 h and 5 min as in English; only the unit texts depend on the language.
    EXPECT_EQ(formatFocusDuration(*de, minutes(125)), QStringLiteral("2 Std. 5 Min."));
}

} // namespace
} // namespace brivane
