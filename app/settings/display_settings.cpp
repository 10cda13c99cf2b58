/*
 * Switches the theme mode in the container before storing its name, and finds a language's own
 * name by an exact match in a fixed table.
 */
#include "app/settings/display_settings.h"

#include "app/base/app_state.h"
#include "app/settings/preference_store_provider.h"

namespace brivane {

QCoro::Task<> selectThemeMode(ProviderContainer& container, ThemeMode mode)
{
    // If the store cannot be obtained, this throws before the shown mode has changed.
    const std::shared_ptr<PreferenceStore> store = container.read(preferenceStoreProvider);
    container.readNotifier(themeModeProvider)->setThemeMode(mode);
    const QString key = QStringLiteral("app.theme_mode");
    const QString text = themeModeName(mode);
    co_await store->writePreference(key, text);
}

QString nativeLanguageName(const QString& locale)
{
    struct Entry {
        const char* code;
        const char* name;
    };
    static constexpr Entry names[] = {
        {"it", "Italiano"}, {"en", "English"},   {"es", "Español"}, {"fr", "Français"},
        {"de", "Deutsch"},  {"pt", "Português"}, {"ro", "Română"},  {"pl", "Polski"},
    };
    for (const Entry& entry : names) {
        // The match is exact and case-sensitive: "pt" gives "Português", while "PT" or "pt_BR"
        // falls through to the empty result.
        if (locale == QLatin1String(entry.code))
            return QString::fromUtf8(entry.name);
    }
    return {};
}

} // namespace brivane
