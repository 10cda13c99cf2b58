/*
 * Keeps the switch of handwriting search and the state of the recogniser's model in step. With a
 * recogniser, build() starts from off and queues the reading of the stored switch; that path and
 * setHandwritingSearchEnabled() both end in prepareHandwritingModel(), which checks for the model,
 * downloads it if needed and sets ready or failed. An await can outlast the state it began with,
 * so build() raises generation_, and code that resumes passes its own copy to current() before it
 * writes the state.
 */
#include "app/library/handwriting/handwriting_search.h"

#include "app/base/network_status.h"
#include "platform/async/task_chain.h"

#include <QCoreApplication>

namespace brivane {

QString handwritingModelText(HandwritingModel model)
{
    switch (model) {
    case HandwritingModel::none:
        return QStringLiteral("HandwritingModel.none");
    case HandwritingModel::downloading:
        return QStringLiteral("HandwritingModel.downloading");
    case HandwritingModel::ready:
        return QStringLiteral("HandwritingModel.ready");
    case HandwritingModel::failed:
        return QStringLiteral("HandwritingModel.failed");
    }
    // Reached only by a value that is none of the four enumerators.
    return {};
}

// An argument left out keeps the present value, so copyWith(true) switches on and leaves the
// status alone. `available` cannot be changed this way.
HandwritingSearchState HandwritingSearchState::copyWith(std::optional<bool> enabledNow,
                                                        std::optional<HandwritingModel> statusNow) const
{
    return HandwritingSearchState{available, enabledNow.value_or(enabled), statusNow.value_or(status)};
}

// Reading gives no value, so the search starts off, and writing does nothing.
HandwritingSwitchStore unstoredHandwritingSwitch()
{
    return HandwritingSwitchStore{
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](bool) -> QCoro::Task<> { co_return; },
    };
}

HandwritingSearchState HandwritingSearchController::build(Ref& ref)
{
    const std::uint64_t generation = ++generation_;
    recognizer_ = ref.watch(handwritingRecognizerProvider);
    // Cleared before the early return, so that an indexer from an earlier build does not remain
    // when there is no recogniser.
    indexer_.reset();
    if (!recognizer_)
        return HandwritingSearchState{};
    // Not used here: a new language builds the state again, from off.
    language_ = ref.watch(handwritingLanguageProvider);
    indexer_ = ref.read(handwritingIndexerProvider);
    store_ = ref.read(handwritingSwitchStoreProvider);

    const std::weak_ptr<HandwritingSearchController> weak = weak_from_this();
    // Coming online retries the model only when the search is on and the last attempt failed. A
    // network state with no value yet counts as offline.
    ref.listen(networkOnlineProvider, [weak, generation](const auto&, const AsyncValue<bool>& online) {
        const auto self = weak.lock();
        if (!self || !self->current(generation) || !online.valueOr(false))
            return;
        const HandwritingSearchState& state = self->state();
        if (state.enabled && state.status == HandwritingModel::failed)
            runDetached(self->prepareHandwritingModel());
    });
    // On the next turn, so that the state below is in place before the switch is restored.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, generation] {
            if (const auto self = weak.lock(); self && self->current(generation))
                runDetached(self->enableHandwritingSearchOnStart());
        },
        Qt::QueuedConnection);
    return HandwritingSearchState{true, false, HandwritingModel::none};
}

QCoro::Task<> HandwritingSearchController::enableHandwritingSearchOnStart()
{
    // Keeps the controller alive until the coroutine ends, whoever else lets go of it during an
    // await.
    const auto self = shared_from_this();
    const std::uint64_t generation = generation_;
    const HandwritingSwitchStore store = store_;
    auto reading = store.read();
    const std::optional<QString> stored = co_await std::move(reading);
    // No stored value, or any text but "true", leaves the search off.
    if (!current(generation) || stored != QStringLiteral("true"))
        co_return;
    setState(state().copyWith(true));
    auto preparing = prepareHandwritingModel();
    co_await std::move(preparing);
}

QCoro::Task<> HandwritingSearchController::setHandwritingSearchEnabled(bool on)
{
    const auto self = shared_from_this();
    if (!mounted() || !state().available || state().enabled == on)
        co_return;
    const HandwritingSwitchStore store = store_;
    if (on) {
        // Shown as on before the write is done. If it is switched off again meanwhile,
        // prepareHandwritingModel() finds `enabled` false and neither downloads nor sets a status.
        setState(state().copyWith(true));
        auto storing = store.write(true);
        co_await std::move(storing);
        auto preparing = prepareHandwritingModel();
        co_await std::move(preparing);
        co_return;
    }
    // Off first: the index stops wanting its run at once, so a page being recognised now is
    // not stored after the texts were cleared.
    setState(state().copyWith(false, HandwritingModel::none));
    // Copied before the first await, since a rebuild may replace the members; the model dropped is
    // the one for the language in use when the switch went off.
    const std::shared_ptr<HandwritingIndexer> indexer = indexer_;
    const std::shared_ptr<HandwritingRecognizer> recognizer = recognizer_;
    const QString language = language_;
    auto removing = store.write(false);
    co_await std::move(removing);
    if (indexer) {
        auto clearing = indexer->clearHandwritingTexts();
        co_await std::move(clearing);
    }
    if (recognizer) {
        try {
            auto dropping = recognizer->deleteModel(language);
            co_await std::move(dropping);
        } catch (...) {
            // A model that cannot be dropped stays; it is ready again when switched back on.
        }
    }
}

QCoro::Task<> HandwritingSearchController::prepareHandwritingModel()
{
    const auto self = shared_from_this();
    const std::shared_ptr<HandwritingRecognizer> recognizer = recognizer_;
    // A download already under way will set the status itself, so a second call does not start
    // another.
    if (!recognizer || !mounted() || state().status == HandwritingModel::downloading)
        co_return;
    const std::uint64_t generation = generation_;
    const QString language = language_;
    bool outcome = false;
    try {
        auto checking = recognizer->isModelReady(language);
        outcome = co_await std::move(checking);
    } catch (...) {
        outcome = false;
    }
    if (!outcome) {
        // The readiness check may have taken a while, so the switch is looked at again before a
        // download starts.
        if (!current(generation) || !state().enabled)
            co_return;
        setState(state().copyWith(std::nullopt, HandwritingModel::downloading));
        try {
            auto fetching = recognizer->downloadModel(language);
            outcome = co_await std::move(fetching);
        } catch (...) {
            outcome = false;
        }
    }
    // A late result is dropped after a rebuild or a switch-off; otherwise it would overwrite the
    // `none` set when the search went off.
    if (current(generation) && state().enabled)
        setState(state().copyWith(std::nullopt, outcome ? HandwritingModel::ready : HandwritingModel::failed));
}

// The page count matters only once the model is ready: 3 pending pages give the reading text, 0
// the general hint. With no model wanted there is no text at all.
std::optional<QString> handwritingStatusText(const AppLocalizations& texts, const HandwritingSearchState& state,
                                             int pendingPages)
{
    switch (state.status) {
    case HandwritingModel::downloading:
        return texts.libraryHandwritingDownloading();
    case HandwritingModel::failed:
        return texts.libraryHandwritingDownloadFailed();
    case HandwritingModel::ready:
        if (pendingPages > 0)
            return texts.libraryHandwritingReadingPages(pendingPages);
        return texts.libraryHandwritingSearchOnHint();
    case HandwritingModel::none:
        break;
    }
    return std::nullopt;
}

} // namespace brivane
