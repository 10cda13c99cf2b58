/*
 * Drives the ticker widget with a fake controller and a clock set by hand, and observes its
 * timer's interval, its catch-up calls and its builds. A test moves the clock, then fires the tick
 * timer or announces an application state; the ticker asks the controller to catch up and builds
 * its content again after the answer. States that the controller publishes reach the ticker
 * through the provider container. Moving the clock doesn't make a timer due, so a test has to do
 * both, in that order. A gate in the controller can hold an answer back, to show what happens in
 * between.
 */
#include "app/base/app_clock.h"
#include "app/base/error_reporting.h"
#include "app/focus/focus_timer_controller.h"
#include "app/focus/focus_timer_ticker.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <coroutine>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

// Readable failures.
void PrintTo(const QDateTime& at, std::ostream* out)
{
    *out << at.toString(Qt::ISODateWithMs).toStdString();
}

namespace brivane {

// Sits in the namespace of FocusTimerState because GoogleTest finds PrintTo by the type's own
// namespace; the QDateTime overload is global for the same reason.
void PrintTo(const FocusTimerState& state, std::ostream* out)
{
    *out << "{status " << int(state.status) << ", endsAt ";
    if (state.endsAt)
        PrintTo(*state.endsAt, out);
    else
        *out << "none";
    *out << "}";
}

namespace {

using brivane::testing::drainEvents;
using brivane::testing::spinUntil;
using Ticking = FocusTimerTicker::Ticking;

// Holds the controller's answers until the test lets them through.
class Gate {
public:
    // Gives an awaitable. While the gate is open the coroutine doesn't suspend, so a catch-up
    // finishes within the call that started it; otherwise its handle is kept until open().
    auto wait()
    {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const noexcept { return gate.open_; }
            void await_suspend(std::coroutine_handle<> handle) { gate.waiting_.push_back(handle); }
            void await_resume() const noexcept { }
        };
        return Awaiter{*this};
    }
    void close() { open_ = false; }
    void open()
    {
        // The flag is set and the list moved out before anything resumes. A resumed coroutine may
        // close the gate and wait again, which would otherwise grow the list during the loop over
        // it. The coroutines run inside this call, so their effects are visible when it returns.
        open_ = true;
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto handle : waiting)
            handle.resume();
    }
    std::size_t waiting() const { return waiting_.size(); }

private:
    bool open_ = true;
    std::vector<std::coroutine_handle<>> waiting_;
};

// A controller whose state the test sets and whose advance it counts, holds, fails or lets
// finish a phase.
class FakeFocusTimerController final : public FocusTimerController {
public:
    explicit FakeFocusTimerController(FocusTimerState initial)
        : initial_(std::move(initial))
    {
    }

    FocusTimerState build(Ref&) override { return initial_; }
    QCoro::Task<std::vector<FocusSession>> catchUpFocusTimer() override
    {
        // Counted before the gate, so the number tells how many catch-ups were asked for, not how
        // many finished.
        ++advances;
        co_await gate.wait();
        // Checked after the gate, and used up one by one: with failures set to 1 the first call
        // throws and the next one succeeds.
        if (failures > 0) {
            --failures;
            throw std::runtime_error("the timer state could not be stored");
        }
        // Runs before the answer, so a state published here is in place when the waiting refresh
        // continues.
        if (onAdvance)
            onAdvance();
        co_return std::vector<FocusSession>();
    }
    // Lets a test change the state from outside a catch-up, as a pause or resume would.
    void publish(FocusTimerState state) { setState(std::move(state)); }

    int advances = 0;
    int failures = 0;
    Gate gate;
    // Stays set until a test replaces it, so it runs at each later catch-up too.
    std::function<void()> onAdvance;

private:
    FocusTimerState initial_;
};

class RecordingReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        // The method is const, so the labels are kept behind a shared pointer, which still allows
        // adding to them. A report without a label is recorded as empty text.
        labels->push_back(label.value_or(QString()));
    }
    std::shared_ptr<std::vector<QString>> labels = std::make_shared<std::vector<QString>>();
};

FocusTimerState running(const QDateTime& end)
{
    return FocusTimerState{.status = FocusStatus::running, .endsAt = end};
}
FocusTimerState paused()
{
    return FocusTimerState{.status = FocusStatus::paused, .remaining = std::chrono::minutes(5)};
}
FocusTimerState idle()
{
    return FocusTimerState{};
}

