#pragma once

// The contrast a widget shows on screen, read from a grab of its window: in an area, the most
// common colour is taken as the surface and the colour farthest from it as the text or icon
// drawn there (glyph stems are wide enough to reach their full colour somewhere).

#include "app/ui/theme/contrast.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

namespace brivane::testing {

struct ShownContrast {
    QColor surface;
    QColor ink;
    double ratio = 1.0;
};

inline ShownContrast shownContrast(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    ShownContrast shown;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            shown.surface = QColor::fromRgb(it.key());
        }
    }
    shown.ink = shown.surface;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor::fromRgb(it.key()), shown.surface);
        if (ratio > shown.ratio) {
            shown.ratio = ratio;
            shown.ink = QColor::fromRgb(it.key());
        }
    }
    return shown;
}

} // namespace brivane::testing
