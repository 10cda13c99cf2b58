// Future and stream providers: AsyncValue transitions, keeping the previous data, ignoring
// late results, and ending subscriptions with the run.

#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>

namespace brivane {
namespace {

// A hand-opened gate that a coroutine awaits: each open() resumes the oldest waiter with a
// value or an exception.
class Gate {
public:
    // Lives in the frame of the suspended coroutine, so the pointer kept in waiters_ is good until
    // that coroutine is resumed.
    struct Awaiter {
        Gate& gate;
        std::optional<int> value;
        std::exception_ptr error;
        // Suspends each time, so a result arrives only when the test opens the gate.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { gate.waiters_.push_back({h, this}); }
        // Runs on resumption, after the gate has filled in either error or value.
        int await_resume()
        {
            if (error)
                std::rethrow_exception(error);
            return *value;
        }
    };
    Awaiter wait() { return Awaiter{*this, {}, {}}; }
    void open(int value)
    {
        resume([&](Awaiter& a) { a.value = value; });
    }
    void fail(const char* message)
    {
        resume([&](Awaiter& a) { a.error = std::make_exception_ptr(std::runtime_error(message)); });
    }
    // Opens the newest waiter first (to finish runs out of order).
    void openNewest(int value)
    {
        // Copies the entry, so it survives the pop. There must be a waiter: back() on an empty
        // deque is undefined.
        auto [handle, awaiter] = waiters_.back();
        waiters_.pop_back();
        awaiter->value = value;
        handle.resume();
    }
    std::size_t waiting() const { return waiters_.size(); }

private:
    template <class F>
    void resume(F set)
    {
        // Taken off the queue before resuming, because the coroutine may wait on the gate again at
        // once. Like openNewest(), it needs a waiter.
        auto [handle, awaiter] = waiters_.front();
        waiters_.pop_front();
        set(*awaiter);
        handle.resume();
    }
    std::deque<std::pair<std::coroutine_handle<>, Awaiter*>> waiters_;
};

class Counter : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int v) { setState(v); }
};

TEST(FutureProvider, LoadsThenKeepsPreviousDataWhileReloadingAndAfterAnError)
{
    Gate gate;
    // The body runs up to its first co_await as soon as it is called, so the gate already has a
    // waiter when the build returns.
    const FutureProvider<int> p{[&](Ref) -> QCoro::Task<int> { co_return co_await gate.wait(); }, KeepAlive::yes};
    ProviderContainer container;
    std::vector<AsyncValue<int>> seen;
    // Fires at once, so the loading state before any result is recorded as seen[0].
    auto sub = container.listen(
        p, [&](const auto&, const AsyncValue<int>& v) { seen.push_back(v); }, true);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isLoading());
    EXPECT_FALSE(seen[0].hasValue());

    gate.open(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].isLoading());
    EXPECT_EQ(seen[1].value(), 1);

    // Starts a second run that waits on the gate; the third entry is loading but still carries the
    // 1 of the first run.
    container.invalidate(p);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].isLoading());
    EXPECT_EQ(seen[2].valueOrNull(), 1);

    gate.fail("offline");
    const AsyncValue<int> failed = container.read(p);
    EXPECT_TRUE(failed.hasError());
    EXPECT_FALSE(failed.isLoading());
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("offline"));
    EXPECT_EQ(failed.value(), 1); // the previous data is still there
    // when() picks the error branch (1) although data is present, while value() above still
    // returns the data.
    EXPECT_EQ(failed.when([](int) { return 0; }, [](std::exception_ptr) { return 1; }, [] { return 2; }), 1);
}