// Fires a timer now, as the event loop would when it is due.
void fire(QTimer* timer)
{
    ASSERT_TRUE(timer->isActive());
    // QTimer reacts only to an event with its own id, hence the check above that it is running. It
    // then emits its timeout, and a single-shot timer stops itself first, as with a real expiry.
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

// Outside a running event loop processEvents leaves deleteLater to the loop that never comes.
void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void announce(Qt::ApplicationState state)
{
    // Emits only the signal; the application's actual state stays as it is, so this reaches code
    // that relies on the signal's argument.
    emit qGuiApp->applicationStateChanged(state);
}

class FocusTimerTickerTest : public ::testing::Test {
protected:
    const QDateTime start{QDate(2024, 3, 11), QTime(10, 0)};

    void SetUp() override
    {
        *clock_ = start;
        // The parent of the tickers. It is shown up front, so that showing a ticker makes it
        // really visible.
        window_ = std::make_unique<QWidget>();
        window_->resize(480, 320);
        window_->show();
        drainEvents();
    }
    void TearDown() override { dispose(); }

    // Builds a ticker over a controller that starts from `initial`; the builder counts its
    // calls and keeps one label as the content.
    FocusTimerTicker* makeTicker(FocusTimerState initial, std::function<void(FakeFocusTimerController&)> prepare = {})
    {
        // Clears away the previous ticker and its build count, so a test can call this in a loop.
        // The clock keeps its time.
        dispose();
        controller_ = std::make_shared<FakeFocusTimerController>(std::move(initial));
        // Has to come before the ticker exists, because its first refresh already meets the gate
        // and the failure count.
        if (prepare)
            prepare(*controller_);
        auto clock = clock_;
        container_ = std::make_unique<ProviderContainer>(std::vector<Override>{
            focusTimerProvider.overrideWithNotifier([c = controller_] { return c; }),
            appClockProvider.overrideWithValue(AppClock([clock] { return *clock; })),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter_)),
        });
        // The window owns the ticker. The QPointer turns null when a test deletes the ticker
        // itself, so dispose() doesn't delete it twice.
        ticker_ = new FocusTimerTicker(
            *container_,
            [this](QWidget* context, QWidget* current, const FocusTimerState& state, const QDateTime& now) {
                ++builds_;
                lastState_ = state;
                lastNow_ = now;
                // Returning the current widget keeps the content; a label is created only for the
                // first build.
                return current ? current : new QLabel(context);
            },
            window_.get());
        ticker_->show();
        return ticker_.data();
    }

    void dispose()
    {
        // The ticker goes first, so that the coroutines released next find no widget to build.
        // Opening the gate lets held catch-ups run to their end instead of staying suspended, and
        // only then do the container and the controller go.
        delete ticker_.data();
        if (controller_)
            controller_->gate.open();
        drainEvents();
        container_.reset();
        controller_.reset();
        builds_ = 0;
    }

    // Found by object name, so this name is part of what the tests require of the ticker.
    QTimer* tickTimer() const { return ticker_->findChild<QTimer*>(QStringLiteral("focusTickTimer")); }
    void advanceClock(qint64 ms) { *clock_ = clock_->addMSecs(ms); }
    QDateTime now() const { return *clock_; }

    std::shared_ptr<QDateTime> clock_ = std::make_shared<QDateTime>();
    std::shared_ptr<RecordingReporter> reporter_ = std::make_shared<RecordingReporter>();
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<ProviderContainer> container_;
    std::shared_ptr<FakeFocusTimerController> controller_;
    QPointer<FocusTimerTicker> ticker_;
    int builds_ = 0;
    FocusTimerState lastState_;
    QDateTime lastNow_;
};

