#pragma once

// Helpers of the art tests: rendering into images and probing pixel colours.

#include "app/ui/art/art_painter.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <functional>

namespace brivane::testing {

// Paints with `draw` into a transparent premultiplied image of that size, antialiased.
inline QImage renderImage(QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return image;
}

inline QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// Colour distance: the largest channel difference, alpha included.
inline int colorDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

inline bool near(const QColor& a, QRgb b, int tolerance = 12)
{
    return colorDistance(a, QColor::fromRgba(b)) <= tolerance;
}

// How many pixels of the rectangle lie within `tolerance` of the colour.
inline int countNear(const QImage& image, QRect area, QRgb color, int tolerance = 12)
{
    int count = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(pixel(image, x, y), color, tolerance))
                ++count;
    return count;
}

} // namespace brivane::testing
