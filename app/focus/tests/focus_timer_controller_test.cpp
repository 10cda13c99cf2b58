/*
 * Runs the real focus timer controller over in-memory preferences, a test database and a clock
 * that moves only when a test moves it. A test acts through the notifier, then compares the
 * provider's state with the JSON in the preferences and the rows in the database. Opening a new
 * container over the same preferences and database plays a restart, so a state stored beforehand
 * is what the new run finds. Writes go through an asynchronous chain, so a test has to await the
 * action or settle before it looks at stored values.
 */
#include "app/base/app_clock.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/focus/focus_timer_controller.h"
#include "app/planner/planner_repository.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/memory_preferences.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using std::chrono::minutes;
using testing::await;
using testing::spinUntil;

using testing::MemoryPreferences;

class FocusTimerControllerTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Held by shared pointer because the container's clock keeps a reference to the same
        // object; a test moves time by assigning through it, without reopening.
        now = std::make_shared<QDateTime>(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The container uses the database of the base fixture, so it has to go first.
        container.reset();
        DatabaseTest::TearDown();
    }

    // A container as a new run of the app sees it, over the same preferences and database.
    void open()
    {
        // The previous run ends before the next begins, so two containers don't work on the same
        // stores at once.
        container.reset();
        // The lambda captures this local copy instead of the fixture, and reads the time anew at
        // each call.
        auto clock = now;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            appClockProvider.overrideWithValue(AppClock([clock] { return *clock; }))});
    }
    std::shared_ptr<FocusTimerController> timer() { return container->readNotifier(focusTimerProvider); }
    FocusTimerState state() { return container->read(focusTimerProvider); }
    std::optional<FocusTimerState> stored()
    {
        const auto text = preferences->read(QString::fromLatin1(kFocusTimerKey));
        if (!text)
            return std::nullopt;
        // An empty result therefore means either that nothing is stored or that the reader
        // rejected what is stored; text that isn't JSON throws from the parse.
        return focusTimerStateFromJson(nlohmann::ordered_json::parse(text->toStdString()));
    }
    void store(const FocusTimerState& state)
    {
        preferences->write(QString::fromLatin1(kFocusTimerKey),
                           QString::fromStdString(focusTimerStateToJson(state).dump()));
    }
    // Lets the start-up reads and every write of the chain finish.
    void settle()
    {
        // One wait isn't enough: handling the pending events can let a start-up read finish and
        // queue another write, so the chain is checked again after draining.
        ASSERT_TRUE(spinUntil([&] { return !container->read(focusWriteChainProvider)->busy(); }));
        testing::drainEvents();
        ASSERT_TRUE(spinUntil([&] { return !container->read(focusWriteChainProvider)->busy(); }));
    }

    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<QDateTime> now;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(FocusTimerControllerTest, ReopeningAfterAPhaseAndItsBreakRecordsOneSessionAndStoresIdle)
{
    // The phase runs from 10:00 to 10:25 and its break to 10:30. At 11:00 both are over, so the
    // start-up has two ends to work through.
    FocusTimerState running = startFocus(idleFocusState(FocusSettings{}, 1), *now);
    store(running);
    *now = now->addSecs(60 * 60);
    open();
    // Only the access matters: it sets up the controller, which then reads the stored state.
    timer();
    ASSERT_TRUE(spinUntil([&] { return count(QStringLiteral("focus_sessions")) == 1; }));
    settle();

    // The finished phase raises the completed count from 1 to 2, and the elapsed break leaves it
    // there.
    EXPECT_EQ(state(), idleFocusState(FocusSettings{}, 2));
    EXPECT_EQ(stored(), state());
    EXPECT_EQ(scalar(QStringLiteral("SELECT actual_seconds FROM focus_sessions")).toInteger(), 25 * 60);
    EXPECT_EQ(scalar(QStringLiteral("SELECT planned_seconds FROM focus_sessions")).toInteger(), 25 * 60);
}

TEST_F(FocusTimerControllerTest, AStoredValueReadAfterTheStudentActedIsIgnored)
{
    // Stored as paused with 24 min left, so the state would differ in status as well as in end
    // time if the late read won.
    store(pauseFocus(startFocus(idleFocusState(FocusSettings{}), now->addSecs(-60)), *now));
    open();
    // The stored value is still being read while the student starts a new phase.
    await(timer()->startFocusTimer());
    settle();

    EXPECT_EQ(state().status, FocusStatus::running);
    EXPECT_EQ(state().endsAt, now->addSecs(25 * 60));
    EXPECT_EQ(stored(), state());
}

