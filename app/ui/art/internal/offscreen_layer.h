#pragma once

// A transparent layer over part of a painter's area: drawing goes into an image of its own in
// the same coordinates as the target painter, and composite() lays the image over the target.
// Blend modes used inside the layer then act only on what the layer holds.

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <optional>

namespace brivane::art {

class OffscreenLayer {
public:
    OffscreenLayer(QPainter& target, const QRectF& bounds);
    // Null when the bounds cover no pixel of the target.
    QPainter* painter() { return m_painter ? &*m_painter : nullptr; }
    void composite();

private:
    QPainter& m_target;
    QImage m_image;
    QPoint m_origin;
    std::optional<QPainter> m_painter;
};

} // namespace brivane::art
