/*
 * Decides when planner changes travel, and carries out the exchange. The driver turns its timers,
 * growth of the queue and a return to the network into triggers; each trigger asks the engine for
 * a run, and the engine moves data between store and client. Calls that arrive during a run share
 * it through run_ and again_. The providers build these objects from the account state and the
 * stored choice; a rebuild cancels the old driver, while a run under way keeps its own engine
 * alive.
 */
#include "app/sync/planner_sync_engine.h"

#include "app/account/installation_id.h"
#include "app/account/planner_sync_question.h"
#include "app/account/server_base.h"
#include "app/base/error_reporting.h"
#include "app/base/network_status.h"
#include "app/core/app_database_provider.h"
#include "platform/providers/provider_container.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <utility>

namespace brivane {

// The run in flight, awaited by every caller that joined it.
struct PlannerSyncEngine::Run {
    Run() { promise.start(); }
    QPromise<void> promise;
    QFuture<void> ended = promise.future();
    std::exception_ptr error;
};

PlannerSyncEngine::PlannerSyncEngine(std::shared_ptr<PlannerSyncClient> client, std::shared_ptr<PlannerSyncStore> store)
    : client_(std::move(client))
    , store_(std::move(store))
{
}

// The frame holds the run by value: the engine lets go of run_ before the promise finishes, and
// the error is read after that. Each waiter gets the same exception.
QCoro::Task<> PlannerSyncEngine::waitFor(std::shared_ptr<Run> run)
{
    QFuture<void> ended = run->ended;
    co_await ended;
    if (run->error)
        std::rethrow_exception(run->error);
}

QCoro::Task<> PlannerSyncEngine::syncPlannerNow()
{
    // Three triggers during pass 1 set the same flag and lead to a single pass 2; all three
    // callers wait until that has ended.
    if (run_) {
        again_ = true;
        auto waiting = waitFor(run_);
        co_await waiting;
        co_return;
    }
    auto run = std::make_shared<Run>();
    // Set before the run starts, because a QCoro task runs at once up to its first suspension and
    // may already be over when the next line returns. Assigned later, run_ would keep a finished
    // run that later calls would join.
    run_ = run;
    runDetached(runUntilSettled(run));
    auto waiting = waitFor(run);
    co_await waiting;
}

QCoro::Task<> PlannerSyncEngine::runUntilSettled(std::shared_ptr<Run> run)
{
    // The engine stays while its run lasts, even when its provider was rebuilt meanwhile.
    const std::shared_ptr<PlannerSyncEngine> self = shared_from_this();
    try {
        do {
            // Cleared before the pass, so that a call arriving while the pass is suspended is
            // still seen by the loop's condition.
            again_ = false;
            auto pass = runPlannerSyncOnce();
            co_await pass;
        } while (again_);
    } catch (...) {
        // A failed pass ends the loop even when another was asked for; the next trigger starts a
        // new run.
        run->error = std::current_exception();
    }
    again_ = false;
    // Let go before finish(), which may wake waiters: one that calls syncPlannerNow() again must
    // start a new run, not join this ended one.
    run_.reset();
    run->promise.finish();
}

QCoro::Task<> PlannerSyncEngine::runPlannerSyncOnce()
{
    if (!client_->isConfigured())
        co_return;
    auto checking = store_->isPlannerSyncEnabled();
    if (!co_await checking)
        co_return;

    // Local changes go out before anything is pulled. A batch is acknowledged only after its push
    // succeeded, so a failed push leaves its rows queued for the next run.
    for (;;) {
        auto building = store_->buildPlannerOps();
        const PlannerOpBatch batch = co_await building;
        if (batch.ops.isEmpty())
            break;
        // The returned revision is dropped. With 10 stored, another device's change at 11 and this
        // push at 12, pulling after 12 would miss 11.
        auto pushing = client_->pushPlannerChanges(batch.ops);
        co_await pushing;
        auto acknowledging = store_->acknowledgePlannerOps(batch.maxSeq);
        co_await acknowledging;
    }

    auto reading = store_->readPlannerSyncRev();
    qint64 since = co_await reading;
    for (;;) {
        auto pulling = client_->pullPlannerChanges(since);
        PlannerChangesPage page = co_await pulling;
        QList<PlannerChange> theirs;
        theirs.reserve(page.changes.size());
        for (PlannerChange& change : page.changes)
            if (!change.mine)
                theirs.append(std::move(change));
        // Also called when nothing is left of the page, since the page's revision must be stored
        // all the same.
        auto applying = store_->applyPlannerChanges(std::move(theirs), page.rev);
        co_await applying;
        // A server that says "more" without moving on would be asked the same page forever;
        // the next trigger asks again.
        const bool stuck = page.rev == since;
        since = page.rev;
        // With since at 40, a page of revision 40 that says more is applied once and ends the
        // loop; revision 55 leads to a request after 55.
        if (!page.more || stuck)
            break;
    }
}

PlannerSyncDriver::PlannerSyncDriver(std::shared_ptr<PlannerSyncEngine> engine, std::function<bool()> knownOffline,
                                     ErrorSink report)
    : engine_(std::move(engine))
    , knownOffline_(std::move(knownOffline))
    , report_(std::move(report))
{
    periodic_.setInterval(kPlannerSyncPeriod);
    connect(&periodic_, &QTimer::timeout, this, [this] { trigger(); });
    delay_.setSingleShot(true);
    delay_.setInterval(kPlannerSyncDelay);
    connect(&delay_, &QTimer::timeout, this, [this] { trigger(); });
}

PlannerSyncDriver::~PlannerSyncDriver()
{
    cancel();
}

void PlannerSyncDriver::start()
{
    runDetached(enableThenRun(), report_);
    periodic_.start();
    pending_ = engine_->store()->watchPlannerPendingCount().listen([this](int count) {
        // Zero is what the count shows once a run has emptied the queue; that must not schedule
        // another run.
        if (count == 0 || cancelled_)
            return;
        // Restarted by every change, so a burst of edits is sent once, a second after the last.
        delay_.start();
    });
}

void PlannerSyncDriver::cancel()
{
    // An enablePlannerSync() still being awaited checks this flag and then triggers nothing. A
    // sync already in flight goes on in the engine.
    cancelled_ = true;
    periodic_.stop();
    delay_.stop();
    pending_.cancel();
}

QCoro::Task<> PlannerSyncDriver::enableThenRun()
{
    // The driver may be destroyed during the await, so afterwards its members are reached only
    // through this guarded pointer.
    const QPointer<PlannerSyncDriver> self(this);
    auto enabling = engine_->store()->enablePlannerSync();
    co_await enabling;
    if (self && !self->cancelled_)
        self->trigger();
}

void PlannerSyncDriver::trigger()
{
    if (cancelled_ || (knownOffline_ && knownOffline_()))
        return;
    runDetached(runReported());
}

QCoro::Task<> PlannerSyncDriver::runReported()
{
    // Copied into the frame, because the driver may be gone when the sync ends; nothing after the
    // await touches a member.
    const std::shared_ptr<PlannerSyncEngine> engine = engine_;
    const ErrorSink report = report_;
    try {
        auto syncing = engine->syncPlannerNow();
        co_await syncing;
    } catch (const PlannerSyncException& error) {
        // Offline and signed out mend themselves; the next trigger tries again.
        if (error.failure() == PlannerSyncFailure::rejected && report)
            report(std::current_exception());
    } catch (...) {
        if (report)
            report(std::current_exception());
    }
}

namespace {

QCoro::Task<> recordPlannerSyncChoice(std::weak_ptr<PlannerSyncChoiceNotifier> choice, PlannerSyncChoiceWriter writer,
                                      std::shared_ptr<PlannerSyncStore> store,
                                      std::shared_ptr<PlannerSyncClient> client, bool sync)
{
    if (const auto notifier = choice.lock())
        notifier->choose(sync);
    auto writing = writer(sync);
    co_await writing;
    if (sync)
        co_return;
    // Sync goes off locally before the server is asked, so a failed delete still leaves this
    // device with an empty queue and no further pushes.
    auto disabling = store->disablePlannerSync();
    co_await disabling;
    try {
        auto deleting = client->deletePlannerServerCopy();
        co_await deleting;
    } catch (const PlannerSyncException&) {
        // Offline, signed out or refused: the server copy stays.
    }
}

ErrorSink plannerSyncReporter(Ref& ref)
{
    const std::shared_ptr<const ErrorReporter> reporter = ref.watch(errorReporterProvider);
    return [reporter](std::exception_ptr error) {
        if (reporter)
            reporter->reportError(error, QString(), QStringLiteral("planner_sync"));
    };
}

} // namespace

const Provider<bool> plannerSyncOfferProvider{[](Ref& ref) {
                                                  const bool supported = ref.watch(plannerSyncSupportedProvider);
                                                  const std::optional<bool> signedIn =
                                                      ref.watch(plannerSyncSignedInProvider);
                                                  const std::optional<bool> choice =
                                                      ref.watch(plannerSyncChoiceProvider);
                                                  // While the account state loads, signedIn is empty
                                                  // and does not equal true, so nothing is offered. An
                                                  // answer of false is a value too and ends the offer.
                                                  return supported && signedIn == true && !choice.has_value();
                                              },
                                              KeepAlive::yes, "plannerSyncOffer"};

const Provider<std::shared_ptr<PlannerSyncStore>> plannerSyncStoreProvider{
    [](Ref& ref) { return std::make_shared<PlannerSyncStore>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "plannerSyncStore"};

const Provider<std::shared_ptr<PlannerSyncClient>> plannerSyncClientProvider{
    [](Ref& ref) {
        PlannerClientSettings settings;
        settings.baseUrl = ref.watch(serverBaseUrlProvider);
        settings.token = ref.watch(installTokenGetterProvider);
        settings.session = ref.watch(sessionGetterProvider);
        auto client = std::make_shared<PlannerSyncClient>(std::move(settings));
        ref.onDispose([client] { client->close(); });
        return client;
    },
    KeepAlive::yes, "plannerSyncClient"};

const Provider<std::shared_ptr<PlannerSyncEngine>> plannerSyncEngineProvider{
    [](Ref& ref) {
        return std::make_shared<PlannerSyncEngine>(ref.watch(plannerSyncClientProvider),
                                                   ref.watch(plannerSyncStoreProvider));
    },
    KeepAlive::yes, "plannerSyncEngine"};

const Provider<std::shared_ptr<PlannerSyncDriver>> plannerSyncDriverProvider{
    [](Ref& ref) -> std::shared_ptr<PlannerSyncDriver> {
        // All of these are watched before the first return, so a change in one of them rebuilds
        // the driver whichever branch was taken.
        const bool supported = ref.watch(plannerSyncSupportedProvider);
        const std::optional<bool> signedIn = ref.watch(plannerSyncSignedInProvider);
        const std::shared_ptr<PlannerSyncStore> store = ref.watch(plannerSyncStoreProvider);
        const std::optional<bool> choice = ref.watch(plannerSyncChoiceProvider);
        const std::shared_ptr<PlannerSyncEngine> engine = ref.watch(plannerSyncEngineProvider);
        const ErrorSink report = plannerSyncReporter(ref);
        // An empty signedIn means the state is still loading. It must not reach the signed-out
        // branch, which clears the queue and the revision.
        if (!supported || !signedIn)
            return nullptr;
        // Signed out, or "only here": nothing stays queued and the next start pulls from 0.
        if (!*signedIn || choice == false) {
            runDetached(store->disablePlannerSync(), report);
            return nullptr;
        }
        if (!choice || !engine->client()->isConfigured())
            return nullptr;
        Ref reading = ref;
        auto driver = std::make_shared<PlannerSyncDriver>(
            engine,
            [reading]() mutable {
                // A timer may ask after the provider is gone, hence mounted(). A network state
                // that is loading or failed does not equal false, so the run is attempted.
                return reading.mounted() && reading.read(onlineProvider).valueOrNull() == std::optional<bool>(false);
            },
            report);
        const std::weak_ptr<PlannerSyncDriver> weak = driver;
        ref.listen(onlineProvider, [weak](const std::optional<AsyncValue<bool>>& before, const AsyncValue<bool>& now) {
            // Going from loading to online does not count, since start() has already asked for a
            // run.
            const bool wasOffline = before && before->valueOrNull() == std::optional<bool>(false);
            if (now.valueOrNull() == std::optional<bool>(true) && wasOffline)
                if (const auto d = weak.lock())
                    d->cameOnline();
        });
        ref.onDispose([driver] { driver->cancel(); });
        driver->start();
        return driver;
    },
    KeepAlive::yes, "plannerSyncDriver"};

const Provider<PlannerSyncChoiceSetter> plannerSyncChoiceSetterProvider{
    [](Ref& ref) -> PlannerSyncChoiceSetter {
        // Read, not watched, so that the answer this setter records does not rebuild the setter
        // itself.
        const std::weak_ptr<PlannerSyncChoiceNotifier> choice = ref.read(plannerSyncChoiceProvider.notifier());
        const PlannerSyncChoiceWriter writer = ref.watch(plannerSyncChoiceWriterProvider);
        const std::shared_ptr<PlannerSyncStore> store = ref.watch(plannerSyncStoreProvider);
        const std::shared_ptr<PlannerSyncClient> client = ref.watch(plannerSyncClientProvider);
        // Not a coroutine lambda: the switch that calls it may be gone before the answer is
        // stored, so the run owns copies of everything it needs.
        return [choice, writer, store, client](bool sync) {
            return recordPlannerSyncChoice(choice, writer, store, client, sync);
        };
    },
    KeepAlive::yes, "plannerSyncChoiceSetter"};

QCoro::Task<> askPlannerSyncChoice(QWidget* context, ProviderContainer* container)
{
    if (!context || !container)
        co_return;
    // Taken before the question opens: after the await neither context nor container is used, so
    // both may be gone by then.
    const PlannerSyncChoiceSetter setter = container->read(plannerSyncChoiceSetterProvider);
    auto asking = askPlannerSyncQuestion(context);
    const std::optional<bool> answer = co_await asking;
    if (!answer)
        co_return;
    auto setting = setter(*answer);
    co_await setting;
}

} // namespace brivane
