#pragma once

// The contrast of two colours as the web content accessibility guidelines (WCAG 2.x) measure it:
// the relative luminance of each (sRGB channels linearised), and their ratio from 1 (the same
// luminance) to 21 (black on white). Opacity plays no part: blend a translucent colour with what
// it is drawn on first (lerpColor).

#include <QColor>

namespace brivane {

// What AA asks of text under 24 px (18.66 px bold), and of large text, icons and the parts of a
// control that identify it.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;
inline constexpr double kGraphicContrast = 3.0;

double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

} // namespace brivane