TEST_F(FocusTimerTickerTest, FirstTickFallsJustAfterTheRemainingSecondThenOneEverySecond)
{
    const QDateTime end = start.addMSecs(25 * 60'000 + 3'456);
    FocusTimerTicker* ticker = makeTicker(running(end));

    EXPECT_EQ(ticker->ticking(), Ticking::waitingForFirstTick);
    EXPECT_EQ(ticker->tickingEnd(), std::optional<QDateTime>(end));
    EXPECT_TRUE(tickTimer()->isSingleShot());
    // 25 min 3.456 s remain, so 456 ms lead to the full second, and 20 ms more place the tick just
    // behind it.
    EXPECT_EQ(tickTimer()->interval(), 476);
    EXPECT_EQ(controller_->advances, 1); // the start's refresh
    EXPECT_EQ(lastState_, running(end));
    EXPECT_EQ(lastNow_, start);
    ASSERT_NE(ticker->content(), nullptr);
    EXPECT_EQ(ticker->content()->parentWidget(), ticker);

    advanceClock(476);
    int builds = builds_;
    fire(tickTimer());
    EXPECT_EQ(ticker->ticking(), Ticking::everySecond);
    // The same timer turns from single-shot to repeating at its first tick.
    EXPECT_FALSE(tickTimer()->isSingleShot());
    EXPECT_EQ(tickTimer()->interval(), 1000);
    EXPECT_EQ(controller_->advances, 2);
    EXPECT_EQ(builds_, builds + 1);
    EXPECT_EQ(lastNow_, start.addMSecs(476));

    // Later ticks keep the 1000 ms interval and don't align again; each one brings one catch-up
    // and one build.
    for (int second = 1; second <= 3; ++second) {
        SCOPED_TRACE(second);
        advanceClock(1000);
        builds = builds_;
        fire(tickTimer());
        EXPECT_EQ(ticker->ticking(), Ticking::everySecond);
        EXPECT_EQ(tickTimer()->interval(), 1000);
        EXPECT_EQ(controller_->advances, 2 + second);
        EXPECT_EQ(builds_, builds + 1);
        EXPECT_EQ(lastNow_, now());
    }
}

