/*
 * Runs the recordings lock through its notifier, its gate and its settings switch, with a scripted
 * authenticator and a clock the tests move by hand. Each test calls make() first, which builds the
 * provider container with those fakes and the starting lock value. Prompts take their answers from
 * a queue and log the reason they were given, so a test can check how often and why the user was
 * asked. Successful changes go to a real JSON preference file in a temporary folder, read back
 * through stored(). Widgets finish their work asynchronously, so their tests wait on conditions.
 */
#include "app/base/app_clock.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/lock/recordings_lock.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/theme/app_theme.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The static pointer keeps the texts alive for the whole run, so the returned reference stays
// valid.
const AppLocalizations& english()
{
    static const std::shared_ptr<const AppLocalizations> texts(lookupAppTexts(QStringLiteral("en")));
    return *texts;
}

class FakeAuthenticator final : public DeviceAuthenticator {
public:
    bool canAuthenticate() const override { return available; }
    // The reason is logged before an answer is picked, so reasons.size() counts prompts whatever
    // their outcome.
    QCoro::Task<DeviceAuthResult> authenticate(QString reason) override
    {
        reasons.push_back(reason);
        // The answer is copied before the pop, since popping destroys the front element. With an
        // empty queue the fallback answers.
        DeviceAuthResult result = answers.empty() ? fallback : answers.front();
        if (!answers.empty())
            answers.pop_front();
        co_return result;
    }
    bool available = true;
    std::deque<DeviceAuthResult> answers;
    // A prompt the test did not script is cancelled, so it cannot unlock anything by accident.
    DeviceAuthResult fallback = DeviceAuthResult::cancelled;
    QStringList reasons;
};

class RecordingsLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        preferences = std::make_shared<PreferenceStore>(
            std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json")));
        // Texts and theme go on the window because the gate and the switch are created as its
        // children.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(600, 600);
        window.show();
    }

    void TearDown() override
    {
        // The widgets were built on the container, so they go first, and pending events run while
        // it still exists. Either pointer may be null here, which delete accepts.
        delete gate;
        delete lockSwitch;
        drainEvents();
        scope.reset();
    }

    // The starting lock value is overridden directly and not written to the preference file, so
    // stored() stays empty until a change is saved. The clock reads now at each call, which lets a
    // test move time after the container is built.
    void make(bool stored)
    {
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            recordingsLockStoredProvider.overrideWithValue(stored),
            deviceAuthServiceProvider.overrideWithValue(std::shared_ptr<DeviceAuthenticator>(auth)),
            preferenceStoreProvider.overrideWithValue(preferences),
            appClockProvider.overrideWithValue(AppClock([this] { return now; })),
        });
    }

    RecordingsLock state() { return scope->read(recordingsLockProvider); }
    std::shared_ptr<RecordingsLockNotifier> notifier() { return scope->readNotifier(recordingsLockProvider); }
    // Empty means the key was never written, which differs from a stored "false".
    std::optional<QString> stored()
    {
        return await(preferences->readPreference(QString::fromLatin1(kRecordingsLockKey)));
    }

    // Away from the foreground for this many seconds, then back.
    void awayFor(int seconds)
    {
        notifier()->applicationStateChanged(Qt::ApplicationInactive);
        now = now.addSecs(seconds);
        notifier()->applicationStateChanged(Qt::ApplicationActive);
    }

    void openGate()
    {
        auto* content = new QLabel(QStringLiteral("recordings"));
        gate = new RecordingsLockGate(*scope, content, RecordingsLockGateForm::inline_, {}, &window);
        gate->resize(600, 600);
        gate->show();
        drainEvents();
    }

    QTemporaryDir folder;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<FakeAuthenticator> auth = std::make_shared<FakeAuthenticator>();
    QDateTime now = QDateTime(QDate(2026, 4, 1), QTime(9, 0));
    std::unique_ptr<ProviderContainer> scope;
    QWidget window;
    // QPointer turns null when its widget is destroyed, so a test may delete one itself without
    // TearDown deleting it twice.
    QPointer<RecordingsLockGate> gate;
    QPointer<RecordingsLockSwitch> lockSwitch;
};

TEST_F(RecordingsLockTest, AnUnlockLastsUntilMoreThanAMinuteAway)
{
    make(true);
    // The first value says whether the lock is on, the second whether the recordings are unlocked
    // now. A stored lock starts out locked.
    EXPECT_EQ(state(), (RecordingsLock{true, false}));
    auth->answers = {DeviceAuthResult::ok};
    EXPECT_EQ(await(unlockRecordings(scope.get(), QStringLiteral("why"))), DeviceAuthResult::ok);
    EXPECT_EQ(state(), (RecordingsLock{true, true}));

    // The limit is inclusive: exactly 60 seconds away still keeps the unlock. Each round trip
    // starts its own count, or 59 + 60 would already have relocked.
    for (const int seconds : {59, 60}) {
        awayFor(seconds);
        EXPECT_EQ(state(), (RecordingsLock{true, true})) << seconds;
    }
    // Coming back without having left changes nothing either.
    notifier()->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(state(), (RecordingsLock{true, true}));
    // The first moment away counts, whatever states follow.
    notifier()->applicationStateChanged(Qt::ApplicationInactive);
    // 40 + 21 = 61 seconds since the app became inactive, so it locks. Counting again from the
    // hidden state would give 21 and leave it open.
    now = now.addSecs(40);
    notifier()->applicationStateChanged(Qt::ApplicationHidden);
    now = now.addSecs(21);
    notifier()->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(state(), (RecordingsLock{true, false}));
}

