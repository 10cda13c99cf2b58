/*
 * Drives the focus alarm through a provider container built on the fixture's database, in-memory
 * preferences, a clock that is set by hand and a player that only counts its plays. A test moves
 * the shared time and then fires the wake-up timer, calls the catch-up or opens the container
 * late, so that the timer controller advances the phase. The alarm's state then holds the phase
 * that ended for as long as it rings, and is empty otherwise. Saved preferences must be written
 * before the container is opened, because they stand for what an earlier run left behind.
 */
#include "app/base/app_clock.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/focus/alarm_player.h"
#include "app/focus/focus_alarm.h"
#include "app/focus/focus_timer_controller.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/memory_preferences.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

using testing::MemoryPreferences;

// The alarm player gets its players from a factory and owns them, so a test cannot reach one. The
// count therefore lives in a shared integer that outlasts them.
class SilentPlayer final : public LoopingAudioPlayer {
public:
    explicit SilentPlayer(std::shared_ptr<int> plays)
        : plays_(std::move(plays))
    {
    }
    QCoro::Task<> setSource(QString) override { co_return; }
    QCoro::Task<> setLoopingForever() override { co_return; }
    void play() override { ++*plays_; }
    QCoro::Task<> release() override { co_return; }

private:
    std::shared_ptr<int> plays_;
};

class FocusAlarmTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        now = std::make_shared<QDateTime>(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The order matters: the subscription goes before the container it listens to, and the
        // container before the base class takes down the database it uses.
        subscription = ProviderSubscription();
        container.reset();
        DatabaseTest::TearDown();
    }
    void open()
    {
        // The clock shares the pointer, not the value, so assigning to *now in a test moves the
        // time for the whole container.
        auto clock = now;
        player =
            std::make_shared<AlarmPlayer>([plays = plays] { return std::make_unique<SilentPlayer>(plays); }, QString());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            appClockProvider.overrideWithValue(AppClock([clock] { return *clock; })),
            alarmPlayerProvider.overrideWithValue(player)});
        // The callback is empty because the listening itself is what counts: it keeps the alarm
        // notifier in use while the test works the timer.
        subscription = container->listen(focusAlarmProvider, [](const auto&, const auto&) {});
    }
    std::shared_ptr<FocusAlarmController> alarm() { return container->readNotifier(focusAlarmProvider); }
    std::shared_ptr<FocusTimerController> timer() { return container->readNotifier(focusTimerProvider); }

    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<QDateTime> now;
    std::shared_ptr<int> plays = std::make_shared<int>(0);
    std::shared_ptr<AlarmPlayer> player;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
};

TEST_F(FocusAlarmTest, APhaseEndingWhileOpenWakesTheTimerAndRingsUntilStopped)
{
    open();
    await(timer()->startFocusTimer());
    QTimer* wake = alarm()->phaseEndTimer();
    ASSERT_TRUE(wake);
    // 25 minutes are 1,500,000 ms, and the timer adds 50 ms, so it wakes just after the phase's
    // end.
    EXPECT_EQ(wake->interval(), 25 * 60 * 1000 + 50);

    *now = now->addSecs(25 * 60).addMSecs(50);
    // Firing the timer does not move the clock, so the time is set past the phase's end first.
    // Otherwise the woken controller would find the phase still running.
    ASSERT_TRUE(testing::fireTimer(*wake));
    ASSERT_TRUE(spinUntil([&] { return container->read(focusAlarmProvider).has_value(); }));
    EXPECT_EQ(container->read(focusAlarmProvider), FocusPhase::focus);
    EXPECT_EQ(container->read(focusTimerProvider).phase, FocusPhase::shortBreak);
    ASSERT_TRUE(spinUntil([&] { return player->ringing(); }));
    EXPECT_EQ(*plays, 1);
    // The break's own end is the next wake-up.
    ASSERT_TRUE(alarm()->phaseEndTimer());

    await(alarm()->dismissFocusAlarm());
    EXPECT_FALSE(container->read(focusAlarmProvider));
    EXPECT_FALSE(player->ringing());
}

TEST_F(FocusAlarmTest, APhaseThatEndedLongAgoAdvancesSilently)
{
    // The saved state starts at 10:00 and the container opens at 10:30, five minutes after the
    // focus phase ended. The session is still recorded, but the timer comes up idle and nothing
    // rings.
    const FocusTimerState running = startFocus(idleFocusState(FocusSettings{}), *now);
    preferences->write(QString::fromLatin1(kFocusTimerKey),
                       QString::fromStdString(focusTimerStateToJson(running).dump()));
    *now = now->addSecs(25 * 60 + 5 * 60);
    open();
    ASSERT_TRUE(spinUntil([&] { return count(QStringLiteral("focus_sessions")) == 1; }));
    testing::drainEvents();
    EXPECT_EQ(container->read(focusTimerProvider).status, FocusStatus::idle);
    EXPECT_FALSE(container->read(focusAlarmProvider));
    EXPECT_EQ(*plays, 0);
}

TEST_F(FocusAlarmTest, NoSoundAdvancesWithoutRinging)
{
    preferences->write(QString::fromLatin1(kAlarmSoundKey), QStringLiteral(R"({"kind":"none"})"));
    open();
    // Reading the choice and draining the events lets the saved "none" load before the phase ends.
    container->read(alarmSoundChoiceProvider);
    testing::drainEvents();
    await(timer()->startFocusTimer());
    *now = now->addSecs(25 * 60);
    // The catch-up returns the phases that ended. One here shows that the silence below is not due
    // to a phase that never ended.
    EXPECT_EQ(await(timer()->catchUpFocusTimer()).size(), 1u);
    testing::drainEvents();
    EXPECT_FALSE(container->read(focusAlarmProvider));
    EXPECT_EQ(*plays, 0);
}

TEST_F(FocusAlarmTest, TheRingEndsWithThePlayersStopTimer)
{
    open();
    await(timer()->startFocusTimer());
    *now = now->addSecs(25 * 60);
    await(timer()->catchUpFocusTimer());
    ASSERT_TRUE(spinUntil([&] { return player->ringing(); }));
    QTimer* stop = player->findChild<QTimer*>(QStringLiteral("alarmStopTimer"));
    ASSERT_TRUE(stop);
    // The ring lasts 60,000 ms, one minute. The timer is fired by hand to avoid the wait.
    EXPECT_EQ(stop->interval(), 60'000);
    ASSERT_TRUE(testing::fireTimer(*stop));
    // Nothing dismisses the alarm here, so its state must follow the player's own stop.
    EXPECT_TRUE(spinUntil([&] { return !container->read(focusAlarmProvider).has_value(); }));
}

} // namespace
} // namespace brivane
