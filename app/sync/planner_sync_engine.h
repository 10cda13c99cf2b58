#pragma once

// When planner sync runs, and the student's choice of whether it runs at all. The driver lives
// in the container while the app root keeps it: signed in with the choice "sync" and a server
// configured, it syncs at start, every minute, a second after the last local planner change and
// when the device comes back online; signed out, or with the choice "only here", it switches
// sync off locally. One run pushes every waiting change, then pulls and applies the server's
// pages one transaction each. Triggers during a run fold into one more pass.
//
// Start-up supplies whether sync is offered at all, the account's signed-in state, the stored
// choice, and the question's host; the question is asked while signed in and unanswered.
//
//   co_await engine->syncPlannerNow();

#include "app/sync/planner_sync_client.h"
#include "app/sync/planner_sync_store.h"
#include "platform/async/stream.h"
#include "platform/async/task_chain.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

inline constexpr const char* kPlannerSyncChoiceKey = "planner.sync_choice";
inline constexpr std::chrono::milliseconds kPlannerSyncPeriod{60000};
inline constexpr std::chrono::milliseconds kPlannerSyncDelay{1000};

// One push-then-pull at a time; callers during a run wait for it and ask for one more pass.
class PlannerSyncEngine : public std::enable_shared_from_this<PlannerSyncEngine> {
public:
    PlannerSyncEngine(std::shared_ptr<PlannerSyncClient> client, std::shared_ptr<PlannerSyncStore> store);

    // Runs the sync, or joins the run in flight (which then makes one more pass); ends when that
    // run ends and fails with its error.
    QCoro::Task<> syncPlannerNow();
    // One pass: every outbox batch pushed and acknowledged, then every page pulled and applied.
    // Nothing without a server or while sync is off.
    QCoro::Task<> runPlannerSyncOnce();

    bool running() const { return run_ != nullptr; }
    const std::shared_ptr<PlannerSyncClient>& client() const { return client_; }
    const std::shared_ptr<PlannerSyncStore>& store() const { return store_; }

private:
    struct Run;
    QCoro::Task<> runUntilSettled(std::shared_ptr<Run> run);
    static QCoro::Task<> waitFor(std::shared_ptr<Run> run);

    std::shared_ptr<PlannerSyncClient> client_;
    std::shared_ptr<PlannerSyncStore> store_;
    std::shared_ptr<Run> run_;
    bool again_ = false;
};

// The timers and the subscription of one build of the driver; cancel() (or destruction) ends
// them all.
class PlannerSyncDriver final : public QObject {
    Q_OBJECT
public:
    // `knownOffline`: true only while the device is known to be offline.
    PlannerSyncDriver(std::shared_ptr<PlannerSyncEngine> engine, std::function<bool()> knownOffline, ErrorSink report);
    ~PlannerSyncDriver() override;

    // Switches sync on (queueing the planner the first time), then runs; arms the timer and the
    // subscription to the pending count.
    void start();
    void cancel();
    // A run now unless the device is known to be offline; its failures go to the report, except
    // offline and signed out, which the next trigger retries.
    void trigger();
    void cameOnline() { trigger(); }

    QTimer& periodicTimer() { return periodic_; }
    QTimer& delayTimer() { return delay_; }

private:
    QCoro::Task<> enableThenRun();
    QCoro::Task<> runReported();

    std::shared_ptr<PlannerSyncEngine> engine_;
    std::function<bool()> knownOffline_;
    ErrorSink report_;
    QTimer periodic_;
    QTimer delay_;
    StreamSubscription pending_;
    bool cancelled_ = false;
};

// What start-up supplies: whether sync is offered, the account's state (true signed in, false
// signed out, none while loading), and the stored choice.
inline const Provider<bool> plannerSyncSupportedProvider{[](Ref&) { return false; }, KeepAlive::yes,
                                                         "plannerSyncSupported"};
inline const Provider<std::optional<bool>> plannerSyncSignedInProvider{[](Ref&) { return std::optional<bool>(); },
                                                                       KeepAlive::yes, "plannerSyncSignedIn"};
inline const Provider<std::optional<bool>> plannerSyncInitialChoiceProvider{[](Ref&) { return std::optional<bool>(); },
                                                                            KeepAlive::yes, "plannerSyncInitialChoice"};

// true: sync; false: only on this device; none: not answered.
class PlannerSyncChoiceNotifier : public Notifier<std::optional<bool>> {
public:
    std::optional<bool> build(Ref& ref) override { return ref.watch(plannerSyncInitialChoiceProvider); }
    void choose(bool choice) { setState(choice); }
};
inline const NotifierProvider<PlannerSyncChoiceNotifier> plannerSyncChoiceProvider{KeepAlive::yes, "plannerSyncChoice"};
// Whether the question is due: supported, signed in and not answered.
extern const Provider<bool> plannerSyncOfferProvider;

extern const Provider<std::shared_ptr<PlannerSyncStore>> plannerSyncStoreProvider;
extern const Provider<std::shared_ptr<PlannerSyncClient>> plannerSyncClientProvider;
extern const Provider<std::shared_ptr<PlannerSyncEngine>> plannerSyncEngineProvider;
// None while nothing is scheduled (see the header's comment).
extern const Provider<std::shared_ptr<PlannerSyncDriver>> plannerSyncDriverProvider;

// Where the answer is kept ("planner.sync_choice": "true" or "false"). Start-up hands the
// preference store's writer to this port; by default the answer lasts only as long as the app.
using PlannerSyncChoiceWriter = std::function<QCoro::Task<>(bool)>;
inline const Provider<PlannerSyncChoiceWriter> plannerSyncChoiceWriterProvider{
    [](Ref&) -> PlannerSyncChoiceWriter { return [](bool) -> QCoro::Task<> { co_return; }; }, KeepAlive::yes,
    "plannerSyncChoiceWriter"};

// Records the answer: the choice at once, then "planner.sync_choice"; "only here" also switches
// sync off and deletes the server copy (a failure of that delete is let go: the copy stays).
using PlannerSyncChoiceSetter = std::function<QCoro::Task<>(bool)>;
extern const Provider<PlannerSyncChoiceSetter> plannerSyncChoiceSetterProvider;

// Shows the question over `context`'s window and records the answer; closed without one,
// nothing is stored and the question comes again the next time it is due.
QCoro::Task<> askPlannerSyncChoice(QWidget* context, ProviderContainer* container);

} // namespace brivane