TEST(FutureProvider, ALateResultOfAReplacedRunIsIgnored)
{
    Gate gate;
    const NotifierProvider<Counter> input;
    // The Ref is taken by value, so it lives in the coroutine frame and stays usable after the
    // await.
    const FutureProvider<int> p{[&](Ref ref) -> QCoro::Task<int> {
        const int base = ref.watch(input);
        const int v = co_await gate.wait();
        co_return base * 100 + v;
    }};
    ProviderContainer container;
    auto sub = container.listen(p, [](const auto&, const auto&) {});
    // The waiters are now the run with base 0, then the run with base 1.
    container.readNotifier(input)->set(1); // second run starts, first still waits
    ASSERT_EQ(gate.waiting(), 2u);
    // Finishes the current run first: 1 * 100 + 2 = 102.
    gate.openNewest(2);
    EXPECT_EQ(container.read(p).value(), 102);
    // The replaced run computes 0 * 100 + 9 = 9, which must not overwrite 102.
    gate.open(9); // the first run ends last
    EXPECT_EQ(container.read(p).value(), 102);
}

TEST(FutureProvider, AResultAfterDisposalIsIgnored)
{
    Gate gate;
    // Starts as true so that the check below also fails if the coroutine never resumes.
    bool mountedAfterAwait = true;
    const FutureProvider<int> p{[&](Ref ref) -> QCoro::Task<int> {
        const int v = co_await gate.wait();
        mountedAfterAwait = ref.mounted();
        EXPECT_THROW(ref.read(p), ProviderDisposedError);
        co_return v;
    }};
    ProviderContainer container;
    // Nobody listens after this read, so the flush on the next step disposes the value while its
    // task still waits.
    container.read(p);
    container.flushAutoDispose();
    ASSERT_FALSE(container.exists(p));
    gate.open(1);
    EXPECT_FALSE(mountedAfterAwait);
    EXPECT_FALSE(container.exists(p));
}

TEST(FutureProvider, ImmediateResultsAndThrowingBodies)
{
    const FutureProvider<int> p{[](Ref) -> QCoro::Task<int> { co_return 5; }};
    const FutureProvider<int> throwsInCoroutine{[](Ref) -> QCoro::Task<int> {
        throw std::runtime_error("inside");
        // Never reached, but the co_return makes the lambda a coroutine, so its exception is
        // stored in the task.
        co_return 0;
    }};
    // With no co_ keyword this is an ordinary function: it throws before there is a task, and that
    // must also become an error value.
    const FutureProvider<int> throwsBeforeTask{[](Ref) -> QCoro::Task<int> { throw std::runtime_error("before"); }};
    ProviderContainer container;
    // The task finishes during the first build, so the first read already has data and no loading
    // state.
    EXPECT_EQ(container.read(p).value(), 5);
    EXPECT_FALSE(container.read(p).isLoading());
    EXPECT_EQ(container.read(throwsInCoroutine).errorMessage(), QStringLiteral("inside"));
    EXPECT_EQ(container.read(throwsBeforeTask).errorMessage(), QStringLiteral("before"));
    ProviderContainer overridden({p.overrideWithValue(8)});
    EXPECT_EQ(overridden.read(p).value(), 8);
}

TEST(FutureProvider, FamilyMembersLoadByKey)
{
    const Family<FutureProvider<QString>, int> page{
        [](Ref, int number) -> QCoro::Task<QString> { co_return QStringLiteral("page %1").arg(number); }};
    ProviderContainer container;
    EXPECT_EQ(container.read(page(2)).value(), QStringLiteral("page 2"));
    ProviderContainer faked({page.overrideWith(
        [](Ref, int number) -> QCoro::Task<QString> { co_return QStringLiteral("fake %1").arg(number); })});
    EXPECT_EQ(faked.read(page(3)).value(), QStringLiteral("fake 3"));
}

