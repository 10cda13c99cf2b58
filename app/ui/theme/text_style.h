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

// Point size that renders `pixels` logical pixels tall on the primary screen.
double pointSizeForPixels(double pixels);

} // namespace brivane
