// The shadow drawn from its kept picture against the same shadow's outlines filled one by one:
// the same pixels but for rounding, over a background that shows how they are blended, and
// nothing drawn from the picture where it could not match.

#include "platform/widgets/internal/soft_shadow.h"
#include "platform/widgets/widget_style.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

using brivane::soft_shadow::Layers;

constexpr int kRounding = 4;

QImage background(QSize size, int ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(250, 246, 238));
    gradient.setColorAt(1, QColor(40, 60, 120));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return largest;
}

struct Case {
    const char* what;
    QRectF shape;
    double radius;
    QColor color;
    QPointF offset;
    double blur;
    int ratio;
    double scale;
    bool fromPieces;
};

TEST(SoftShadow, ThePictureGivesTheOutlinesPixelsWhereverItIsUsed)
{
    const QColor light(20, 30, 60, 12);
    const QColor dark(0, 0, 0, 90);
    const Case cases[] = {
        {"a card", {30, 30, 300, 180}, 24, light, {0, 4}, 16, 1, 1, true},
        {"a dark card", {30, 30, 300, 180}, 24, dark, {0, 4}, 16, 1, 1, true},
        {"an odd blur", {40, 30, 260, 150}, 12, dark, {0, 8}, 18, 1, 1, true},
        {"square corners", {30, 30, 200, 120}, 0, dark, {2, 2}, 6, 1, 1, true},
        {"twice the pixels", {30, 30, 300, 180}, 24, dark, {0, 4}, 16, 2, 1, true},
        {"a pill", {30, 60, 240, 48}, 24, dark, {0, 8}, 18, 1, 1, false},
        {"between pixels", {30.5, 30, 300, 180}, 24, dark, {0, 4}, 16, 1, 1, false},
        {"a zoomed painter", {30, 30, 200, 120}, 24, dark, {0, 4}, 16, 1, 1.5, false},
        {"smaller than its rounding", {30, 30, 40, 200}, 24, dark, {0, 4}, 16, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Layers shadow = brivane::soft_shadow::layersFor(c.shape, c.radius, c.color, c.offset, c.blur);
        const QSize size(420, 300);
        QImage outlines = background(size, c.ratio);
        QImage pieces = outlines.copy();
        {
            QPainter painter(&outlines);
            painter.scale(c.scale, c.scale);
            brivane::soft_shadow::paintLayers(painter, shadow);
        }
        bool drawn = false;
        {
            QPainter painter(&pieces);
            painter.scale(c.scale, c.scale);
            drawn = brivane::soft_shadow::paintFromPieces(painter, shadow);
        }
        ASSERT_EQ(drawn, c.fromPieces);
        ASSERT_NE(outlines, background(size, c.ratio)); // the shadow shows at all
        // The outlines round once per layer, the picture once: a faint shadow's eight layers
        // of one or two levels each may end up to 4 levels apart.
        if (drawn)
            EXPECT_LE(largestDifference(pieces, outlines), kRounding);
        else
            EXPECT_EQ(pieces, background(size, c.ratio));

        // The public call takes whichever way applies.
        QImage shown = background(size, c.ratio);
        {
            QPainter painter(&shown);
            painter.scale(c.scale, c.scale);
            brivane::paintSoftShadow(painter, c.shape, c.radius, c.color, c.offset, c.blur);
        }
        EXPECT_LE(largestDifference(shown, outlines), c.fromPieces ? kRounding : 0);
    }
}

} // namespace
