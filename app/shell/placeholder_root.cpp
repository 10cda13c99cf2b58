#include "app/shell/placeholder_root.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTimer>

namespace brivane {

PlaceholderRoot::PlaceholderRoot(QWidget* parent)
    : QWidget(parent)
    , timer_(new QTimer(this))
{
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
}

bool PlaceholderRoot::isTurning() const
{
    return timer_->isActive();
}

// The placeholder stays in the root's stack behind the app for the whole run: turning while
// hidden would wake the process sixty times a second for nothing.
void PlaceholderRoot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void PlaceholderRoot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_->stop();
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
