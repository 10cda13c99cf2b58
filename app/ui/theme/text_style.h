#pragma once

// A text style as the screens use it: family, size in logical pixels, weight, letter spacing,
// line height (a multiple of the size) and colour. Unset parts take the surrounding default.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace brivane {

struct TextStyle {
    QString family;
    double size = 14;                    // logical pixels
    std::optional<int> weight;           // 100..900; unset means regular
    std::optional<double> letterSpacing; // logical pixels; unset means the font's own
    std::optional<double> lineHeight;    // multiple of the size; unset means the font's own
    QColor color;

    TextStyle withSize(double value) const;
    TextStyle withWeight(int value) const;
    TextStyle withColor(const QColor& value) const;
    TextStyle withFamily(const QString& value) const;
    TextStyle withLetterSpacing(double value) const;
    TextStyle withLineHeight(double value) const;

    // The font of this style. The size is fractional, so it is set in points converted from
    // logical pixels at the primary screen's logical DPI.
    QFont font() const;
    // Height of one line in logical pixels (size x line height, or the font's own spacing).
    double lineSpacing() const;

    bool operator==(const TextStyle&) const = default;
};

// The app's faces are drawn from their outlines, unhinted: the shapes the type designer drew at
// every size, the same measures on every screen, and each new glyph loaded for a fraction of
// what the hinter costs, which the first screen of every start pays for a few hundred glyphs.
// The interface font carries it, so fonts made from the application's default and fonts a
// widget or painter resolves against its own inherit it; a style's font sets it itself.
inline constexpr QFont::HintingPreference kAppTextHinting = QFont::PreferNoHinting;

// Point size that renders `pixels` logical pixels tall on the primary screen.
double pointSizeForPixels(double pixels);

} // namespace brivane
