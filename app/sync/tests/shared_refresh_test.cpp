/*
 * Steps the refresh driver and the notebook poller through time without waiting. Both read a clock
 * the test sets, their hooks merely count or record calls, and fireTimer sets off their timers by
 * hand. Edits reach the driver as outbox counts on a stream, and notebooks reach the poller
 * through the registry. A typical step moves the clock, causes an event, and then reads the
 * interval chosen next.
 */
#include "app/sync/shared_refresh.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using brivane::testing::drainEvents;
using brivane::testing::fireTimer;

namespace {

// get() hands out a function that refers to this object, so the clock must stay in place and
// outlive its users. The rigs declare it first and thus destroy it last.
struct Clock {
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    AppClock get()
    {
        return [this] { return now; };
    }
    void advance(qint64 ms) { now = now.addMSecs(ms); }
};

// The driver is the last member and is destroyed first, while the counters, clock and stream it
// uses still exist.
struct DriverRig {
    Clock clock;
    int syncAll = 0;
    int syncPending = 0;
    StreamController<int> outbox;
    std::unique_ptr<SharedRefreshDriver> driver;

    DriverRig()
    {
        SharedDriverHooks hooks;
        hooks.syncAll = [this]() -> QCoro::Task<> {
            ++syncAll;
            co_return;
        };
        hooks.syncPending = [this]() -> QCoro::Task<> {
            ++syncPending;
            co_return;
        };
        driver = std::make_unique<SharedRefreshDriver>(std::move(hooks), outbox.stream(), nullptr, clock.get());
        // Lets the sync that the driver starts at once run, so tests begin with syncAll at 1.
        drainEvents();
    }
    // The count is the number of rows waiting in the outbox; 0 means nothing is left to push.
    void edit(int count = 1)
    {
        outbox.add(count);
        drainEvents();
    }
};

struct PollerRig {
    Clock clock;
    bool foreground = true;
    QSet<QString> shared{QStringLiteral("A"), QStringLiteral("B")};
    QHash<QString, QStringList> present;
    QStringList polled;
    QStringList cleared;
    StreamController<SharedPageChanges> pulled;
    std::shared_ptr<OpenNotebookRegistry> registry = std::make_shared<OpenNotebookRegistry>();
    std::unique_ptr<SharedNotebookPoller> poller;

    PollerRig()
    {
        SharedPollerHooks hooks;
        hooks.configured = [] { return true; };
        hooks.isShared = [this](QString id) -> QCoro::Task<bool> { co_return shared.contains(id); };
        hooks.syncWithPresence = [this](QString id) -> QCoro::Task<> {
            polled.append(id);
            co_return;
        };
        // value() gives an empty list for a notebook nobody is in.
        hooks.presentMembers = [this](QString id) { return present.value(id); };
        hooks.clearPresentMembers = [this](QString id) {
            cleared.append(id);
            present.remove(id);
        };
        hooks.activity = pulled.stream();
        poller = std::make_unique<SharedNotebookPoller>(
            std::move(hooks), registry, [this] { return foreground; }, clock.get());
    }
    // Runs the due tick and lets it finish.
    bool tick()
    {
        const bool fired = fireTimer(poller->timer());
        drainEvents();
        return fired;
    }
    // -1 means stopped, to tell it from 0, which means due at once.
    int nextDelay() { return poller->timer().isActive() ? poller->timer().interval() : -1; }
};

} // namespace

TEST(SharedRefreshDriver, EditsWaitForTheirBurstToPauseButNeverLongerThanASecond)
{
    DriverRig rig;
    EXPECT_EQ(rig.syncAll, 1); // at start
    // Ten edits 100 ms apart never leave the 150 ms pause a push waits for, so nothing is sent
    // while the clock moves on by 1000 ms.
    for (int i = 0; i < 10; ++i) {
        rig.edit();
        EXPECT_TRUE(rig.driver->pushTimer().isActive());
        EXPECT_EQ(rig.driver->pushTimer().interval(), 150) << i;
        rig.clock.advance(100);
    }
    EXPECT_EQ(rig.syncPending, 0);
    rig.edit(); // a second after the burst's first unsent edit
    // The burst's full second is used up, so the wait is 0 instead of another 150 ms.
    EXPECT_EQ(rig.driver->pushTimer().interval(), 0);
    fireTimer(rig.driver->pushTimer());
    drainEvents();
    EXPECT_EQ(rig.syncPending, 1);
    rig.clock.advance(100);
    rig.edit();
    EXPECT_EQ(rig.driver->pushTimer().interval(), 150); // a new burst
    fireTimer(rig.driver->pushTimer());
    drainEvents();
    EXPECT_EQ(rig.syncPending, 2);

    rig.edit(0);
    EXPECT_FALSE(rig.driver->pushTimer().isActive());
}

