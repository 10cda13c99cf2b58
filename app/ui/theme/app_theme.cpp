/*
 * Derives a whole theme from one palette and attaches it to widgets. buildAppTheme goes from
 * palette to colour scheme to text styles, then makes the Qt palette, the style sheet and the
 * toolkit look. installAppTheme stores a shared copy as a property of the window and applies font,
 * sheet and palette to it, while setAppThemeScope stores the theme and sets the toolkit look
 * alone. Lookups climb from a widget through its parents to the nearest stored theme, and those
 * that return a reference fall back to the light set.
 */
#include "app/ui/theme/app_theme.h"

#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/internal/theme_style_sheet.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace brivane {

namespace {

// The key under which setAppThemeScope stores the theme; installAppTheme and appThemeOf read it
// back under the same name.
constexpr char kThemeProperty[] = "brivaneAppTheme";

using SharedTheme = std::shared_ptr<const AppTheme>;

QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// After the flag comes the light value, then the dark one, the same order in each call below.
QColor pick(bool dark, QRgb light, QRgb darkValue)
{
    return argb(dark ? darkValue : light);
}

// The line height is given in the unit of the size and stored as a ratio: size 16 with height 24
// becomes 1.5.
TextStyle scale(double size, double height, double spacing, int weight, const QColor& color)
{
    return {fonts::figtree, size, weight, spacing, height / size, color};
}

// setColor without a group writes the active, inactive and disabled groups alike, so the plain
// roles are set first and the disabled ones corrected afterwards.
QPalette makeQtPalette(const AppPalette& p, const AppColorScheme& scheme)
{
    QPalette q;
    q.setColor(QPalette::Window, p.background);
    q.setColor(QPalette::WindowText, p.title);
    q.setColor(QPalette::Base, p.field);
    q.setColor(QPalette::AlternateBase, p.cardSurface);
    q.setColor(QPalette::Text, p.title);
    q.setColor(QPalette::Button, p.cardSurface);
    q.setColor(QPalette::ButtonText, p.title);
    q.setColor(QPalette::BrightText, p.onPrimary);
    q.setColor(QPalette::Highlight, p.control);
    q.setColor(QPalette::HighlightedText, p.onPrimary);
    q.setColor(QPalette::ToolTipBase, p.railBackground);
    // White works in both themes because the rail background used for the tooltip is dark in each.
    q.setColor(QPalette::ToolTipText, Qt::white);
    q.setColor(QPalette::PlaceholderText, p.hint);
    q.setColor(QPalette::Link, p.accent);
    q.setColor(QPalette::LinkVisited, p.accent);
    q.setColor(QPalette::Light, p.cardSurface);
    q.setColor(QPalette::Midlight, p.line);
    q.setColor(QPalette::Mid, p.fieldLine);
    q.setColor(QPalette::Dark, p.controlMuted);
    q.setColor(QPalette::Shadow, scheme.shadow);
    // Has to follow the calls above, which would otherwise overwrite the disabled group with the
    // full title colour. All three roles were given that colour, so one faded version serves them.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor faded = p.title;
        faded.setAlphaF(0.38f);
        q.setColor(QPalette::Disabled, role, faded);
    }
    return q;
}

WidgetStyle makeWidgetStyle(const AppPalette& p, bool dark)
{
    WidgetStyle s;
    s.dark = dark;
    s.background = p.background;
    s.surface = p.cardSurface;
    s.line = p.line;
    s.fieldLine = p.fieldLine;
    s.controlMuted = p.controlMuted;
    s.shadow = p.shadow;
    // 8A is 138 of 255, a black of about 54 percent opacity, the same in both themes.
    s.scrim = argb(0x8A000000);
    s.title = p.title;
    s.secondaryText = p.secondaryText;
    s.caption = p.caption;
    s.accent = p.accent;
    s.primary = p.primary;
    s.onPrimary = p.onPrimary;
    s.fab = p.accentStroke;
    s.onFab = p.onPrimary;
    s.navBackground = p.railBackground;
    s.navIndicator = p.railSelection;
    s.navText = p.railText;
    // The snack bar is inverted against the page: dark with white text in the light theme, light
    // with the dark rail colour as text in the dark theme. The three colours belong together and
    // must change together.
    s.snackBackground = dark ? argb(0xFFE9E6F3) : p.railBackground;
    s.snackText = dark ? p.railBackground : argb(0xFFFFFFFF);
    s.snackAction = dark ? argb(0xFF3B3F7A) : argb(0xFFC9C3FF);
    s.textFamily = fonts::figtree;
    s.titleFamily = fonts::dmSerifDisplay;
    s.iconFamily = fonts::lucide;
    return s;
}

} // namespace

