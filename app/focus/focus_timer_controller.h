#pragma once

// The one live focus timer of the app and its settings, each a notifier in the container.
//
// FocusSettingsStore (focusSettingsProvider) starts from the defaults and takes the stored
// "planner.focus_settings" once read; FocusTimerController (focusTimerProvider) starts idle
// and takes the stored "planner.focus_timer" once read, then catches up with the phases that
// ended while the app was closed. A stored value that arrives after the student already changed
// the holder is ignored. The timer never ticks by itself: time moves on only when someone asks
// it to catch up (the ticking views, the phase-end alarm, the start-up load).
//
// Every change of the timer is committed: the state at once, then, in order, the finished
// sessions, the rating prompt's success count and the stored JSON. The tails of commits and
// settings saves run one after another on one chain, so the stored state is always that of the
// latest change, even when two quick actions overlap. Only following the settings changes the
// idle length in memory without storing it.

#include "app/focus/focus_timer_state.h"
#include "platform/async/task_chain.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/provider.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace brivane {

// Starts a holder's load of its stored value once its build has returned: a store that answers
// at once would otherwise set the state while the first one is still being built.
template <class Holder>
void loadAfterBuild(Holder& holder, QCoro::Task<> (Holder::*load)())
{
    std::weak_ptr<Holder> weak = holder.weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, load] {
            if (const std::shared_ptr<Holder> self = weak.lock(); self && self->mounted())
                runDetached(((*self).*load)(), [](std::exception_ptr) {});
        },
        Qt::QueuedConnection);
}

inline constexpr char kFocusSettingsKey[] = "planner.focus_settings";
inline constexpr char kFocusTimerKey[] = "planner.focus_timer";

// The chain on which the timer's and its settings' writes run.
inline const Provider<std::shared_ptr<TaskChain>> focusWriteChainProvider{
    [](Ref&) { return std::make_shared<TaskChain>(); }, KeepAlive::yes, "focusWriteChain"};

class FocusSettingsStore : public Notifier<FocusSettings>, public std::enable_shared_from_this<FocusSettingsStore> {
public:
    // The defaults; starts loadFocusSettings.
    FocusSettings build(Ref& ref) override;

    // Takes the stored settings unless the student saved some meanwhile; unreadable ones leave
    // the state as it is.
    QCoro::Task<> loadFocusSettings();
    // The new settings at once; completes when they are stored.
    QCoro::Task<> saveFocusSettings(FocusSettings settings);

    bool changed() const { return changed_; }

private:
    bool changed_ = false;
};

inline const NotifierProvider<FocusSettingsStore> focusSettingsProvider{KeepAlive::yes, "focusSettings"};

class FocusTimerController : public Notifier<FocusTimerState>,
                             public std::enable_shared_from_this<FocusTimerController> {
public:
    // An idle timer of the current settings; starts loadFocusTimerState and follows later
    // settings in memory.
    FocusTimerState build(Ref& ref) override;

    // Takes the stored state unless the timer was changed meanwhile, and catches up with it.
    // An unreadable value leaves the state as it is.
    QCoro::Task<> loadFocusTimerState();
    // While running, finishes the phases whose end has passed and commits the result; gives the
    // finished sessions (none when nothing was due). Errors of the commit go to the caller.
    virtual QCoro::Task<std::vector<FocusSession>> catchUpFocusTimer();
    // Makes `next` the state at once, then stores the sessions and the state (see above).
    QCoro::Task<> commitFocusTimerState(FocusTimerState next, std::vector<FocusSession> sessions = {});

    // The student's actions; each commits, also when the move left the state unchanged.
    QCoro::Task<> startFocusTimer();
    QCoro::Task<> pauseFocusTimer();
    QCoro::Task<> resumeFocusTimer();
    QCoro::Task<> skipFocusBreak();
    QCoro::Task<> stopFocusTimer();
    // While idle, sets the subject and task (either may be none); never starts the timer.
    QCoro::Task<> startFocusIfIdle(std::optional<QString> subject, std::optional<QString> task);

    bool changed() const { return changed_; }

private:
    QDateTime now();
    FocusSettings settings();

    bool changed_ = false;
};

inline const NotifierProvider<FocusTimerController> focusTimerProvider{KeepAlive::yes, "focusTimer"};

} // namespace brivane
