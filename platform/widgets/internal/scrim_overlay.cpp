/*
 * Covers its parent window, following its size through an event filter, and turns a left press and
 * release on itself into one clicked signal.
 */
#include "platform/widgets/internal/scrim_overlay.h"

#include "platform/widgets/widget_style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brivane::internal {

ScrimOverlay::ScrimOverlay(QWidget* window)
    : QWidget(window)
{
    setGeometry(window->rect());
    window->installEventFilter(this);
}

void ScrimOverlay::setOpacity(double opacity)
{
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

bool ScrimOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ScrimOverlay::paintEvent(QPaintEvent*)
{
    QColor scrim = widgetStyleOf(this).scrim;
    // Scales the style's own alpha: 0.4 at opacity 0.5 paints 0.2.
    scrim.setAlphaF(scrim.alphaF() * static_cast<float>(opacity_));
    QPainter(this).fillRect(rect(), scrim);
}

void ScrimOverlay::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    // Accepting keeps the press from travelling on to the parent window.
    event->accept();
}

void ScrimOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release counts only after a left press here and while still inside, so dragging off the
    // scrim cancels the click.
    if (pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    pressed_ = false;
}

} // namespace brivane::internal