TEST_F(FocusTimerControllerTest, StopAfterTwoMinutesSavesOneHundredTwentySeconds)
{
    open();
    await(timer()->startFocusTimer());
    *now = now->addSecs(120);
    await(timer()->stopFocusTimer());

    EXPECT_EQ(count(QStringLiteral("focus_sessions")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT actual_seconds FROM focus_sessions")).toInteger(), 120);
    // The completed count stays 0: a phase that is stopped early is saved as a session but doesn't
    // count towards the cycle.
    EXPECT_EQ(state(), idleFocusState(FocusSettings{}));
    EXPECT_EQ(stored(), state());
}

TEST_F(FocusTimerControllerTest, QuickActionsStoreTheLatestState)
{
    open();
    await(timer()->startFocusTimer());
    *now = now->addSecs(120);
    // The stop's session insert takes a trip to the database; the start that follows at once
    // must not be overwritten by the stop's later write.
    auto stopping = timer()->stopFocusTimer();
    // Called before the stop is awaited, so both actions are under way together.
    auto starting = timer()->startFocusTimer();
    await(std::move(stopping));
    await(std::move(starting));

    EXPECT_EQ(state().status, FocusStatus::running);
    EXPECT_EQ(stored(), state());
}

TEST_F(FocusTimerControllerTest, CatchUpWithNothingDueCommitsNothing)
{
    open();
    await(timer()->startFocusTimer());
    // With the store emptied, any write by the catch-up would show up as a value under the key
    // again. One minute into a 25 min phase nothing has ended.
    preferences->values.clear();
    *now = now->addSecs(60);
    EXPECT_TRUE(await(timer()->catchUpFocusTimer()).empty());
    EXPECT_FALSE(stored());
}

TEST_F(FocusTimerControllerTest, StartIfIdleOnlyAssigns)
{
    open();
    // Despite its name the call leaves the timer idle; it sets and stores the subject and task for
    // the next start.
    await(timer()->startFocusIfIdle(QStringLiteral("subject"), QStringLiteral("task")));
    EXPECT_EQ(state().status, FocusStatus::idle);
    EXPECT_EQ(stored()->subject, QStringLiteral("subject"));
    await(timer()->startFocusTimer());
    // The timer is running now, so the empty arguments must not clear the task.
    await(timer()->startFocusIfIdle(std::nullopt, std::nullopt));
    EXPECT_EQ(state().task, QStringLiteral("task"));
}

TEST_F(FocusTimerControllerTest, SettingsFollowedInMemoryAndSavedBeforeTheReadWin)
{
    preferences->write(QString::fromLatin1(kFocusSettingsKey), QStringLiteral(R"({"focus":40})"));
    open();
    timer();
    FocusSettings chosen;
    chosen.focus = 50;
    // Saved before the stored settings were read: the stored ones must not come back.
    await(container->readNotifier(focusSettingsProvider)->saveFocusSettings(chosen));
    settle();

    EXPECT_EQ(container->read(focusSettingsProvider), chosen);
    // 50 is the saved choice; 40 would mean the late read won, and 25 that the timer ignored the
    // settings.
    EXPECT_EQ(state().length, minutes(50));
    EXPECT_FALSE(stored()); // following the settings writes nothing
    await(timer()->startFocusTimer());
    chosen.focus = 10;
    await(container->readNotifier(focusSettingsProvider)->saveFocusSettings(chosen));
    // A running phase keeps the length it started with, although the settings now say 10.
    EXPECT_EQ(state().length, minutes(50));
}

TEST_F(FocusTimerControllerTest, UnreadableStoredValuesLeaveTheStart)
{
    // Three ways to fail: text that isn't JSON, JSON that isn't an object, and an object with a
    // task of the wrong type. The last one's length of 60 s would show if it were accepted in
    // part.
    for (const char* text : {"{not json", "[1,2]", R"({"phase":"focus","status":"idle","length":60,"task":7})"}) {
        preferences->write(QString::fromLatin1(kFocusTimerKey), QString::fromLatin1(text));
        preferences->write(QString::fromLatin1(kFocusSettingsKey), QString::fromLatin1(text));
        open();
        timer();
        settle();
        EXPECT_EQ(state(), idleFocusState(FocusSettings{})) << text;
        EXPECT_EQ(container->read(focusSettingsProvider), FocusSettings{}) << text;
    }
}

} // namespace
} // namespace brivane
