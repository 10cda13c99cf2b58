/*
 * Runs mapInBackground on the real thread pool and checks which results reach a listener, on which
 * thread, and what happens to overtaken, failed and cancelled ones. The tests push ints through a
 * StreamController, whose add() calls the conversion's listener synchronously on the test thread,
 * and record() collects what comes out in a Seen. A worker's result needs a turn of the test
 * thread's event loop to arrive, so a test either spins until the expected state shows or, to
 * prove that nothing comes, waits for the pool and then drains the queued events.
 */
#include "platform/async/background_map.h"
#include "platform/testing/test_support.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <stdexcept>
#include <stop_token>
#include <vector>

using namespace brivane;
using brivane::testing::drainEvents;
using brivane::testing::spinUntil;

namespace {

// Values and threads grow together: threads[i] is the thread on which values[i] was delivered.
struct Seen {
    std::vector<int> values;
    std::vector<QThread*> threads;
    int errors = 0;
    bool done = false;
};

// Keep the returned subscription, as destroying it cancels the listening. The callbacks hold
// `seen` by reference, so it must be declared before the subscription and outlive it.
StreamSubscription record(const Stream<int>& stream, Seen& seen)
{
    return stream.listen(
        [&seen](const int& v) {
            seen.values.push_back(v);
            seen.threads.push_back(QThread::currentThread());
        },
        [&seen](std::exception_ptr) { ++seen.errors; }, [&seen] { seen.done = true; });
}

TEST(MapInBackground, ConvertsOnAWorkerAndDeliversOnTheListeningThread)
{
    StreamController<int> source;
    // Written on a worker and read on the test thread, hence atomic.
    std::atomic<QThread*> convertedOn = nullptr;
    Seen seen;
    const StreamSubscription sub = record(mapInBackground(source.stream(),
                                                          [&convertedOn](const int& v, std::stop_token) {
                                                              convertedOn = QThread::currentThread();
                                                              // The future carries the exception to the listening
                                                              // thread, where result() rethrows it inside the
                                                              // deliver step that makes it an error event.
                                                              if (v < 0)
                                                                  throw std::runtime_error("negative");
                                                              return v * 10;
                                                          }),
                                          seen);
    source.add(4);
    EXPECT_TRUE(seen.values.empty()); // never on the adding call
    ASSERT_TRUE(spinUntil([&] { return seen.values.size() == 1; }));
    EXPECT_EQ(seen.values[0], 40);
    EXPECT_EQ(seen.threads[0], QThread::currentThread());
    EXPECT_NE(convertedOn.load(), QThread::currentThread());

    // A failed conversion is an error event; the stream goes on.
    source.add(-1);
    // The wait matters: with 5 added first, -1 would no longer be the newest event and its error
    // would be dropped.
    ASSERT_TRUE(spinUntil([&] { return seen.errors == 1; }));
    source.add(5);
    ASSERT_TRUE(spinUntil([&] { return seen.values.size() == 2; }));
    EXPECT_EQ(seen.values[1], 50);

    // The end comes after the last result, not before it.
    source.add(6);
    // The conversion of 6 is still counted as pending here, which holds the end back until its
    // continuation has delivered 60.
    source.close();
    ASSERT_TRUE(spinUntil([&] { return seen.done; }));
    EXPECT_EQ(seen.values.back(), 60);
}

// A conversion that runs until it is told to stop (or for at most five seconds), then answers
// whether it was told.
bool runsUntilStopped(const std::stop_token& stop)
{
    QElapsedTimer clock;
    clock.start();
    while (!stop.stop_requested() && clock.elapsed() < 5000)
        QThread::msleep(1);
    // Running out of time gives false, stored as 0 by the tests, while their initial -1 means that
    // no conversion got this far.
    return stop.stop_requested();
}

TEST(MapInBackground, AResultOvertakenByALaterEventIsDroppedAndItsConversionStopped)
{
    // The held first conversion must not take the only worker.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(2, QThreadPool::globalInstance()->maxThreadCount()));
    StreamController<int> source;
    std::atomic<int> firstStopped = -1;
    Seen seen;
    const StreamSubscription sub = record(mapInBackground(source.stream(),
                                                          [&firstStopped](const int& v, std::stop_token stop) {
                                                              // Event 2 skips the wait, so only the first
                                                              // conversion writes firstStopped.
                                                              if (v == 1)
                                                                  firstStopped = runsUntilStopped(stop);
                                                              return v;
                                                          }),
                                          seen);
    source.add(1);
    // Raises the latest id from 1 to 2 and requests a stop on the first conversion's token before
    // the second conversion starts.
    source.add(2);
    ASSERT_TRUE(spinUntil([&] { return seen.values.size() == 1; }));
    // The first conversion has surely returned only once the pool is idle, and its continuation
    // runs only in the drain. Checking earlier could pass without showing that the result was
    // dropped.
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
    EXPECT_EQ(seen.values, std::vector<int>{2});
    EXPECT_EQ(firstStopped, 1);
}

TEST(MapInBackground, NothingArrivesOnceTheSubscriptionEnds)
{
    StreamController<int> source;
    std::atomic<int> stopped = -1;
    Seen seen;
    StreamSubscription sub = record(mapInBackground(source.stream(),
                                                    [&stopped](const int& v, std::stop_token stop) {
                                                        // This also holds if the worker starts after the
                                                        // cancel: the token already reports the stop, so the
                                                        // loop is skipped and the answer is true.
                                                        stopped = runsUntilStopped(stop);
                                                        return v;
                                                    }),
                                    seen);
    source.add(1);
    // The listener is marked inactive before the teardown runs, so even a continuation that is
    // already queued could deliver nothing.
    sub.cancel();
    EXPECT_FALSE(source.hasListener());
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
    // Told to stop, so that a quit does not wait for a result nobody can take.
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(seen.values.empty());
    // A cancelled listener gets no end event; onDone is called by close() only.
    EXPECT_FALSE(seen.done);
}

TEST(MapInBackground, AnEventConvertedAtOnceOvertakesOneStillOnAWorker)
{
    StreamController<int> source;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Seen seen;
    const StreamSubscription sub = record(mapInBackground(
                                              source.stream(),
                                              [released](const int& v, std::stop_token) {
                                                  // Values from 100 up block their worker until the
                                                  // test releases them; smaller ones are accepted by
                                                  // the last argument and never reach a worker.
                                                  if (v >= 100)
                                                      released.wait();
                                                  return v + 1;
                                              },
                                              [](const int& v) { return v < 100; }),
                                          seen);
    source.add(100);
    // Converted inside this add() as event id 2, giving 2 at once, while 100 still waits as id 1.
    source.add(1);
    EXPECT_EQ(seen.values, std::vector<int>{2}); // during the add, on this thread
    // Must come before waitForDone(), which would otherwise wait for the blocked worker. The
    // worker now returns 101, but its id 1 is no longer the latest.
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
    EXPECT_EQ(seen.values, std::vector<int>{2});
}

} // namespace
