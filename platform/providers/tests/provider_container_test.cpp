// The container with plain and notifier providers: creation, overrides, families, change
// propagation, lifetimes, errors and scopes.

#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QObject>

#include <map>
#include <string>
#include <vector>

namespace brivane {
namespace {

using Log = std::vector<std::string>;

// The notifier behind most of these tests. It starts at 0, so the first set(0) or an equal set()
// is no change.
class Counter : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int v) { setState(v); }
    void increment() { setState(state() + 1); }
};

// A type of its own, so that a cast can show which notifier the container really made.
class StartsAtTen : public Counter {
public:
    int build(Ref&) override { return 10; }
};

// Shared by many tests, yet each root container builds its own state from it, so the tests don't
// affect one another.
inline const NotifierProvider<Counter> counterProvider{KeepAlive::yes, "counter"};

// -- creation and overrides ----------------------------------------------------------------

TEST(ProviderContainer, CreatesValuesLazilyAndOnce)
{
    int runs = 0;
    // Returns the run number, so a second run would show up as 2 in the reads below.
    const Provider<int> p{[&](Ref&) { return ++runs; }};
    ProviderContainer container;
    EXPECT_FALSE(container.exists(p));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(container.read(p), 1);
    EXPECT_EQ(container.read(p), 1);
    EXPECT_TRUE(container.exists(p));
    EXPECT_EQ(runs, 1);
}

TEST(ProviderContainer, OverrideAlwaysWinsAndOriginalBodyNeverRuns)
{
    // Counts runs of either default body. It must still be 0 after all cases, which shows that an
    // override replaces the body instead of adjusting its result.
    int originalRuns = 0;
    const Provider<QString> plain{[&](Ref&) {
        ++originalRuns;
        return QStringLiteral("default");
    }};
    const Family<Provider<QString>, int> family{[&](Ref&, const int& key) {
        ++originalRuns;
        return QStringLiteral("default %1").arg(key);
    }};
    // One way to override, with the read that should meet it. The read takes the container as a
    // parameter because each case gets a fresh one.
    struct Case {
        const char* name;
        Override override;
        std::function<QString(ProviderContainer&)> read;
        QString expected;
    };
    // The last two cases differ in reach: the family override serves whatever key is asked for,
    // here 3, while the member override names key 4 alone.
    const std::vector<Case> cases = {
        {"value", plain.overrideWithValue(QStringLiteral("value")), [&](auto& c) { return c.read(plain); }, "value"},
        {"body", plain.overrideWith([](Ref&) { return QStringLiteral("body"); }),
         [&](auto& c) { return c.read(plain); }, "body"},
        {"family", family.overrideWith([](Ref&, const int& k) { return QStringLiteral("fake %1").arg(k); }),
         [&](auto& c) { return c.read(family(3)); }, "fake 3"},
        {"family member", family(4).overrideWithValue(QStringLiteral("member")),
         [&](auto& c) { return c.read(family(4)); }, "member"},
    };
    for (const auto& c : cases) {
        ProviderContainer container({c.override});
        EXPECT_EQ(c.read(container), c.expected) << c.name;
    }
    EXPECT_EQ(originalRuns, 0);
}

TEST(ProviderContainer, NotifierOverridesGiveAnotherNotifierOrAnInitialState)
{
    {
        ProviderContainer container(
            {counterProvider.overrideWithNotifier([] { return std::make_shared<StartsAtTen>(); })});
        EXPECT_EQ(container.read(counterProvider), 10);
        // The value 10 alone could come from an initial state; the cast shows that the notifier
        // object itself was replaced.
        EXPECT_NE(std::dynamic_pointer_cast<StartsAtTen>(container.readNotifier(counterProvider)), nullptr);
    }
    {
        // Here only the first state is replaced. The notifier's own methods still work on it, so
        // increment() goes from 7 to 8.
        ProviderContainer container({counterProvider.overrideWithState(7)});
        EXPECT_EQ(container.read(counterProvider), 7);
        container.readNotifier(counterProvider)->increment();
        EXPECT_EQ(container.read(counterProvider), 8);
    }
}

// Empty by default, so that a test or an application can tell "no stored count" from a stored 0.
inline const Provider<std::optional<int>> initialCountProvider{[](Ref&) { return std::optional<int>(); }};