// Roles with a counterpart in the palette take it from there, so they follow a palette change; the
// others are literal light and dark pairs that have to be adjusted by hand.
AppColorScheme appColorScheme(bool dark)
{
    const AppPalette& p = dark ? darkAppPalette() : lightAppPalette();
    AppColorScheme s;
    s.dark = dark;
    s.primary = p.primary;
    s.onPrimary = p.onPrimary;
    s.primaryContainer = p.primarySoft;
    s.onPrimaryContainer = p.onSoft;
    s.secondary = p.control;
    s.onSecondary = pick(dark, 0xFFFFFFFF, 0xFF1C1940);
    s.secondaryContainer = p.secondarySoft;
    s.onSecondaryContainer = p.onSoft;
    s.tertiary = pick(dark, 0xFFB4657F, 0xFFE7A6BD);
    s.onTertiary = pick(dark, 0xFFFFFFFF, 0xFF4A1A2C);
    s.tertiaryContainer = pick(dark, 0xFFF6E1EA, 0xFF4A2A3A);
    s.onTertiaryContainer = pick(dark, 0xFF5E2A40, 0xFFFAD9E5);
    // The error roles come from the fixed error tonal palette, whatever the seed.
    s.error = pick(dark, 0xFFBA1A1A, 0xFFFFB4AB);
    s.onError = pick(dark, 0xFFFFFFFF, 0xFF690005);
    s.errorContainer = pick(dark, 0xFFFFDAD6, 0xFF93000A);
    s.onErrorContainer = pick(dark, 0xFF410002, 0xFFFFDAD6);
    s.surface = p.background;
    s.onSurface = p.title;
    s.onSurfaceVariant = p.secondaryText;
    s.surfaceContainerLowest = p.cardSurface;
    // From low to highest the steps move away from the page colour: darker in the light theme,
    // lighter in the dark one.
    s.surfaceContainerLow = pick(dark, 0xFFFAF6F2, 0xFF1C2239);
    s.surfaceContainer = pick(dark, 0xFFF2ECE7, 0xFF20263F);
    s.surfaceContainerHigh = pick(dark, 0xFFECE6E0, 0xFF272E4A);
    s.surfaceContainerHighest = pick(dark, 0xFFE5DED8, 0xFF2F3653);
    s.outline = pick(dark, 0xFF9F9CAD, 0xFF7D7B94);
    s.outlineVariant = p.line;
    s.inverseSurface = pick(dark, 0xFF1E2542, 0xFFECE8F3);
    s.onInverseSurface = pick(dark, 0xFFF4F0EB, 0xFF1C2038);
    s.inversePrimary = pick(dark, 0xFFB8B2F2, 0xFF2B376E);
    s.surfaceTint = argb(0x00000000); // raised surfaces are not tinted
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    return s;
}

AppTextTheme appTextTheme(const AppColorScheme& scheme)
{
    const QColor c = scheme.onSurface;
    // Filled by position in the field order of AppTextTheme, three styles to a group from display
    // down to label. Each entry reads size, line height, letter spacing, weight.
    AppTextTheme t{
        scale(57, 64, -0.25, 400, c), scale(45, 52, 0, 400, c),    scale(36, 44, 0, 400, c),
        scale(32, 40, 0, 400, c),     scale(28, 36, 0, 400, c),    scale(24, 32, 0, 400, c),
        scale(22, 28, 0, 400, c),     scale(16, 24, 0.15, 500, c), scale(14, 20, 0.1, 500, c),
        scale(16, 24, 0.5, 400, c),   scale(14, 20, 0.25, 400, c), scale(12, 16, 0.4, 400, c),
        scale(14, 20, 0.1, 500, c),   scale(12, 16, 0.5, 500, c),  scale(11, 16, 0.5, 500, c),
    };
    // Changes the face only; size, spacing and weight stay as listed. The title styles are not in
    // this list and keep Figtree.
    for (TextStyle* serif :
         {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium, &t.headlineSmall})
        serif->family = fonts::dmSerifDisplay;
    // These replace the weights from the table above, so editing the table entry of one of these
    // four styles has no effect on its weight.
    t.titleLarge.weight = 700;
    t.titleMedium.weight = 600;
    t.titleSmall.weight = 600;
    t.labelLarge.weight = 600;
    return t;
}

