/*
 * Turns stored preference texts into typed start-up values. readStartupPreferences() first
 * collects the texts in an array and parses them only afterwards, so a key whose read failed is
 * parsed just like one with no stored value. The other two functions are plain choices on an
 * optional value and touch no store.
 */
#include "app/shell/startup_values.h"

#include "app/settings/preference_store.h"

#include <array>

namespace brivane {

std::optional<bool> parseOptionalBool(const std::optional<QString>& text)
{
    // An empty optional equals no text, so it falls through to none. The match is exact: "True"
    // and "1" give none as well.
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

QString defaultSpeechModelFor(const std::optional<qint64>& totalMemory)
{
    // The limit itself is enough: 3221225472 bytes give the first model, one byte less the second.
    if (!totalMemory || *totalMemory >= kLargeSpeechModelMemory)
        return QStringLiteral("parakeet-tdt-0.6b-v3");
    return QStringLiteral("whisper-base");
}

QCoro::Task<StartupValues> readStartupPreferences(std::shared_ptr<PreferenceStore> store)
{
    // The positions here are the indexes used on texts below, so a key that is added or moved must
    // be matched there.
    static constexpr std::array<const char*, 14> keys = {"onboarding.seen",
                                                         "privacy.age_band",
                                                         "planner.sync_choice",
                                                         "privacy.age_band_changed",
                                                         "sharing.presence",
                                                         "input.setup",
                                                         "input.proven",
                                                         "app.locale",
                                                         "app.theme_mode",
                                                         "notifications.enabled",
                                                         "telemetry.crash_reports",
                                                         "display.full_screen",
                                                         "transcription.light_model",
                                                         "recordings.lock"};
    std::array<std::optional<QString>, keys.size()> texts;
    size_t read = 0;
    try {
        for (; read < keys.size(); ++read) {
            const QString key = QString::fromLatin1(keys[read]);
            auto reading = store->readPreference(key);
            // The index moves on only after the value is stored. If the fourth read throws, read
            // stays at 3, texts[0] to texts[2] are kept and the others are empty.
            texts[read] = co_await std::move(reading);
        }
    } catch (...) {
        // What was read stays; the rest takes its default below.
    }

    StartupValues values;
    // A count of 0 means that the very first read threw. If it succeeded but found no value, read
    // is at least 1 and the welcome pages count as not seen.
    values.onboardingSeen = read == 0 ? true : texts[0] == u"true";
    values.ageBand = parseAgeBand(texts[1]);
    values.plannerSyncChoice = parseOptionalBool(texts[2]);
    values.ageBandChangedAt = parseOptionalDate(texts[3]);
    values.sharingPresence = parseOptionalBool(texts[4]);
    values.inputSetup = parseInputSetup(texts[5]);
    values.provenInputs = parseInputSetupSet(texts[6]);
    values.localeText = texts[7];
    values.themeModeText = texts[8];
    values.notificationsEnabled = parseOptionalBool(texts[9]);
    values.crashReportAnswer = parseOptionalBool(texts[10]);
    values.fullScreen = parseOptionalBool(texts[11]);
    values.lightTranscriptionModel = texts[12] == u"true";
    values.recordingsLock = texts[13] == u"true";
    co_return values;
}

} // namespace brivane
