/*
 * Loads and saves one text preference through the shared store: the provider awaits the stored
 * value, and a save changes the store first, then invalidates the provider so the name is read
 * afresh.
 */
#include "app/settings/profile_name.h"

#include "app/settings/preference_store_provider.h"

namespace brivane {

namespace {

const QString kProfileNameKey = QStringLiteral("profile.name");

} // namespace

const FutureProvider<std::optional<QString>> profileNameProvider{
    [](Ref ref) -> QCoro::Task<std::optional<QString>> {
        const std::shared_ptr<PreferenceStore> store = ref.read(preferenceStoreProvider);
        auto reading = store->readPreference(kProfileNameKey);
        std::optional<QString> stored = co_await std::move(reading);
        // Text of blanks alone reads as no name; other text is returned as stored, without
        // trimming.
        if (stored && stored->trimmed().isEmpty())
            co_return std::nullopt;
        co_return stored;
    },
    KeepAlive::yes, "profileName"};

// The container is held by reference across the awaits, so it must outlive the task.
QCoro::Task<> saveProfileName(ProviderContainer& container, QString text)
{
    const std::shared_ptr<PreferenceStore> store = container.read(preferenceStoreProvider);
    const QString key = kProfileNameKey;
    const QString name = text.trimmed();
    // The write comes first: a name that was not stored must not be shown as if it were.
    if (name.isEmpty())
        co_await store->removePreference(key);
    else
        co_await store->writePreference(key, name);
    container.invalidate(profileNameProvider);
}

} // namespace brivane
