#pragma once

// FocusTimerTicker: the frame of every view that shows a running focus timer. It hands the
// timer's state and the current time (the app clock, read once per build) to a builder, and
// builds again on every change of the state and, while a phase runs, 20 ms after each whole
// second of the remaining time, so that a countdown in whole seconds changes once a second.
// While it exists it also keeps the timer itself up to date: when it starts, whenever the app
// becomes active again and at every tick it asks the FocusTimerController to finish the phases
// whose end has passed, and builds again once the controller has answered (never after the
// ticker was destroyed). It has no layout or texts of its own: the builder's content fills it.
//
// The builder fits Qt widgets rather than making a new tree every second: it gets the content
// of the previous build (none on the first) and either updates that widget in place and
// returns it, which keeps its focus, hover and animation state, or returns a new widget (made
// with `context` as its parent), which replaces the old one; the old one is then deleted on
// the next turn of the event loop, so a build started from one of its own signals is safe.
// Returning none shows nothing.
//
//   auto* ticker = new FocusTimerTicker(container, [](QWidget* context, QWidget* current,
//                                                     const FocusTimerState& state, const QDateTime& now) {
//       auto* panel = current ? static_cast<TimerPanel*>(current) : new TimerPanel(context);
//       panel->show(state, now);
//       return panel;
//   });

#include "app/focus/focus_timer_state.h"
#include "platform/providers/provider_subscription.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace brivane {

class ErrorReporter;
class ProviderContainer;

class FocusTimerTicker final : public QWidget {
public:
    using Builder =
        std::function<QWidget*(QWidget* context, QWidget* current, const FocusTimerState& state, const QDateTime& now)>;

    // Where the ticks stand: none while the timer is idle or paused, a one-shot timer up to the
    // first tick of a phase, then a periodic one of one second.
    enum class Ticking { no, waitingForFirstTick, everySecond };

    // Watches focusTimerProvider, starts (startFocusTimerTicker) and builds the first content.
    FocusTimerTicker(ProviderContainer& container, Builder builder, QWidget* parent = nullptr);
    // Leaves the app's lifecycle and cancels the tick timer.
    ~FocusTimerTicker() override;

    Ticking ticking() const;
    // The phase end the ticks are aligned to; none when not ticking.
    const std::optional<QDateTime>& tickingEnd() const { return tickingEnd_; }
    // What the last build gave.
    QWidget* content() const { return content_.data(); }

    // Asks the controller to bring the timer up to the present, then builds again while this
    // ticker still exists. An error of the controller ends the refresh without a build. Its
    // callers start it and go on (refreshes are not serialised).
    QCoro::Task<> reconcileFocusTimerOnResume();

private:
    friend void startFocusTimerTicker(FocusTimerTicker& ticker);

    void build();
    void buildOnce();
    // Keeps the tick timer in step with the end of the running phase; every build calls it.
    void scheduleFocusTicks(const FocusTimerState& state);
    void onTick();
    // Starts reconcileFocusTimerOnResume without awaiting it; errors go to the reporter.
    void startRefresh();
    void onApplicationStateChanged(Qt::ApplicationState state);
    QDateTime now() const;

    ProviderContainer& container_;
    Builder builder_;
    std::shared_ptr<const ErrorReporter> reporter_;
    QTimer* tickTimer_ = nullptr;
    std::optional<QDateTime> tickingEnd_;
    QPointer<QWidget> content_;
    QMetaObject::Connection lifecycle_;
    bool building_ = false;
    bool buildAgain_ = false;
    // The watch of the timer; it goes inactive when the container goes, and a ticker that
    // outlives its container (one waiting for its deferred delete) then touches nothing.
    ProviderSubscription timerWatch_;
};

// The ticker's start step, run once by its constructor before the first build: it registers
// the ticker for the app's lifecycle changes (the app becoming active again counts as a return
// to the foreground) and starts one refresh without awaiting it, so that phases which ended
// while nobody looked are finished at once.
void startFocusTimerTicker(FocusTimerTicker& ticker);

} // namespace brivane
