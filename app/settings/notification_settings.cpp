/*
 * Holds the reminder switches and stores them as text. The two daily switches are instances of one
 * class, each given its key and a provider that reads that key. Such a switch has no state until
 * the read delivers, then takes the stored answer. A change by the user sets the state at once,
 * ahead of the write.
 */
#include "app/settings/notification_settings.h"

#include "app/settings/preference_store_provider.h"

namespace brivane {

namespace {

QString truthText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QCoro::Task<> setNotificationsEnabled(ProviderContainer& container, bool on)
{
    const std::shared_ptr<PreferenceStore> store = container.read(preferenceStoreProvider);
    container.readNotifier(notificationsEnabledProvider)->setEnabled(on);
    const QString key = QStringLiteral("notifications.enabled");
    const QString text = truthText(on);
    co_await store->writePreference(key, text);
}

// The holder keeps a reference to `stored`, not a copy, so that provider must outlive it. The two
// passed in below are constants at namespace scope.
DailySummarySetting::DailySummarySetting(QString key, const FutureProvider<std::optional<QString>>& stored)
    : key_(std::move(key))
    , stored_(stored)
{
}

std::optional<bool> DailySummarySetting::build(Ref& ref)
{
    const AsyncValue<std::optional<QString>> stored = ref.watch(stored_);
    if (!stored.hasValue())
        return std::nullopt; // loading, or unreadable: shown on, as a key never written
    // Just the exact text "false" turns the switch off. An absent key compares as unequal and so
    // gives on, as does any other text.
    return stored.value() != QStringLiteral("false");
}

QCoro::Task<> DailySummarySetting::setDailySummary(bool on)
{
    // The store is fetched before the state changes, so a failure to obtain it leaves the switch
    // as it was.
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    setState(on);
    const QString key = key_;
    const QString text = truthText(on);
    co_await store->writePreference(key, text);
}

namespace {

FutureProvider<std::optional<QString>>::Body storedReader(QString key)
{
    // The captured key belongs to the lambda object, not to the coroutine's frame. It is copied
    // into readPreference before the first suspension, so the task does not need the lambda
    // afterwards.
    return [key](Ref ref) -> QCoro::Task<std::optional<QString>> {
        const std::shared_ptr<PreferenceStore> store = ref.read(preferenceStoreProvider);
        auto reading = store->readPreference(key);
        co_return co_await std::move(reading);
    };
}

// These keys must stay above the providers that use them: objects at namespace scope in one source
// file are initialised from top to bottom, and storedReader copies its key during that
// initialisation.
const QString kMorningSummaryKey = QStringLiteral("notifications.morning_summary");
const QString kEveningDeadlinesKey = QStringLiteral("notifications.evening_deadlines");

const FutureProvider<std::optional<QString>> storedMorningSummaryProvider{storedReader(kMorningSummaryKey),
                                                                          KeepAlive::yes, "storedMorningSummary"};
const FutureProvider<std::optional<QString>> storedEveningDeadlinesProvider{storedReader(kEveningDeadlinesKey),
                                                                            KeepAlive::yes, "storedEveningDeadlines"};

} // namespace

const NotifierProvider<DailySummarySetting> morningSummaryProvider{
    [] { return std::make_shared<DailySummarySetting>(kMorningSummaryKey, storedMorningSummaryProvider); },
    KeepAlive::yes, "morningSummary"};
const NotifierProvider<DailySummarySetting> eveningDeadlinesProvider{
    [] { return std::make_shared<DailySummarySetting>(kEveningDeadlinesKey, storedEveningDeadlinesProvider); },
    KeepAlive::yes, "eveningDeadlines"};

} // namespace brivane
