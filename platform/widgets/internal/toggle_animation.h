#pragma once

// A 0..1 value that follows an on/off state over a short time, for colour changes of selected
// chips and navigation items. The owner repaints on every step.

#include <QObject>
#include <QVariantAnimation>
#include <QWidget>

namespace brivane::internal {

class ToggleAnimation {
public:
    ToggleAnimation(QWidget* owner, int durationMs)
        : animation_(new QVariantAnimation(owner))
    {
        animation_->setDuration(durationMs);
        animation_->setEasingCurve(QEasingCurve::InOutCubic);
        QObject::connect(animation_, &QVariantAnimation::valueChanged, owner, [this, owner](const QVariant& v) {
            value_ = v.toDouble();
            owner->update();
        });
    }

    double value() const { return value_; }

    // Moves towards `on`; without `animate` (or while the owner is hidden) it jumps there.
    void setOn(bool on, bool animate)
    {
        const double target = on ? 1.0 : 0.0;
        animation_->stop();
        if (!animate) {
            value_ = target;
            return;
        }
        animation_->setStartValue(value_);
        animation_->setEndValue(target);
        animation_->start();
    }

private:
    QVariantAnimation* animation_;
    double value_ = 0;
};

} // namespace brivane::internal
