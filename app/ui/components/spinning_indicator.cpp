/*
 * Turns an open arc by animating its start angle, running the animation only between show and hide
 * events.
 */
#include "app/ui/components/spinning_indicator.h"

#include "app/ui/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace brivane {

SpinningIndicator::SpinningIndicator(int diameter, QWidget* parent)
    : QWidget(parent)
    , turn_(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    turn_->setStartValue(0.0);
    // 360 looks the same as 0, so the endless loop restarts without a jump.
    turn_->setEndValue(360.0);
    turn_->setDuration(1000);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

void SpinningIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diameter of 36 gives a stroke of 4; below 18 the minimum of 2 applies.
    const double stroke = std::max(2.0, width() / 9.0);
    QPen pen(appPaletteOf(this).primary, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Angles are in sixteenths of a degree and count anticlockwise, hence the minus sign for a
    // clockwise turn.
    painter.drawArc(box, int(-angle_ * 16), 270 * 16);
}

void SpinningIndicator::showEvent(QShowEvent* event)
{
    turn_->start();
    QWidget::showEvent(event);
}

void SpinningIndicator::hideEvent(QHideEvent* event)
{
    turn_->stop();
    QWidget::hideEvent(event);
}

} // namespace brivane