class StoredCounter : public Counter {
public:
    // Uses read and not watch: the companion gives only the first state, and a later change of it
    // must not reset the counter.
    int build(Ref& ref) override { return ref.read(initialCountProvider).value_or(-1); }
};

TEST(ProviderContainer, NotifierTakesItsFirstStateFromAnOverriddenCompanion)
{
    const NotifierProvider<StoredCounter> stored;
    ProviderContainer plain;
    // The override is on the companion, not on the notifier, so StoredCounter's own build() runs
    // and picks up 42. Without it, value_or gives -1.
    ProviderContainer started({initialCountProvider.overrideWithValue(42)});
    EXPECT_EQ(plain.read(stored), -1);
    EXPECT_EQ(started.read(stored), 42);
}

// -- families --------------------------------------------------------------------------------

TEST(Family, SameKeyGivesSameProviderAndValueDifferentKeysAreIndependent)
{
    std::map<QString, int> runs;
    // The value is a shared_ptr so that comparing two reads tells a kept value from a rebuilt one,
    // even when both hold the same text.
    const Family<Provider<std::shared_ptr<QString>>, QString> notebook{[&](Ref&, const QString& id) {
                                                                           ++runs[id];
                                                                           return std::make_shared<QString>(id);
                                                                       },
                                                                       KeepAlive::yes};
    // Two separately made but equal strings must give one provider object, since containers find
    // values by the provider's address.
    EXPECT_EQ(&notebook(QStringLiteral("a")), &notebook(QString::fromLatin1("a")));
    EXPECT_NE(&notebook(QStringLiteral("a")), &notebook(QStringLiteral("b")));

    ProviderContainer container;
    auto a = container.read(notebook(QStringLiteral("a")));
    EXPECT_EQ(container.read(notebook(QStringLiteral("a"))), a);
    auto b = container.read(notebook(QStringLiteral("b")));
    EXPECT_EQ(*b, QStringLiteral("b"));
    container.invalidate(notebook(QStringLiteral("a")));
    // The old pointer is still held in a, so its address can't be reused and the comparison proves
    // that a new object was made.
    EXPECT_NE(container.read(notebook(QStringLiteral("a"))), a);
    EXPECT_EQ(container.read(notebook(QStringLiteral("b"))), b);
    // Key "a" ran once for the first read and once for the invalidation; the repeated reads added
    // no run, and "b" was left alone.
    EXPECT_EQ(runs[QStringLiteral("a")], 2);
    EXPECT_EQ(runs[QStringLiteral("b")], 1);
}

class NamedNotifier : public Notifier<QString> {
public:
    // Takes the key through the constructor because build() gets only a Ref.
    explicit NamedNotifier(QString id)
        : id_(std::move(id))
    {
    }
    QString build(Ref&) override { return id_; }
    void rename(const QString& name) { setState(name); }

private:
    QString id_;
};

TEST(Family, NotifierFamiliesKeepOneNotifierPerKeyAndCanBeOverridden)
{
    // The family is given a factory from key to notifier, where a plain provider family is given a
    // body.
    const Family<NotifierProvider<NamedNotifier>, QString> named{
        [](const QString& id) { return std::make_shared<NamedNotifier>(id); }, KeepAlive::yes};
    ProviderContainer container;
    // Changes only the notifier of key "a"; "b", first read two lines below, still starts from its
    // own id.
    container.readNotifier(named(QStringLiteral("a")))->rename(QStringLiteral("renamed"));
    EXPECT_EQ(container.read(named(QStringLiteral("a"))), QStringLiteral("renamed"));
    EXPECT_EQ(container.read(named(QStringLiteral("b"))), QStringLiteral("b"));
    EXPECT_EQ(container.readNotifier(named(QStringLiteral("a"))), container.readNotifier(named(QStringLiteral("a"))));

    // A family override of notifiers is again a factory, and it receives the key: "a" becomes
    // "fake a".
    ProviderContainer faked({named.overrideWith(
        [](const QString& id) { return std::make_shared<NamedNotifier>(QStringLiteral("fake ") + id); })});
    EXPECT_EQ(faked.read(named(QStringLiteral("a"))), QStringLiteral("fake a"));
}

// -- watch, read, listen -----------------------------------------------------------------------