TEST(StreamProvider, HoldsTheLatestEventAndKeepsDataAfterAnError)
{
    StreamController<int> controller;
    const StreamProvider<int> p{[&](Ref&) { return controller.stream(); }, KeepAlive::yes};
    ProviderContainer container;
    EXPECT_TRUE(container.read(p).isLoading());
    controller.add(1);
    controller.add(2);
    EXPECT_EQ(container.read(p).value(), 2);
    // The error joins the last data: hasError() is true while value() still gives 2. The next
    // event clears the error.
    controller.addError(std::make_exception_ptr(std::runtime_error("db gone")));
    EXPECT_TRUE(container.read(p).hasError());
    EXPECT_EQ(container.read(p).value(), 2);
    controller.add(3);
    EXPECT_FALSE(container.read(p).hasError());
    // The end of the stream changes nothing; 3 stays the value.
    controller.close();
    EXPECT_EQ(container.read(p).value(), 3);
}

TEST(StreamProvider, EndsTheSubscriptionWhenTheBodyRunsAgainOrTheValueGoes)
{
    StreamController<int> first, second;
    const NotifierProvider<Counter> choice;
    // Watching choice makes the body run again and return the other stream when it changes from 0
    // to 1.
    const StreamProvider<int> p{[&](Ref& ref) { return ref.watch(choice) == 0 ? first.stream() : second.stream(); }};
    ProviderContainer container;
    std::vector<int> seen;
    auto sub = container.listen(p, [&](const auto&, const AsyncValue<int>& v) {
        // The reloading value still carries 1, so without the isLoading() test that 1 would be
        // recorded twice.
        if (v.hasValue() && !v.isLoading())
            seen.push_back(v.value());
    });
    first.add(1);
    container.readNotifier(choice)->set(1);
    EXPECT_FALSE(first.hasListener());
    EXPECT_TRUE(container.read(p).isLoading()); // reloading, keeps 1
    EXPECT_EQ(container.read(p).value(), 1);
    second.add(2);
    // The first stream has no listener any more, so 99 reaches nobody.
    first.add(99);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    sub.close();
    // With its last listener closed the value is disposed, which cancels the subscription to the
    // second stream.
    container.flushAutoDispose();
    EXPECT_FALSE(second.hasListener());
}

TEST(StreamProvider, ImmediateEventsAndValueOverride)
{
    const StreamProvider<bool> online{[](Ref&) { return Stream<bool>(); }};
    // The event is delivered while the element subscribes, so the first read gives 4 + 1 = 5
    // without a loading state.
    const StreamProvider<int> watched{
        [](Ref&) { return Stream<int>::value(4).map([](const int& v) { return v + 1; }); }};
    ProviderContainer container({online.overrideWithValue(true)});
    EXPECT_TRUE(container.read(online).value());
    EXPECT_EQ(container.read(watched).value(), 5);
    ProviderContainer plain;
    EXPECT_TRUE(plain.read(online).isLoading()); // the default stream ends without a value
}

TEST(AsyncValue, WhenPrefersErrorThenDataThenLoading)
{
    const auto describe = [](const AsyncValue<int>& v) {
        return v.when([](int d) { return "data " + std::to_string(d); },
                      [](std::exception_ptr) { return std::string("error"); }, [] { return std::string("loading"); });
    };
    const auto error = std::make_exception_ptr(std::runtime_error("e"));
    EXPECT_EQ(describe(AsyncValue<int>::loading()), "loading");
    EXPECT_EQ(describe(AsyncValue<int>::data(1)), "data 1");
    // Data held during a reload still counts as data; an error being reloaded without data, two
    // checks below, counts as loading.
    EXPECT_EQ(describe(AsyncValue<int>::data(1).reloading()), "data 1");
    EXPECT_EQ(describe(AsyncValue<int>::data(1).failed(error)), "error");
    EXPECT_EQ(describe(AsyncValue<int>::error(error).reloading()), "loading");
    EXPECT_EQ(AsyncValue<int>::loading().valueOr(3), 3);
    EXPECT_THROW(AsyncValue<int>::loading().value(), std::logic_error);
    // Without data, value() throws the stored error; while loading it throws a logic_error
    // instead.
    EXPECT_THROW(AsyncValue<int>::error(error).value(), std::runtime_error);
}

} // namespace
} // namespace brivane
