#pragma once

// The shared text styles and the card shadows. Each reads the palette of the given context
// (appPaletteOf), so the light set applies where no theme is installed.

#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/text_style.h"

#include <QColor>
#include <QPointF>

#include <array>
#include <optional>

class QWidget;

namespace brivane {

struct AppTheme;

TextStyle bodyTextStyle(const AppPalette& palette, bool compact = false);
TextStyle displayTitleStyle(const AppPalette& palette, bool compact = false);
TextStyle smallTextStyle(const AppPalette& palette);
TextStyle captionTextStyle(const AppPalette& palette);
// 16 when no size is given.
TextStyle serifTitleStyle(const AppPalette& palette, std::optional<double> size = std::nullopt);
TextStyle labelTextStyle(const AppPalette& palette);

TextStyle bodyTextStyle(const QWidget* context, bool compact = false);
TextStyle displayTitleStyle(const QWidget* context, bool compact = false);
TextStyle smallTextStyle(const QWidget* context);
TextStyle captionTextStyle(const QWidget* context);
TextStyle serifTitleStyle(const QWidget* context, std::optional<double> size = std::nullopt);
TextStyle labelTextStyle(const QWidget* context);

struct BoxShadow {
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;

    bool operator==(const BoxShadow&) const = default;
};

// The two shadows of raised cards, from the palette's shadow colour; stronger in a dark theme.
std::array<BoxShadow, 2> cardShadows(const AppTheme* theme);
std::array<BoxShadow, 2> cardShadows(const QWidget* context);

} // namespace brivane
