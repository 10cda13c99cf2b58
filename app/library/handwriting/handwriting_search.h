#pragma once

// Handwriting search as the student switches it: whether this device has a recogniser, whether
// the feature is on, and the state of the recogniser's model for the current language; the
// switch's stored form ("search.handwriting" = "true", removed when off), the count of pages
// still waiting and the status line that tells it.
//
//   auto controller = container.readNotifier(handwritingSearchProvider);
//   co_await controller->setHandwritingSearchEnabled(true);   // stores, then readies the model
//   HandwritingSearchState state = container.read(handwritingSearchProvider);
//   if (state.searchable()) ...                               // the index runs

#include "app/l10n/app_localizations.h"
#include "app/library/handwriting/handwriting_indexer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brivane {

enum class HandwritingModel { none, downloading, ready, failed };

// "HandwritingModel." and the member name; never stored.
QString handwritingModelText(HandwritingModel model);

struct HandwritingSearchState {
    // A recogniser exists on this device; fixed for the life of the state.
    bool available = false;
    // The student switched handwriting search on.
    bool enabled = false;
    HandwritingModel status = HandwritingModel::none;

    // Replaces `enabled` and/or `status`; `available` stays.
    HandwritingSearchState copyWith(std::optional<bool> enabled, std::optional<HandwritingModel> status = {}) const;
    // On with its model ready: what the index waits for.
    bool searchable() const { return enabled && status == HandwritingModel::ready; }
    bool operator==(const HandwritingSearchState&) const = default;
};

// The switch's stored form: `read` gives the stored text, `write(true)` stores "true" and
// `write(false)` removes it. The shell backs it with the preference store; by default nothing
// is stored.
struct HandwritingSwitchStore {
    std::function<QCoro::Task<std::optional<QString>>()> read;
    std::function<QCoro::Task<>(bool on)> write;
};
inline constexpr const char* kHandwritingSwitchKey = "search.handwriting";
HandwritingSwitchStore unstoredHandwritingSwitch();
inline const Provider<HandwritingSwitchStore> handwritingSwitchStoreProvider{
    [](Ref&) { return unstoredHandwritingSwitch(); }, KeepAlive::yes, "handwritingSwitchStore"};

class HandwritingSearchController : public Notifier<HandwritingSearchState>,
                                    public std::enable_shared_from_this<HandwritingSearchController> {
public:
    // Without a recogniser: {false, false, none} and nothing else. Otherwise {true, false,
    // none}; then the stored switch is restored (on the next turn), and each report of being
    // online retries a failed model while on. Built again when the recogniser or the language
    // changes.
    HandwritingSearchState build(Ref& ref) override;

    // Nothing while unavailable or already so. On: stores the switch, then readies the model.
    // Off: {enabled false, none}, removes the switch, empties ink_page_texts (a page being
    // recognised meanwhile is not stored, see HandwritingIndexScheduler), drops the model
    // (failures ignored).
    QCoro::Task<> setHandwritingSearchEnabled(bool on);
    // Checks the model of the current language and fetches it when missing: ready or failed,
    // through downloading; nothing without a recogniser or while downloading. A result that
    // arrives after the state was built again is dropped.
    QCoro::Task<> prepareHandwritingModel();
    // Reads the stored switch; "true" turns the feature on and readies the model.
    QCoro::Task<> enableHandwritingSearchOnStart();

private:
    // Whether the build `generation` is still the current one of a living value.
    bool current(std::uint64_t generation) const { return mounted() && generation == generation_; }

    std::uint64_t generation_ = 0;
    std::shared_ptr<HandwritingRecognizer> recognizer_;
    std::shared_ptr<HandwritingIndexer> indexer_;
    QString language_;
    HandwritingSwitchStore store_;
};

inline const NotifierProvider<HandwritingSearchController> handwritingSearchProvider{KeepAlive::yes,
                                                                                     "handwritingSearch"};

// Whether the index may run: on with the model ready.
inline const Provider<bool> handwritingSearchableProvider{
    [](Ref& ref) { return ref.watch(handwritingSearchProvider).searchable(); }, KeepAlive::no, "handwritingSearchable"};

// The pages still waiting for recognition while the feature is on (0 otherwise), counted as
// the index picks them, again after every change of strokes, ink_changes, pages or texts.
inline const StreamProvider<int> pendingHandwritingPageCountProvider{
    [](Ref& ref) -> Stream<int> {
        const std::shared_ptr<HandwritingIndexer> indexer = ref.watch(handwritingIndexerProvider);
        const bool enabled = ref.watch(handwritingSearchProvider).enabled;
        if (!indexer || !enabled)
            return Stream<int>::value(0);
        return indexer->watchPendingPageCount(ref.watch(handwritingLanguageProvider));
    },
    KeepAlive::no, "pendingHandwritingPageCount"};

// The status line: preparing, unavailable, pages waiting, or searchable; none while the model
// is not prepared.
std::optional<QString> handwritingStatusText(const AppLocalizations& texts, const HandwritingSearchState& state,
                                             int pendingPages);

} // namespace brivane
