/*
 * Measures contrast by undoing the sRGB curve of each channel and weighting the results into a
 * luminance; the order of the two colours does not matter.
 */
#include "app/ui/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& color)
{
    const QRgb rgb = color.rgb();
    return 0.2126 * linear(qRed(rgb) / 255.0) + 0.7152 * linear(qGreen(rgb) / 255.0) +
        0.0722 * linear(qBlue(rgb) / 255.0);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // White on black: 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace brivane
