/*
 * Holds the focus settings and the timer state in memory and mirrors both as JSON text in the
 * preference store. Each build returns a usable value at once and arranges a load that may replace
 * it, unless a change was made first. The timer actions compute the next state from the current
 * one and pass it to commitFocusTimerState, which shows it before queueing the writes. Settings
 * and timer writes go through the same task chain.
 */
#include "app/focus/focus_timer_controller.h"

#include "app/base/app_clock.h"
#include "app/core/json_text.h"
#include "app/planner/planner_repository.h"
#include "app/settings/preference_store_provider.h"
#include "app/settings/rating_prompt.h"

namespace brivane {

namespace {

// Parses a stored text; an unreadable text or another value than an object reads as none.
std::optional<nlohmann::ordered_json> storedObject(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // With exceptions turned off here, broken text yields a discarded value, which the next check
    // turns into none.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

} // namespace

// --- Settings ------------------------------------------------------------------------------

FocusSettings FocusSettingsStore::build(Ref&)
{
    loadAfterBuild(*this, &FocusSettingsStore::loadFocusSettings);
    return FocusSettings{};
}

QCoro::Task<> FocusSettingsStore::loadFocusSettings()
{
    // Keeps this object alive across the co_await, since its members are used again after it.
    const std::shared_ptr<FocusSettingsStore> self = shared_from_this();
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    auto reading = store->readPreference(QString::fromLatin1(kFocusSettingsKey));
    const std::optional<QString> text = co_await std::move(reading);
    // A save made while the read was pending has set changed_, and the older stored value must not
    // replace it.
    if (changed_ || !mounted())
        co_return;
    if (const std::optional<nlohmann::ordered_json> json = storedObject(text))
        setState(focusSettingsFromJson(*json));
}

QCoro::Task<> FocusSettingsStore::saveFocusSettings(FocusSettings settings)
{
    const std::shared_ptr<FocusSettingsStore> self = shared_from_this();
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    const std::shared_ptr<TaskChain> chain = ref().read(focusWriteChainProvider);
    changed_ = true;
    setState(settings);
    // Made before queueing, so this write stores these settings even if others are saved before
    // its turn comes.
    const QString text = jsonText(focusSettingsToJson(settings));
    auto writing = chain->add([store, text]() -> QCoro::Task<> {
        auto write = store->writePreference(QString::fromLatin1(kFocusSettingsKey), text);
        co_await std::move(write);
    });
    co_await std::move(writing);
}

// --- Timer ---------------------------------------------------------------------------------

FocusTimerState FocusTimerController::build(Ref& ref)
{
    // Later settings only: the first value is the one the idle state below is built from.
    ref.listen(focusSettingsProvider, [this](const std::optional<FocusSettings>&, const FocusSettings& settings) {
        // Shown without a commit: changed_ stays as it was and nothing is written, so settings
        // that arrive early do not keep the stored timer from loading.
        if (mounted())
            setState(followFocusSettings(state(), settings));
    });
    const FocusSettings settings = ref.read(focusSettingsProvider);
    loadAfterBuild(*this, &FocusTimerController::loadFocusTimerState);
    return idleFocusState(settings);
}

QCoro::Task<> FocusTimerController::loadFocusTimerState()
{
    const std::shared_ptr<FocusTimerController> self = shared_from_this();
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    auto reading = store->readPreference(QString::fromLatin1(kFocusTimerKey));
    const std::optional<QString> text = co_await std::move(reading);
    if (changed_ || !mounted())
        co_return;
    const std::optional<nlohmann::ordered_json> json = storedObject(text);
    if (!json)
        co_return;
    std::optional<FocusTimerState> stored;
    // A valid JSON object may still not describe a timer; the idle state from build then stays in
    // place.
    try {
        stored = focusTimerStateFromJson(*json);
    } catch (const FocusTimerJsonError&) {
        co_return;
    }
    if (!stored)
        co_return;
    // Set directly, not committed, because the store already holds this state. The catch-up then
    // brings a running timer forward to the present and commits only if that changed it.
    setState(*stored);
    auto catchingUp = catchUpFocusTimer();
    co_await std::move(catchingUp);
}

QCoro::Task<std::vector<FocusSession>> FocusTimerController::catchUpFocusTimer()
{
    if (!mounted() || state().status != FocusStatus::running)
        co_return std::vector<FocusSession>();
    const std::shared_ptr<FocusTimerController> self = shared_from_this();
    const std::shared_ptr<PlannerRepository> repository = ref().read(plannerRepositoryProvider);
    const FocusTimerState current = state();
    FocusAdvance advance = advanceFocusTimer(current, now(), settings(), [repository] { return repository->newId(); });
    // Nothing advanced means no write, so frequent calls stay cheap.
    if (advance.state == current)
        co_return std::vector<FocusSession>();
    // Copied before the move below, because the caller receives the sessions as well.
    std::vector<FocusSession> sessions = advance.sessions;
    auto committing = commitFocusTimerState(std::move(advance.state), std::move(advance.sessions));
    co_await std::move(committing);
    co_return sessions;
}

QCoro::Task<> FocusTimerController::commitFocusTimerState(FocusTimerState next, std::vector<FocusSession> sessions)
{
    const std::shared_ptr<FocusTimerController> self = shared_from_this();
    // Everything the queued task needs is fetched here and captured by value, so the task does not
    // touch this controller when its turn comes.
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    const std::shared_ptr<PlannerRepository> repository = ref().read(plannerRepositoryProvider);
    const std::shared_ptr<RatingPrompter> prompter = ref().read(ratingPrompterProvider);
    const std::shared_ptr<TaskChain> chain = ref().read(focusWriteChainProvider);
    changed_ = true;
    setState(next);
    const QString text = jsonText(focusTimerStateToJson(next));
    // The state is already shown; its stored form follows in the order of the commits.
    auto writing = chain->add([store, repository, prompter, text, sessions]() -> QCoro::Task<> {
        // Sessions are saved ahead of the state that has moved past them. If a save throws, the
        // newer state is not written either.
        for (const FocusSession& session : sessions) {
            auto saving = repository->saveFocusSession(session);
            co_await std::move(saving);
        }
        // Reported once per commit, however many sessions it carries, and not at all for a commit
        // without any.
        if (!sessions.empty())
            reportRatingSuccess(prompter);
        auto write = store->writePreference(QString::fromLatin1(kFocusTimerKey), text);
        co_await std::move(write);
    });
    co_await std::move(writing);
}

QCoro::Task<> FocusTimerController::startFocusTimer()
{
    // A plain function, not a coroutine: the next state is computed at the call and the commit's
    // own task is handed back.
    return commitFocusTimerState(startFocus(state(), now()));
}

QCoro::Task<> FocusTimerController::pauseFocusTimer()
{
    return commitFocusTimerState(pauseFocus(state(), now()));
}

QCoro::Task<> FocusTimerController::resumeFocusTimer()
{
    return commitFocusTimerState(resumeFocus(state(), now()));
}

QCoro::Task<> FocusTimerController::skipFocusBreak()
{
    // The qualifier is needed: the bare name would find this member, which takes no arguments, and
    // not the free function.
    return commitFocusTimerState(brivane::skipFocusBreak(state(), settings()));
}

QCoro::Task<> FocusTimerController::stopFocusTimer()
{
    const std::shared_ptr<PlannerRepository> repository = ref().read(plannerRepositoryProvider);
    FocusStop stop = stopFocus(state(), now(), settings(), [repository] { return repository->newId(); });
    // Stays empty when stopping yields no session; the commit then only stores the new state.
    std::vector<FocusSession> sessions;
    if (stop.session)
        sessions.push_back(std::move(*stop.session));
    return commitFocusTimerState(std::move(stop.state), std::move(sessions));
}

QCoro::Task<> FocusTimerController::startFocusIfIdle(std::optional<QString> subject, std::optional<QString> task)
{
    // A timer in another status keeps its subject and task, and nothing is written.
    if (state().status != FocusStatus::idle)
        co_return;
    auto committing = commitFocusTimerState(assignFocusSubjectAndTask(state(), std::move(subject), std::move(task)));
    co_await std::move(committing);
}

QDateTime FocusTimerController::now()
{
    // The provider yields a function, so the last parentheses ask it for the time at this very
    // call.
    return ref().read(appClockProvider)();
}

FocusSettings FocusTimerController::settings()
{
    // Read afresh on each use, so a transition works with the settings in force at that moment.
    return ref().read(focusSettingsProvider);
}

} // namespace brivane
