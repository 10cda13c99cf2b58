/*
 * Checks the preference store at three levels: over a real JSON file, over a service that throws,
 * and as the instance handed out by its provider. Store operations are tasks, so each is run
 * through await, which also brings a task's exception back to the test. The file tests work in a
 * temporary folder of their own and share nothing with each other.
 */
#include "app/settings/preference_store.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace brivane;
using brivane::testing::await;

namespace {

TEST(PreferenceStore, ReadWriteRemoveAndSurviveARestart)
{
    // Declared before the stores, so the folder is removed only after both of them are gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        // The inner scope destroys the first store and its backend, so what the second store reads
        // can only have come from the file.
        PreferenceStore store(std::make_shared<JsonFilePreferences>(path));
        EXPECT_EQ(await(store.readPreference(QStringLiteral("app.theme_mode"))), std::nullopt);
        await(store.writePreference(QStringLiteral("app.theme_mode"), QStringLiteral("dark")));
        await(store.writePreference(QStringLiteral("input.proven"), QStringLiteral("pen,touch")));
        // Removing a key that was never stored completes without an error.
        await(store.removePreference(QStringLiteral("not.there")));
    }
    // A new store over the same file, as after a restart of the app.
    PreferenceStore store(std::make_shared<JsonFilePreferences>(path));
    EXPECT_EQ(await(store.readPreference(QStringLiteral("app.theme_mode"))), QStringLiteral("dark"));
    const QMap<QString, QString> all = await(store.readAllPreferences());
    // Two entries remain, the theme and the input list; removing "not.there" left no trace.
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all.value(QStringLiteral("input.proven")), u"pen,touch");
    await(store.removePreference(QStringLiteral("app.theme_mode")));
    EXPECT_EQ(await(store.readPreference(QStringLiteral("app.theme_mode"))), std::nullopt);
}

TEST(PreferenceStore, WithoutAPlatformServiceConstructionFails)
{
    // A missing service is reported on construction, before a task could be started on it.
    EXPECT_THROW(PreferenceStore(nullptr), PreferenceStoreUnavailable);
}

// A service that cannot answer (a damaged file is no longer such a failure: it is kept aside).
class BrokenPreferences : public PreferencesBackend {
public:
    std::optional<QString> read(const QString&) override { throw PreferencesError("unreadable"); }
    void write(const QString&, const QString&) override { throw PreferencesError("unwritable"); }
    void remove(const QString&) override { throw PreferencesError("unwritable"); }
    QMap<QString, QString> readAll() override { throw PreferencesError("unreadable"); }
};

TEST(PreferenceStore, FailuresOfTheServiceFailTheTask)
{
    PreferenceStore store(std::make_shared<BrokenPreferences>());
    // The task carries the service's own exception type, unchanged, so a caller can catch
    // PreferencesError around the await.
    EXPECT_THROW(await(store.readPreference(QStringLiteral("app.locale"))), PreferencesError);
    EXPECT_THROW(await(store.writePreference(QStringLiteral("app.locale"), QStringLiteral("it"))), PreferencesError);
    EXPECT_THROW(await(store.readAllPreferences()), PreferencesError);
}

} // namespace

#include "app/settings/preference_store_provider.h"

namespace {

TEST(PreferenceStoreProvider, StartUpInstanceIsSharedByEveryReader)
{
    QTemporaryDir dir;
    auto store = std::make_shared<PreferenceStore>(
        std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("p.json"))));
    ProviderContainer container({preferenceStoreProvider.overrideWithValue(store)});
    // Shared pointers compare by address, so this proves the same instance and not merely an equal
    // one.
    EXPECT_EQ(container.read(preferenceStoreProvider), store);
    EXPECT_EQ(container.read(preferenceStoreProvider), container.read(preferenceStoreProvider));
}

} // namespace