TEST(Ref, WatchRunsTheBodyAgainAfterDisposingThePreviousRun)
{
    // Declared before the container because disposal writes to it: the current run's callback
    // still fires when the container is destroyed at the end of the test.
    Log log;
    const Provider<int> doubled{[&](Ref& ref) {
                                    const int v = ref.watch(counterProvider);
                                    log.push_back("run " + std::to_string(v));
                                    // Takes v by value, so the entry names the run that ended and
                                    // not the one that replaced it.
                                    ref.onDispose([&log, v] { log.push_back("dispose " + std::to_string(v)); });
                                    return v * 2;
                                },
                                KeepAlive::yes};
    ProviderContainer container;
    EXPECT_EQ(container.read(doubled), 0);
    container.readNotifier(counterProvider)->set(5);
    EXPECT_EQ(container.read(doubled), 10);
    // The order matters: the old run is cleaned up before the new body starts, so two runs never
    // hold the same resource together.
    EXPECT_EQ(log, (Log{"run 0", "dispose 0", "run 5"}));
    container.readNotifier(counterProvider)->set(5); // same state: nothing runs
    EXPECT_EQ(log.size(), 3u);
}

TEST(Ref, ReadDoesNotSubscribe)
{
    int runs = 0;
    const Provider<int> snapshot{[&](Ref& ref) {
                                     ++runs;
                                     // ref.read leaves no dependency, so the change to 3 below
                                     // neither reruns this body nor alters its 0.
                                     return ref.read(counterProvider);
                                 },
                                 KeepAlive::yes};
    ProviderContainer container;
    EXPECT_EQ(container.read(snapshot), 0);
    container.readNotifier(counterProvider)->set(3);
    EXPECT_EQ(container.read(snapshot), 0);
    EXPECT_EQ(runs, 1);
}

TEST(ProviderContainer, ListenReportsPreviousAndNextWithOrWithoutTheFirstCall)
{
    // Runs the same changes with and without the first call; the changes reported after it must be
    // the same in both.
    for (bool fire : {false, true}) {
        ProviderContainer container;
        // The previous value is optional because the immediate call has none to give.
        std::vector<std::pair<std::optional<int>, int>> calls;
        auto sub = container.listen(
            counterProvider, [&](const std::optional<int>& prev, const int& next) { calls.emplace_back(prev, next); },
            fire);
        auto counter = container.readNotifier(counterProvider);
        counter->increment();
        counter->set(1); // unchanged
        counter->increment();
        // From 0, increment gives (0, 1), set(1) changes nothing, and the second increment gives
        // (1, 2).
        std::vector<std::pair<std::optional<int>, int>> expected = {{0, 1}, {1, 2}};
        if (fire)
            expected.insert(expected.begin(), {std::nullopt, 0});
        EXPECT_EQ(calls, expected) << "fireImmediately " << fire;
        sub.close();
        // Moves the counter from 2 to 3 after the subscription is closed, so the recorded calls
        // must not grow.
        counter->increment();
        EXPECT_EQ(calls, expected);
    }
}

TEST(ProviderContainer, AListenerReadsItsDependentsAlreadyChanged)
{
    // A screen that listens to a list and reads a lookup built from it must not see the lookup of
    // the list before the change.
    const Provider<int> doubled{[](Ref& ref) { return ref.watch(counterProvider) * 2; }};
    for (bool watched : {false, true}) {
        ProviderContainer container;
        // When not watched, the empty subscription stands in and does nothing; doubled is then
        // held by no listener, only left over from the read below.
        auto keep = watched ? container.listen(doubled, [](const auto&, const int&) {}) : ProviderSubscription();
        EXPECT_EQ(container.read(doubled), 0);
        std::vector<int> seen;
        // Reads the dependent from inside the notification of its source. For counter 3 it must
        // already get 3 * 2 = 6, not the 0 from before the change.
        auto sub = container.listen(counterProvider,
                                    [&](const auto&, const int&) { seen.push_back(container.read(doubled)); });
        container.readNotifier(counterProvider)->set(3);
        EXPECT_EQ(seen, (std::vector<int>{6})) << "doubled watched elsewhere " << watched;
        EXPECT_EQ(container.read(doubled), 6);
    }
}

