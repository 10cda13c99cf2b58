/*
 * Turns target states into painted values: a transition takes a new target, steps its stored value
 * on a timer and asks its owner to repaint, and the owner's paint code reads that value back. A
 * first target, or one set while the owner is hidden or animations are disabled, is stored at once
 * with no animation run. The shadow effect paints its shadows before the widget it is attached to.
 * The ink and focus overloads that take a button check its state, then hand over to the overloads
 * that do the drawing.
 */
#include "app/ui/components/component_support.h"
#include "app/ui/components/ink_overlay.h"

#include "app/ui/art/animation_clock.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_palette.h"
#include "platform/widgets/widget_style.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brivane::components {

QFont iconFont(double pixels, IconFace face)
{
    const QString& family = face == IconFace::material ? fonts::materialIcons
        : face == IconFace::materialOutlined           ? fonts::materialIconsOutlined
                                                       : fonts::lucide;
    QFont font = fontWithPixelSize(family, pixels);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QColor mixTowardsWhite(const QColor& color, double share)
{
    const double t = std::clamp(share, 0.0, 1.0);
    // Each channel closes the given share of its distance to 255, rounded: 100 at a share of 0.5
    // becomes 100 + 155 * 0.5 = 177.5, so 178.
    const auto mix = [t](int channel) { return static_cast<int>(std::lround(channel + (255 - channel) * t)); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()), color.alpha());
}

namespace {

bool animates(const QWidget* owner, bool started)
{
    return started && owner->isVisible() && !animationsDisabled();
}

} // namespace

ColorTransition::ColorTransition(QWidget* owner, int durationMs)
    : QObject(owner)
    , owner_(owner)
    , animation_(new QVariantAnimation(this))
{
    animation_->setDuration(durationMs);
    // The animation runs over progress, not colour; the step handler mixes from_ and target_ by
    // it, so a retarget needs no new end values.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = lerpColor(from_, target_, v.toDouble());
        owner_->update();
    });
}

bool ColorTransition::isRunning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void ColorTransition::setTarget(const QColor& target)
{
    // Without the started_ test, a first target equal to the default-constructed colour would be
    // ignored and the transition would never count as started.
    if (started_ && target == target_)
        return;
    target_ = target;
    animation_->stop();
    if (!animates(owner_, started_)) {
        value_ = target;
        started_ = true;
        owner_->update();
        return;
    }
    // value_ still holds the last step reached, so a target changed midway continues from the
    // colour on screen instead of jumping.
    from_ = value_;
    animation_->start();
}

ToggleTransition::ToggleTransition(QWidget* owner, int durationMs)
    : QObject(owner)
    , owner_(owner)
    , animation_(new QVariantAnimation(this))
{
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = v.toDouble();
        owner_->update();
    });
}

void ToggleTransition::setOn(bool on)
{
    if (started_ && on == on_)
        return;
    on_ = on;
    animation_->stop();
    const double target = on ? 1.0 : 0.0;
    if (!animates(owner_, started_)) {
        value_ = target;
        started_ = true;
        owner_->update();
        return;
    }
    // The run starts at the current value and lasts the full duration: switched off at 0.4, it
    // goes from 0.4 to 0.
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

SoftShadowEffect::SoftShadowEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void SoftShadowEffect::setShadow(const QColor& color, QPointF offset, double blur, double radius)
{
    setShadows({BoxShadow{color, offset, blur, 0}}, radius);
}

void SoftShadowEffect::setShadows(std::vector<BoxShadow> shadows, double radius)
{
    if (shadows == shadows_ && radius == radius_)
        return;
    shadows_ = std::move(shadows);
    radius_ = radius;
    // Must follow the assignment of shadows_, because boundingRectFor() reads them to work out the
    // new bounds.
    updateBoundingRect();
    update();
}

QRectF SoftShadowEffect::boundingRectFor(const QRectF& rect) const
{
    QRectF bounds = rect;
    for (const BoxShadow& shadow : shadows_) {
        // The reach past the offset rectangle is blur plus spread. A 100 x 48 source with offset
        // (0, 8) and blur 18 gives x from -18 to 118 and y from -10 to 74.
        const double grow = shadow.blur + shadow.spread;
        bounds = bounds.united(rect.translated(shadow.offset).adjusted(-grow, -grow, grow, grow));
    }
    return bounds;
}

void SoftShadowEffect::draw(QPainter* painter)
{
    const QRectF shape = sourceBoundingRect(Qt::LogicalCoordinates);
    const double radius = std::min(radius_, shape.height() / 2);
    for (const BoxShadow& shadow : shadows_) {
        const QRectF spread = shape.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
        paintSoftShadow(*painter, spread, radius, shadow.color, shadow.offset, shadow.blur);
    }
    // The source comes last so that it covers the part of the shadows lying beneath it.
    drawSource(painter);
}

void paintInkOverlay(QPainter& painter, const QPainterPath& shape, const QAbstractButton* button, const QColor& ink)
{
    if (button->isEnabled())
        paintInkOverlay(painter, shape, InkState{button->underMouse(), button->isDown()}, ink);
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QAbstractButton* button, const QColor& color)
{
    if (showsFocusRing(button))
        paintFocusRing(painter, shape, color);
}

void paintInkOverlay(QPainter& painter, const QPainterPath& shape, InkState state, const QColor& ink)
{
    if (!state.down && !state.hovered)
        return;
    QColor overlay = ink;
    // Press wins over hover when both hold; any alpha already in `ink` is replaced.
    overlay.setAlphaF(state.down ? 0.12f : 0.06f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, overlay);
    painter.restore();
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    QColor ring = color;
    ring.setAlphaF(0.7f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace brivane::components
