#pragma once

// The two themes built from the palette: the colour scheme, the text theme, a Qt palette and a
// style sheet for the standard widgets, and the look handed to the toolkit widgets. A theme is
// installed on a window; widgets find it through their ancestors.

#include "app/base/theme_mode.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/text_style.h"
#include "platform/widgets/widget_style.h"

#include <QPalette>
#include <QString>

#include <optional>

class QWidget;

namespace brivane {

// Roles of the colour scheme that the components use.
struct AppColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor surfaceTint, shadow, scrim;

    bool operator==(const AppColorScheme&) const = default;
};
AppColorScheme appColorScheme(bool dark);

// The 2021 type scale in Figtree, titles and headlines in the serif display face.
struct AppTextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};
AppTextTheme appTextTheme(const AppColorScheme& scheme);

struct AppTheme {
    bool dark = false;
    // The palette extension; appPaletteOf falls back to the light set when it is absent.
    std::optional<AppPalette> palette;
    AppColorScheme scheme;
    AppTextTheme text;
    TextStyle buttonLabel;
    TextStyle appBarTitle;
    TextStyle dialogTitle;
    QPalette qtPalette;
    QString styleSheet;
    WidgetStyle widgets;
};

AppTheme buildAppTheme(bool dark);
const AppTheme& lightAppTheme();
const AppTheme& darkAppTheme();

// Makes the interface face (Figtree, 14 px) the application's default font, once the interface
// fonts are registered and before the app's widgets are made. Text measured before a widget is
// polished in its window, and windows of their own, then use the face they are drawn in, and a
// theme installed again cannot put the system's face back.
void useInterfaceFontByDefault();

// Applies the theme to a window (its Qt palette, style sheet and toolkit widget look) and keeps
// it there for appThemeOf / appPaletteOf of every widget inside. Installing the theme a window
// already has does nothing: a style sheet set again polishes every widget inside once more.
void installAppTheme(QWidget* window, const AppTheme& theme);
// Keeps the theme for appThemeOf / appPaletteOf and the toolkit widgets inside `scope` only,
// for a part of a window whose style sheet the window carries.
void setAppThemeScope(QWidget* scope, const AppTheme& theme);
// The theme installed on the widget or its nearest ancestor; null when none is. The pointer
// stays valid until a theme is installed on that window again.
const AppTheme* appThemeOf(const QWidget* context);
// The same, or the light theme when none is installed (a widget not yet inside a window).
const AppTheme& appThemeOrLight(const QWidget* context);

// The palette of the context's theme; the light set when the theme carries none.
const AppPalette& appPaletteOf(const AppTheme* theme);
const AppPalette& appPaletteOf(const QWidget* context);

} // namespace brivane