TEST_F(RecordingsLockTest, WithTheLockOffAnHourAwayChangesNothing)
{
    make(false);
    awayFor(3600);
    EXPECT_EQ(state(), (RecordingsLock{false, false}));
}

TEST_F(RecordingsLockTest, TurningTheLockOnOrOffAsksFirstAndStoresOnlyOnSuccess)
{
    make(false);
    auth->answers = {DeviceAuthResult::cancelled};
    // A cancelled prompt must leave both the state and the file untouched.
    EXPECT_EQ(await(setRecordingsLock(scope.get(), QStringLiteral("why"), true)), DeviceAuthResult::cancelled);
    EXPECT_EQ(state(), (RecordingsLock{false, false}));
    EXPECT_FALSE(stored());

    auth->answers = {DeviceAuthResult::ok};
    await(setRecordingsLock(scope.get(), QStringLiteral("why"), true));
    // Turning the lock on leaves the recordings unlocked, as the user has just authenticated.
    EXPECT_EQ(state(), (RecordingsLock{true, true}));
    EXPECT_EQ(stored(), QStringLiteral("true"));

    auth->answers = {DeviceAuthResult::ok};
    await(setRecordingsLock(scope.get(), QStringLiteral("why"), false));
    EXPECT_EQ(state(), (RecordingsLock{false, true}));
    // Turning it off writes "false" rather than removing the key.
    EXPECT_EQ(stored(), QStringLiteral("false"));
}

TEST_F(RecordingsLockTest, TheGatePromptsOnceByItselfAndShowsTheUnavailableLineOnlyWhenSoAnswered)
{
    make(true);
    auth->answers = {DeviceAuthResult::cancelled};
    openGate();
    // Nothing was clicked yet, so this first prompt comes from the gate itself.
    ASSERT_TRUE(spinUntil([&] { return auth->reasons.size() == 1; }));
    drainEvents();
    EXPECT_EQ(auth->reasons[0], english().settingsRecordingsUnlockReason());
    EXPECT_TRUE(gate->showsLockView());
    // Cancelling is not the same as being unable to authenticate: the button stays for another try
    // and the line stays hidden.
    EXPECT_FALSE(gate->unavailableLabel()->isVisibleTo(gate));
    EXPECT_TRUE(gate->unlockButton()->isVisibleTo(gate));

    auth->answers = {DeviceAuthResult::unavailable};
    QTest::mouseClick(gate->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return gate->unavailableLabel()->isVisibleTo(gate); }));
    // One prompt by itself and one from the click; a gate that prompted again after a cancel would
    // make this three.
    EXPECT_EQ(auth->reasons.size(), 2);

    auth->answers = {DeviceAuthResult::ok};
    QTest::mouseClick(gate->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !gate->showsLockView(); }));
    EXPECT_TRUE(gate->content()->isVisible());

    // A relock shows the lock view again, and prompts by itself again.
    awayFor(61);
    EXPECT_TRUE(gate->showsLockView());
    // The fourth prompt finds the queue empty and is cancelled by the fallback, so only its
    // arrival is checked.
    ASSERT_TRUE(spinUntil([&] { return auth->reasons.size() == 4; }));
}

TEST_F(RecordingsLockTest, AStoredLockWithoutAuthenticationShowsTheUnavailableLine)
{
    auth->available = false;
    // The fake's authenticate() does not look at available, so the matching answer has to be set
    // as well.
    auth->fallback = DeviceAuthResult::unavailable;
    make(true);
    openGate();
    ASSERT_TRUE(spinUntil([&] { return gate->unavailableLabel()->isVisibleTo(gate); }));
    EXPECT_EQ(gate->unavailableLabel()->text(), english().settingsRecordingsLockNeedsScreenLock());
}

TEST_F(RecordingsLockTest, TheSwitchIsOfferedOnlyWhereTheDeviceCanAuthenticate)
{
    auth->available = false;
    make(false);
    lockSwitch = new RecordingsLockSwitch(*scope, &window);
    lockSwitch->show();
    // Without authentication the switch builds no row and takes no height, so it leaves no gap in
    // its parent.
    EXPECT_EQ(lockSwitch->row(), nullptr);
    EXPECT_EQ(lockSwitch->height(), 0);
    delete lockSwitch;

    auth->available = true;
    // A second switch is built after availability has changed; the test does not expect an
    // existing one to notice.
    lockSwitch = new RecordingsLockSwitch(*scope, &window);
    lockSwitch->show();
    ASSERT_NE(lockSwitch->row(), nullptr);
    EXPECT_FALSE(lockSwitch->row()->isOn());
    auth->answers = {DeviceAuthResult::ok};
    QTest::mouseClick(lockSwitch->row(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return lockSwitch->row()->isOn(); }));
    // The row and the file are waited for separately, as one may change before the other.
    ASSERT_TRUE(spinUntil([&] { return stored() == QStringLiteral("true"); }));
    // Turning it on asks to protect, not to unlock; turning it off asks to unlock.
    EXPECT_EQ(auth->reasons, QStringList{english().settingsRecordingsProtectReason()});
    auth->answers = {DeviceAuthResult::ok};
    QTest::mouseClick(lockSwitch->row(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return stored() == QStringLiteral("false"); }));
    // value(1) gives an empty string when there was no second prompt, so the check fails instead
    // of reading past the end.
    EXPECT_EQ(auth->reasons.value(1), english().settingsRecordingsUnlockReason());
}

} // namespace
