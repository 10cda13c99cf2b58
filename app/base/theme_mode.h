#pragma once

// Which theme the student chose, as stored and as shown.

#include <QPalette>
#include <QString>

namespace brivane {

// The "app.theme_mode" preference: "dark" is dark, "system" follows the platform, anything
// else (absent included) is light.
enum class ThemeMode { light, dark, system };
ThemeMode themeModeFromName(const QString& name);
QString themeModeName(ThemeMode mode);
// Whether the mode shows the dark theme. Qt 6.4 has no colour-scheme hint, so "system" reads
// the platform palette: a dark window colour means a dark platform.
bool isDarkThemeMode(ThemeMode mode, const QPalette& platformPalette);

} // namespace brivane