TEST(ProviderContainer, ValuesWithoutEqualityAlwaysNotify)
{
    // Has no operator==, so the container can't tell whether a new state equals the old one.
    struct NoEq {
        int v;
    };
    class Holder : public Notifier<NoEq> {
    public:
        NoEq build(Ref&) override { return {0}; }
        void set(int v) { setState({v}); }
    };
    const NotifierProvider<Holder> holder;
    ProviderContainer container;
    int calls = 0;
    auto sub = container.listen(holder, [&](const auto&, const NoEq&) { ++calls; });
    // Sets 0 on a state that is already 0, twice. Each call counts as a change, hence two
    // notifications.
    container.readNotifier(holder)->set(0);
    container.readNotifier(holder)->set(0);
    EXPECT_EQ(calls, 2);
}

TEST(ProviderContainer, ADependentReachedTwiceRunsOncePerChange)
{
    int runs = 0;
    const Provider<int> plusOne{[](Ref& ref) { return ref.watch(counterProvider) + 1; }};
    const Provider<int> sum{[&](Ref& ref) {
        ++runs;
        // Reaches the counter directly and through plusOne, so one change arrives here by two
        // paths.
        return ref.watch(counterProvider) + ref.watch(plusOne);
    }};
    ProviderContainer container;
    std::vector<int> seen;
    auto sub = container.listen(sum, [&](const auto&, const int& next) { seen.push_back(next); });
    EXPECT_EQ(runs, 1);
    container.readNotifier(counterProvider)->set(2);
    EXPECT_EQ(runs, 2);
    // For counter 2 the sum is 2 + 3 = 5. A run made before plusOne was rebuilt would have given 2
    // + 1 = 3 and shown up here as an extra entry.
    EXPECT_EQ(seen, (std::vector<int>{5}));
}

TEST(Ref, ListenInsideABodyEndsWithTheRun)
{
    std::vector<int> heard;
    const Provider<int> source{[](Ref& ref) { return ref.watch(counterProvider); }};
    const NotifierProvider<Counter> switchProvider;
    const Provider<int> watcher{[&](Ref& ref) {
        const int generation = ref.watch(switchProvider);
        // Captures the generation by value, so that each heard number tells which run's listener
        // was called.
        ref.listen(source, [&heard, generation](const auto&, const int& v) { heard.push_back(generation * 100 + v); });
        return generation;
    }};
    ProviderContainer container;
    auto sub = container.listen(watcher, [](const auto&, const int&) {});
    container.readNotifier(counterProvider)->set(1);
    // Starts run 1 of watcher. Its new listener isn't fired immediately, so this step adds nothing
    // to heard.
    container.readNotifier(switchProvider)->set(1);
    container.readNotifier(counterProvider)->set(2);
    // The first change is heard by run 0 as 0 * 100 + 1 = 1, the second by run 1 as 1 * 100 + 2 =
    // 102. A surviving listener of run 0 would have added a 2.
    EXPECT_EQ(heard, (std::vector<int>{1, 102}));
}

TEST(Ref, StaleRefsAreHarmless)
{
    std::optional<Ref> kept;
    const Provider<int> p{[&](Ref& ref) {
                              // Each run overwrites kept, so it holds the Ref of the newest run.
                              kept = ref;
                              return ref.watch(counterProvider);
                          },
                          KeepAlive::yes};
    ProviderContainer container;
    container.read(p);
    // Copied out because the next run replaces kept; this copy stays tied to the first run.
    Ref first = *kept;
    EXPECT_TRUE(first.mounted());
    EXPECT_THROW(first.watch(counterProvider), std::logic_error); // not while the body runs
    // The body watches the counter, so this ends the first run and starts a second one on the same
    // value.
    container.readNotifier(counterProvider)->set(1);
    EXPECT_FALSE(first.mounted());
    EXPECT_EQ(first.read(counterProvider), 1); // reading still works
    bool disposed = false;
    // The run this Ref belongs to is already over, so the callback must run at once; stored, it
    // would never be called by that run.
    first.onDispose([&] { disposed = true; });
    EXPECT_TRUE(disposed);
    first.invalidateSelf(); // no effect on the newer run
    // The newest Ref is still current, which shows that the stale invalidateSelf() did not start a
    // third run.
    EXPECT_TRUE(kept->mounted());
}

// -- errors ------------------------------------------------------------------------------------