AppTheme buildAppTheme(bool dark)
{
    const AppPalette& palette = dark ? darkAppPalette() : lightAppPalette();
    AppTheme theme;
    theme.dark = dark;
    theme.palette = palette;
    // The order matters from here on: the text theme takes its colour from the scheme, and the
    // label and title styles are derived from the text theme.
    theme.scheme = appColorScheme(dark);
    theme.text = appTextTheme(theme.scheme);
    theme.buttonLabel = theme.text.labelLarge.withSize(14.5).withWeight(600).withLetterSpacing(0.1);
    theme.appBarTitle = theme.text.headlineSmall.withFamily(fonts::dmSerifDisplay)
                            .withWeight(400)
                            .withLetterSpacing(0)
                            .withSize(27)
                            .withColor(palette.title);
    // Differs from the app bar title in keeping the size and colour of headlineSmall.
    theme.dialogTitle = theme.text.headlineSmall.withFamily(fonts::dmSerifDisplay).withWeight(400).withLetterSpacing(0);
    theme.qtPalette = makeQtPalette(palette, theme.scheme);
    theme.styleSheet = themeStyleSheet(palette, dark);
    theme.widgets = makeWidgetStyle(palette, dark);
    return theme;
}

const AppTheme& lightAppTheme()
{
    static const AppTheme theme = buildAppTheme(false);
    return theme;
}

const AppTheme& darkAppTheme()
{
    static const AppTheme theme = buildAppTheme(true);
    return theme;
}

namespace {

// The face and size of the interface's plain text.
QFont interfaceFont()
{
    QFont font = fontWithPixelSize(fonts::figtree, 14);
    font.setHintingPreference(kAppTextHinting);
    return font;
}

} // namespace

void useInterfaceFontByDefault()
{
    QApplication::setFont(interfaceFont());
}

void installAppTheme(QWidget* window, const AppTheme& theme)
{
    const QVariant installed = window->property(kThemeProperty);
    if (installed.isValid()) {
        const SharedTheme current = installed.value<SharedTheme>();
        // The window's own sheet is compared as well, so a window whose sheet was replaced
        // directly gets the theme again. Themes with the same dark flag and style sheet count as
        // the same here, whatever else differs between them.
        if (current && current->dark == theme.dark && current->styleSheet == theme.styleSheet &&
            window->styleSheet() == theme.styleSheet)
            return;
    }
    // Stored first, so that a widget looking up its theme while it reacts to the font, sheet or
    // palette change already finds the new one.
    setAppThemeScope(window, theme);
    // The font before the sheet: under a sheet, what the window holds keeps the font it had when
    // the sheet was set, so a font set after would never reach it.
    window->setFont(interfaceFont());
    // The sheet before the palette: polishing under a new sheet gives the window back the palette
    // it had before, which would undo a palette set earlier.
    window->setStyleSheet(theme.styleSheet);
    window->setPalette(theme.qtPalette);
}

void setAppThemeScope(QWidget* scope, const AppTheme& theme)
{
    // Stores a copy, so the caller's theme may be a temporary. Replacing the property releases the
    // previous copy, and pointers handed out by appThemeOf for it end there. The variant must hold
    // exactly SharedTheme, the type the readers ask for.
    scope->setProperty(kThemeProperty, QVariant::fromValue(SharedTheme(std::make_shared<AppTheme>(theme))));
    setWidgetStyle(scope, theme.widgets);
}

const AppTheme* appThemeOf(const QWidget* context)
{
    // The search begins at the widget itself and the nearest theme wins, so a scope inside a
    // window hides the window's theme. A dialog with a parent widget finds the parent's theme if
    // it has none. A null context skips the loop and gives null.
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        const QVariant value = dynamicPropertyOf(w, kThemeProperty);
        if (value.isValid()) {
            // An empty pointer does not end the search; the climb goes on. The local pointer is
            // gone after the return, and the one kept in the property is what keeps the theme
            // alive.
            if (const SharedTheme theme = value.value<SharedTheme>())
                return theme.get();
        }
    }
    return nullptr;
}

const AppTheme& appThemeOrLight(const QWidget* context)
{
    const AppTheme* theme = appThemeOf(context);
    return theme ? *theme : lightAppTheme();
}

// A theme without a palette gets the light set even when its dark flag is true.
const AppPalette& appPaletteOf(const AppTheme* theme)
{
    if (theme && theme->palette)
        return *theme->palette;
    return lightAppPalette();
}

const AppPalette& appPaletteOf(const QWidget* context)
{
    return appPaletteOf(appThemeOf(context));
}

} // namespace brivane
