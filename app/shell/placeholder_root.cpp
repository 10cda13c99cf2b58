#include "app/shell/placeholder_root.h"

#include "app/ui/art/frame_ticker.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace brivane {

PlaceholderRoot::PlaceholderRoot(QWidget* parent)
    : QWidget(parent)
    , frames_(new FrameTicker(this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    }))
{
    // It stays in the root's stack behind the app for the whole run, and turns only while shown.
    frames_->setWanted(true);
}

bool PlaceholderRoot::isTurning() const
{
    return frames_->isTicking();
}

void PlaceholderRoot::paintEvent(QPaintEvent*)
{
    // Qt 6.4 has no colour-scheme hint: a dark window palette is what a dark platform gives.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    QPainter painter(this);
    painter.fillRect(rect(), dark ? QColor::fromRgba(0xFF24305E) : QColor::fromRgba(0xFFFBF8F3));
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(0xFFF2705E), 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
    painter.drawArc(arc, -angle_ * 16, 270 * 16);
}

} // namespace brivane