TEST(ProviderContainer, BodyExceptionsAreRethrownAtReadAndRecover)
{
    const Provider<int> failing{[](Ref& ref) {
                                    // Watches before it throws. The dependency must be recorded
                                    // first, or no change of the counter would run this body
                                    // again.
                                    const int v = ref.watch(counterProvider);
                                    if (v == 0)
                                        throw std::runtime_error("not yet");
                                    return v;
                                },
                                KeepAlive::yes};
    // Watching a failed provider rethrows its exception inside this body, so the failure travels
    // on to whoever reads dependent.
    const Provider<int> dependent{[&](Ref& ref) { return ref.watch(failing) * 10; }, KeepAlive::yes};
    ProviderContainer container;
    EXPECT_THROW(container.read(failing), std::runtime_error);
    EXPECT_THROW(container.read(dependent), std::runtime_error);
    // One change repairs both: failing now returns 2, and dependent, which watched it, gives 2 *
    // 10 = 20.
    container.readNotifier(counterProvider)->set(2);
    EXPECT_EQ(container.read(dependent), 20);
}

// Declared ahead because the two bodies name each other. The lambdas run only on a read, when both
// objects exist.
extern const Provider<int> pingProvider;
const Provider<int> pongProvider{[](Ref& ref) { return ref.watch(pingProvider); }};
// Carries a name because the test looks for it in the error text.
const Provider<int> pingProvider{[](Ref& ref) { return ref.watch(pongProvider); }, KeepAlive::no, "ping"};

TEST(ProviderContainer, CyclesThrowAClearError)
{
    // The body captures the provider being defined by reference, which works since it isn't called
    // before the first read.
    const Provider<int> self{[&](Ref& ref) { return ref.watch(self) + 1; }};
    ProviderContainer container;
    EXPECT_THROW(container.read(self), ProviderCycleError);
    try {
        container.read(pingProvider);
        FAIL() << "no cycle error";
    } catch (const ProviderCycleError& e) {
        // The message has to name a provider on the cycle, so that the loop can be found from the
        // error alone.
        EXPECT_NE(std::string(e.what()).find("ping"), std::string::npos) << e.what();
    }
    // The container still works afterwards.
    EXPECT_EQ(container.read(counterProvider), 0);
}

