#pragma once

// The store-rating request: after a few successes (a focus session recorded, study material
// saved) the app may ask the platform to show its rating request, at most three times, never
// in the first week and at least 120 days apart. The prompter is optional; the desktop build
// has none, so there a success report writes nothing.

#include "app/settings/preference_store.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// The stored text as a whole number, else 0.
int readPreferenceCounter(const std::optional<QString>& text);

class RatingPrompter {
public:
    using ReviewRequest = std::function<QCoro::Task<>()>;
    using Clock = std::function<QDateTime()>;

    RatingPrompter(std::shared_ptr<PreferenceStore> store, ReviewRequest request, Clock clock);

    // Counts one success and asks when due; errors of the request are swallowed.
    QCoro::Task<> maybeAskForRating();

private:
    std::shared_ptr<PreferenceStore> store_;
    ReviewRequest request_;
    Clock clock_;
};

// None unless a platform with a rating request overrides it.
inline const Provider<std::shared_ptr<RatingPrompter>> ratingPrompterProvider{
    [](Ref&) { return std::shared_ptr<RatingPrompter>(); }, KeepAlive::yes, "ratingPrompter"};

// What the features call: counts the success when there is a prompter, else does nothing.
void reportRatingSuccess(const std::shared_ptr<RatingPrompter>& prompter);

} // namespace brivane