TEST_F(FocusTimerTickerTest, FirstDelayIsTheRemainingMillisecondsWithinTheirSecondPlusTwenty)
{
    // The delay is the remainder within a second, taken as non-negative, plus 20 ms. For -1500 ms
    // that is 500 + 20 = 520, and for -1 ms it is 999 + 20 = 1019; the plain C++ remainder would
    // be negative there. Delays thus lie between 20 and 1019 ms, so the timer isn't given a
    // negative interval.
    const struct {
        qint64 remainingMs;
        int delayMs;
    } cases[] = {
        {25 * 60'000 + 3'456, 476},
        {10'000, 20},  // exactly whole seconds
        {-1'500, 520}, // the end passed before the controller caught up
        {999, 1019},
        {1'001, 21},
        {-1'000, 20},
        {-1, 1019},
        {0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remainingMs);
        FocusTimerTicker* ticker = makeTicker(running(start.addMSecs(c.remainingMs)));
        EXPECT_EQ(ticker->ticking(), Ticking::waitingForFirstTick);
        EXPECT_EQ(tickTimer()->interval(), c.delayMs);
    }
}

TEST_F(FocusTimerTickerTest, RealTimersRunTheFirstTickThenThePeriodicOne)
{
    FocusTimerTicker* ticker = makeTicker(running(start.addSecs(10)));
    ASSERT_EQ(tickTimer()->interval(), 20);
    // A coarse Qt timer may be off by 5 %, which is 50 ms in a second and more than the 20 ms
    // margin.
    EXPECT_EQ(tickTimer()->timerType(), Qt::PreciseTimer);
    const int builds = builds_;

    // The test clock stands still, but QTimer runs on real time, so the event loop alone brings
    // the second catch-up.
    ASSERT_TRUE(spinUntil([&] { return controller_->advances == 2; }));
    EXPECT_EQ(ticker->ticking(), Ticking::everySecond);
    EXPECT_EQ(tickTimer()->interval(), 1000);
    EXPECT_EQ(builds_, builds + 1);
}

TEST_F(FocusTimerTickerTest, IdleOrPausedTimerDoesNotTickButStartRefreshesOnce)
{
    // The third state is paused yet has an end, to show that the status decides about ticking and
    // not the presence of an end.
    for (const FocusTimerState& state :
         {idle(), paused(), FocusTimerState{.status = FocusStatus::paused, .endsAt = start.addSecs(60)}}) {
        SCOPED_TRACE(int(state.status));
        FocusTimerTicker* ticker = makeTicker(state);
        EXPECT_EQ(ticker->ticking(), Ticking::no);
        EXPECT_FALSE(tickTimer()->isActive());
        EXPECT_EQ(ticker->tickingEnd(), std::nullopt);
        EXPECT_GE(builds_, 1);
        EXPECT_EQ(lastState_, state);
        // No timer of the ticker is left to fire later.
        for (QTimer* timer : ticker->findChildren<QTimer*>())
            EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
        drainEvents();
        // The one catch-up is the refresh at the start; draining the events brings no other.
        EXPECT_EQ(controller_->advances, 1);
    }
}

TEST_F(FocusTimerTickerTest, PauseStopsTheTicksAndResumeAlignsToTheNewEnd)
{
    const QDateTime end = start.addMSecs(25 * 60'000 + 3'456);
    FocusTimerTicker* ticker = makeTicker(running(end));
    advanceClock(476);
    fire(tickTimer());
    ASSERT_EQ(ticker->ticking(), Ticking::everySecond);

    advanceClock(300);
    int builds = builds_;
    controller_->publish(paused());
    // The build happens within publish, without the event loop and without another catch-up being
    // needed.
    EXPECT_EQ(builds_, builds + 1);
    EXPECT_EQ(lastState_, paused());
    EXPECT_EQ(ticker->ticking(), Ticking::no);
    EXPECT_FALSE(tickTimer()->isActive());
    EXPECT_EQ(ticker->tickingEnd(), std::nullopt);

    advanceClock(5'000);
    const QDateTime resumedEnd = now().addMSecs(7'250);
    builds = builds_;
    controller_->publish(running(resumedEnd));
    EXPECT_EQ(builds_, builds + 1);
    EXPECT_EQ(ticker->ticking(), Ticking::waitingForFirstTick);
    EXPECT_EQ(ticker->tickingEnd(), std::optional<QDateTime>(resumedEnd));
    // The new end is 7.250 s away, so 250 + 20 ms; the alignment to the old end is dropped.
    EXPECT_EQ(tickTimer()->interval(), 270);
}

TEST_F(FocusTimerTickerTest, BuildsWithTheSameEndLeaveTheScheduleAlone)
{
    const QDateTime end = start.addMSecs(25 * 60'000 + 3'456);
    FocusTimerTicker* ticker = makeTicker(running(end));
    ASSERT_EQ(tickTimer()->interval(), 476);

    // A later build while waiting for the first tick would give 376 ms if it rescheduled.
    advanceClock(100);
    int builds = builds_;
    announce(Qt::ApplicationActive);
    EXPECT_EQ(builds_, builds + 1);
    EXPECT_EQ(ticker->ticking(), Ticking::waitingForFirstTick);
    EXPECT_EQ(tickTimer()->interval(), 476);

    // The same instant written in another time zone is the same end.
    builds = builds_;
    controller_->publish(running(end.toUTC()));
    announce(Qt::ApplicationActive);
    // Two triggers but one build: an equal state doesn't cause any, so the build comes from the
    // application becoming active.
    EXPECT_EQ(builds_, builds + 1);
    EXPECT_EQ(tickTimer()->interval(), 476);

    // Together with the 100 ms above this makes the 476 ms after which the first tick is due.
    advanceClock(376);
    fire(tickTimer());
    ASSERT_EQ(ticker->ticking(), Ticking::everySecond);
    advanceClock(250);
    announce(Qt::ApplicationActive);
    EXPECT_EQ(ticker->ticking(), Ticking::everySecond);
    // A refresh in the middle of a second must not restart the alignment once the ticks are
    // periodic.
    EXPECT_EQ(tickTimer()->interval(), 1000);
}

TEST_F(FocusTimerTickerTest, PhaseEndedByATickRealignsToTheBreakThenStopsWhenIdle)
{
    const QDateTime focusEnd = start.addMSecs(1'300);
    const QDateTime breakEnd = focusEnd.addSecs(5 * 60);
    FocusTimerTicker* ticker = makeTicker(running(focusEnd));
    // 1.3 s remain, so 300 + 20 ms; the tick after that one falls 20 ms behind the end of the
    // phase.
    ASSERT_EQ(tickTimer()->interval(), 320);
    advanceClock(320);
    fire(tickTimer());
    ASSERT_EQ(ticker->ticking(), Ticking::everySecond);

    // The tick 20 ms after the end: the controller finishes the focus phase and a break runs.
    advanceClock(1'000);
    ASSERT_EQ(now(), focusEnd.addMSecs(20));
    // The new state arrives while the tick's own catch-up is still running, so the ticker has to
    // follow the changed end from inside a tick.
    controller_->onAdvance = [&] { controller_->publish(running(breakEnd)); };
    fire(tickTimer());
    EXPECT_EQ(lastState_, running(breakEnd));
    EXPECT_EQ(ticker->tickingEnd(), std::optional<QDateTime>(breakEnd));
    EXPECT_EQ(ticker->ticking(), Ticking::waitingForFirstTick);
    // The new interval happens to be 980 + 20 = 1000 ms, the same as the periodic one, so only
    // this check and the one above show that the ticks were aligned anew.
    EXPECT_TRUE(tickTimer()->isSingleShot());
    EXPECT_EQ(tickTimer()->interval(), 1000); // 4 min 59.980 s left

    // The break ends: the timer goes idle and the ticks stop.
    *clock_ = breakEnd.addMSecs(20);
    controller_->onAdvance = [&] { controller_->publish(idle()); };
    fire(tickTimer());
    EXPECT_EQ(lastState_, idle());
    EXPECT_EQ(ticker->ticking(), Ticking::no);
    EXPECT_FALSE(tickTimer()->isActive());
}

TEST_F(FocusTimerTickerTest, AppBecomingActiveRefreshesOnceWhetherTickingOrNot)
{
    for (const FocusTimerState& state : {idle(), running(start.addSecs(90))}) {
        SCOPED_TRACE(int(state.status));
        FocusTimerTicker* ticker = makeTicker(state);
        const Ticking before = ticker->ticking();
        for (Qt::ApplicationState other : {Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended})
            announce(other);
        // Still the refresh from the start: leaving the foreground in any of the three ways asks
        // for nothing.
        EXPECT_EQ(controller_->advances, 1);

        const int builds = builds_;
        announce(Qt::ApplicationActive);
        EXPECT_EQ(controller_->advances, 2);
        EXPECT_EQ(builds_, builds + 1);
        // The refresh neither starts ticks for an idle timer nor changes the phase of a running
        // schedule.
        EXPECT_EQ(ticker->ticking(), before);
    }
}

TEST_F(FocusTimerTickerTest, StartShowsTheOldStateUntilTheCatchUpAnswersThenBuildsAgain)
{
    // Opened after the phase ended in the background: the first build still sees it running.
    const QDateTime end = start.addMSecs(-1'500);
    // The gate is closed before the ticker is built, so the start's refresh is held and only the
    // first build has happened.
    FocusTimerTicker* ticker = makeTicker(running(end), [](FakeFocusTimerController& c) { c.gate.close(); });
    EXPECT_EQ(lastState_, running(end));
    EXPECT_EQ(tickTimer()->interval(), 520);
    ASSERT_EQ(controller_->gate.waiting(), 1u);
    const int builds = builds_;

    // Has to be set before the gate opens, because opening it runs the rest of the catch-up at
    // once.
    controller_->onAdvance = [&] { controller_->publish(idle()); };
    controller_->gate.open();
    // Not an exact number, since both the published state and the end of the refresh may build.
    EXPECT_GT(builds_, builds);
    EXPECT_EQ(lastState_, idle());
    EXPECT_EQ(ticker->ticking(), Ticking::no);
    EXPECT_EQ(controller_->advances, 1);
}

TEST_F(FocusTimerTickerTest, DestroyedWhileARefreshWaitsNeitherBuildsNorTicksNorListens)
{
    makeTicker(running(start.addSecs(10)), [](FakeFocusTimerController& c) { c.gate.close(); });
    ASSERT_EQ(controller_->gate.waiting(), 1u);
    // Kept as a QPointer to show that the timer is destroyed together with the ticker.
    QPointer<QTimer> timer = tickTimer();
    ASSERT_TRUE(timer->isActive());
    const int builds = builds_;

    delete ticker_.data();
    EXPECT_TRUE(timer.isNull());
    controller_->onAdvance = [&] { controller_->publish(running(start.addSecs(300))); };
    // The held catch-up now ends and publishes a running state, with no ticker left to build or
    // schedule for it.
    controller_->gate.open();
    announce(Qt::ApplicationActive);
    drainEvents(); // the tick timer went with the ticker, so nothing is due later either
    EXPECT_EQ(builds_, builds);
    // The announcement after the deletion added no catch-up, so the ticker no longer listens.
    EXPECT_EQ(controller_->advances, 1);
}

// A restart replaces the container at once while the old screen waits for its deferred delete;
// in between, the app becoming active or a due tick must not reach the container that is gone.
TEST_F(FocusTimerTickerTest, OutlivingItsContainerItTouchesNothing)
{
    makeTicker(running(start.addSecs(60)));
    drainEvents();
    const int builds = builds_;
    container_.reset();
    announce(Qt::ApplicationActive);
    // The timer is still active, which fire() checks, so the tick does reach the ticker; it just
    // must not lead to a build.
    fire(tickTimer());
    drainEvents();
    EXPECT_EQ(builds_, builds);
}

TEST_F(FocusTimerTickerTest, FailedAdvanceEndsItsRefreshWithoutABuildAndIsReported)
{
    FocusTimerTicker* ticker =
        makeTicker(running(start.addSecs(30)), [](FakeFocusTimerController& c) { c.failures = 1; });
    drainEvents();
    EXPECT_EQ(builds_, 1); // the first build only
    ASSERT_EQ(reporter_->labels->size(), 1u);
    EXPECT_EQ(reporter_->labels->front(), QStringLiteral("focus_timer_refresh"));
    // The schedule comes from the first build, so the failed refresh leaves it standing and the
    // next tick can try again.
    EXPECT_EQ(ticker->ticking(), Ticking::waitingForFirstTick);

    advanceClock(20);
    fire(tickTimer());
    EXPECT_EQ(controller_->advances, 2);
    EXPECT_EQ(builds_, 2);
    // The failure was used up, so this tick catches up, builds and moves on to the periodic ticks
    // as usual.
    EXPECT_EQ(ticker->ticking(), Ticking::everySecond);
}

TEST_F(FocusTimerTickerTest, BuilderKeepsItsContentOrReplacesIt)
{
    // Used only for its container and controller; its ticker is deleted to make room for one with
    // a different builder.
    makeTicker(idle());
    delete ticker_.data();

    int calls = 0;
    // Records which widget each build was offered as the current content.
    std::vector<QWidget*> currents;
    auto* ticker = new FocusTimerTicker(
        *container_,
        [&](QWidget* context, QWidget* current, const FocusTimerState&, const QDateTime&) -> QWidget* {
            currents.push_back(current);
            ++calls;
            if (calls == 2)
                return current; // updated in place
            if (calls == 4)
                return nullptr;
            return new QLabel(QString::number(calls), context);
        },
        window_.get());
    // Handed to the fixture so that dispose() deletes it while its container still exists.
    ticker_ = ticker;
    ticker->show();
    drainEvents();
    const int afterStart = calls; // the start's refresh answered at once: two builds
    ASSERT_EQ(afterStart, 2);
    QPointer<QWidget> first = ticker->content();
    ASSERT_NE(first, nullptr);
    // The second build was offered the label that the first one made, and returning it kept it in
    // place.
    EXPECT_EQ(currents[1], first.data());

    // The third build returns a new label, so the old one is replaced.
    announce(Qt::ApplicationActive);
    QPointer<QWidget> second = ticker->content();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->parentWidget(), ticker);
    EXPECT_FALSE(first.isNull()); // not deleted inside the build
    // The old content is released by deleteLater, so it disappears only when that event is
    // handled; a build may be running inside one of its own signals.
    deleteLaterNow();
    EXPECT_TRUE(first.isNull());
    drainEvents();
    // Qt leaves a child hidden when it is added to a parent already on screen, so the replacement
    // has to be shown explicitly.
    EXPECT_TRUE(second->isVisible());

    announce(Qt::ApplicationActive);
    // The fourth build returns null, which removes the content instead of keeping the old one.
    EXPECT_EQ(ticker->content(), nullptr);
    deleteLaterNow();
    EXPECT_TRUE(second.isNull());
}

} // namespace
} // namespace brivane