TEST(ProviderContainer, AThrowingListenerDoesNotStopOthersOrTheContainer)
{
    ProviderContainer container;
    std::vector<int> seen;
    // Throws on both changes below. Neither set() may pass the exception on, and the other
    // listener must still get 1 and 2.
    auto bad = container.listen(counterProvider, [](const auto&, const int&) { throw std::runtime_error("boom"); });
    auto good = container.listen(counterProvider, [&](const auto&, const int& v) { seen.push_back(v); });
    container.readNotifier(counterProvider)->set(1);
    container.readNotifier(counterProvider)->set(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(container.read(counterProvider), 2);
}

// -- lifetimes ---------------------------------------------------------------------------------

TEST(ProviderContainer, AutoDisposeGoesWithItsLastListenerKeepAliveStays)
{
    Log log;
    const Provider<int> source{[&](Ref& ref) {
        ref.onDispose([&] { log.push_back("source"); });
        return 1;
    }};
    const Provider<int> automatic{[&](Ref& ref) {
        ref.onDispose([&] { log.push_back("auto"); });
        // Makes automatic the only user of source, so source becomes unused exactly when automatic
        // is disposed.
        return ref.watch(source);
    }};
    const Provider<int> kept{[&](Ref& ref) {
                                 ref.onDispose([&] { log.push_back("kept"); });
                                 return 2;
                             },
                             KeepAlive::yes};
    ProviderContainer container;
    auto a = container.listen(automatic, [](const auto&, const int&) {});
    auto k = container.listen(kept, [](const auto&, const int&) {});
    // Nothing may go yet: automatic has a listener, and source has a dependent.
    container.flushAutoDispose();
    EXPECT_TRUE(container.exists(automatic));
    a.close();
    k.close();
    // One call is enough for the whole chain, because disposing automatic queues source and the
    // flush goes on until no candidate is left.
    container.flushAutoDispose();
    EXPECT_FALSE(container.exists(automatic));
    EXPECT_FALSE(container.exists(source)); // nothing watches it any more either
    EXPECT_TRUE(container.exists(kept));
    // The dependent goes before what it watched. "kept" is missing since its keep-alive value
    // lasts until the container is destroyed.
    EXPECT_EQ(log, (Log{"auto", "source"}));
}

TEST(ProviderContainer, ReadThenListenInOneTurnKeepsTheValue)
{
    int runs = 0;
    const Provider<int> p{[&](Ref&) { return ++runs; }};
    ProviderContainer container;
    // Leaves the value without a user, so a check is queued, but it can't run before control
    // returns to the event loop.
    container.read(p);
    auto sub = container.listen(p, [](const auto&, const int&) {});
    // The queued check runs here and finds the listener. The timer behind it needs a
    // QCoreApplication; without one it would never start.
    testing::drainEvents();
    EXPECT_TRUE(container.exists(p));
    EXPECT_EQ(runs, 1);
    sub.close();
    testing::drainEvents(); // the check runs on the event loop
    EXPECT_FALSE(container.exists(p));
}

TEST(ProviderContainer, InvalidateRunsTheBodyAgainAndTellsListeners)
{
    int runs = 0;
    Log log;
    const Provider<int> p{[&](Ref& ref) {
        // Copies the number, because the callback would otherwise see the count after a later run.
        const int run = ++runs;
        ref.onDispose([&log, run] { log.push_back("dispose " + std::to_string(run)); });
        return run;
    }};
    ProviderContainer container;
    container.invalidate(p); // no value yet: nothing to do
    EXPECT_EQ(runs, 0);
    std::vector<int> seen;
    auto sub = container.listen(p, [&](const auto&, const int& v) { seen.push_back(v); });
    container.invalidate(p);
    // Only the second run is reported: the listener was added without an immediate call, so it
    // never saw 1.
    EXPECT_EQ(seen, (std::vector<int>{2}));
    EXPECT_EQ(log, (Log{"dispose 1"}));
}

TEST(ProviderContainer, InvalidateSelfFromTheBodyRunsAgainOnTheNextTurn)
{
    int runs = 0;
    const Provider<int> p{[&](Ref& ref) {
                              // Asks for another run only the first time; asking in each run would
                              // keep the provider rerunning without end.
                              if (++runs == 1)
                                  ref.invalidateSelf();
                              return runs;
                          },
                          KeepAlive::yes};
    ProviderContainer container;
    // The read gives the result of the run that made the request, since a body can't be started
    // again while it is still running.
    EXPECT_EQ(container.read(p), 1);
    testing::drainEvents();
    EXPECT_EQ(container.read(p), 2);
    // A second round of events shows that the request was used up by one rerun.
    testing::drainEvents();
    EXPECT_EQ(runs, 2);
}

TEST(ProviderContainer, DisposesValuesInReverseOrderOfCreation)
{
    Log log;
    auto tracked = [&log](const char* name) {
        // Returns a body that logs its name when its run ends. It holds only a reference to log,
        // which therefore must outlive the container.
        return [&log, name](Ref& ref) {
            ref.onDispose([&log, name] { log.push_back(name); });
            return 0;
        };
    };
    const Provider<int> database{tracked("database"), KeepAlive::yes};
    const Provider<int> repository{[&](Ref& ref) {
                                       ref.onDispose([&] { log.push_back("repository"); });
                                       // The read of repository starts its build first, but
                                       // database is finished inside it. The order of completion
                                       // is database, repository, clock, and disposal goes
                                       // backwards through that.
                                       return ref.watch(database);
                                   },
                                   KeepAlive::yes};
    const Provider<int> clock{tracked("clock"), KeepAlive::yes};
    {
        // Given its own block, so that the container is destroyed before the log is checked.
        ProviderContainer container;
        container.read(repository); // creates database first, then repository
        container.read(clock);
    }
    EXPECT_EQ(log, (Log{"clock", "repository", "database"}));
}

TEST(ProviderSubscription, EndsWithItsOwnerAndOutlivesTheContainerSafely)
{
    auto container = std::make_unique<ProviderContainer>();
    std::vector<int> seen;
    auto owner = std::make_unique<QObject>();
    // Hands the subscription to a child object of owner; deleting owner below closes it without
    // any call here.
    keepWhileAlive(owner.get(),
                   container->listen(counterProvider, [&](const auto&, const int& v) { seen.push_back(v); }));
    // A shared pointer to the notifier, which keeps the object itself alive after the container is
    // gone.
    auto counter = container->readNotifier(counterProvider);
    counter->set(1);
    owner.reset();
    counter->set(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));

    auto late = container->listen(counterProvider, [](const auto&, const int&) {});
    EXPECT_TRUE(late.active());
    // Disposes the value while a subscription and a notifier pointer to it are still held outside.
    container.reset();
    EXPECT_FALSE(late.active());
    late.close();    // no container any more: nothing happens
    counter->set(3); // a notifier kept past its container is inert
    EXPECT_FALSE(counter->mounted());
}

