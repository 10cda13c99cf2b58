/*
 * Converts the theme choice to and from its stored name and resolves it to dark or light,
 * consulting the platform palette only in system mode.
 */
#include "app/base/theme_mode.h"

namespace brivane {

ThemeMode themeModeFromName(const QString& name)
{
    if (name == QLatin1String("dark"))
        return ThemeMode::dark;
    if (name == QLatin1String("system"))
        return ThemeMode::system;
    // Matching is case-sensitive, so "Dark" ends up here too.
    return ThemeMode::light;
}

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        return QStringLiteral("system");
    case ThemeMode::light:
        break;
    }
    return QStringLiteral("light");
}

bool isDarkThemeMode(ThemeMode mode, const QPalette& platformPalette)
{
    switch (mode) {
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        // Lightness runs from 0 to 255: 127 still counts as dark, 128 as light.
        return platformPalette.color(QPalette::Window).lightness() < 128;
    case ThemeMode::light:
        break;
    }
    return false;
}

} // namespace brivane
