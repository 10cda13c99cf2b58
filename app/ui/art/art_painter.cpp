/*
 * Paints an ArtPainter either into a widget, which shares ownership of it, or into an image.
 */
#include "app/ui/art/art_painter.h"

#include <QImage>

namespace brivane {

PainterView::PainterView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PainterView::setPainter(std::shared_ptr<const ArtPainter> painter)
{
    // Decided before the move below, while the old painter is still there to compare with; the new
    // one is stored either way.
    const bool repaint = !m_painter || !painter || painter->shouldRepaintAny(*m_painter);
    m_painter = std::move(painter);
    if (repaint)
        update();
}

void PainterView::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_painter->paint(p, QSizeF(size()));
}

QImage renderPainter(const ArtPainter& painter, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    painter.paint(p, QSizeF(size));
    p.end();
    return image;
}

} // namespace brivane
