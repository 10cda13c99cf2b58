#pragma once

// The values start-up reads before the first container exists, parsed, in reading order. Each
// becomes the first state of one holder or the value of one provider; those whose owners have
// no provider yet wait in startupValuesProvider for them.

#include "app/base/app_state.h"
#include "app/settings/input_setup.h"
#include "app/settings/privacy_settings.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace brivane {

class PreferenceStore;

struct StartupValues {
    bool onboardingSeen = false;               // "onboarding.seen"
    std::optional<AgeBand> ageBand;            // "privacy.age_band"
    std::optional<bool> plannerSyncChoice;     // "planner.sync_choice"
    std::optional<QDateTime> ageBandChangedAt; // "privacy.age_band_changed"
    std::optional<bool> sharingPresence;       // "sharing.presence"
    std::optional<InputSetup> inputSetup;      // "input.setup"
    InputSetupSet provenInputs;                // "input.proven"
    std::optional<QString> localeText;         // "app.locale"
    std::optional<QString> themeModeText;      // "app.theme_mode"
    std::optional<bool> notificationsEnabled;  // "notifications.enabled"
    std::optional<bool> crashReportAnswer;     // "telemetry.crash_reports"
    std::optional<bool> fullScreen;            // "display.full_screen"
    bool lightTranscriptionModel = false;      // "transcription.light_model"
    bool recordingsLock = false;               // "recordings.lock"
    // Not preferences: the device memory in bytes, the outcome of the staged restore, and
    // whether a damaged preferences store was kept aside (the values above are then defaults).
    std::optional<qint64> totalMemory;
    std::optional<RestoreOutcome> restoreOutcome;
    bool preferencesSetAside = false;

    bool operator==(const StartupValues&) const = default;
};

// "true" gives true, "false" gives false, anything else none.
std::optional<bool> parseOptionalBool(const std::optional<QString>& text);

// Reads the fourteen start-up keys one after another. When a read fails, what was read stays,
// the rest keeps its default, and nothing is reported; a failure of the very first read counts
// the welcome pages as seen.
QCoro::Task<StartupValues> readStartupPreferences(std::shared_ptr<PreferenceStore> store);

// The on-device speech model for this much memory: the large one from 3 GiB or when unknown.
inline constexpr qint64 kLargeSpeechModelMemory = 3221225472LL;
QString defaultSpeechModelFor(const std::optional<qint64>& totalMemory);

// The start-up values of the current scope, for the owners that read them.
inline const Provider<StartupValues> startupValuesProvider{[](Ref&) { return StartupValues{}; }, KeepAlive::yes,
                                                           "startupValues"};

} // namespace brivane
