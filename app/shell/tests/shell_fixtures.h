#pragma once

// Fakes shared by the shell's tests: an in-memory preferences service that can fail from a
// given read on or refuse every write, and app scopes built the way start-up builds them.

#include "app/focus/notification_service.h"
#include "app/settings/preference_store.h"
#include "app/shell/app_scope.h"
#include "app/shell/bootstrap.h"
#include "platform/preferences/preferences_backend.h"

#include <QMap>

#include <memory>

namespace brivane::testing {

class FakePreferences : public PreferencesBackend {
public:
    QMap<QString, QString> values;
    int reads = 0;
    int failFromRead = -1;   // the read with this index (from 0) and every later one throws
    bool failWrites = false; // every write and removal throws, and nothing is stored

    std::optional<QString> read(const QString& key) override
    {
        const int index = reads++;
        if (failFromRead >= 0 && index >= failFromRead)
            throw PreferencesError("preferences are unreadable");
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    void write(const QString& key, const QString& value) override
    {
        if (failWrites)
            throw PreferencesError("preferences are not writable");
        values.insert(key, value);
    }
    void remove(const QString& key) override
    {
        if (failWrites)
            throw PreferencesError("preferences are not writable");
        values.remove(key);
    }
    QMap<QString, QString> readAll() override { return values; }
};

struct FakeStore {
    std::shared_ptr<FakePreferences> backend = std::make_shared<FakePreferences>();
    std::shared_ptr<PreferenceStore> store = std::make_shared<PreferenceStore>(backend);
};

// Start-up's steps with nothing outside the app: no closes pending, nothing staged, no memory
// answer, and full-screen requests counted.
inline BootstrapSteps quietSteps(int* fullScreenRequests = nullptr)
{
    BootstrapSteps steps;
    steps.awaitPendingCloses = []() -> QCoro::Task<> { co_return; };
    steps.applyPendingRestore = [](std::shared_ptr<PreferenceStore>) -> QCoro::Task<bool> { co_return false; };
    steps.readTotalMemory = []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; };
    steps.requestFullScreen = [fullScreenRequests](bool) -> QCoro::Task<> {
        if (fullScreenRequests)
            ++*fullScreenRequests;
        co_return;
    };
    return steps;
}

inline RestartFunction noRestart()
{
    return []() -> QCoro::Task<> { co_return; };
}

// A scope as start-up builds it for these values, over `store`, plus any extra overrides.
inline std::unique_ptr<AppScope> scopeFor(const StartupValues& values, std::shared_ptr<PreferenceStore> store,
                                          std::shared_ptr<NotificationService> notifications = nullptr,
                                          std::vector<Override> extra = {})
{
    if (!notifications)
        notifications = std::make_shared<SilentNotificationService>();
    std::vector<Override> overrides =
        startupProviderOverrides(values, std::move(notifications), noRestart(), std::move(store));
    for (Override& entry : extra)
        overrides.push_back(std::move(entry));
    return std::make_unique<AppScope>(std::move(overrides), values);
}

// A student who has been through the first run: adult, pen chosen, welcome seen.
inline StartupValues settledStudent()
{
    StartupValues values;
    values.onboardingSeen = true;
    values.ageBand = AgeBand::adult;
    values.inputSetup = InputSetup::pen;
    return values;
}

} // namespace brivane::testing
