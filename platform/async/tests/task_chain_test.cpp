/*
 * Checks that TaskChain keeps its steps in order and goes on after a failure, and that runDetached
 * reports an error nobody awaits. add() starts the first step at once and resumes later ones
 * through the event loop, so the tests hold the returned tasks and then wait with await() or
 * spinUntil().
 */
#include "platform/async/task_chain.h"
#include "platform/testing/test_support.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

using namespace brivane;
using namespace std::chrono_literals;
using brivane::testing::await;

namespace {

QCoro::Task<> sleepMs(int ms)
{
    // Lives in the coroutine frame, so it survives the suspension.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

TEST(TaskChain, StepsRunOneAfterAnotherInOrder)
{
    TaskChain chain;
    std::vector<QString> log;
    auto step = [&](QString name, int ms) {
        // add() keeps this lambda in its own coroutine frame, so the captured name and delay stay
        // valid while the step waits and runs.
        return chain.add([&log, name, ms]() -> QCoro::Task<int> {
            log.push_back(name + QStringLiteral(" start"));
            co_await sleepMs(ms);
            log.push_back(name + QStringLiteral(" end"));
            co_return ms;
        });
    };
    // The first step sleeps longest: without the chain the later ones would finish first.
    auto a = step(QStringLiteral("a"), 30);
    auto b = step(QStringLiteral("b"), 1);
    auto c = step(QStringLiteral("c"), 5);
    // Step a holds the chain, suspended on its timer; b and c are queued.
    EXPECT_TRUE(chain.busy());
    // The last step is awaited first: it can finish only after a and b, whose tasks keep their
    // results until asked.
    EXPECT_EQ(await(std::move(c)), 5);
    EXPECT_EQ(await(std::move(a)), 30);
    EXPECT_EQ(await(std::move(b)), 1);
    const std::vector<QString> expected{QStringLiteral("a start"), QStringLiteral("a end"),   QStringLiteral("b start"),
                                        QStringLiteral("b end"),   QStringLiteral("c start"), QStringLiteral("c end")};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(chain.busy());
}

TEST(TaskChain, AFailingStepFailsItsCallerOnlyAndTheChainGoesOn)
{
    TaskChain chain;
    auto failing = chain.add([]() -> QCoro::Task<> {
        co_await sleepMs(2);
        throw std::runtime_error("disk full");
    });
    bool ran = false;
    // Resumed by the Release destructor, which also runs when the step before it ends by an
    // exception.
    auto next = chain.add([&]() -> QCoro::Task<> {
        ran = true;
        co_return;
    });
    EXPECT_THROW(await(std::move(failing)), std::runtime_error);
    await(std::move(next));
    EXPECT_TRUE(ran);
}

TEST(RunDetached, ErrorsGoToTheSinkAndTheGuardSeesAClosedScreen)
{
    std::exception_ptr seen;
    auto widget = std::make_unique<QWidget>();
    StillShown shown(widget.get());
    bool touchedAfterClose = false;
    // The guard and the flag are parameters, not captures: parameters are kept in the coroutine
    // frame, while the temporary lambda is gone before the sleep ends.
    runDetached(
        [](StillShown shown, bool& touched) -> QCoro::Task<> {
            co_await sleepMs(5);
            if (shown)
                touched = true;
            throw std::runtime_error("late failure");
        }(shown, touchedAfterClose),
        [&](std::exception_ptr error) { seen = error; });
    // Destroyed while the task sleeps, so the guard's QPointer is null when the task resumes.
    widget.reset();
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return seen != nullptr; }));
    EXPECT_FALSE(touchedAfterClose);
    EXPECT_THROW(std::rethrow_exception(seen), std::runtime_error);
}

} // namespace
