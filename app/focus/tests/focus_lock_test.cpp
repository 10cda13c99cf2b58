// The focus lock follows the timer: it engages only for a running focus phase with the setting
// on, locks only when asked, and releases itself on pause, stop or switch-off.

#include "app/base/app_clock.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/focus/focus_lock.h"
#include "app/focus/focus_timer_controller.h"
#include "app/settings/preference_store_provider.h"
#include "platform/channels/messenger.h"
#include "platform/channels/method_channel.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

using testing::MemoryPreferences;

// Holds a container whose clock, preferences and lock service the test controls. Each test calls
// open() first, since the helpers read from the container.
class FocusLockTest : public testing::DatabaseTest {
protected:
    void TearDown() override
    {
        // The subscription and the container go first, while the database they depend on is still
        // open.
        subscription = ProviderSubscription();
        container.reset();
        DatabaseTest::TearDown();
    }
    void open(std::shared_ptr<FocusLockService> lockService)
    {
        auto clock = now;
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            appClockProvider.overrideWithValue(AppClock([clock] { return *clock; })),
        };
        // With a null service no override is added, and the container uses the provider's own
        // service.
        if (lockService)
            overrides.push_back(focusLockServiceProvider.overrideWithValue(std::move(lockService)));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Keeps the lock controller in use, so that it reacts to timer and setting changes without
        // being read first.
        subscription = container->listen(focusLockStatusProvider, [](const auto&, const auto&) {});
    }
    std::shared_ptr<FocusTimerController> timer() { return container->readNotifier(focusTimerProvider); }
    std::shared_ptr<FocusLockController> lock() { return container->readNotifier(focusLockStatusProvider); }
    void setLockSetting(bool on)
    {
        // Starts from the current settings, so only the lock switch changes and the phase lengths
        // stay as they are. Awaiting the save lets callers check the effect right after.
        FocusSettings settings = container->read(focusSettingsProvider);
        settings.lock = on;
        await(container->readNotifier(focusSettingsProvider)->saveFocusSettings(settings));
    }
    FocusLockStatus status() { return container->read(focusLockStatusProvider); }

    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDate(2025, 3, 10), QTime(10, 0));
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
};

TEST_F(FocusLockTest, AFocusPhaseEngagesAndPausingReleasesOnce)
{
    auto service = std::make_shared<InMemoryFocusLockService>();
    open(service);
    setLockSetting(true);
    await(timer()->startFocusTimer());
    // Engaged, but nothing locks before the student's action asks.
    EXPECT_TRUE(lock()->engaged());
    EXPECT_EQ(service->lockRequests(), 0);
    // The status is reported some time after the phase engages, so it is waited for. Unlocked
    // means engaged without a lock, unlike off, where nothing is engaged.
    ASSERT_TRUE(spinUntil([&] { return status() == FocusLockStatus::unlocked; }));
    ASSERT_TRUE(lock()->pollTimer());
    ASSERT_TRUE(lock()->endTimer());
    // The same end as the timer's own wake-up: 25 * 60 * 1000 + 50 = 1,500,050 ms.
    EXPECT_EQ(lock()->endTimer()->interval(), 25 * 60 * 1000 + 50);

    // This call stands for the student's action. It turns the engaged phase into a locked one with
    // a single request.
    await(lock()->reapplyFocusLock());
    EXPECT_EQ(service->lockRequests(), 1);
    EXPECT_EQ(status(), FocusLockStatus::locked);

    await(timer()->pauseFocusTimer());
    EXPECT_EQ(status(), FocusLockStatus::off);
    EXPECT_FALSE(lock()->pollTimer());
    // The status is off as soon as the pause returns, but the unlock request may reach the service
    // later, so only the request is waited for.
    ASSERT_TRUE(spinUntil([&] { return service->unlockRequests() == 1; }));
    EXPECT_EQ(toString(status()), QStringLiteral("FocusLockStatus.off"));
}

TEST_F(FocusLockTest, BreaksAndTheSwitchDecide)
{
    auto service = std::make_shared<InMemoryFocusLockService>();
    open(service);
    await(timer()->startFocusTimer());
    // Setting off: nothing engages, reapplying does nothing.
    await(lock()->reapplyFocusLock());
    EXPECT_EQ(service->lockRequests(), 0);
    EXPECT_EQ(status(), FocusLockStatus::off);

    // The switch goes on in the middle of a running phase, with no new start, and the next reapply
    // locks.
    setLockSetting(true);
    await(lock()->reapplyFocusLock());
    EXPECT_EQ(status(), FocusLockStatus::locked);
    // The timer keeps running here, so the switch alone must release the lock.
    setLockSetting(false);
    EXPECT_EQ(status(), FocusLockStatus::off);
    ASSERT_TRUE(spinUntil([&] { return service->unlockRequests() == 1; }));

    // A break never engages.
    setLockSetting(true);
    *now = now->addSecs(25 * 60);
    // The clock is at 10:25, the end of the phase, so the catch-up moves on to the short break.
    // The setting is still on, which leaves the phase as the reason for not engaging.
    await(timer()->catchUpFocusTimer());
    ASSERT_EQ(container->read(focusTimerProvider).phase, FocusPhase::shortBreak);
    EXPECT_FALSE(lock()->engaged());
    EXPECT_EQ(status(), FocusLockStatus::off);
}

TEST_F(FocusLockTest, TheUnsupportedChannelServiceNeverCallsTheChannel)
{
    int calls = 0;
    // The host end answers, so a call that went out would be counted.
    const MethodChannel host(Messenger::instance().hostEnd(), QString::fromLatin1(ChannelFocusLockService::kChannel));
    host.setSyncMethodCallHandler([&calls](const MethodCall&) -> MethodResult {
        ++calls;
        return MethodResult::success(true);
    });
    // False marks the service as unsupported. The setting, the start, the reapply and the stop
    // below are the steps that would otherwise lead to lock or unlock calls.
    open(std::make_shared<ChannelFocusLockService>(false));
    setLockSetting(true);
    await(timer()->startFocusTimer());
    await(lock()->reapplyFocusLock());
    await(timer()->stopFocusTimer());
    // Lets a call that is still queued arrive before the count is checked.
    testing::drainEvents();
    EXPECT_EQ(status(), FocusLockStatus::off);
    EXPECT_EQ(calls, 0);
    // The handler refers to the local counter, so it must be gone before the counter is.
    host.setMethodCallHandler(nullptr);
}

} // namespace
} // namespace brivane
