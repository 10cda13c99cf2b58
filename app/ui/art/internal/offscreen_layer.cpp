/*
 * Gives the part of the bounds that lies on the target its own transparent image, with a painter
 * that repeats the target's transform. Compositing ends that painter and draws the image back
 * once; a second call does nothing.
 */
#include "app/ui/art/internal/offscreen_layer.h"

#include <QPaintDevice>

namespace brivane::art {

OffscreenLayer::OffscreenLayer(QPainter& target, const QRectF& bounds)
    : m_target(target)
{
    const QTransform transform = target.combinedTransform();
    QRect area = transform.mapRect(bounds).toAlignedRect();
    if (QPaintDevice* device = target.device())
        area &= QRect(0, 0, device->width(), device->height());
    if (area.isEmpty())
        return;
    const double ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    m_origin = area.topLeft();
    m_image = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    m_painter.emplace(&m_image);
    m_painter->setRenderHints(target.renderHints());
    m_painter->scale(ratio, ratio);
    // Points pass through the target's transform first, then this shift, then the ratio. With
    // ratio 2 and origin (10, 20), a point mapped to (15, 25) lands on image pixel (10, 10).
    m_painter->translate(-m_origin);
    m_painter->setTransform(transform, true);
    m_painter->setClipRect(bounds);
}

void OffscreenLayer::composite()
{
    if (!m_painter)
        return;
    m_painter->end();
    m_painter.reset();
    m_image.setDevicePixelRatio(m_target.device() ? m_target.device()->devicePixelRatioF() : 1.0);
    m_target.save();
    m_target.resetTransform();
    m_target.drawImage(m_origin, m_image);
    m_target.restore();
}

} // namespace brivane::art
