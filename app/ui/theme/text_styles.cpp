/*
 * Builds the shared text styles from fixed sizes and palette colours, and the pair of shadows
 * under cards. The palette overloads hold the values; the widget overloads look up the palette or
 * theme for their context and forward to them, so a value is changed in one place. The result is a
 * plain copy, so a widget has to ask again after the theme changes.
 */
#include "app/ui/theme/text_styles.h"

#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"

namespace brivane {

TextStyle bodyTextStyle(const AppPalette& palette, bool compact)
{
    // The values follow the member order of TextStyle: family, size, weight, letter spacing, line
    // height, colour. Reordering those members would shift the meaning of these lists. The normal
    // size gives lines of 15.5 * 1.45 = 22.475 logical pixels.
    return {fonts::figtree, compact ? 14.0 : 15.5, 400, std::nullopt, 1.45, palette.secondaryText};
}

TextStyle displayTitleStyle(const AppPalette& palette, bool compact)
{
    return {fonts::dmSerifDisplay, compact ? 32.0 : 44.0, std::nullopt, compact ? -0.2 : -0.4, 1.08, palette.title};
}

TextStyle smallTextStyle(const AppPalette& palette)
{
    return {fonts::figtree, 12.5, std::nullopt, std::nullopt, 1.45, palette.secondaryText};
}

TextStyle captionTextStyle(const AppPalette& palette)
{
    return {fonts::figtree, 12, std::nullopt, std::nullopt, 1.35, palette.caption};
}

TextStyle serifTitleStyle(const AppPalette& palette, std::optional<double> size)
{
    return {fonts::dmSerifText, size.value_or(16.0), std::nullopt, std::nullopt, 1.25, palette.title};
}

TextStyle labelTextStyle(const AppPalette& palette)
{
    return {fonts::figtree, 14.5, 500, std::nullopt, 1.3, palette.title};
}

TextStyle bodyTextStyle(const QWidget* context, bool compact)
{
    return bodyTextStyle(appPaletteOf(context), compact);
}

TextStyle displayTitleStyle(const QWidget* context, bool compact)
{
    return displayTitleStyle(appPaletteOf(context), compact);
}

TextStyle smallTextStyle(const QWidget* context)
{
    return smallTextStyle(appPaletteOf(context));
}

TextStyle captionTextStyle(const QWidget* context)
{
    return captionTextStyle(appPaletteOf(context));
}

TextStyle serifTitleStyle(const QWidget* context, std::optional<double> size)
{
    return serifTitleStyle(appPaletteOf(context), size);
}

TextStyle labelTextStyle(const QWidget* context)
{
    return labelTextStyle(appPaletteOf(context));
}

std::array<BoxShadow, 2> cardShadows(const AppTheme* theme)
{
    // A null theme counts as light here.
    const bool dark = theme && theme->scheme.dark;
    QColor first = appPaletteOf(theme).shadow;
    QColor second = first;
    // Replaces whatever opacity the palette's shadow colour carries; only its hue is kept. The
    // wide, offset shadow is the stronger of the two.
    first.setAlphaF(dark ? 0.4f : 0.07f);
    second.setAlphaF(dark ? 0.3f : 0.05f);
    return {BoxShadow{first, QPointF(0, 6), 18, 0}, BoxShadow{second, QPointF(0, 1), 3, 0}};
}

std::array<BoxShadow, 2> cardShadows(const QWidget* context)
{
    return cardShadows(appThemeOf(context));
}

} // namespace brivane
