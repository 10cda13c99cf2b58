#pragma once

// Text styles of the shared cards that the theme does not name.

#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/text_style.h"

namespace brivane::components {

// Titles of cards, empty states and library sections: DM Serif Text 17.5, line height 1.25.
inline TextStyle cardTitleStyle(const AppPalette& palette)
{
    return {fonts::dmSerifText, 17.5, std::nullopt, std::nullopt, 1.25, palette.title};
}

// A style of the interface face at a size and weight.
inline TextStyle interfaceStyle(double size, int weight, const QColor& color)
{
    return {fonts::figtree, size, weight, std::nullopt, std::nullopt, color};
}

} // namespace brivane::components