// -- scopes ------------------------------------------------------------------------------------

TEST(ProviderScope, OverriddenProvidersLiveInTheChildOthersInTheParent)
{
    int sharedRuns = 0;
    const Provider<QString> theme{[](Ref&) { return QStringLiteral("light"); }, KeepAlive::yes};
    const Provider<std::shared_ptr<int>> shared{[&](Ref&) {
                                                    ++sharedRuns;
                                                    return std::make_shared<int>(1);
                                                },
                                                KeepAlive::yes};
    const Provider<QString> label{[&](Ref& ref) { return QStringLiteral("label ") + ref.watch(theme); },
                                  KeepAlive::yes};

    ProviderContainer root;
    // Held through the test, so that each later comparison shows the very same object and not an
    // equal copy.
    auto fromRoot = root.read(shared);
    {
        // Built on root in an inner block, because a child must be destroyed before its parent.
        ProviderContainer child(root, {theme.overrideWithValue(QStringLiteral("dark"))});
        EXPECT_EQ(child.read(theme), QStringLiteral("dark"));
        EXPECT_EQ(root.read(theme), QStringLiteral("light"));
        // The child doesn't override shared, so the lookup climbs to the root and finds the value
        // already made there.
        EXPECT_EQ(child.read(shared), fromRoot);
        // Not overridden here: resolved in the root, so it sees the root's theme.
        EXPECT_EQ(child.read(label), QStringLiteral("label light"));
        EXPECT_TRUE(child.exists(theme));
    }
    EXPECT_EQ(root.read(shared), fromRoot);
    // Reads through two containers still made only one value.
    EXPECT_EQ(sharedRuns, 1);
}

TEST(ProviderScope, AChildValueWatchingTheParentFollowsItsChangesAndGoesWithTheChild)
{
    int disposals = 0;
    const Provider<int> tripled{[](Ref& ref) { return ref.watch(counterProvider) * 3; }, KeepAlive::yes};
    ProviderContainer root;
    std::vector<int> seen;
    {
        // The override belongs to the child, yet it watches a counter that lives in the root, so
        // the dependency crosses the two scopes.
        ProviderContainer child(root, {tripled.overrideWith([&](Ref& ref) {
                                    ref.onDispose([&] { ++disposals; });
                                    return ref.watch(counterProvider) * 30;
                                })});
        auto sub = child.listen(tripled, [&](const auto&, const int& v) { seen.push_back(v); });
        // The shared scheduler rebuilds the child's value within this call: 1 * 30 = 30 reaches
        // the listener.
        root.readNotifier(counterProvider)->set(1);
        // The root isn't affected by the override and uses the original body: 1 * 3 = 3.
        EXPECT_EQ(root.read(tripled), 3);
        EXPECT_EQ(disposals, 1); // the run before the change
    }
    // The second disposal is the child's current run, ended when the child was destroyed.
    EXPECT_EQ(disposals, 2);
    EXPECT_EQ(seen, (std::vector<int>{30}));
    // The counter in the root must have lost its dependent in the child; otherwise this change
    // would try to run a value that no longer exists.
    root.readNotifier(counterProvider)->set(2); // nothing of the child is left to run
    EXPECT_EQ(root.read(tripled), 6);
}

TEST(ProviderContainer, TheLastOverrideOfAProviderWins)
{
    const Provider<int> port{[](Ref&) { return 0; }};
    // Both entries have the same provider as their key, and the constructor goes through them in
    // order, so 2 replaces 1.
    ProviderContainer container({port.overrideWithValue(1), port.overrideWithValue(2)});
    EXPECT_EQ(container.read(port), 2);
}

} // namespace
} // namespace brivane