TEST(SharedRefreshDriver, OfflineRunsNothingAndComingBackSyncsOnce)
{
    DriverRig rig;
    rig.driver->setOnline(false);
    // The timers may still fire while offline, but they must not start a sync.
    fireTimer(rig.driver->periodicTimer());
    rig.edit();
    fireTimer(rig.driver->pushTimer());
    drainEvents();
    EXPECT_EQ(rig.syncAll, 1);
    EXPECT_EQ(rig.syncPending, 0);
    rig.driver->setOnline(true);
    // Repeating the same state is no return from offline: the count goes from 1 to 2, not to 3.
    rig.driver->setOnline(true);
    drainEvents();
    EXPECT_EQ(rig.syncAll, 2);
    fireTimer(rig.driver->periodicTimer());
    drainEvents();
    EXPECT_EQ(rig.syncAll, 3);
    EXPECT_EQ(rig.driver->periodicTimer().interval(), 60000);
}

TEST(OpenNotebookRegistry, CountsEditorsPerNotebook)
{
    PollerRig rig;
    EXPECT_FALSE(rig.poller->timer().isActive());
    rig.registry->setNotebookOpen(QStringLiteral("A"), true);
    EXPECT_EQ(rig.nextDelay(), 0); // polled at once
    rig.tick();
    rig.registry->setNotebookOpen(QStringLiteral("A"), true); // a second editor changes nothing
    EXPECT_EQ(rig.nextDelay(), 1000);
    rig.registry->setNotebookOpen(QStringLiteral("A"), false);
    // Opened twice and closed once, so one editor is left. The second close ends the watching and
    // clears the list of those present.
    EXPECT_EQ(rig.poller->watched(), QStringList{QStringLiteral("A")});
    rig.registry->setNotebookOpen(QStringLiteral("A"), false);
    EXPECT_TRUE(rig.poller->watched().isEmpty());
    EXPECT_EQ(rig.cleared, QStringList{QStringLiteral("A")});
    EXPECT_FALSE(rig.poller->timer().isActive());
}

TEST(SharedNotebookPoller, PollsOpenSharedNotebooksFastWhileBusyAndSlowsDownWhenQuiet)
{
    PollerRig rig;
    rig.registry->setNotebookOpen(QStringLiteral("A"), true);
    rig.registry->setNotebookOpen(QStringLiteral("local"), true); // not shared: never polled
    rig.tick();
    EXPECT_EQ(rig.polled, QStringList{QStringLiteral("A")});
    EXPECT_EQ(rig.nextDelay(), 1000); // just opened

    // 121 seconds without a change or company count as quiet, and the delay goes from 1 to 5
    // seconds.
    rig.clock.advance(121'000);
    rig.tick();
    EXPECT_EQ(rig.nextDelay(), 5000); // nobody there, nothing changed for 121 s
    rig.pulled.add(SharedPageChanges{QStringLiteral("A"), {QStringLiteral("p")}});
    rig.tick();
    EXPECT_EQ(rig.nextDelay(), 1000); // a pulled change
    rig.clock.advance(121'000);
    // Someone present keeps the fast pace although the last change is 121 seconds old. Once they
    // leave, that old change no longer counts.
    rig.present.insert(QStringLiteral("A"), {QStringLiteral("Bea")});
    rig.tick();
    EXPECT_EQ(rig.nextDelay(), 1000); // someone is there
    rig.present.clear();
    rig.tick();
    EXPECT_EQ(rig.nextDelay(), 5000);
    rig.poller->markActivity(); // a local edit
    rig.tick();
    EXPECT_EQ(rig.nextDelay(), 1000);
    EXPECT_EQ(rig.polled.count(QStringLiteral("local")), 0);
}

TEST(SharedNotebookPoller, InTheBackgroundNobodyIsPresentAndNothingIsPolled)
{
    PollerRig rig;
    rig.registry->setNotebookOpen(QStringLiteral("A"), true);
    rig.registry->setNotebookOpen(QStringLiteral("B"), true);
    rig.present.insert(QStringLiteral("A"), {QStringLiteral("Bea")});
    rig.foreground = false;
    // In the background the tick clears who is present and polls nothing, but sets the next timer,
    // so a return to the foreground is noticed.
    rig.tick();
    EXPECT_TRUE(rig.polled.isEmpty());
    EXPECT_EQ(rig.cleared, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(rig.nextDelay(), 5000); // keeps looking, slowly
    rig.foreground = true;
    rig.tick();
    EXPECT_EQ(rig.polled, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    rig.poller->dispose();
    // After dispose no timer is left to fire.
    EXPECT_FALSE(rig.tick());
}
