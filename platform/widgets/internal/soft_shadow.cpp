#include "platform/widgets/internal/soft_shadow.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace brivane::soft_shadow {

namespace {

// How far outline `i` lies outside the base.
double grow(const Layers& shadow, int i)
{
    return shadow.blur / 2 * (2.0 * (i + 1) / shadow.layers - 1.0);
}

void fillOutlines(QPainter& painter, const Layers& shadow, const QRectF& base)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow.layer);
    for (int i = 0; i < shadow.layers; ++i) {
        const double g = grow(shadow, i);
        const QRectF r = base.adjusted(-g, -g, g, g);
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        const double rr = std::max(0.0, shadow.radius + g);
        painter.drawRoundedRect(r, std::min(rr, r.height() / 2), std::min(rr, r.height() / 2));
    }
    painter.restore();
}

bool whole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// How far in from the outer edge the picture's corners reach: every curve lies within it, and
// beyond it the edges' profile repeats.
int cornerOf(const Layers& shadow)
{
    const double outside = shadow.blur / 2;
    const double inside = -grow(shadow, 0);
    return static_cast<int>(std::ceil(std::max(outside + shadow.radius, outside + inside))) + 1;
}

// A picture of the shadow around a base just big enough for its corners, (2 * cornerOf + 1)
// logical pixels square. The layer count and the corner follow from the blur and the radius.
struct Pieces {
    QRgb layer = 0;
    double radius = 0;
    double blur = 0;
    int ratio = 0;
    QImage picture;
};

std::mutex piecesLock;
std::vector<Pieces> kept; // one per look: a handful of shadow styles in two themes

Pieces makePieces(const Layers& shadow, int ratio)
{
    Pieces pieces{shadow.layer.rgba(), shadow.radius, shadow.blur, ratio, {}};
    const int side = 2 * cornerOf(shadow) + 1;
    pieces.picture = QImage(side * ratio, side * ratio, QImage::Format_ARGB32_Premultiplied);
    pieces.picture.setDevicePixelRatio(ratio);
    pieces.picture.fill(Qt::transparent);
    QPainter painter(&pieces.picture);
    const double outside = shadow.blur / 2;
    fillOutlines(painter, shadow, QRectF(outside, outside, side - 2 * outside, side - 2 * outside));
    return pieces;
}

QImage piecesFor(const Layers& shadow, int ratio)
{
    const std::lock_guard guard(piecesLock);
    for (const Pieces& p : kept) {
        if (p.layer == shadow.layer.rgba() && p.radius == shadow.radius && p.blur == shadow.blur && p.ratio == ratio)
            return p.picture;
    }
    if (kept.size() >= 32)
        kept.clear();
    kept.push_back(makePieces(shadow, ratio));
    return kept.back().picture;
}

} // namespace

Layers layersFor(const QRectF& shape, double radius, const QColor& color, QPointF offset, double blur)
{
    Layers shadow;
    shadow.base = shape.translated(offset);
    shadow.radius = radius;
    shadow.blur = blur;
    shadow.layers = std::max(1, static_cast<int>(std::ceil(blur / 2)));
    shadow.layer = color;
    shadow.layer.setAlphaF(static_cast<float>(1.0 - std::pow(1.0 - color.alphaF(), 1.0 / shadow.layers)));
    return shadow;
}

void paintLayers(QPainter& painter, const Layers& shadow)
{
    fillOutlines(painter, shadow, shadow.base);
}

bool paintFromPieces(QPainter& painter, const Layers& shadow)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || !whole(device.m11()) || device.m11() < 1)
        return false;
    const int ratio = static_cast<int>(std::round(device.m11()));
    const double outside = shadow.blur / 2;
    const QRectF outer = shadow.base.adjusted(-outside, -outside, outside, outside);
    const int corner = cornerOf(shadow);
    // Rounding the real shape by less than its radius, or corners that would meet, change the
    // outlines' curves; edges between device pixels change their antialiasing.
    if (shadow.base.width() < 2 * shadow.radius || shadow.base.height() < 2 * shadow.radius ||
        outer.width() < 2 * corner + 1 || outer.height() < 2 * corner + 1)
        return false;
    const QRectF onDevice = device.mapRect(outer);
    if (!whole(onDevice.left()) || !whole(onDevice.top()) || !whole(onDevice.right()) || !whole(onDevice.bottom()))
        return false;

    const QImage picture = piecesFor(shadow, ratio);
    const double c = corner;
    const double middleWidth = outer.width() - 2 * c;
    const double middleHeight = outer.height() - 2 * c;
    // Source rectangles in the picture's pixels.
    const double p = corner * ratio;
    const double one = ratio;
    const double l = outer.left(), t = outer.top(), r = outer.right() - c, b = outer.bottom() - c;

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(l, t, c, c), picture, QRectF(0, 0, p, p));
    painter.drawImage(QRectF(r, t, c, c), picture, QRectF(p + one, 0, p, p));
    painter.drawImage(QRectF(l, b, c, c), picture, QRectF(0, p + one, p, p));
    painter.drawImage(QRectF(r, b, c, c), picture, QRectF(p + one, p + one, p, p));
    painter.drawImage(QRectF(l + c, t, middleWidth, c), picture, QRectF(p, 0, one, p));
    painter.drawImage(QRectF(l + c, b, middleWidth, c), picture, QRectF(p, p + one, one, p));
    painter.drawImage(QRectF(l, t + c, c, middleHeight), picture, QRectF(0, p, p, one));
    painter.drawImage(QRectF(r, t + c, c, middleHeight), picture, QRectF(p + one, p, p, one));
    const QColor middle = picture.pixelColor(corner * ratio, corner * ratio);
    if (middle.alpha() > 0)
        painter.fillRect(QRectF(l + c, t + c, middleWidth, middleHeight), middle);
    painter.restore();
    return true;
}

} // namespace brivane::soft_shadow
