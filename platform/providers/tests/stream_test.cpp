// The stream primitive: cold streams, the broadcast controller, map, and cancelling from inside
// a callback.

#include "platform/async/stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace brivane {
namespace {

// Records what a subscription receives.
struct Recorder {
    // The listen callbacks hold a pointer to this recorder, so it has to outlive the subscription.
    // The tests declare recorders before their subscriptions, which makes the subscriptions go
    // first.
    std::vector<int> data;
    std::vector<std::string> errors;
    // A count rather than a flag, so a stream that ended twice would show up as 2.
    int done = 0;

    StreamSubscription listen(const Stream<int>& stream)
    {
        return stream.listen([this](const int& v) { data.push_back(v); },
                             [this](std::exception_ptr e) {
                                 // An exception_ptr can only be read by rethrowing it. Only
                                 // std::exception types are caught here, so tests must send errors
                                 // derived from it.
                                 try {
                                     std::rethrow_exception(e);
                                 } catch (const std::exception& ex) {
                                     errors.emplace_back(ex.what());
                                 }
                             },
                             [this] { ++done; });
    }
};

TEST(Stream, IsColdAndTearsDownOnceOnCancelOrDestruction)
{
    int starts = 0;
    int teardowns = 0;
    // Copies of the sinks are kept so the test can push events after the start function has
    // returned, and even after the subscription has ended.
    std::vector<StreamSink<int>> sinks;
    Stream<int> stream([&](StreamSink<int> sink) {
        ++starts;
        sinks.push_back(sink);
        // Adding from inside the start function already reaches the listener: the first listen
        // yields 10 and the second 20, which also shows which run fed which recorder.
        sink.add(starts * 10);
        return std::function<void()>([&] { ++teardowns; });
    });
    Recorder a, b;
    auto subA = a.listen(stream);
    {
        auto subB = b.listen(stream);
        EXPECT_EQ(starts, 2);
        sinks[1].add(21);
    } // destroyed: cancelled
    EXPECT_EQ(teardowns, 1);
    sinks[1].add(22); // after the end: dropped
    // The second cancel must do nothing: one teardown came from subB leaving its scope, one from
    // here, and the total stays at 2.
    subA.cancel();
    subA.cancel();
    EXPECT_EQ(teardowns, 2);
    sinks[0].add(11);
    EXPECT_EQ(a.data, (std::vector<int>{10}));
    EXPECT_EQ(b.data, (std::vector<int>{20, 21}));
    EXPECT_EQ(a.done + b.done, 0); // cancelling is not the end of the stream
}

TEST(Stream, ErrorsDoNotEndItCloseDoesAndRunsTheTeardown)
{
    int teardowns = 0;
    std::optional<StreamSink<int>> sink;
    Stream<int> stream([&](StreamSink<int> s) {
        sink = s;
        return std::function<void()>([&] { ++teardowns; });
    });
    Recorder r;
    auto sub = r.listen(stream);
    sink->add(1);
    // An error is delivered like any other event, so the 2 added after it still arrives. Only
    // close() ends the stream, which is why the 3 is dropped.
    sink->addError(std::make_exception_ptr(std::runtime_error("bad")));
    sink->add(2);
    sink->close();
    sink->add(3);
    EXPECT_EQ(r.data, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.errors, (std::vector<std::string>{"bad"}));
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(teardowns, 1);
    // The teardown already ran on close(), so cancelling an ended subscription must not run it
    // again.
    sub.cancel();
    EXPECT_EQ(teardowns, 1);
}

TEST(Stream, ValueErrorAndEmptyHelpers)
{
    Recorder v, e, empty;
    // The value and the end both arrive by the time listen() returns, so s1 is inactive although
    // nobody cancelled it.
    auto s1 = v.listen(Stream<int>::value(7));
    auto s2 = e.listen(Stream<int>::error(std::make_exception_ptr(std::runtime_error("x"))));
    // A default-constructed stream ends at once without data.
    auto s3 = empty.listen(Stream<int>());
    EXPECT_EQ(v.data, (std::vector<int>{7}));
    EXPECT_EQ(v.done, 1);
    EXPECT_EQ(e.errors, (std::vector<std::string>{"x"}));
    EXPECT_EQ(empty.done, 1);
    EXPECT_FALSE(s1.active());
}

TEST(StreamController, BroadcastsToCurrentListenersOnly)
{
    StreamController<int> controller;
    Recorder early, late;
    auto a = early.listen(controller.stream());
    controller.add(1);
    // Joins after the 1 was sent. The controller replays nothing, so late sees only 2 and 3.
    auto b = late.listen(controller.stream());
    controller.add(2);
    EXPECT_TRUE(controller.hasListener());
    // Leaves before close(), so early keeps {1, 2} and its done count stays 0.
    a.cancel();
    controller.add(3);
    controller.close();
    // Listening to a closed controller reports the end straight away instead of waiting for events
    // that cannot come.
    Recorder afterClose;
    auto c = afterClose.listen(controller.stream());
    EXPECT_EQ(early.data, (std::vector<int>{1, 2}));
    EXPECT_EQ(late.data, (std::vector<int>{2, 3}));
    EXPECT_EQ(early.done, 0);
    EXPECT_EQ(late.done, 1);
    EXPECT_EQ(afterClose.done, 1);
    EXPECT_FALSE(controller.hasListener());
}

TEST(StreamController, ListenersMayCancelThemselvesOrOthersWhileEventsArrive)
{
    StreamController<int> controller;
    std::vector<std::string> log;
    // Both are declared before the first listen() because the first callback captures them by
    // reference, and second is only assigned later.
    StreamSubscription first, second;
    first = controller.stream().listen([&](const int& v) {
        log.push_back("first " + std::to_string(v));
        first.cancel();  // itself, while its callback runs
        second.cancel(); // another one, before it is reached
    });
    second = controller.stream().listen([&](const int& v) { log.push_back("second " + std::to_string(v)); });
    // The first listener cancels the second during this delivery, so the second is skipped even
    // for the event in progress. With both gone, the 2 reaches nobody.
    controller.add(1);
    controller.add(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1"}));
    EXPECT_FALSE(controller.hasListener());
}

TEST(StreamController, DestroyingItEndsItsListeners)
{
    Recorder r;
    // Declared outside the inner scope so that the subscription is still active when the
    // controller is destroyed. Inside it, the subscription would be destroyed first, and a cancel
    // does not count as done.
    StreamSubscription sub;
    {
        StreamController<int> controller;
        sub = r.listen(controller.stream());
    }
    EXPECT_EQ(r.done, 1);
}

TEST(Stream, MapTransformsTurnsThrowsIntoErrorsAndCancelsItsSource)
{
    StreamController<int> controller;
    Recorder r;
    // 1 becomes 2, -1 throws and arrives as an error, and 3 still becomes 6, so a throwing mapper
    // does not end the stream.
    auto sub = r.listen(controller.stream().map([](const int& v) {
        if (v < 0)
            throw std::invalid_argument("negative");
        return v * 2;
    }));
    controller.add(1);
    controller.add(-1);
    controller.add(3);
    EXPECT_EQ(r.data, (std::vector<int>{2, 6}));
    EXPECT_EQ(r.errors, (std::vector<std::string>{"negative"}));
    // Cancelling the mapped subscription has to release the one on the source too, or the
    // controller would still report a listener.
    sub.cancel();
    EXPECT_FALSE(controller.hasListener());

    std::vector<std::string> texts;
    auto sub2 =
        Stream<int>::value(5).map([](const int& v) { return std::to_string(v); }).listen([&](const std::string& s) {
            texts.push_back(s);
        });
    EXPECT_EQ(texts, (std::vector<std::string>{"5"}));
}

} // namespace
} // namespace brivane
